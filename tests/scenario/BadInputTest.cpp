// Content and profiles the game cannot use as they stand: it says so and plays on.
#include <cstdint>
#include <limits>
#include <regex>

#include "GameFixture.h"
#include "app/GameManager.h"
#include "level/DrawLine.h"
#include "platform/render/Renderers.h"

namespace scenario {
namespace {

// One way to spoil the level-1 file. The test replaces the first match of the pattern, and the
// name becomes the last part of the test's name.
struct BrokenLevel {
    const char* name;
    const char* pattern;  // a regular expression matched in the level-1 file
    const char* replacement;
    // GoogleTest finds this by argument lookup and prints the case's name in its messages instead
    // of the bytes of three pointers.
    friend void PrintTo(const BrokenLevel& c, std::ostream* os) { *os << c.name; }
};

class BrokenLevelFile : public GameFixture, public ::testing::WithParamInterface<BrokenLevel> {};

TEST_P(BrokenLevelFile, IsSkippedWithALoggedErrorAndTheLevelAreaStaysEmpty) {
    // ownContent() has to run before launch(): it copies the shipped content and points the next
    // world at the copy. The folder is 10Level5 because the fixture's remote settings hold
    // first_10_level = 5.
    std::filesystem::path file = ownContent() / "templates/10Level5/Level1.json";
    std::string text = readBytes(file);
    // Replacing just the first match keeps the damage to one spot, so the rest of the file still
    // reads as shipped.
    std::string broken =
        std::regex_replace(text, std::regex(GetParam().pattern), GetParam().replacement,
                           std::regex_constants::format_first_only);
    // regex_replace returns its input unchanged when nothing matches, and the test would then run
    // on a good level.
    ASSERT_NE(broken, text) << "the shipped level 1 no longer has what this case breaks";
    writeBytes(file, broken);

    // Created before launch(), since the level is loaded while the game comes up.
    platform::LogCapture log;
    launch();
    step(2);
    ASSERT_EQ(gp().currentLevel, 1);
    EXPECT_TRUE(gp().parentLevel->children().empty());
    EXPECT_EQ(level(), nullptr);
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& l) {
        return l.find("Level1.json") != std::string::npos;
    })) << "no logged error names the level file";
    // The controls are there as for any level, and the screen keeps running under a stroke.
    EXPECT_EQ(gp().textLevel->text, "LEVEL 1");
    EXPECT_TRUE(shown(gp().btnHint));
    // There are no waypoints to follow, so the stroke uses fixed points. They are about 2.83 units
    // apart, which trace() splits into 16 moves of at most 0.18.
    trace({{-1, -1}, {1, 1}});
    stepSeconds(1.0f);
    // After 50 more frames the stroke has won nothing, so Next stays hidden.
    EXPECT_FALSE(shown(gp().btnNext));
}

// Each row runs as its own test: a field taken out, a text where a number belongs, and an object
// of another type in place of the rules. The lambda's names must be unique and made of letters and
// digits for GoogleTest to accept them.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenLevelFile,
    ::testing::Values(
        BrokenLevel{"MissingField", R"("hintInstan": "@hintInstan",)", ""},
        BrokenLevel{"NonNumericPosition", R"("position": \[-0\.8216)", R"("position": ["left")"},
        // A file that loads, with its rules object turned into a plain wall.
        BrokenLevel{"NoLevelManager", R"("type": "LevelManager",)", R"("type": "Wall",)"}),
    [](const auto& info) { return std::string(info.param.name); });

class MissingLevelFile : public GameFixture {};

TEST_F(MissingLevelFile, IsLoggedAndTheLevelAreaStaysEmpty) {
    // Removes the file from the test's own copy; the shipped content is untouched.
    std::filesystem::remove(ownContent() / "templates/10Level5/Level1.json");
    platform::LogCapture log;
    launch();
    EXPECT_EQ(gp().currentLevel, 1);
    EXPECT_EQ(level(), nullptr);
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& l) {
        // Both texts must be in the same line, so an unrelated message about something missing
        // does not count.
        return l.find("is missing") != std::string::npos &&
               l.find("templates/10Level5/Level1.json") != std::string::npos;
    })) << "a missing level went unmentioned";
}

class PenOutsideTheCatalogue : public GameFixture {};

