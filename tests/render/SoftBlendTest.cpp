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

// The turned copy worked out pixel by pixel, the plain way: each output pixel's centre taken back
// to the picture (turned about the pivot, scaled, mirrored), sampled bilinearly with 8-bit weights
// (down each column, rounded, then across), tinted and blended over the frame, within the bounds of
// the turned rectangle (rounded out to whole pixels).
void referenceTurnedCopy(SDL_Surface* frame, const SDL_Rect& clip, const SDL_Surface* picture,
                         const SDL_FRect& dst, float angle, SDL_FPoint pivot, bool flip,
                         SDL_Color mod) {
    const double rad = angle * 3.14159265358979323846 / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    const double cx = dst.x + pivot.x, cy = dst.y + pivot.y;
    const double kx = picture->w / static_cast<double>(dst.w),
                 ky = picture->h / static_cast<double>(dst.h);
    auto at = [&](int x, int y) -> Uint32 {
        if (x < 0 || y < 0 || x >= picture->w || y >= picture->h) return 0;
        return static_cast<const Uint32*>(picture->pixels)[y * picture->pitch / 4 + x];
    };
    auto d255 = [](unsigned v) { return (v + 1 + (v >> 8)) >> 8; };
    double x0 = cx, x1 = cx, y0 = cy, y1 = cy;
    for (float u : {-pivot.x, dst.w - pivot.x})
        for (float v : {-pivot.y, dst.h - pivot.y}) {
            x0 = std::min(x0, cx + u * c - v * s), x1 = std::max(x1, cx + u * c - v * s);
            y0 = std::min(y0, cy + u * s + v * c), y1 = std::max(y1, cy + u * s + v * c);
        }
    const int left = std::max(clip.x, static_cast<int>(std::floor(x0)));
    const int right = std::min(clip.x + clip.w, static_cast<int>(std::ceil(x1)));
    const int top = std::max(clip.y, static_cast<int>(std::floor(y0)));
    const int bottom = std::min(clip.y + clip.h, static_cast<int>(std::ceil(y1)));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const double px = x + 0.5 - cx, py = y + 0.5 - cy;
            const double u = px * c + py * s, v = -px * s + py * c;
            const double sx = (flip ? dst.w - u - pivot.x : u + pivot.x) * kx - 0.5;
            const double sy = (v + pivot.y) * ky - 0.5;
            if (sx <= -1 || sy <= -1 || sx >= picture->w || sy >= picture->h) continue;
            const long fx = std::lround(sx * 65536), fy = std::lround(sy * 65536);
            const int x0 = static_cast<int>(fx >> 16), y0 = static_cast<int>(fy >> 16);
            const unsigned tx = (fx >> 8) & 0xFF, ty = (fy >> 8) & 0xFF;
            const Uint32 p00 = at(x0, y0), p10 = at(x0 + 1, y0), p01 = at(x0, y0 + 1),
                         p11 = at(x0 + 1, y0 + 1);
            unsigned ch[4];
            for (int k = 0; k < 4; ++k) {
                auto down = [&](Uint32 top, Uint32 bottom) {
                    return (((top >> (8 * k)) & 0xFF) * (256 - ty) +
                            ((bottom >> (8 * k)) & 0xFF) * ty + 128) >>
                           8;
                };
                ch[k] = (down(p00, p01) * (256 - tx) + down(p10, p11) * tx + 128) >> 8;
            }
            const unsigned a = d255(ch[3] * mod.a);
            if (a == 0) continue;
            const unsigned tint[3] = {mod.b, mod.g, mod.r};
            Uint32& out = static_cast<Uint32*>(frame->pixels)[y * frame->pitch / 4 + x];
            Uint32 result = (a + d255((out >> 24) * (255 - a))) << 24;
            for (int k = 0; k < 3; ++k)
                result |=
                    (d255(d255(ch[k] * tint[k]) * a) + d255(((out >> (8 * k)) & 0xFF) * (255 - a)))
                    << (8 * k);
            out = result;
        }
}

// A picture of what the turned copy sorts into blocks: clear space, flat colour over blocks of
// every alignment, hard edges between far apart colours, soft edges, lone pixels in clear blocks
// (one in the first column of a block, which the block to its left reads too), flat colour up to
// its left and top edges and its last row and column not clear.
SDL_Surface* blockyPicture(int w, int h) {
    SDL_Surface* p = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    std::mt19937 rng(5);
    auto* px = static_cast<Uint32*>(p->pixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Uint32 v = 0x00FFFFFFu;  // clear, colour left in
            if (x > w / 5 && x < w / 2 + 3 && y > 3 && y < h - 9) v = 0xFF1F9D55u;
            if ((x - 2 * w / 3) * (x - 2 * w / 3) + (y - h / 2) * (y - h / 2) < h * h / 9)
                v = 0x6BF2C230u;  // translucent disc
            if (x > 3 * w / 4 && y > 2 && y < 9) v = 0xFF000000u | (rng() & 0xFFFFFF);
            if (x < 9 && y > h / 3) v = 0xFF2040C0u;               // flat up to the left edge
            if (y < 9 && x > w / 6 && x < w / 3) v = 0xFFE0E0E0u;  // and the top
            if (x == w - 1 || y == h - 1) v = 0xC0D03070u;
            px[y * p->pitch / 4 + x] = v;
        }
    px[(h / 4) * p->pitch / 4 + 8] = 0xFFFFFFFFu;
    px[(h / 4 + 9) * p->pitch / 4 + 13] = 0x80102030u;
    return p;
}

