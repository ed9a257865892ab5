// Sound through a real audio device: SDL's disk driver writes what the mixer plays to a file.
// The bot wins level 1 with music off; the win (with the stars' sound) must be in the file,
// and nothing at all with the profile's sound off.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Process.h"

namespace desktoptest {
namespace {

constexpr int kRate = 44100;  // the mixer's rate, two channels of 16 bits

struct Samples {
    std::vector<int16_t> left;  // one channel is enough: every clip is mono
    size_t firstLoud = 0, loud = 0;
    int peak = 0;
};

Samples readRaw(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Samples s;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        auto v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                      (static_cast<uint8_t>(bytes[i + 1]) << 8));
        s.left.push_back(v);
    }
    s.firstLoud = s.left.size();
    for (size_t i = 0; i < s.left.size(); ++i) {
        int a = std::abs(static_cast<int>(s.left[i]));
        if (a > 64) {
            s.firstLoud = std::min(s.firstLoud, i);
            ++s.loud;
        }
        s.peak = std::max(s.peak, a);
    }
    return s;
}

class DiskAudio : public ::testing::Test {
  protected:
    // A data folder holding a new profile with music off and the sound as asked.
    void makeProfile(bool sound) {
        std::string out;
        ASSERT_EQ(run({QUILLORA_BIN, "--headless", "--frames", "3", "--data-dir", data()}, {},
                      dir.path() / "first.log", out),
                  0)
            << out;
        ASSERT_EQ(
            run({PROFILE_BIN, "decode", data() + "/GameData.dat"}, {}, dir.path() / "p.json", out),
            0)
            << out;
        auto profile = nlohmann::json::parse(out);
        profile["SoundEnabled"] = sound;
        profile["MusicEnabled"] = false;
        std::ofstream(dir.path() / "q.json") << profile.dump();
        ASSERT_EQ(
            run({PROFILE_BIN, "encode", (dir.path() / "q.json").string(), data() + "/GameData.dat"},
                {}, dir.path() / "encode.log", out),
            0)
            << out;
    }
    // The bot wins one level with the disk driver as the device; the samples it wrote.
    Samples winOneLevel() {
        std::string out;
        auto raw = dir.path() / "out.raw";
        int status = run({QUILLORA_BIN, "--headless", "--audio", "--bot", "--play-levels", "1",
                          "--data-dir", data()},
                         {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw.string()},
                         dir.path() / "game.log", out);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("levels won: 1 of 1"), std::string::npos) << out;
        EXPECT_EQ(out.find("Sound not loaded"), std::string::npos) << out;
        EXPECT_EQ(out.find("Audio unavailable"), std::string::npos) << out;
        return readRaw(raw);
    }
    std::string data() const { return (dir.path() / "data").string(); }
    TempDir dir;
};

TEST_F(DiskAudio, TheWinIsHeardWithSoundOn) {
    makeProfile(true);
    if (HasFatalFailure()) return;
    Samples s = winOneLevel();
    // The run lasts about a second of real time; the device wrote all of it.
    ASSERT_GT(s.left.size(), static_cast<size_t>(kRate / 2));
    // Silent while the level is traced (music off, no button pressed), then the win: loud
    // (the clips peak near a third of full scale) for much of its 0.8 s, until the run ends.
    EXPECT_GT(s.firstLoud, static_cast<size_t>(kRate / 10)) << "sound before the win";
    EXPECT_LT(s.firstLoud, s.left.size()) << "no sound at all";
    EXPECT_GT(s.peak, 8000);
    EXPECT_GT(s.loud, static_cast<size_t>(kRate / 5)) << "the win is too short";
}

TEST_F(DiskAudio, NothingIsHeardWithSoundOff) {
    makeProfile(false);
    if (HasFatalFailure()) return;
    Samples s = winOneLevel();
    ASSERT_GT(s.left.size(), static_cast<size_t>(kRate / 2));
    EXPECT_EQ(s.peak, 0) << "first loud sample at " << s.firstLoud;
}

}  // namespace
}  // namespace desktoptest
