/*
 * Returns the 32-character id stored in the data folder, or makes one from four random words and
 * puts it in place by renaming a temporary file.
 */
#include "platform/InstallationId.h"

#include <cstdio>
#include <fstream>
#include <random>

#include "platform/DurableWrite.h"

namespace platform {

std::string InstallationId(const std::filesystem::path& folder) {
    auto file = folder / "installation-id";
    {
        std::ifstream in(file);
        std::string id;
        if (in >> id && id.size() == 32) return id;
    }
    std::random_device rd;
    char buf[33];
    // Each call writes eight digits and a terminator that the next call overwrites.
    for (int i = 0; i < 4; ++i) std::snprintf(buf + 8 * i, 9, "%08x", rd());
    std::string id(buf, 32);
    auto tmp = folder / "installation-id.tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << id << '\n';
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (!ec) NotifyDurableWrite(file);
    return id;
}

}  // namespace platform
