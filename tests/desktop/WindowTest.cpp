// The game in a real window: an X server of its own (Xvfb), real pointer and key events from
// xdotool, and what the server shows read back with xwd. Skipped only where Xvfb, xdotool or
// xwd are not installed (the setup script installs them).
#include <gtest/gtest.h>
#include <poll.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "Process.h"

namespace desktoptest {
namespace {

using namespace std::chrono_literals;

// The game's colours, as the window shows them.
constexpr uint32_t kPaper = 0xFFF6E6, kLetterbox = 0xF2E6D0, kDimmedPaper = 0x9C9D9F,
                   kWhite = 0xFFFFFF, kTeal = 0x2BB3A6, kYellow = 0xFFC83D;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, rows top down
    uint32_t at(int x, int y) const {
        return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    bool is(int x, int y, uint32_t want, int tolerance = 12) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        uint32_t got = at(x, y);
        for (int shift : {16, 8, 0}) {
            int a = static_cast<int>((got >> shift) & 0xFF),
                b = static_cast<int>((want >> shift) & 0xFF);
            if (std::abs(a - b) > tolerance) return false;
        }
        return true;
    }
};

uint32_t bigEndian(const std::vector<char>& b, size_t at) {
    auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])); };
    return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
}

// An X window dump in the TrueColor 24/32-bit layout Xvfb writes.
std::optional<Picture> readXwd(const std::filesystem::path& file, std::string& problem) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 100) {
        problem = "short dump";
        return std::nullopt;
    }
    uint32_t headerSize = bigEndian(b, 0), format = bigEndian(b, 8), width = bigEndian(b, 16),
             height = bigEndian(b, 20), byteOrder = bigEndian(b, 28), bpp = bigEndian(b, 44),
             bytesPerLine = bigEndian(b, 48), red = bigEndian(b, 56), colours = bigEndian(b, 76);
    if (format != 2 || bpp != 32 || red != 0xFF0000) {
        problem = "not a 32-bit TrueColor dump";
        return std::nullopt;
    }
    size_t start = headerSize + static_cast<size_t>(colours) * 12;
    if (b.size() < start + static_cast<size_t>(bytesPerLine) * height) {
        problem = "truncated dump";
        return std::nullopt;
    }
    Picture p;
    p.width = static_cast<int>(width);
    p.height = static_cast<int>(height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            size_t i = start + static_cast<size_t>(y) * bytesPerLine + x * 4;
            auto byte = [&](size_t k) {
                return static_cast<uint32_t>(static_cast<uint8_t>(b[i + k]));
            };
            uint32_t v = byteOrder == 0 ? (byte(3) << 24 | byte(2) << 16 | byte(1) << 8 | byte(0))
                                        : (byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
            p.rgb.push_back(v & 0xFFFFFF);
        }
    return p;
}

// An X server of the test's own, on a display number it picks itself.
class XServer {
  public:
    explicit XServer(const std::filesystem::path& log) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        server_ = std::make_unique<Process>(
            std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                     "1280x1024x24", "-nolisten", "tcp"},
            std::vector<std::string>{}, log);
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    const std::string& display() const { return display_; }

  private:
    std::unique_ptr<Process> server_;
    std::string display_;
};

