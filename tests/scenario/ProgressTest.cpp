// Moving on through the levels: Next and its gems, unlocking, the level list, the last level,
// the network gate, restarts and a save file that cannot be read.
#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "app/GameManager.h"
#include "platform/render/Renderers.h"
#include "screens/EscapeManager.h"
#include "screens/ItemFly.h"

namespace scenario {
namespace {

// Gives these tests a suite name of their own; launch, tap, winLevel, profile and the other
// helpers are inherited from GameFixture.
class Progress : public GameFixture {};

// The true argument brings in inactive objects as well, so parked icons are found along with those
// in the air. flying() depends on that and does its own filtering by activeSelf.
std::vector<ItemFly*> gemIcons() {
    std::vector<ItemFly*> all;
    GamePlayManager::Instance()->gameObject()->GetComponentsInChildren(all, true);
    return all;
}

int flying() {
    int n = 0;
    // Each activeSelf() adds 0 or 1, so the sum is the number of icons switched on right now.
    for (ItemFly* f : gemIcons()) n += f->gameObject()->activeSelf();
    return n;
}

// The win itself pays nothing: the gems come with the tap on Next, which also moves the profile on
// to level 2 and writes it. The test checks memory, labels and save file first, then lets time
// pass to follow the counter and the icons.
TEST_F(Progress, NextPaysTenGemsWithTheCountUpAndSixIconsThenSaves) {
    launch();
    winLevel();
    // Must hold before the tap, otherwise the 10 below would not prove that Next paid exactly ten.
    ASSERT_EQ(profile().Gem, 0);
    tap(gp().btnNext.get());

    EXPECT_EQ(profile().Gem, 10);
    EXPECT_EQ(profile().Level_Last_Play, 2);
    EXPECT_EQ(gp().currentLevel, 2);
    EXPECT_EQ(gp().textLevel->text, "LEVEL 2");
    EXPECT_EQ(flying(), 6);
    // Read before any further step, so the award has to be in the save at the tap and cannot wait
    // for the icons to land.
    UserData saved = savedProfile();
    EXPECT_EQ(saved.Gem, 10);
    EXPECT_EQ(saved.Level_Last_Play, 2);

    // The counter climbs through the whole numbers and lands on the new total.
    std::vector<int> shownCounts;
    // The label is read before each step, so the first sample is what the tap left on screen.
    // std::stoi throws on text that does not start with a number, which fails the test as well.
    for (int i = 0; i < 40; ++i) {
        shownCounts.push_back(std::stoi(gp().txtGem->text));
        step();
    }
    // is_sorted accepts equal neighbours, so a value may stay up for several frames, but the count
    // may never drop.
    EXPECT_TRUE(std::is_sorted(shownCounts.begin(), shownCounts.end()));
    // A label that jumped from 0 straight to 10 would also be sorted; at least one value from 1 to
    // 9 shows that it really counted.
    EXPECT_TRUE(
        std::any_of(shownCounts.begin(), shownCounts.end(), [](int v) { return v > 0 && v < 10; }));
    EXPECT_EQ(shownCounts.back(), 10);

    // Every icon lands and is parked for the next award.
    stepSeconds(0.6f);
    EXPECT_EQ(flying(), 0);
    // Six icons in all and six in the pool: the icons that flew are kept for reuse, neither
    // destroyed nor added to.
    EXPECT_EQ(gemIcons().size(), 6u);
    EXPECT_EQ(gp().listPool["GemFly"].size(), 6u);
}

// Level 1 is won twice. The first win raises Level_Unlock from 1 to 2 and is saved; the second,
// after going back through the list, must change neither the unlock nor the file.
TEST_F(Progress, OnlyAFirstClearUnlocksAndSaves) {
    launch();
    winLevel();
    EXPECT_EQ(profile().Level_Unlock, 2);
    EXPECT_EQ(savedProfile().Level_Unlock, 2) << "a first clear is saved at the win";
    tap(gp().btnNext.get());
    ASSERT_EQ(gp().currentLevel, 2);

    openLevelList();
    tapLevel(1);
    ASSERT_EQ(gp().currentLevel, 1);
    // The file still holds the 10 gems that Next saved. Had the second win saved the profile, 777
    // would have gone into the file with it.
    profile().Gem = 777;  // in memory only: shows whether the replayed win saves
    winLevel();
    EXPECT_EQ(profile().Level_Unlock, 2);
    EXPECT_EQ(savedProfile().Gem, 10) << "a replayed win saved the profile";
}

// With Level_Unlock 7 and Level_Last_Play 5, levels 1 to 4, 6 and 7 must look open, 5 current and
// 8 to 12 locked. The profile is saved and the game restarted first, so the list is drawn from
// loaded data.
TEST_F(Progress, LevelListShowsLockedOpenAndCurrent) {
    launch();
    profile().Level_Unlock = 7;
    profile().Level_Last_Play = 5;
    UserDataManager::Instance().Save();
    restart();
    openLevelList();
    for (int lv = 1; lv <= 12; ++lv) {
        SCOPED_TRACE("level " + std::to_string(lv));
        ItemLevel* b = levelButton(lv);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->textLevel->text, std::to_string(lv));
        // The lock is tested first, then the current level, and what remains is open. The expected
        // name is taken from the button's own fields, so the test holds no file names.
        const std::string& expected = lv > 7    ? b->sprKhungLock
                                      : lv == 5 ? b->sprKhungSelected
                                                : b->sprKhungUnlock;
        EXPECT_EQ(b->imgKhung->sprite, expected);
        EXPECT_EQ(b->imageSelect->activeSelf(), lv == 5);
    }
    EXPECT_EQ(EscapeManager::Instance()->currentPopup, CurrentPopup::SelectLevel);
}

// On a new profile only level 1 is open, so 3 stands for a locked pick and 1 for an open one.
// Picking the level already in play still has to set it up afresh.
TEST_F(Progress, ALockedPickDoesNothingAndAnOpenOnePlays) {
    launch();
    openLevelList();
    // Kept for comparing addresses only. Once the open pick has replaced the level this pointer
    // must not be dereferenced.
    LevelManager* before = level();
    // Counted after the list is open, so a sound made by opening it does not blur the result of
    // the pick.
    int sounds = buttonSounds();
    tapLevel(3);
    step(2);
    EXPECT_EQ(buttonSounds(), sounds) << "a locked pick made a sound";
    EXPECT_TRUE(shown(gp().levelController));
    EXPECT_EQ(profile().Level_Last_Play, 1);
    EXPECT_EQ(level(), before) << "a locked pick set a level up";

    tapLevel(1);
    step(2);
    EXPECT_GT(buttonSounds(), sounds);
    EXPECT_FALSE(shown(gp().levelController));
    EXPECT_EQ(EscapeManager::Instance()->currentPopup, CurrentPopup::None);
    EXPECT_NE(level(), before) << "the open pick did not set the level up again";
    EXPECT_EQ(gp().currentLevel, 1);
}

TEST_F(Progress, NextOnTheLastLevelOnlyShowsTheNoticeForThreeSeconds) {
    launch();
    // Taken from the running game so that the steps below follow the level count; the check after
    // it pins the number itself.
    const int last = GameManager::Instance()->maxLevel;
    EXPECT_EQ(last, 120) << "every milestone up to level 100 must be reachable";
    restartAtLevel(last);
    ASSERT_EQ(gp().currentLevel, last);
    winLevel();
    // Taken after the win, so the comparison below covers the tap on Next alone.
    int gems = profile().Gem;
    tap(gp().btnNext.get());
    EXPECT_TRUE(shown(gp().commingSoon));
    EXPECT_EQ(profile().Gem, gems);
    EXPECT_EQ(profile().Level_Last_Play, last);
    EXPECT_EQ(gp().currentLevel, last);
    EXPECT_EQ(flying(), 0);
    // 2.8 seconds and then 0.3 more make 3.1, which puts the end of the notice between the two
    // checks without depending on an exact frame.
    stepSeconds(2.8f);
    EXPECT_TRUE(shown(gp().commingSoon));
    stepSeconds(0.3f);
    EXPECT_FALSE(shown(gp().commingSoon));
}

// One row of the gate table. A level is blocked when the gate is not 0, the device is offline and
// the level is at or above the gate: gate 3 blocks levels 3 and 4 offline but not 2.
struct GateCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    int gate;  // level_turn_on_wifi
    int level;
    bool offline;
    // The expected outcome, written out by hand in each row and not worked out from the other
    // fields.
    bool blocked;
    // googletest finds this overload when it prints a parameter and shows the case name in place
    // of raw bytes.
    friend void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }
};

