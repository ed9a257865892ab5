// The software path's own blends must draw what SDL's software renderer draws: the same bytes
// for the fill and the scaled copy, the same to a few steps for the turned copy.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/sdl/SoftBlend.h"

namespace {

TEST(SoftBlend, SameBytesAsSdlBlendedFill) {
    const SDL_Color colours[] = {
        {36, 48, 74, 115}, {255, 255, 255, 1}, {0, 0, 0, 254}, {9, 200, 77, 128}};
    const SDL_Rect rects[] = {{0, 0, 37, 23}, {-5, 3, 20, 40}, {30, 20, 100, 100}, {10, 10, 1, 5}};
    std::mt19937 rng(7);
    for (const SDL_Color& c : colours)
        for (const SDL_Rect& r : rects) {
            SCOPED_TRACE(testing::Message() << int(c.a) << " at " << r.x << "," << r.y);
            SDL_Surface* ours =
                SDL_CreateRGBSurfaceWithFormat(0, 37, 23, 32, SDL_PIXELFORMAT_ARGB8888);
            SDL_Surface* sdls =
                SDL_CreateRGBSurfaceWithFormat(0, 37, 23, 32, SDL_PIXELFORMAT_ARGB8888);
            auto* a = static_cast<Uint32*>(ours->pixels);
            for (int i = 0; i < 37 * 23; ++i) a[i] = rng();
            std::memcpy(sdls->pixels, ours->pixels, 37 * 23 * 4);
            ASSERT_TRUE(platform::sdl::blendFillArgb8888(ours, r, c));
            SDL_Renderer* sw = SDL_CreateSoftwareRenderer(sdls);
            SDL_SetRenderDrawBlendMode(sw, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(sw, c.r, c.g, c.b, c.a);
            SDL_RenderFillRect(sw, &r);
            SDL_RenderFlush(sw);
            EXPECT_EQ(std::memcmp(ours->pixels, sdls->pixels, 37 * 23 * 4), 0);
            SDL_DestroyRenderer(sw);
            SDL_FreeSurface(ours);
            SDL_FreeSurface(sdls);
        }
    SDL_Surface* rgba = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    EXPECT_FALSE(platform::sdl::blendFillArgb8888(rgba, {0, 0, 4, 4}, {1, 2, 3, 4}));
    SDL_FreeSurface(rgba);
}

}  // namespace

namespace {

// A picture with soft edges and see-through corners (of random colours, or of one colour when
// `plain`: drawn in flat blocks), and a frame of random opaque pixels.
struct CopyFixture {
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 61, 43, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, 120, 90, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* sdls = SDL_CreateRGBSurfaceWithFormat(0, 120, 90, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sw = SDL_CreateSoftwareRenderer(sdls);
    SDL_Texture* texture = nullptr;
    SDL_Surface* scratch = nullptr;
    explicit CopyFixture(bool plain = false) {
        std::mt19937 rng(11);
        auto* p = static_cast<Uint32*>(picture->pixels);
        for (int y = 0; y < 43; ++y)
            for (int x = 0; x < 61; ++x) {
                int edge = std::min(std::min(x, 60 - x), std::min(y, 42 - y));
                Uint32 a = edge > 6 ? 255 : static_cast<Uint32>(edge * 40);
                const Uint32 colour = rng() & 0xFFFFFF;
                p[y * 61 + x] = (a << 24) | (plain ? 0x3A86C9u : colour);
            }
        auto* f = static_cast<Uint32*>(ours->pixels);
        for (int i = 0; i < 120 * 90; ++i) f[i] = 0xFF000000u | (rng() & 0xFFFFFF);
        std::memcpy(sdls->pixels, ours->pixels, 120 * 90 * 4);
        texture = platform::sdl::softReadableTexture(sw, picture);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
    ~CopyFixture() {
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(sw);
        SDL_FreeSurface(picture);
        SDL_FreeSurface(ours);
        SDL_FreeSurface(sdls);
        if (scratch) SDL_FreeSurface(scratch);
    }
    platform::sdl::SoftPixels pixels() {
        void* px = nullptr;
        int pitch = 0;
        EXPECT_EQ(SDL_LockTexture(texture, nullptr, &px, &pitch), 0) << SDL_GetError();
        SDL_UnlockTexture(texture);
        return {static_cast<const uint32_t*>(px), 61, 43, pitch};
    }
    // Pixels of the two frames whose channels differ by more than `tolerance`.
    int differing(int tolerance) const {
        int n = 0;
        for (int i = 0; i < 120 * 90 * 4; ++i)
            if (std::abs(static_cast<const Uint8*>(ours->pixels)[i] -
                         static_cast<const Uint8*>(sdls->pixels)[i]) > tolerance)
                ++n;
        return n;
    }
};

TEST(SoftBlend, ScaledCopyGivesSdlsBytes) {
    const SDL_FRect rects[] = {{3.6f, 2.2f, 90.7f, 70.1f}, {10, 10, 30, 20}, {0, 0, 120, 90}};
    const SDL_Color mods[] = {{255, 255, 255, 255}, {255, 255, 255, 140}, {200, 90, 30, 255}};
    for (const SDL_FRect& r : rects)
        for (const SDL_Color& m : mods) {
            SCOPED_TRACE(testing::Message() << r.w << "x" << r.h << " alpha " << int(m.a));
            CopyFixture f;
            SDL_SetTextureColorMod(f.texture, m.r, m.g, m.b);
            SDL_SetTextureAlphaMod(f.texture, m.a);
            SDL_RenderCopyF(f.sw, f.texture, nullptr, &r);
            SDL_RenderFlush(f.sw);
            SDL_Rect to{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
                        static_cast<int>(r.h)};
            ASSERT_TRUE(platform::sdl::blendScaledArgb8888(f.ours, {0, 0, 120, 90}, f.pixels(), to,
                                                           m, f.scratch));
            EXPECT_EQ(f.differing(0), 0);
        }
    // Outside the clip it is left to SDL.
    CopyFixture f;
    EXPECT_FALSE(platform::sdl::blendScaledArgb8888(
        f.ours, {0, 0, 50, 50}, f.pixels(), {10, 10, 60, 40}, {255, 255, 255, 255}, f.scratch));
}

TEST(SoftBlend, TurnedCopyLooksLikeSdls) {
    struct Case {
        SDL_FRect dst;
        float angle;
        bool flip;
        Uint8 alpha;
        bool plain = false;
    };
    const Case cases[] = {{{20, 15, 61, 43}, 14, false, 255},
                          {{30, 20, 61, 43}, -37.5f, false, 255},
                          {{25, 25, 61, 43}, 0, true, 255},
                          {{10, 12, 80, 50}, 90, true, 160},
                          {{20.7f, 15.6f, 61.4f, 43.2f}, 8, false, 255},
                          {{20, 15, 61, 43}, 23, false, 255, true},
                          {{25, 20, 61, 43}, -61, false, 160, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.angle << (c.flip ? " mirrored" : "") << (c.plain ? " plain" : ""));
        CopyFixture f(c.plain);
        SDL_SetTextureAlphaMod(f.texture, c.alpha);
        SDL_RenderCopyExF(f.sw, f.texture, nullptr, &c.dst, c.angle, nullptr,
                          c.flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        SDL_RenderFlush(f.sw);
        // The renderer turns whole pixels (SdlRenderer::copy cuts the rectangle down).
        const SDL_FRect whole{std::trunc(c.dst.x), std::trunc(c.dst.y), std::trunc(c.dst.w),
                              std::trunc(c.dst.h)};
        ASSERT_TRUE(platform::sdl::blendTransformedArgb8888(f.ours, {0, 0, 120, 90}, f.pixels(),
                                                            whole, c.angle, nullptr, c.flip,
                                                            {255, 255, 255, c.alpha}));
        // Resampled apart from SDL's rotation, so a step or two off here and there (and a few
        // edge pixels more where SDL keeps a fraction of the pivot); a turn the wrong way, a pixel
        // off or a missed mirroring differs by far more in thousands.
        EXPECT_LT(f.differing(8), 40);
    }
}

}  // namespace