class Window : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "xwd"})
            if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
        server_ = std::make_unique<XServer>(dir.path() / "xvfb.log");
        ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start";
    }
    std::vector<std::string> env() const {
        return {"DISPLAY=" + server_->display(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"};
    }
    // Runs an X tool on the test's display; what it printed.
    std::string x(std::vector<std::string> argv) {
        std::string out;
        int status = run(argv, env(), dir.path() / "x.log", out, 30s);
        EXPECT_EQ(status, 0) << argv[0] << " " << argv[1] << ": " << out;
        return out;
    }
    Picture shot() {
        auto file = dir.path() / "shot.xwd";
        x({"xwd", "-id", window, "-silent", "-out", file.string()});
        std::string problem;
        auto p = readXwd(file, problem);
        EXPECT_TRUE(p) << problem;
        return p ? *p : Picture{};
    }
    // What the window shows once `ready` holds (frames keep coming, so it is polled).
    Picture waitFor(const char* what, const std::function<bool(const Picture&)>& ready) {
        Picture p;
        // Generous: a loaded 2-core machine runs the game and the X server slowly.
        for (auto until = std::chrono::steady_clock::now() + 30s;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(100ms)) {
            p = shot();
            if (p.width > 0 && ready(p)) return p;
        }
        std::ifstream in(dir.path() / "game.log");
        ADD_FAILURE() << "the window never showed " << what << " (last picture " << p.width << "x"
                      << p.height << "); the game printed:\n"
                      << std::string(std::istreambuf_iterator<char>(in), {});
        return p;
    }
    void click(int px, int py) {
        x({"xdotool", "mousemove", "--window", window, std::to_string(px), std::to_string(py)});
        x({"xdotool", "mousedown", "1"});
        std::this_thread::sleep_for(100ms);  // press and release in different frames
        x({"xdotool", "mouseup", "1"});
    }
    // Sent to the window itself: with no window manager, focus is not worth waiting for.
    void key(const char* name) { x({"xdotool", "key", "--window", window, name}); }

    TempDir dir;
    std::unique_ptr<XServer> server_;
    std::string window;
};

bool playScreen(const Picture& p) {
    return p.is(20, 700, kPaper) && p.is(333, 810, kTeal);  // undimmed, the LEVELS icon
}
bool levelList(const Picture& p) {
    return p.is(10, 500, kDimmedPaper) && p.is(60, 830, kWhite) && p.is(100, 320, kYellow);
}
bool quitPopup(const Picture& p) {
    return p.is(10, 500, kDimmedPaper) && p.is(100, 480, kWhite) && p.is(130, 532, kTeal) &&
           p.is(410, 532, kYellow);
}

TEST_F(Window, LevelListQuitPopupAndLetterboxOnARealWindow) {
    // The GL and D-Bus libraries a window loads keep a little memory to the end, some of it
    // from drivers already unloaded (so no suppression can name them): leak checks of our own
    // code come from the headless runs.
    std::vector<std::string> gameEnv = env();
    gameEnv.push_back("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
    Process game(
        {QUILLORA_BIN, "--window", "540x960", "--data-dir", (dir.path() / "data").string()},
        gameEnv, dir.path() / "game.log");
    ASSERT_TRUE(game.started());
    std::string found = x({"xdotool", "search", "--sync", "--name", "^Quillora$"});
    window = found.substr(0, found.find('\n'));
    ASSERT_FALSE(window.empty());

    Picture p = waitFor("the play screen", playScreen);
    EXPECT_EQ(p.width, 540);
    EXPECT_EQ(p.height, 960);

    click(345, 822);  // LEVELS
    waitFor("the level list", levelList);
    key("Escape");  // closes the list
    waitFor("the play screen again", playScreen);
    key("Escape");  // asks to leave
    waitFor("the quit popup", quitPopup);

    // A landscape window keeps the 9:16 picture in the middle, bars on both sides.
    x({"xdotool", "windowsize", "--sync", window, "800", "500"});
    p = waitFor("the letterboxed popup", [](const Picture& q) {
        return q.width == 800 && q.height == 500 && q.is(400, 250, kWhite);
    });
    const int left = static_cast<int>((800 - 500 * 9.0 / 16.0) / 2);  // 259
    for (int y : {10, 250, 490}) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(p.is(5, y, kLetterbox));
        EXPECT_TRUE(p.is(left - 4, y, kLetterbox));
        EXPECT_TRUE(p.is(left + 6, y, kDimmedPaper));
        EXPECT_TRUE(p.is(800 - left - 6, y, kDimmedPaper));
        EXPECT_TRUE(p.is(800 - left + 4, y, kLetterbox));
        EXPECT_TRUE(p.is(794, y, kLetterbox));
    }

    game.terminate();
    EXPECT_EQ(game.wait(10s), 0);
    std::ifstream in(dir.path() / "game.log");
    std::string log(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(log.find("Window 540x960, 1.00 pixels per point, renderer "), std::string::npos)
        << log;
    EXPECT_EQ(log.find("renderer software"), std::string::npos)
        << "an accelerated renderer should draw the window: " << log;
}

}  // namespace
}  // namespace desktoptest