TEST(SoftBlend, TurnedCopyGivesTheReferencePixels) {
    struct Case {
        int w, h;
        SDL_FRect dst;
        float angle;
        SDL_FPoint pivot;
        bool flip;
        SDL_Color mod;
    };
    const Case cases[] = {
        {61, 43, {20, 15, 61, 43}, 14, {30, 21}, false, {255, 255, 255, 255}},
        {61, 43, {30, 20, 61, 43}, -37.5f, {30, 21}, false, {255, 255, 255, 255}},
        {64, 64, {28, 13, 64, 64}, 45, {32, 32}, false, {255, 255, 255, 255}},
        {64, 64, {28, 13, 64, 64}, 90, {32, 32}, true, {255, 255, 255, 160}},
        {64, 64, {28, 13, 64, 64}, 180, {10, 50}, false, {200, 90, 30, 255}},
        {37, 29, {10, 12, 80, 50}, 7, {40, 25}, false, {255, 255, 255, 255}},     // scaled up
        {90, 70, {40, 30, 45, 35}, 123, {22, 17}, true, {255, 255, 255, 255}},    // scaled down
        {90, 70, {-30, -20, 90, 70}, -3, {45, 35}, false, {120, 255, 255, 200}},  // off the frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.w << "x" << c.h << " at " << c.angle << (c.flip ? " mirrored" : ""));
        SDL_Surface* picture = blockyPicture(c.w, c.h);
        SDL_Surface* ours =
            SDL_CreateRGBSurfaceWithFormat(0, 120, 90, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* want =
            SDL_CreateRGBSurfaceWithFormat(0, 120, 90, 32, SDL_PIXELFORMAT_ARGB8888);
        std::mt19937 rng(3);
        for (int i = 0; i < 120 * 90; ++i)
            static_cast<Uint32*>(ours->pixels)[i] = 0xFF000000u | (rng() & 0xFFFFFF);
        std::memcpy(want->pixels, ours->pixels, 120 * 90 * 4);
        const SDL_Rect clip{3, 2, 110, 85};
        const platform::sdl::SoftPixels src{static_cast<const uint32_t*>(picture->pixels),
                                            picture->w, picture->h, picture->pitch};
        ASSERT_TRUE(platform::sdl::blendTransformedArgb8888(ours, clip, src, c.dst, c.angle,
                                                            &c.pivot, c.flip, c.mod));
        referenceTurnedCopy(want, clip, picture, c.dst, c.angle, c.pivot, c.flip, c.mod);
        // The copy steps along a row in fixed point, so its weights may be a 256th off the
        // reference's here and there (a step of a channel at an edge); a sample skipped, a wrong
        // colour or a pixel out of place is off by far more.
        int off = 0, far = 0;
        for (int i = 0; i < 120 * 90 * 4; ++i) {
            const int d = std::abs(static_cast<const Uint8*>(ours->pixels)[i] -
                                   static_cast<const Uint8*>(want->pixels)[i]);
            off += d > 0, far += d > 2;
        }
        EXPECT_EQ(far, 0);
        EXPECT_LT(off, 120 * 90 * 4 / 100);
        // Blocks kept from an earlier copy give the same bytes; those of other pixels are not
        // used.
        std::memcpy(want->pixels, ours->pixels, 120 * 90 * 4);
        const platform::sdl::TurnedCopyBlocks kept = platform::sdl::turnedCopyBlocks(src);
        SDL_Surface* other = blockyPicture(c.w, c.h);
        SDL_FillRect(other, nullptr, 0);
        const platform::sdl::SoftPixels otherSrc{static_cast<const uint32_t*>(other->pixels),
                                                 other->w, other->h, other->pitch};
        const platform::sdl::TurnedCopyBlocks stale = platform::sdl::turnedCopyBlocks(otherSrc);
        SDL_Surface* again =
            SDL_CreateRGBSurfaceWithFormat(0, 120, 90, 32, SDL_PIXELFORMAT_ARGB8888);
        for (const platform::sdl::TurnedCopyBlocks* blocks : {&kept, &stale}) {
            std::memcpy(ours->pixels, want->pixels, 120 * 90 * 4);
            std::memcpy(again->pixels, want->pixels, 120 * 90 * 4);
            platform::sdl::blendTransformedArgb8888(ours, clip, src, c.dst, c.angle, &c.pivot,
                                                    c.flip, c.mod);
            platform::sdl::blendTransformedArgb8888(again, clip, src, c.dst, c.angle, &c.pivot,
                                                    c.flip, c.mod, blocks);
            EXPECT_EQ(std::memcmp(ours->pixels, again->pixels, 120 * 90 * 4), 0);
        }
        for (SDL_Surface* s : {picture, ours, want, other, again}) SDL_FreeSurface(s);
    }
}

}  // namespace
