#pragma once
// Well-formed UTF-8 as .NET reads and writes it: no overlong forms, no surrogates, nothing past
// U+10FFFF.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace save::utf8 {

// Length of the well-formed sequence at p (left bytes available), or 0 when it is malformed.
inline std::size_t SequenceLength(const std::uint8_t* p, std::size_t left) {
    std::uint8_t c = p[0];
    if (c < 0x80) return 1;
    std::size_t n;
    std::uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (left < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// Offset of the first malformed byte, or npos when the whole text is well formed.
inline std::size_t FirstMalformed(std::string_view s) {
    auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t k = SequenceLength(p + i, s.size() - i);
        if (k == 0) return i;
        i += k;
    }
    return std::string_view::npos;
}

// Each malformed byte becomes U+FFFD, as .NET's encoder does with text it cannot encode.
inline std::string Repaired(std::string_view s) {
    std::string out;
    auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t k = SequenceLength(p + i, s.size() - i);
        if (k == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(s.data() + i, k);
            i += k;
        }
    }
    return out;
}

}  // namespace save::utf8
