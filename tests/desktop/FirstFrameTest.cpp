// The first frame the game shows is the play scene after its first frame ran: the frame in
// which it was built (its Start not yet run: the tutorial line and "Well done!" on top of each
// other, the success check in the middle) is never drawn.
#include <SDL_image.h>
#include <gtest/gtest.h>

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
    ASSERT_EQ(run({QUILLORA_BIN, "--headless", "--frames", "1", "--screenshot",
                   (dir.path() / "first.png").string(), "--data-dir", data},
                  {}, dir.path() / "a.log", out),
              0)
        << out;
    ASSERT_EQ(run({QUILLORA_BIN, "--headless", "--frames", "4", "--screenshot-every", "1",
                   every.string(), "--data-dir", data},
                  {}, dir.path() / "b.log", out),
              0)
        << out;
    // Frame 1 ends by building the play scene: not drawn.
    EXPECT_FALSE(std::filesystem::exists(every / "frame-000001.png"));
    ASSERT_TRUE(std::filesystem::exists(every / "frame-000002.png"));

    Png first(dir.path() / "first.png"), later(every / "frame-000004.png");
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
