// SDL_ttf and SDL_image are opened when first needed, not linked: a machine without them
// still starts the game, which says once what it cannot draw, and a screenshot fails with why.
#include <gtest/gtest.h>

#include "Process.h"

namespace desktoptest {
namespace {

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(MissingLibraries, TheGamePlaysOnAndSaysOnceWhatItCannotDraw) {
    TempDir dir;
    auto shot = dir.path() / "shot.png";
    std::string out;
    // A level played to its win: the first frames may all come from the start pack, which
    // needs neither library, and the win screen draws strings the pack does not hold.
    int status = run({QUILLORA_BIN, "--headless", "--bot", "--play-levels", "1", "--screenshot",
                      shot.string(), "--data-dir", (dir.path() / "data").string()},
                     {"LD_PRELOAD=" HIDE_LIBRARIES_SO,
                      "QUILLORA_HIDE_LIBRARIES=libSDL2_ttf-2.0.so.0:libSDL2_image-2.0.so.0",
                      // The sanitizers' runtime wants to come first; the shim is harmless.
                      "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:abort_on_error=1"},
                     dir.path() / "run.log", out, std::chrono::seconds(60));
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("levels won: 1 of 1"), std::string::npos) << out;
    EXPECT_EQ(count(out, "Text cannot be drawn: hidden from this run"), 1) << out;
    EXPECT_EQ(count(out, "Pictures cannot be drawn or written: hidden from this run"), 1) << out;
    EXPECT_NE(out.find("cannot write " + shot.string() + ": hidden from this run"),
              std::string::npos)
        << out;
    EXPECT_FALSE(std::filesystem::exists(shot));
}

}  // namespace
}  // namespace desktoptest
