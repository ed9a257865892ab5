// The software path's turned copy of the gift box's rays: a 450 x 450 picture (a faint disc and
// eight translucent rays, mostly clear) turned about its centre onto a 540 x 960 frame, as every
// frame of the open gift box draws it. Reports the time of a copy at a few angles, with the
// picture's blocks sorted afresh (kept 0) and kept from an earlier copy, as the renderer does (1).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/sdl/SoftBlend.h"

namespace {

constexpr int kSize = 450;

// The rays' shapes at 450 pixels, edges softened by 4 x 4 samples a pixel.
std::vector<uint32_t> raysPicture() {
    std::vector<uint32_t> px(static_cast<size_t>(kSize) * kSize);
    const double c = kSize / 2.0, pi = 3.14159265358979323846;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            double alpha = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const double dx = x + (sx + 0.5) / 4 - c, dy = y + (sy + 0.5) / 4 - c;
                    const double r = std::hypot(dx, dy);
                    const double disc = r < 115 ? 0.22 : 0;
                    // Eight wedges 30 pixels wide at their far end, from 20 to 218 out.
                    double t = std::atan2(dy, dx) / (pi / 4);
                    const double off = std::abs(t - std::round(t)) * (pi / 4) * r;
                    const double ray =
                        (r > 20 && r < 218 && off < 30.7 * (r - 20) / 198) ? 0.42 : 0;
                    alpha += (ray + disc * (1 - ray)) / 16;
                }
            const auto a = static_cast<uint32_t>(std::lround(alpha * 255));
            px[static_cast<size_t>(y) * kSize + x] = a ? (a << 24) | 0xFFC83Du : 0;
        }
    return px;
}

void TurnedRays(benchmark::State& state) {
    const std::vector<uint32_t> picture = raysPicture();
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(frame, nullptr, 0xFFF4EBDCu);
    const platform::sdl::SoftPixels src{picture.data(), kSize, kSize, kSize * 4};
    const SDL_FRect dst{45, 250, kSize, kSize};
    const SDL_FPoint pivot{kSize / 2, kSize / 2};
    const auto angle = static_cast<float>(state.range(0));
    const platform::sdl::TurnedCopyBlocks kept = platform::sdl::turnedCopyBlocks(src);
    const platform::sdl::TurnedCopyBlocks* blocks = state.range(1) ? &kept : nullptr;
    for (auto _ : state) {
        platform::sdl::blendTransformedArgb8888(frame, {0, 0, 540, 960}, src, dst, angle, &pivot,
                                                false, {255, 255, 255, 255}, blocks);
        benchmark::DoNotOptimize(frame->pixels);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(frame);
}
BENCHMARK(TurnedRays)
    ->ArgsProduct({{7, 22, 33, 45}, {0, 1}})
    ->ArgNames({"angle", "kept"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