class NetworkGate : public GameFixture, public ::testing::WithParamInterface<GateCase> {};

TEST_P(NetworkGate, LevelsFromTheGateNeedANetwork) {
    const GateCase& c = GetParam();
    // Put in the cached settings ahead of launch, so both the first run and the restart work with
    // this gate.
    remoteCache["level_turn_on_wifi"] = c.gate;
    launch();
    // Changed between the launch and the restart, so it is the level set up by the restart that
    // meets the chosen network state.
    network = c.offline ? platform::NetworkReachability::NotReachable
                        : platform::NetworkReachability::ViaCarrierDataNetwork;
    restartAtLevel(c.level);
    ASSERT_EQ(gp().currentLevel, c.level);
    // The number and its label are set even when the level is blocked; only the level object is
    // held back.
    EXPECT_EQ(gp().textLevel->text, "LEVEL " + std::to_string(c.level));
    EXPECT_EQ(shown(gp().popupNotIternet), c.blocked);
    // A blocked start must leave nothing behind the popup: no current level and no child under
    // parentLevel.
    EXPECT_EQ(level() == nullptr, c.blocked);
    EXPECT_EQ(gp().parentLevel->children().empty(), c.blocked);
    // The remaining steps need the popup, which the open cases do not have.
    if (!c.blocked) return;

    // The popup's button leads to the level list, which the back key then closes.
    tap(gp().popupNotIternet->find("panel/btnLevels"));
    EXPECT_FALSE(shown(gp().popupNotIternet));
    EXPECT_TRUE(shown(gp().levelController));
    EXPECT_EQ(EscapeManager::Instance()->currentPopup, CurrentPopup::SelectLevel);
}

