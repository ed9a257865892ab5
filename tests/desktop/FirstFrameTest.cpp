// The first frame the game shows is the play scene after its first frame ran: the frame in
// which it was built (its Start not yet run: the tutorial line and "Well done!" on top of each
// other, the success check in the middle) is never drawn.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <cstdio>

#include "Process.h"

namespace desktoptest {
namespace {

struct Png {
    explicit Png(const std::filesystem::path& file) : s(IMG_Load(file.c_str())) {
        if (s && s->format->format != SDL_PIXELFORMAT_RGBA32) {
            SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(s);
            s = c;
        }
    }
    ~Png() { SDL_FreeSurface(s); }
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;
    uint32_t rgb(int x, int y) const {
        const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
    SDL_Surface* s;
};

TEST(FirstFrame, TheFirstShownFrameIsThePlaySceneAfterItsFirstFrame) {
    TempDir dir;
    auto data = (dir.path() / "data").string();
    auto every = dir.path() / "every";
    std::string out;
    constexpr int kFrames = 40;
    ASSERT_EQ(run({QUILLORA_BIN, "--headless", "--frames", std::to_string(kFrames),
                   "--screenshot-every", "1", every.string(), "--data-dir", data},
                  {}, dir.path() / "b.log", out,
                  // Forty PNGs under the sanitizers on a busy machine: a guard against a hang
                  // only, well past the few seconds it takes.
                  std::chrono::seconds(120)),
              0)
        << out;
    auto frameFile = [&](int n) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", n);
        return every / name;
    };
    // The start-up road shows the splash for a few frames; the frame that ends by building the
    // play scene is not drawn, and the next one drawn is the play scene after its first frame.
    int skipped = 0;
    for (int n = 1; n < kFrames && !skipped; ++n)
        if (!std::filesystem::exists(frameFile(n))) skipped = n;
    ASSERT_GT(skipped, 0) << "no frame was left undrawn while the play scene was built";
    ASSERT_TRUE(std::filesystem::exists(frameFile(skipped + 1)));

    Png first(frameFile(skipped + 1)), later(frameFile(kFrames));
    ASSERT_TRUE(first.s && later.s) << IMG_GetError();
    ASSERT_EQ(first.s->w, 540);
    ASSERT_EQ(first.s->h, 960);
    // The tutorial line alone, as it stays.
    int differ = 0;
    for (int y = 105; y < 155; ++y)
        for (int x = 0; x < 540; ++x) differ += first.rgb(x, y) != later.rgb(x, y);
    EXPECT_EQ(differ, 0) << "the line under the top bar is not the tutorial's alone";
    // No success check in the middle (teal): the level has not been won.
    for (auto [x, y] : {std::pair{270, 477}, {250, 450}, {290, 500}}) {
        uint32_t c = first.rgb(x, y);
        EXPECT_FALSE((c >> 16) < 0x60 && ((c >> 8) & 0xFF) > 0x90) << std::hex << c;
    }
}

}  // namespace
}  // namespace desktoptest
