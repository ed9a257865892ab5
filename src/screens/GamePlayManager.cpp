/*
 * Runs a level from loading to the move after the win. SetupLevel builds the template for the last
 * played level and SetupUILevel resets the controls around it; they are called as a pair, in that
 * order, at the start and on each level change. WinLevel records progress, and the Next,
 * double-gem and level-list clicks then update the profile inside an ad callback and run the pair
 * again. Profile changes stay in memory until a save.
 */
#include "screens/GamePlayManager.h"

#include <algorithm>

#include "ads/AdsManager.h"
#include "app/GameManager.h"
#include "app/UserDataManager.h"
#include "base/GlobalConstants.h"
#include "level/LevelManager.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "screens/EscapeManager.h"
#include "services/FireBaseController.h"
#include "services/RemoteConfigControl.h"

using platform::GameObject;

namespace {
// Returns the live profile, so writing through the reference changes it for the other screens too.
UserData& profile() {
    return *UserDataManager::Instance().GetService();
}
GameManager& gm() {
    return *GameManager::Instance();
}
// Scene references may be unset; a missing one is skipped.
void show(const platform::Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
// Searches the template's node tree depth first by component type name, so a template can be
// rejected before anything is instantiated.
bool hasLevelRules(const platform::PrefabNode& node) {
    for (const auto& c : node.components)
        if (c.type == LevelManager::kClassName) return true;
    for (const auto& child : node.children)
        if (hasLevelRules(child)) return true;
    return false;
}
}  // namespace

// Level 11 still belongs to the first set: with first10Level 2 it gives "10Level2/Level11", while
// level 12 gives "NewLevel/Level12" whatever the set.
std::string GamePlayManager::TemplatePath(int level, int first10Level) {
    if (level <= 11)
        return "10Level" + std::to_string(first10Level) + "/Level" + std::to_string(level);
    return "NewLevel/Level" + std::to_string(level);
}

void GamePlayManager::Awake() {
    ClaimInstance();
    LevelHost::Register(this, this);
    listPool.clear();
}

void GamePlayManager::Start() {
    SetupLevel();
    SetupUILevel();
    if (AdsManager::instance) AdsManager::instance->ShowBanner();
}

// Clears the last level and its win display, then loads the next. A missing or unreadable template
// is logged and leaves the area empty, so the screen and its controls keep working.
void GamePlayManager::SetupLevel() {
    UserData& u = profile();
    if (u.Level_Unlock == 1 && FireBaseController::instance)
        FireBaseController::instance->LogUserProperties(USER_PROPERTIES_TYPE::unlock_level, "1");
    currentLevel = u.Level_Last_Play;
    time_start_level = world().time().time;
    // Only the level being played is capped; the stored Level_Last_Play keeps its value.
    if (currentLevel > gm().maxLevel) currentLevel = gm().maxLevel;
    if (textLevel) textLevel->text = "LEVEL " + std::to_string(currentLevel);
    if (animHint) animHint->setEnabled(false);
    show(btnNext, false);
    show(btnX2Gem, false);
    show(fxWin, false);
    show(iconSuccess, false);
    if (parentLevel)
        for (GameObject* child : parentLevel->children()) world().Destroy(child);

    RemoteConfigControl* rc = RemoteConfigControl::instance.get();
    int gate = rc ? rc->level_turn_on_wifi : 0;
    // A gate of 0 turns the check off. With a gate of 10, level 9 plays offline while level 10
    // shows the notice and returns, leaving the level area empty.
    if (gate != 0 && currentLevel >= gate &&
        world().device().internetReachability() == platform::NetworkReachability::NotReachable) {
        show(popupNotIternet, true);
        return;
    }
    if (FireBaseController::instance)
        FireBaseController::instance->LogEventLevelStart(currentLevel);

    std::string path = TemplatePath(currentLevel, rc ? rc->first_10_level : 0);
    platform::PrefabRef tpl;
    try {
        tpl = world().resources().TryLoadPrefab(path);
        if (!tpl)
            platform::Log::write(
                "Level template " + path + " is missing: no file " +
                world().resources().resolve("templates/" + path + ".json").string());
    } catch (const platform::ContentError& e) {
        platform::Log::write(std::string("Level template could not be read: ") + e.what());
    }
    if (tpl && !hasLevelRules(tpl->root)) {
        // Without its rules a level could never be won: leave the area empty, as for no file.
        platform::Log::write("Level template " + tpl->file + " has no LevelManager");
        tpl.reset();
    }
    if (tpl && parentLevel) {
        try {
            GameObject* level = world().Instantiate(*tpl, parentLevel.get());
            level->setLocalScale({gm().ratioScale, gm().ratioScale, 1});
        } catch (const platform::ContentError& e) {
            platform::Log::write(std::string("Level template could not be built: ") + e.what());
        }
    }
    // Cleared for each level, because WinLevel reports whether this level's hint was watched.
    Watch_Hint = false;
    // The level's first moments leave time to spare: the next level's template is read and its
    // art made then, not in the middle of the win.
    Invoke("HintNextLevel", 0.25f, [this] { HintNextLevel(); });
}

// Must build the path and pass the scale just as SetupLevel does, or the art prepared here would
// not be the art the next level uses. Without a next template it does nothing.
void GamePlayManager::HintNextLevel() {
    try {
        RemoteConfigControl* rc = RemoteConfigControl::instance.get();
        if (auto next = world().resources().TryLoadPrefab(
                TemplatePath(currentLevel + 1, rc ? rc->first_10_level : 0)))
            world().resources().HintPictures(*next, gm().ratioScale);
    } catch (const platform::ContentError&) {
        // Reported when the level is set up.
    }
}

// Clears show_win and the play-time count before starting RunShowHand, which depends on both.
void GamePlayManager::SetupUILevel() {
    show_win = false;
    show(tutorial, false);
    timeInPlayLevel = 0;
    show(HandTutlevel2, false);
    StartCoroutine(RunShowHand());
    show(btnHint, true);
    UserData& u = profile();
    if (txtGem) txtGem->text = std::to_string(u.Gem);
    if (imgIconPencil && !gm().ListBasePen.empty()) {
        // A stored pen beyond the catalogue plays with pen 0; the stored value is kept.
        size_t pen =
            u.PenSelected >= 0 && static_cast<size_t>(u.PenSelected) < gm().ListBasePen.size()
                ? static_cast<size_t>(u.PenSelected)
                : 0;
        imgIconPencil->sprite = gm().ListBasePen[pen].sprPen;
    }
    if (u.Gem >= 100) show(notiRed, true);
}

// Restarts itself after each one-second wait: counts 1 and 2 go round again, and count 3 decides
// once whether to animate the hint button. That needs a reward ad ready and the level not yet won.
platform::Co GamePlayManager::RunShowHand() {
    co_await platform::wait(1.0f);
    timeInPlayLevel += 1;
    if (timeInPlayLevel < 3) {
        StartCoroutine(RunShowHand());
    } else if (AdsManager::instance && AdsManager::instance->CheckAdsReward() && !show_win) {
        if (animHint) animHint->setEnabled(true);
    }
}

bool GamePlayManager::CheckShowTutorial() {
    UserData& u = profile();
    auto later = [this] { Invoke("ShowHintSuccess", 0.1f, [this] { ShowHintSuccess(); }); };
    if (currentLevel == 1 && !u.End_Tut_Level1) {
        later();
        u.End_Tut_Level1 = true;
        show(tutorial, true);
        return true;
    }
    if (currentLevel == 2 && !u.End_Tut_Level2) {
        later();
        u.End_Tut_Level2 = true;
        show(tutorial, true);
        return true;
    }
    if (currentLevel == 3 && !u.End_Tut_Level3) {
        later();
        u.End_Tut_Level3 = true;
        return true;
    }
    return false;
}

void GamePlayManager::ClickButtonHint() {
    gm().PLaySoundButton();
    UserData& u = profile();
    // Until the level 2 tutorial is done, its hint costs no ad. Setting the flag here also keeps
    // CheckShowTutorial from starting that tutorial later.
    if (currentLevel == 2 && !u.End_Tut_Level2) {
        u.End_Tut_Level2 = true;
        show(btnHint, false);
        show(BGTutLevel2, false);
        show(HandTutlevel2, false);
        if (LevelManager* lm = LevelManager::Current()) lm->ShowHint();
        show(tutorial, false);
        showTut = false;
        return;
    }
    // Ad completions may arrive after this scene is gone: they check that the hub still lives.
    platform::Ref<GamePlayManager> self(this);
    if (AdsManager::instance)
        AdsManager::instance->ShowRewardVideo(
            [self] {
                if (!self) return;
                self->ShowHintSuccess();
                self->Watch_Hint = true;
            },
            GlobalConstants::REWARDADS_HINT);
}

// Shared end of the tutorial and the reward ad. Watch_Hint is left to the ad's callback, so a
// tutorial hint is not reported as a watched one.
void GamePlayManager::ShowHintSuccess() {
    show(btnHint, false);
    if (LevelManager* lm = LevelManager::Current()) lm->ShowHint();
}

void GamePlayManager::WinLevel(float timeDelay) {
    // Set first, so RunShowHand no longer animates the hint once the level is won.
    show_win = true;
    gm().PlaySoundWin();
    show(tutorial, false);
    show(fxWin, true);
    show(btnHint, false);
    if (animHint) animHint->setEnabled(false);
    LevelManager* lm = LevelManager::Current();
    // The hub's own check is moved onto the level's; if either is missing it stays hidden.
    if (iconSuccess && lm && lm->iconSuccess) {
        iconSuccess->setPosition(lm->iconSuccess->position());
        iconSuccess->SetActive(true);
    }
    Invoke("ShowButtonNext", timeDelay, [this] { ShowButtonNext(); });
    // Again, in case the level was won quickly or its art was dropped since: it is made while
    // this win plays, not on the frame it appears.
    HintNextLevel();
    if (FireBaseController::instance)
        FireBaseController::instance->LogEventLevelEnd(currentLevel, Watch_Hint,
                                                       world().time().time - time_start_level);
    UserData& u = profile();
    // Replaying an earlier level skips this block, so it neither unlocks nor saves. Winning level
    // 30 with Level_Unlock at 30 stores 31, logs "Unlock_Level_30" and reports 31 as the user
    // property.
    if (currentLevel >= u.Level_Unlock) {
        u.Level_Unlock = currentLevel + 1;
        if (FireBaseController::instance) {
            if (currentLevel == 30 || currentLevel == 50 || currentLevel == 70 ||
                currentLevel == 100)
                FireBaseController::instance->LogEvent("Unlock_Level_" +
                                                       std::to_string(currentLevel));
            FireBaseController::instance->LogUserProperties(USER_PROPERTIES_TYPE::unlock_level,
                                                            std::to_string(u.Level_Unlock));
        }
        UserDataManager::Instance().Save("level won");
    }
    // A stored rating above 4 ends the asking; otherwise each win of a level listed in Level_Rate
    // asks again.
    if (std::find(Level_Rate.begin(), Level_Rate.end(), currentLevel) != Level_Rate.end() &&
        u.StarRateGame <= 4)
        ShowPopRateUs();
    // The flag lives in the settings and is written before the event is sent, so replaying level
    // 90 does not send it again.
    if (currentLevel == 90 &&
        world().settings().GetInt(GlobalConstants::FB_EVENT_LEVEL90, 0) == 0) {
        world().settings().SetInt(GlobalConstants::FB_EVENT_LEVEL90, 1);
        if (FireBaseController::instance)
            FireBaseController::instance->LogEventCPA(
                ML_EVENT_TYPE::Feature_selected_Completed_Level_90);
    }
}

// The double-gem button joins Next only when a reward ad is ready at this moment.
void GamePlayManager::ShowButtonNext() {
    show(btnNext, true);
    if (AdsManager::instance && AdsManager::instance->CheckAdsReward()) show(btnX2Gem, true);
}

// The move happens in the ad's callback. Level_Last_Play has to rise before SetupLevel, which
// reads it to choose the template, and the save comes last so that it covers both the level and
// the gems.
void GamePlayManager::ClickButtonNext() {
    gm().PLaySoundButton();
    if (currentLevel < gm().maxLevel) {
        platform::Ref<GamePlayManager> self(this);
        AdsManager::instance->ShowAdUnit(
            [self] {
                if (!self) return;
                UserData& u = profile();
                u.Level_Last_Play = UserDataManager::AddSaturated(u.Level_Last_Play, 1);
                // Kept so the counter can run from the old balance to the new one, such as 90 to
                // 100.
                int old = u.Gem;
                u.Gem = UserDataManager::AddSaturated(u.Gem, 10);
                self->AnimateNum(old, u.Gem, self->txtGem.get(), 0.5f);
                if (self->btnNext) self->CreatFlyGem(self->btnNext->position());
                self->SetupLevel();
                self->SetupUILevel();
                UserDataManager::Instance().Save("next level");
            },
            GlobalConstants::FORCEADS_NEXT_LEVEL, false);
    } else {
        ShowLastLevelNotice();
    }
}

// Used by both Next and the double-gem click when the current level is the last one; the notice
// goes away after three seconds.
void GamePlayManager::ShowLastLevelNotice() {
    // Next has nowhere to go: it makes way for the bottom controls, so the level list stays
    // reachable.
    show(btnNext, false);
    show(btnX2Gem, false);
    show(commingSoon, true);
    Invoke("HideCommingSoon", 3.0f, [this] { HideCommingSoon(); });
}

void GamePlayManager::HideCommingSoon() {
    show(commingSoon, false);
}

void GamePlayManager::ClickButtonSelectLevel() {
    gm().PLaySoundButton();
    EscapeManager::Instance()->currentPopup = CurrentPopup::SelectLevel;
    show(levelController, true);
    // Progress may have changed since the list last showed: every shown row reloads.
    if (levelList) levelList->ReloadData();
}

// Only Level_Last_Play changes, so going back to an early level keeps the unlocked ones. With 100
// levels all won, Level_Unlock is 101, and the maxLevel test is what refuses 101.
void GamePlayManager::ClickLevel(int level) {
    // Winning the last level unlocks one past it: only levels that exist can be picked.
    if (level < 1 || level > gm().maxLevel || level > profile().Level_Unlock) return;
    gm().PLaySoundButton();
    platform::Ref<GamePlayManager> self(this);
    AdsManager::instance->ShowAdUnit(
        [self, level] {
            if (!self) return;
            profile().Level_Last_Play = level;
            // Closes the list first, then rebuilds the level; SetupLevel finds the chosen level
            // through the profile line above.
            self->ClickButtonCloseSelectLevel();
            self->SetupLevel();
            self->SetupUILevel();
        },
        GlobalConstants::FORCEADS_SELECT_LEVEL, false);
}

// Takes the place of Next: it gives 20 gems instead of 10 and moves on by itself. The last-level
// test sits inside the callback here, while ClickButtonNext makes it before asking for an ad.
void GamePlayManager::ClickX2Gem() {
    gm().PLaySoundButton();
    platform::Ref<GamePlayManager> self(this);
    if (AdsManager::instance)
        AdsManager::instance->ShowRewardVideo(
            [self] {
                if (!self) return;
                if (self->currentLevel < gm().maxLevel) {
                    UserData& u = profile();
                    u.Level_Last_Play = UserDataManager::AddSaturated(u.Level_Last_Play, 1);
                    int old = u.Gem;
                    u.Gem = UserDataManager::AddSaturated(u.Gem, 20);
                    self->AnimateNum(old, u.Gem, self->txtGem.get(), 0.5f);
                    if (self->btnNext) self->CreatFlyGem(self->btnNext->position());
                    // Not saved here: the next save of the profile writes the balance and level.
                    self->SetupLevel();
                    self->SetupUILevel();
                } else {
                    self->ShowLastLevelNotice();
                }
            },
            GlobalConstants::REWARD_x2GEM);
}
