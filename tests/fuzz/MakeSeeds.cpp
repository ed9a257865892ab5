// Writes the seed corpora of the fuzz targets: a few profiles as plain records (reader) and as
// encrypted files (decrypt + read). Usage: make_seeds READER_DIR FILE_DIR
#include <cstdio>
#include <fstream>
#include <string>

#include "../save/SaveTestSupport.h"
#include "save/DesEncryption.h"
#include "save/NrbfWriter.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_seeds READER_DIR FILE_DIR\n");
        return 2;
    }
    save::DesEncryption des("Kp7.Vault.QZ@1958");
    for (const auto& [name, profile] : savetest::InteropProfiles()) {
        auto plain = save::NrbfWriter().Write(profile);
        auto cipher = des.Encrypt(plain);
        std::ofstream(std::string(argv[1]) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(plain.data()), static_cast<long>(plain.size()));
        std::ofstream(std::string(argv[2]) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(cipher.data()), static_cast<long>(cipher.size()));
    }
    return 0;
}
