// The software path's own blended fill must give the bytes SDL's blended rectangle fill gives.
#include <SDL.h>
#include <gtest/gtest.h>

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
