// libFuzzer target: a start cache pack's bytes through its reader, as a start reads the data
// folder's pack. The input is the pack after its header; the header (the format, the library
// versions, the count from the input's first bytes, a checksum that holds) is put in front, so
// every run reaches the entries. Every entry's pixels must lie inside the pack.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/sdl/StartCache.h"

using platform::sdl::StartCache;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::vector<std::uint8_t> pack(StartCache::kHeaderSize + size - 4);
    std::memcpy(pack.data(), "QSTP", 4);
    std::memcpy(pack.data() + 4, &StartCache::kFormat, 4);
    std::memcpy(pack.data() + 8, &StartCache::kImages, 4);
    std::memcpy(pack.data() + 12, &StartCache::kFonts, 4);
    std::memcpy(pack.data() + 16, data, 4);  // the entry count
    std::memcpy(pack.data() + StartCache::kHeaderSize, data + 4, size - 4);
    const std::uint64_t sum = StartCache::checksum(pack.data() + StartCache::kHeaderSize, size - 4);
    std::memcpy(pack.data() + 20, &sum, 8);
    std::unordered_map<std::string, StartCache::Entry> entries;
    if (StartCache::parse(pack.data(), pack.size(), entries) != nullptr) return 0;
    volatile std::uint8_t touched = 0;
    for (const auto& [key, e] : entries) {
        const std::size_t bytes = static_cast<std::size_t>(e.w) * static_cast<std::size_t>(e.h) * 4;
        if (e.offset + bytes > pack.size()) __builtin_trap();
        touched = touched ^ pack[e.offset] ^ pack[e.offset + bytes - 1];
    }
    return 0;
}
