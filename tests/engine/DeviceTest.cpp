// BasicDevice: random ranges stay within their bounds, reach both ends, and repeat with a seed;
// the default data folder follows XDG.
#include <cstdlib>
#include <set>

#include "EngineFixture.h"
#include "platform/AudioSource.h"

namespace enginetest {
namespace {

TEST(BasicDeviceRandom, RangesStayWithinBoundsAndRepeatWithTheSeed) {
    BasicDevice device;
    struct IntCase {
        int min, maxExclusive;
        std::set<int> reachable;
    };
    const IntCase ints[] = {
        {0, 3, {0, 1, 2}}, {-2, 1, {-2, -1, 0}}, {5, 6, {5}}, {4, 4, {4}}, {9, 2, {9}}};
    for (const auto& c : ints) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.maxExclusive);
        std::set<int> seen;
        for (int i = 0; i < 500; ++i) seen.insert(device.randomRange(c.min, c.maxExclusive));
        EXPECT_EQ(seen, c.reachable);
    }
    for (auto [lo, hi] : {std::pair{0.0f, 1.0f}, std::pair{-3.0f, -2.5f}, std::pair{2.0f, 2.0f},
                          std::pair{1.0f, -1.0f}}) {
        SCOPED_TRACE(testing::Message() << lo << ".." << hi);
        float a = std::min(lo, hi), b = std::max(lo, hi);
        float least = b, most = a;
        for (int i = 0; i < 2000; ++i) {
            float v = device.randomRange(lo, hi);
            ASSERT_GE(v, a);
            ASSERT_LE(v, b);
            least = std::min(least, v);
            most = std::max(most, v);
        }
        EXPECT_LE(least - a, (b - a) * 0.01f);
        EXPECT_GE(most - a, (b - a) * 0.99f);
    }

    BasicDevice x, y;
    x.rng.seed(77);
    y.rng.seed(77);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(x.randomRange(0, 1000), y.randomRange(0, 1000));
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

TEST(BasicDeviceDataFolder, XdgDataHomeFirstThenHome) {
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    setenv("HOME", "/tmp/home-test", 1);
    EXPECT_EQ(defaultDataFolder(), std::filesystem::path("/tmp/xdg-test/quillora"));
    setenv("XDG_DATA_HOME", "", 1);  // set but empty counts as unset
    EXPECT_EQ(defaultDataFolder(), std::filesystem::path("/tmp/home-test/.local/share/quillora"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(defaultDataFolder(), std::filesystem::path("/tmp/home-test/.local/share/quillora"));
    if (savedXdg) setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    if (savedHome) setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// The sound device resolves content paths itself (a resolved path handed on would be resolved
// twice and fail wherever a real audio device is open).
class AudioSourceTest : public EngineFixture {};

TEST_F(AudioSourceTest, PlaysItsClipByContentPath) {
    auto* src = make("speaker")->AddComponent<AudioSource>();
    src->clip = "sounds/win.wav";
    src->Play();
    src->clip.clear();
    src->Play();  // no clip: nothing reaches the device
    ASSERT_EQ(audio.played.size(), 1u);
    EXPECT_EQ(audio.played[0].clip, "sounds/win.wav");
    EXPECT_EQ(src->playCount(), 2);
}

}  // namespace
}  // namespace enginetest
