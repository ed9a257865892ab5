#include "platform/sdl/SoftBlend.h"

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform::sdl {
namespace {

// x / 255 for x up to 255 * 255, exactly (SDL's blend rounds down the same way).
inline unsigned div255(unsigned x) {
    return (x + 1 + (x >> 8)) >> 8;
}

}  // namespace

bool blendFillArgb8888(SDL_Surface* surface, const SDL_Rect& rect, SDL_Color c) {
    if (!surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    SDL_Rect whole{0, 0, surface->w, surface->h}, r;
    if (!SDL_IntersectRect(&rect, &whole, &r)) return true;
    const unsigned a = c.a, keep = 255 - a;
    // Bytes of an ARGB8888 pixel in memory, little end first: B, G, R, A.
    const uint8_t add[4] = {static_cast<uint8_t>(c.b * a / 255),
                            static_cast<uint8_t>(c.g * a / 255),
                            static_cast<uint8_t>(c.r * a / 255), static_cast<uint8_t>(a)};
    static_assert(SDL_BYTEORDER == SDL_LIL_ENDIAN, "channel order assumes a little-endian CPU");
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
#ifdef __SSE2__
    // Four pixels at a time; the same arithmetic as the loop below (keep * v fits 16 bits).
    const __m128i zero = _mm_setzero_si128();
    const __m128i keepv = _mm_set1_epi16(static_cast<short>(keep));
    const __m128i one = _mm_set1_epi16(1);
    uint32_t addWord;
    std::memcpy(&addWord, add, 4);
    const __m128i addv = _mm_set1_epi32(static_cast<int>(addWord));
    auto scaled = [&](__m128i v) {
        __m128i m = _mm_mullo_epi16(v, keepv);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(m, one), _mm_srli_epi16(m, 8)), 8);
    };
#endif
    for (int y = r.y; y < r.y + r.h; ++y) {
        uint8_t* p = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + r.x * 4;
        const int n = r.w * 4;
        int i = 0;
#ifdef __SSE2__
        for (; i + 16 <= n; i += 16) {
            __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            __m128i lo = scaled(_mm_unpacklo_epi8(x, zero)),
                    hi = scaled(_mm_unpackhi_epi8(x, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i),
                             _mm_add_epi8(_mm_packus_epi16(lo, hi), addv));
        }
#endif
        for (; i < n; i += 4)
            for (int k = 0; k < 4; ++k)
                p[i + k] = static_cast<uint8_t>(div255(keep * p[i + k]) + add[k]);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

}  // namespace platform::sdl
