// Smaller parts of the front end: the toast's timing, picture sizes read from file headers,
// and sound playing with and without an audio device.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/render/DrawPictureSize.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/ui/Toast.h"

namespace {

// Checks three unrelated parts: how long a toast stays visible, which size is read from a
// picture's first bytes, and which voices count as playing. The toast takes its time as an
// argument, so its test needs no waiting. The picture test writes small files to a temporary
// folder and reads them back. The audio tests share a fixture that starts and quits SDL around
// each of them.
TEST(Toast, HoldsAboutTwoSecondsThenFades) {
    platform::ToastOverlay toast;
    EXPECT_FALSE(toast.view(0));
    toast.show("Saved", 10.0);
    // An opacity of -1 means nothing is shown. The message holds for 2 s and fades over 0.35 s, so
    // 12.175 is halfway through the fade at 0.5, and 12.36 is just past its end at 12.35.
    const std::vector<std::pair<double, float>> table = {
        {10.0, 1.0f}, {11.9, 1.0f}, {2.0 + 10 + 0.35 / 2, 0.5f}, {12.36, -1}, {30.0, -1}};
    for (auto [at, opacity] : table) {
        auto v = toast.view(at);
        if (opacity < 0) {
            EXPECT_FALSE(v) << "still shown at " << at;
        } else {
            ASSERT_TRUE(v) << "gone at " << at;
            EXPECT_EQ(v->message, "Saved");
            EXPECT_NEAR(v->opacity, opacity, 0.01) << at;
        }
    }
    toast.show("Again", 12.2);  // a new message starts its own two seconds
    // 14.0 is 1.8 s after the second show, but well past the end of the first message.
    ASSERT_TRUE(toast.view(14.0));
    EXPECT_EQ(toast.view(14.0)->message, "Again");
}

TEST(PictureSize, ReadsPngHeadersAndSvgAttributes) {
    auto dir = std::filesystem::temp_directory_path() / "quillora-picture-size";
    std::filesystem::create_directories(dir);
    struct Case {
        const char* file;
        std::string bytes;
        std::optional<platform::Vec2> size;
    };
    // The length is explicit because the header holds zero bytes. Width and height are its last
    // eight bytes, high byte first: 0x012c is 300 and 0x20 is 32.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\x2c\0\0\0\x20", 24);
    // Percentages give no size of their own, so d.svg falls back to its viewBox. Cutting the PNG
    // to 20 bytes removes the height.
    std::vector<Case> cases = {
        {"a.png", png, platform::Vec2{300, 32}},
        {"b.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="190" height="202">)",
         platform::Vec2{190, 202}},
        {"c.svg", "<?xml version='1.0'?>\n<svg viewBox='0 0 64 48' xmlns='x'>",
         platform::Vec2{64, 48}},
        {"d.svg", "<svg width='50%' height='50%' viewBox='0 0 10 20'>", platform::Vec2{10, 20}},
        {"e.png", png.substr(0, 20), std::nullopt},
        {"f.svg", "<html></html>", std::nullopt},
    };
    for (const auto& c : cases) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // they are read.
        std::ofstream(dir / c.file, std::ios::binary) << c.bytes;
        auto got = platform::render::readPictureSize(dir / c.file);
        ASSERT_EQ(got.has_value(), c.size.has_value()) << c.file;
        if (got) {
            EXPECT_EQ(got->x, c.size->x) << c.file;
            EXPECT_EQ(got->y, c.size->y) << c.file;
        }
    }
    EXPECT_FALSE(platform::render::readPictureSize(dir / "absent.png"));
    std::filesystem::remove_all(dir);
}

class AudioTest : public testing::Test {
  protected:
    void SetUp() override {
        // Set before any audio is opened, so the tests need no sound hardware.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
    }
    // Runs after the test body, when its local SdlAudio has already been destroyed.
    void TearDown() override { SDL_Quit(); }
    platform::Resources resources{QUILLORA_CONTENT_DIR};
};

TEST_F(AudioTest, VoicesPlayWithTheirVolumeAndAMutedOneStillPlays) {
    platform::sdl::SdlAudio audio(resources, true);
    ASSERT_TRUE(audio.hasDevice()) << "the dummy audio driver should open";
    int music = audio.play("sounds/music.ogg", 0.5f, true);
    int muted = audio.play("sounds/win.wav", 0.0f, false);
    ASSERT_GT(music, 0);
    ASSERT_GT(muted, 0);
    EXPECT_NE(music, muted);
    EXPECT_TRUE(audio.isPlaying(music));
    EXPECT_TRUE(audio.isPlaying(muted)) << "a muted voice must still play, silently";
    audio.setVolume(music, 0.0f);
    EXPECT_TRUE(audio.isPlaying(music));
    audio.stop(music);
    EXPECT_FALSE(audio.isPlaying(music));
    EXPECT_TRUE(audio.isPlaying(muted)) << "stopping one voice stopped another";
}

TEST_F(AudioTest, MissingSoundIsNamedOnceAndTheGameGoesOn) {
    platform::LogCapture log;
    platform::sdl::SdlAudio audio(resources, true);
    // A missing sound gives 0, which is no voice id, and does not throw.
    EXPECT_EQ(audio.play("sounds/nope.wav", 1, false), 0);
    EXPECT_EQ(audio.play("sounds/nope.wav", 1, false), 0);
    int named = 0;
    // Adds one per line that names the file; two failed plays must leave a single such line.
    for (const auto& l : log.lines()) named += l.find("sounds/nope.wav") != std::string::npos;
    EXPECT_EQ(named, 1);
    EXPECT_GT(audio.play("sounds/button.wav", 1, false), 0);
}

TEST_F(AudioTest, WithoutADeviceMusicStillPlaysUntilStopped) {
    // Passing false leaves the device out, yet voices still get ids and keep their playing state.
    platform::sdl::SdlAudio audio(resources, false);
    EXPECT_FALSE(audio.hasDevice());
    int music = audio.play("sounds/music.ogg", 1, true);
    ASSERT_GT(music, 0);
    EXPECT_TRUE(audio.isPlaying(music));
    audio.stop(music);
    EXPECT_FALSE(audio.isPlaying(music));
    EXPECT_GT(audio.play("sounds/button.wav", 1, false), 0);
}

}  // namespace