TEST_F(PenOutsideTheCatalogue, PlaysWithPenZeroAndKeepsTheStoredValue) {
    launch();
    // Written through a running game, because the profile is reachable only once one is up.
    profile().PenSelected = 99;
    UserDataManager::Instance().Save();
    // Killed, so the explicit Save above is the last write before the new launch reads pen 99
    // back.
    restart(Ending::Killed);

    // Taken after the restart, as the restart destroys the old world and builds a new one.
    const BasePen& pen0 = GameManager::Instance()->ListBasePen.at(0);
    EXPECT_EQ(gp().imgIconPencil->sprite, pen0.sprPen);
    auto* penArt = gp().sprPen->GetComponentInChildren<platform::SpriteRenderer>(true);
    ASSERT_NE(penArt, nullptr);
    EXPECT_EQ(penArt->sprite, pen0.sprPen);

    // Mid-stroke, the line wears pen 0's colours.
    std::vector<Vec2> wp = waypoints();
    // Queued by hand because trace() ends with a release, and the line's colours are to be read
    // while the finger is still down.
    input().press(screen(wp[0])).move(screen(wp[1]));
    step(3);
    auto* drawer = world().FindObjectOfType<DrawLine>();
    ASSERT_TRUE(drawer && drawer->lineRenderer);
    // Compares the gradients at the start, middle and end of the line.
    for (float t : {0.0f, 0.5f, 1.0f})
        EXPECT_EQ(drawer->lineRenderer->colorGradient.Evaluate(t), pen0.color.Evaluate(t));
    // Holds still on the last point for a frame before the release, as trace() does.
    input().move(screen(wp[1])).release(screen(wp[1]));
    runInput();
    ASSERT_TRUE(level()->isWin);

    ASSERT_TRUE(runUntil([] { return GamePlayManager::Instance()->btnNext->activeSelf(); }, 100));
    tap(gp().btnNext.get());
    // Next has saved the profile by now, as the stored level 2 shows, so the fallback to pen 0 did
    // not overwrite the player's choice.
    EXPECT_EQ(profile().PenSelected, 99);
    EXPECT_EQ(savedProfile().PenSelected, 99);
    EXPECT_EQ(savedProfile().Level_Last_Play, 2);
}

class ProfileOutOfRange : public GameFixture {};

TEST_F(ProfileOutOfRange, IsBroughtIntoRangeInMemoryAndSavedAtTheNextSaveMoment) {
    launch();
    UserData& u = profile();
    u.Level_Unlock = 0;
    u.Level_Last_Play = -7;
    // Three below the largest value, so the 10 gems for a win would overflow if simply added.
    u.Gem = std::numeric_limits<int32_t>::max() - 3;
    u.Count_Hint = -2;
    u.Count_Play_Game = std::numeric_limits<int32_t>::min();
    // Marks the tutorials as done, so they play no part in the launch below.
    u.End_Tut_Level1 = u.End_Tut_Level2 = u.End_Tut_Level3 = true;
    UserDataManager::Instance().Save();
    // The bytes with the bad values in them, kept to show later that the file was rewritten.
    const std::string stored = readBytes(saveFile());

    platform::LogCapture log;
    // Killed, so the game does not save on its way out and the next launch reads exactly what was
    // stored.
    restart(Ending::Killed);
    EXPECT_EQ(profile().Level_Unlock, 1);
    EXPECT_EQ(profile().Level_Last_Play, 1);
    EXPECT_EQ(profile().Count_Hint, 0);
    // Brought to 0, then this launch is counted.
    EXPECT_EQ(profile().Count_Play_Game, 1);
    EXPECT_EQ(gp().currentLevel, 1);
    EXPECT_EQ(gp().textLevel->text, "LEVEL 1");
    ASSERT_NE(level(), nullptr) << "the board is empty";
    EXPECT_FALSE(level()->listHint.empty());
    // The two changes are looked for in one line, so the log has to report them together.
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& l) {
        return l.find("Level_Last_Play -7 -> 1") != std::string::npos &&
               l.find("Count_Hint -2 -> 0") != std::string::npos;
    })) << "the changes were not logged";
    // The launch count is a save moment: it writes the values in range.
    EXPECT_NE(readBytes(saveFile()), stored);
    EXPECT_EQ(savedProfile().Count_Play_Game, 1);
    EXPECT_EQ(savedProfile().Level_Last_Play, 1);
    EXPECT_EQ(savedProfile().Count_Hint, 0);

    // The next save moment writes the values in range; the award stops at the top.
    winLevel();
    tap(gp().btnNext.get());
    // The level number is the sign that Next has done its work; the file is read after that.
    ASSERT_TRUE(runUntil([] { return GamePlayManager::Instance()->currentLevel == 2; }, 200));
    UserData saved = savedProfile();
    EXPECT_EQ(saved.Level_Last_Play, 2);
    // From 2147483644, ten more gems would pass the limit, so the balance stops at 2147483647 both
    // in the file and in memory.
    EXPECT_EQ(saved.Gem, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(saved.Count_Hint, 0);
    EXPECT_EQ(profile().Gem, std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace scenario
