// Writes the seed corpora of the fuzz targets: a few profiles as plain records (reader), as
// encrypted files (decrypt + read) and as the profile tool's JSON (encode).
// Usage: make_seeds READER_DIR FILE_DIR [JSON_DIR]
#include <cstdio>
#include <fstream>
#include <string>

#include "../save/SaveTestSupport.h"
#include "ProfileJson.h"
#include "save/DesEncryption.h"
#include "save/NrbfWriter.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: make_seeds READER_DIR FILE_DIR [JSON_DIR]\n");
        return 2;
    }
    save::DesEncryption des("Kp7.Vault.QZ@1958");
    for (const auto& [name, saved] : savetest::InteropProfiles()) {
        auto plain = save::NrbfWriter().Write(saved);
        auto cipher = des.Encrypt(plain);
        std::ofstream(std::string(argv[1]) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(plain.data()), static_cast<long>(plain.size()));
        std::ofstream(std::string(argv[2]) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(cipher.data()), static_cast<long>(cipher.size()));
        if (argc == 4)
            std::ofstream(std::string(argv[3]) + "/" + name + ".json", std::ios::binary)
                << profile::ToJson(saved).dump(1);
    }
    return 0;
}
