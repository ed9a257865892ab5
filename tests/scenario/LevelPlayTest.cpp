// Playing one level: the tutorials, the judge of a stroke, the win and its Next button.
#include "GameFixture.h"
#include "platform/render/Renderers.h"

namespace scenario {
namespace {

// Three parameterized suites each play a single level: a case launches the game, moves to its
// level if that is not the first, draws strokes with trace and then reads the level's state and
// the buttons on the play screen. What happens over time is polled with runUntil, so times are
// checked to within a frame or two. The helper here reports a hint only when a level is loaded and
// each of its hints has an enabled sprite; an empty hint list counts as not shown.
bool waypointsShown() {
    LevelManager* lm = LevelManager::Current();
    if (!lm || lm->listHint.empty()) return false;
    for (auto& h : lm->listHint) {
        auto* sr = h ? h->GetComponent<platform::SpriteRenderer>() : nullptr;
        if (!sr || !sr->enabled()) return false;
    }
    return true;
}

struct TutorialCase {
    int level;
    bool overlay;  // the tutorial hand's overlay shows with the hint
    friend void PrintTo(const TutorialCase& c, std::ostream* os) { *os << "level " << c.level; }
};

class Tutorial : public GameFixture, public ::testing::WithParamInterface<TutorialCase> {
  protected:
    // Reads the saved flag of the case's own level; a level other than 1 or 2 falls through to the
    // flag of level 3.
    bool done() {
        const UserData& u = profile();
        return GetParam().level == 1   ? u.End_Tut_Level1
               : GetParam().level == 2 ? u.End_Tut_Level2
                                       : u.End_Tut_Level3;
    }
};

TEST_P(Tutorial, AFirstVisitShowsAFreeHintATenthOfASecondInAndAReplayDoesNot) {
    const int lv = GetParam().level;
    launch();
    if (lv != 1) restartAtLevel(lv);
    ASSERT_EQ(gp().currentLevel, lv);
    EXPECT_EQ(gp().textLevel->text, "LEVEL " + std::to_string(lv));
    EXPECT_EQ(shown(gp().tutorial), GetParam().overlay);
    // The flag is already set while the hint is still pending, so the tutorial counts as seen from
    // its start, not from a finished level.
    EXPECT_TRUE(done());
    EXPECT_FALSE(waypointsShown()) << "the hint came before its 0.1 s";
    EXPECT_TRUE(shown(gp().btnHint));

    ASSERT_TRUE(runUntil(waypointsShown, 20));
    float sinceStart = now() - gp().time_start_level;
    EXPECT_GE(sinceStart, 0.1f - 1e-4f);
    // Polling sees the hint only at a frame's end, hence two frames of slack above and just a
    // rounding margin below.
    EXPECT_LE(sinceStart, 0.1f + 2 * kFrame);
    EXPECT_FALSE(shown(gp().btnHint));
    EXPECT_FALSE(gp().Watch_Hint) << "a tutorial hint is free";

    // The next launch replays the level without tutorial or hint.
    restart();
    ASSERT_EQ(gp().currentLevel, lv);
    EXPECT_FALSE(shown(gp().tutorial));
    // Five times the hint's delay, so a hint scheduled by mistake would be visible by now.
    stepSeconds(0.5f);
    EXPECT_FALSE(waypointsShown());
    EXPECT_TRUE(shown(gp().btnHint));
}

INSTANTIATE_TEST_SUITE_P(FreshProfile, Tutorial,
                         ::testing::Values(TutorialCase{1, true}, TutorialCase{2, true},
                                           TutorialCase{3, false}),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

// Strokes drawn on level 1 before one full stroke; the table says whether they win.
struct StrokeCase {
    const char* name;
    // Built from the waypoints at run time, since they exist only once the level is loaded. Each
    // inner vector is one separate press and release.
    std::function<std::vector<std::vector<Vec2>>(const std::vector<Vec2>& wp)> strokes;
    bool wins;
    friend void PrintTo(const StrokeCase& c, std::ostream* os) { *os << c.name; }
};

// A short run onto waypoint i from outside the shape, touching no other waypoint.
std::vector<Vec2> onto(const std::vector<Vec2>& wp, size_t i) {
    Vec2 centre{0, 0};
    for (Vec2 p : wp) centre = {centre.x + p.x / wp.size(), centre.y + p.y / wp.size()};
    Vec2 away{wp[i].x - centre.x, wp[i].y - centre.y};
    float len = std::sqrt(away.x * away.x + away.y * away.y);
    // Starts 0.8 units beyond the waypoint, on the line from the mean of all waypoints. With
    // waypoints at (-1,0) and (1,0) the mean is (0,0), and the run onto the second goes from
    // (1.8,0) to (1,0). A waypoint lying on the mean has no direction, so the points must differ.
    return {{wp[i].x + away.x / len * 0.8f, wp[i].y + away.y / len * 0.8f}, wp[i]};
}

const StrokeCase kStrokes[] = {
    {"ThroughEveryWaypoint", [](const auto& wp) { return std::vector<std::vector<Vec2>>{wp}; },
     true},
    {"EveryWaypointThenTheRightWall",
     [](const auto& wp) {
         std::vector<Vec2> s = wp;
         float wallX = LevelManager::Current()->listWall[1]->position().x;
         // The wall comes last, after all waypoints are touched, so a full count alone must not
         // win.
         s.push_back({wallX + 0.3f, wp.back().y});
         return std::vector<std::vector<Vec2>>{s};
     },
     false},
    {"TwoHalfStrokes",
     [](const auto& wp) {
         // Together the two strokes touch both waypoints; a win would mean the count survived the
         // release.
         return std::vector<std::vector<Vec2>>{onto(wp, 0), onto(wp, 1)};
     },
     false},
    {"OneWaypointTwice",
     [](const auto& wp) {
         std::vector<Vec2> s = onto(wp, 0);
         // Going back out makes the second touch a new contact, which would reach two if repeats
         // were counted.
         s.push_back(s.front());
         s.push_back(wp[0]);
         return std::vector<std::vector<Vec2>>{s};
     },
     false},
};

class StrokeJudge : public GameFixture, public ::testing::WithParamInterface<StrokeCase> {};

TEST_P(StrokeJudge, WinsOnlyWhenOneStrokeTouchesEveryWaypointAndNoWall) {
    launch();
    std::vector<Vec2> wp = waypoints();
    ASSERT_EQ(wp.size(), 2u) << "level 1 changed: these strokes are drawn for its two waypoints";
    for (const auto& s : GetParam().strokes(wp)) trace(s);
    LevelManager* lm = level();
    ASSERT_NE(lm, nullptr);
    EXPECT_EQ(lm->isWin, GetParam().wins);
    if (GetParam().wins) return;

    // A stroke that did not win leaves nothing behind for the next one.
    EXPECT_EQ(lm->presentcount, 0);
    EXPECT_FALSE(lm->collisionWall);
    // Longer than the 0.1 s before a win shows plus level 1's 0.5 s before Next, so a late win
    // would be caught.
    stepSeconds(1.0f);
    EXPECT_FALSE(shown(gp().btnNext));
    trace(wp);
    EXPECT_TRUE(lm->isWin);
}

INSTANTIATE_TEST_SUITE_P(Level1, StrokeJudge, ::testing::ValuesIn(kStrokes),
                         [](const auto& info) { return std::string(info.param.name); });

struct WinCase {
    int level;
    bool animation;
    float nextDelay;
    friend void PrintTo(const WinCase& c, std::ostream* os) { *os << "level " << c.level; }
};

class WinTiming : public GameFixture, public ::testing::WithParamInterface<WinCase> {};

TEST_P(WinTiming, NextShowsAfterThePictureOrTheAnimation) {
    launch();
    if (GetParam().level != 1) restartAtLevel(GetParam().level);
    ASSERT_EQ(gp().currentLevel, GetParam().level);
    ASSERT_NE(level(), nullptr);
    ASSERT_EQ(level()->levelAnimation, GetParam().animation);

    trace(waypoints());
    ASSERT_TRUE(level()->isWin);
    float released = now() - kFrame;  // trace ran one frame past the release
    // The stroke is judged at once, but the win shows about 0.1 s after the release.
    ASSERT_TRUE(runUntil([] { return GamePlayManager::Instance()->show_win; }, 20));
    float won = now();
    EXPECT_NEAR(won - released, 0.1f, 1.5f * kFrame);
    EXPECT_FALSE(shown(gp().btnNext));
    EXPECT_FALSE(shown(gp().btnHint));
    EXPECT_TRUE(shown(gp().fxWin));
    EXPECT_TRUE(shown(gp().iconSuccess));

    ASSERT_TRUE(runUntil([] { return GamePlayManager::Instance()->btnNext->activeSelf(); }, 200));
    EXPECT_NEAR(now() - won, GetParam().nextDelay, 1.5f * kFrame);
}

// The delay runs from the moment the win shows, so on level 7 Next comes about 2.1 s after the
// release.
INSTANTIATE_TEST_SUITE_P(Levels, WinTiming,
                         ::testing::Values(WinCase{1, false, 0.5f}, WinCase{7, true, 2.0f}),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

}  // namespace
}  // namespace scenario
