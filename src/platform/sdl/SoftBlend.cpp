#include "platform/sdl/SoftBlend.h"

#include <cstdint>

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
    for (int y = r.y; y < r.y + r.h; ++y) {
        uint8_t* p = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + r.x * 4;
        const int n = r.w * 4;
        for (int i = 0; i < n; i += 4)
            for (int k = 0; k < 4; ++k)
                p[i + k] = static_cast<uint8_t>(div255(keep * p[i + k]) + add[k]);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

}  // namespace platform::sdl