// The rows sit on both sides of the limit: at it, one past it and one below it, all offline. Two
// more change a single thing from the first row, the network or the gate.
INSTANTIATE_TEST_SUITE_P(Cases, NetworkGate,
                         ::testing::Values(GateCase{"OfflineAtTheGate", 3, 3, true, true},
                                           GateCase{"OfflinePastTheGate", 3, 4, true, true},
                                           GateCase{"OfflineBelowTheGate", 3, 2, true, false},
                                           GateCase{"OnlineAtTheGate", 3, 3, false, false},
                                           GateCase{"GateOff", 0, 3, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With 120 levels the profile says 125. Level 120 is played and labelled, while the stored 125
// stays, so the clamp works on the level in play and not on the profile.
TEST_F(Progress, AStoredLevelPastTheLastOnePlaysTheLastAndIsKept) {
    launch();
    const int last = GameManager::Instance()->maxLevel;
    restartAtLevel(last + 5);
    EXPECT_EQ(gp().currentLevel, last);
    EXPECT_EQ(gp().textLevel->text, "LEVEL " + std::to_string(last));
    EXPECT_NE(level(), nullptr);
    EXPECT_EQ(profile().Level_Last_Play, last + 5);
}

// The key has two meanings, depending on what is open. In play it brings up the quit popup, and
// pressing it again changes nothing; with the level list open it closes the list and must not
// bring up the quit popup too.
TEST_F(Progress, TheBackKeyOffersToQuitOnceAndClosesTheLevelList) {
    launch();
    input().back();
    runInput();
    EXPECT_TRUE(shown(gp().popupQuit));
    input().back();
    runInput();
    EXPECT_TRUE(shown(gp().popupQuit)) << "a second back key closed or reopened the quit popup";
    tap(gp().contentPopQuit->find("btnStay"));
    // Gives the popup time to close before it is checked.
    stepSeconds(0.3f);
    EXPECT_FALSE(shown(gp().popupQuit));
    EXPECT_FALSE(device().quitRequested());

    openLevelList();
    input().back();
    runInput();
    EXPECT_FALSE(shown(gp().levelController));
    EXPECT_EQ(EscapeManager::Instance()->currentPopup, CurrentPopup::None);
    EXPECT_FALSE(shown(gp().popupQuit));
}

class RateAfterLevel5 : public GameFixture, public ::testing::WithParamInterface<int> {};

// 0 and 4 stars must open the popup after the win on level 5, and 5 stars must not.
TEST_P(RateAfterLevel5, OpensUntilFiveStarsWereGiven) {
    const int stars = GetParam();
    launch();
    // Set in memory ahead of the restart and has to survive it, since the popup is decided by the
    // run that follows.
    profile().StarRateGame = stars;
    restartAtLevel(5);
    winLevel();
    EXPECT_EQ(shown(gp().popupRate), stars <= 4);
}

INSTANTIATE_TEST_SUITE_P(Stars, RateAfterLevel5, ::testing::Values(0, 4, 5));

// The start picture a level template names (its "first" child's sprite).
std::string templateFirstPicture(const std::string& resourcePath) {
    std::ifstream in(std::filesystem::path(QUILLORA_CONTENT_DIR) / "templates" /
                     (resourcePath + ".json"));
    // A missing file gives an empty stream, on which parse throws; at() throws too when a key is
    // absent. A broken template therefore fails the test and does not yield a wrong name.
    nlohmann::json doc = nlohmann::json::parse(in);
    // Only direct children are searched, and the sprite is expected in the first entry of the
    // child's component list.
    for (const auto& child : doc.at("children"))
        if (child.at("name") == "first") return child.at("components").at(0).at("sprite");
    return "";
}

class FirstElevenSet : public GameFixture, public ::testing::WithParamInterface<int> {};

// The remote value picks the folder that level 5 is read from: 3 leads to "10Level3/Level5". The
// picture on screen is compared with the one read straight from that template.
TEST_P(FirstElevenSet, LevelFiveComesFromTheRemoteChosenSet) {
    const int set = GetParam();
    remoteCache["first_10_level"] = set;  // as the last fetch left it
    launch();
    restartAtLevel(5);
    ASSERT_EQ(gp().currentLevel, 5);
    ASSERT_NE(level(), nullptr);
    ASSERT_TRUE(level()->first);
    auto* picture = level()->first->GetComponent<platform::SpriteRenderer>();
    ASSERT_NE(picture, nullptr);
    const std::string expected = templateFirstPicture("10Level" + std::to_string(set) + "/Level5");
    EXPECT_EQ(picture->sprite, expected);
    // The sets are different starts: set 0 must not show the fresh install's level 5, so this
    // check would catch a game that ignores the setting.
    if (set == 0) {
        EXPECT_NE(expected, templateFirstPicture("10Level5/Level5"));
    }
    // Each set's level 5 must also be winnable, not just load.
    winLevel();
}

// Range leaves out its upper end, so the sets are 0 to 5.
INSTANTIATE_TEST_SUITE_P(RemoteValues, FirstElevenSet, ::testing::Range(0, 6));

// The run ends as killed right after Next, so unlock, level, gems and the finished tutorial must
// all come from what was already saved.
TEST_F(Progress, ARestartKeepsWhatNextSaved) {
    launch();
    winLevel();
    tap(gp().btnNext.get());
    restart(Ending::Killed);
    EXPECT_EQ(profile().Level_Unlock, 2);
    EXPECT_EQ(profile().Level_Last_Play, 2);
    EXPECT_EQ(profile().Gem, 10);
    EXPECT_TRUE(profile().End_Tut_Level1);
    EXPECT_EQ(gp().currentLevel, 2);
    EXPECT_EQ(gp().txtGem->text, "10");
    EXPECT_NE(level(), nullptr);
}

TEST_F(Progress, AnUnreadableSaveIsSetAsideAndANewProfileStarts) {
    const std::string garbage = "not a save file, just some bytes";
    writeBytes(saveFile(), garbage);
    // Created ahead of the launch, because the line it has to catch is logged while the bad file
    // is being read.
    platform::LogCapture log;
    launch();
    EXPECT_EQ(profile().Level_Unlock, 1);
    EXPECT_EQ(profile().Level_Last_Play, 1);
    EXPECT_EQ(gp().currentLevel, 1);
    EXPECT_NE(level(), nullptr);
    std::filesystem::path aside = dataFolder() / "GameData.dat.unreadable";
    // The old bytes must be unchanged, so that whatever they hold is not lost.
    EXPECT_EQ(readBytes(aside), garbage);
    EXPECT_EQ(savedProfile().Level_Unlock, 1) << "the new profile is not on disk";
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [&](const std::string& l) {
        return l.find(aside.string()) != std::string::npos;
    })) << "the log does not say where the old file went";

    // A second bad file does not replace the first one set aside.
    writeBytes(saveFile(), "more bytes");
    // Ended as killed: an ending that saved the profile would replace the bad bytes before the
    // next run could read them.
    restart(Ending::Killed);
    EXPECT_EQ(readBytes(aside), garbage);
    EXPECT_EQ(readBytes(dataFolder() / "GameData.dat.unreadable.1"), "more bytes");
}

// Opening and closing the list first means its buttons have already been shown with only level 1
// open. After three wins the second opening must show 1 to 3 open, 4 current, and 5 and 6 locked.
TEST_F(Progress, TheLevelListShowsProgressMadeSinceItLastOpened) {
    launch();
    openLevelList();
    tap(gp().levelController->find("panel/btnClose"));
    ASSERT_FALSE(shown(gp().levelController));
    // lv only counts the rounds; winLevel plays whatever level is current, and Next moves on to
    // the following one.
    for (int lv = 1; lv <= 3; ++lv) {
        winLevel();
        tap(gp().btnNext.get());
    }
    ASSERT_EQ(profile().Level_Last_Play, 4);

    openLevelList();
    for (int lv = 1; lv <= 6; ++lv) {
        SCOPED_TRACE("level " + std::to_string(lv));
        ItemLevel* b = levelButton(lv);
        ASSERT_NE(b, nullptr);
        const std::string& expected = lv > 4    ? b->sprKhungLock
                                      : lv == 4 ? b->sprKhungSelected
                                                : b->sprKhungUnlock;
        EXPECT_EQ(b->imgKhung->sprite, expected);
        EXPECT_EQ(b->imageSelect->activeSelf(), lv == 4);
    }
}

TEST_F(Progress, AfterTheLastWinTheLevelListStillOpensAndPlays) {
    launch();
    restartAtLevel(GameManager::Instance()->maxLevel);
    winLevel();
    // Looked up before the tap and checked with activeInHierarchy, which is false as well when a
    // parent such as the bottom bar is hidden.
    GameObject* levels = gp().gameObject()->find("bottomBar/btnLevels");
    tap(gp().btnNext.get());
    step(2);
    EXPECT_TRUE(shown(gp().commingSoon));
    EXPECT_FALSE(shown(gp().btnNext)) << "Next stays with nowhere to go";
    ASSERT_TRUE(levels->activeInHierarchy()) << "the bottom bar stays hidden: a dead end";

    openLevelList();
    tapLevel(12);
    step(2);
    EXPECT_FALSE(shown(gp().levelController));
    EXPECT_EQ(gp().currentLevel, 12);
    EXPECT_EQ(profile().Level_Last_Play, 12);
    EXPECT_NE(level(), nullptr);
    // Level 12 has only just started, so the Next button from the last win must not have come
    // back.
    EXPECT_FALSE(shown(gp().btnNext));
}

TEST_F(Progress, NoLevelPastTheLastCanBePicked) {
    launch();
    // A level count that leaves the last row short, and the unlock one past the last level
    // that its win gives.
    GameManager::Instance()->maxLevel -= 2;
    // Here last is two below the real count, so with 120 levels it is 118 and the unlock is 119.
    // Level 119 then counts as unlocked although it does not exist, and 120 is locked.
    const int last = GameManager::Instance()->maxLevel;
    profile().Level_Unlock = last + 1;
    profile().Level_Last_Play = last;
    gp().ClickButtonSelectLevel();
    step();
    // Brings the short row into view, so that its buttons carry the numbers checked below.
    gp().levelList->ScrollToRow(gp().levelList->rowCount() - 1);
    step(2);
    ItemLevel* lastButton = levelButton(last);
    ASSERT_NE(lastButton, nullptr);
    EXPECT_TRUE(lastButton->gameObject()->activeInHierarchy());
    for (int lv : {last + 1, last + 2}) {
        SCOPED_TRACE("level " + std::to_string(lv));
        std::vector<ItemLevel*> all;
        // Inactive buttons are included on purpose: the unused places are hidden but must stay in
        // the row, so that it keeps its layout.
        gp().levelController->GetComponentsInChildren(all, true);
        auto it =
            std::find_if(all.begin(), all.end(), [lv](ItemLevel* i) { return i->level == lv; });
        ASSERT_NE(it, all.end()) << "the short row lost its place";
        ItemLevel* b = *it;
        EXPECT_FALSE(b->gameObject()->activeInHierarchy());
        gp().ClickLevel(lv);  // as a tap on it would, were it shown
        step(5);
        // An accepted pick would change the level and close the list, so both checks together show
        // that it was refused.
        EXPECT_EQ(profile().Level_Last_Play, last);
        EXPECT_TRUE(shown(gp().levelController));
    }
}

// The popup is reopened while its closing animation still runs. If that animation went on to the
// end, it would leave the overlay up with its panel shrunk or switched off.
TEST_F(Progress, BackJustAfterStayLeavesAUsableQuitPopup) {
    launch();
    input().back();
    runInput();
    // Lets the opening finish, so only the closing overlaps with the next back key.
    stepSeconds(0.5f);
    tap(gp().contentPopQuit->find("btnStay"));
    stepSeconds(0.3f);  // the popup is gone, its close is still shrinking the panel
    input().back();
    runInput();
    // Long enough for the old close and the new opening both to have run out, so the panel is
    // judged at rest.
    stepSeconds(0.6f);
    ASSERT_TRUE(shown(gp().popupQuit));
    EXPECT_TRUE(gp().contentPopQuit->activeInHierarchy()) << "a dim overlay without buttons";
    EXPECT_NEAR(gp().contentPopQuit->localScale().x, 1.0f, 1e-3f);

    // Pressing Stay again shows that the reopened popup answers its buttons and closes as usual.
    tap(gp().contentPopQuit->find("btnStay"));
    stepSeconds(0.5f);
    EXPECT_FALSE(shown(gp().popupQuit));
    EXPECT_FALSE(device().quitRequested());
}

}  // namespace
}  // namespace scenario
