// The pen shop and the settings screen, played through their controls.
#include "GameFixture.h"
#include "app/GameManager.h"
#include "screens/EscapeManager.h"
#include "screens/UIPenColtroller.h"
#include "screens/UISettingController.h"

namespace scenario {
namespace {

// Drives the shop and the settings through simulated taps and back keys, then checks what each one
// changed: the visible objects, the live profile, the saved file and the audio volumes. State
// passes between runs only through the save, so a test that needs a starting profile launches,
// edits it and restarts. How a run ends matters as well: a killed run loses unsaved choices, while
// a quitting one keeps them. EscapeManager's currentPopup is checked next to the visible objects,
// because the back key must leave both in agreement.
class PenShop : public GameFixture {
  protected:
    // An ASSERT in a void helper leaves only the helper, so the calling test goes on after a
    // failure here. The step lets a frame run before the cards are inspected.
    void openShop() {
        tap(gp().gameObject()->find("bottomBar/btnPen"));
        ASSERT_TRUE(shown(gp().penColtroller));
        step();
    }
    static UIPenColtroller& shop() { return *gp().penColtroller->GetComponent<UIPenColtroller>(); }
    // A card's position in the list is its pen's id, the same index used in ListBasePen and
    // UnlockPen.
    static ItemPen& card(int id) { return *shop().listItemPen.at(static_cast<size_t>(id)); }
    static bool owns(const UserData& u, int id) { return (*u.UnlockPen)[static_cast<size_t>(id)]; }
    // Starts with this balance, saved.
    void launchWithGems(int gems) {
        // The first launch is there to have a profile to edit. Saving and restarting then makes
        // the game load the balance from disk as it would a player's, so start-up displays such as
        // the red dot are worked out from it.
        launch();
        profile().Gem = gems;
        UserDataManager::Instance().Save();
        restart();
    }
};

TEST_F(PenShop, HundredGemsBuyAPenAndTheBuyIsSaved) {
    launchWithGems(100);
    ASSERT_TRUE(shown(gp().notiRed));
    openShop();
    EXPECT_FALSE(shown(gp().notiRed));
    EXPECT_EQ(EscapeManager::Instance()->currentPopup, CurrentPopup::PopupSelectPen);
    const size_t pens = GameManager::Instance()->ListBasePen.size();
    // One card is expected for each pen. This is an ASSERT because the lines below index the cards
    // directly.
    ASSERT_EQ(shop().listItemPen.size(), pens);
    EXPECT_TRUE(card(0).imgSelectd->activeSelf());
    EXPECT_TRUE(card(1).txtPrice->activeSelf());

    tap(card(1).gameObject());
    EXPECT_EQ(profile().Gem, 0);
    EXPECT_TRUE(owns(profile(), 1));
    EXPECT_EQ(profile().PenSelected, 1);
    // The file is read with no restart or quit in between, so these checks pass only if the
    // purchase itself saved the gems, the ownership and the selection together.
    UserData saved = savedProfile();
    EXPECT_EQ(saved.Gem, 0);
    EXPECT_TRUE(owns(saved, 1));
    EXPECT_EQ(saved.PenSelected, 1);
    EXPECT_EQ(gp().txtGem->text, "0");
    const std::string& spr = GameManager::Instance()->ListBasePen[1].sprPen;
    EXPECT_EQ(gp().imgIconPencil->sprite, spr);
    EXPECT_EQ(gp().sprPen->GetComponentInChildren<platform::SpriteRenderer>(true)->sprite, spr);
    EXPECT_TRUE(card(1).imgSelectd->activeSelf());
    EXPECT_FALSE(card(1).txtPrice->activeSelf());
    EXPECT_EQ(card(1).imgKhung->sprite, card(1).sprKhungUnlock);
    EXPECT_FALSE(card(0).imgSelectd->activeSelf());

    // The back key closes the shop; a second opening reuses its cards.
    input().back();
    runInput();
    EXPECT_FALSE(shown(gp().penColtroller));
    EXPECT_EQ(EscapeManager::Instance()->currentPopup, CurrentPopup::None);
    openShop();
    // Cards added again on each opening would double this count.
    EXPECT_EQ(shop().listItemPen.size(), pens);
}

TEST_F(PenShop, NinetyNineGemsBuyNothingAndOpenTheFreeGems) {
    launchWithGems(99);
    // Taken after the restart, so that any later difference comes from the refused purchase.
    // Comparing whole bytes also catches a write that leaves these three fields as they were.
    std::string before = readBytes(saveFile());
    openShop();
    tap(card(1).gameObject());
    EXPECT_FALSE(shown(gp().penColtroller));
    EXPECT_TRUE(shown(gp().popupFreeGem));
    EXPECT_EQ(EscapeManager::Instance()->currentPopup, CurrentPopup::PopupFreeGem);
    EXPECT_EQ(profile().Gem, 99);
    EXPECT_FALSE(owns(profile(), 1));
    EXPECT_EQ(profile().PenSelected, 0);
    EXPECT_EQ(readBytes(saveFile()), before);

    // The back key closes the offers; the shop was closed on the way.
    input().back();
    runInput();
    EXPECT_FALSE(shown(gp().popupFreeGem));
    EXPECT_FALSE(shown(gp().penColtroller));
    EXPECT_EQ(EscapeManager::Instance()->currentPopup, CurrentPopup::None);
}

TEST_F(PenShop, AnotherOwnedPenIsKeptOnlyFromTheNextSave) {
    launch();
    (*profile().UnlockPen)[2] = true;
    // Pen 2 is owned but not selected in this save, so the tap below is a plain choice with no
    // payment, unlike the purchase of pen 1, which saves at once.
    UserDataManager::Instance().Save();
    restart();
    openShop();
    tap(card(2).gameObject());
    EXPECT_EQ(profile().PenSelected, 2);
    EXPECT_TRUE(card(2).imgSelectd->activeSelf());
    EXPECT_EQ(savedProfile().PenSelected, 0) << "choosing an owned pen wrote the file";
    // A killed run gets no quitting save, so the choice of pen 2 is lost and the file still says
    // pen 0.
    restart(Ending::Killed);
    EXPECT_EQ(profile().PenSelected, 0);
    restart();  // nothing changed: still pen 0
    openShop();
    tap(card(2).gameObject());
    // The same tap as before, now followed by a normal quit. The different result shows that the
    // quitting save is what keeps the choice.
    restart(Ending::Quit);
    EXPECT_EQ(profile().PenSelected, 2);
    EXPECT_EQ(gp().imgIconPencil->sprite, GameManager::Instance()->ListBasePen[2].sprPen);
}

// Opens the settings panel, taps its rows by name and reads the volumes of one music source and
// one effects source, so that a toggle can be checked for touching its own channel alone.
class Settings : public GameFixture {
  protected:
    void openSettings() {
        tap(gp().gameObject()->find("btnSetting"));
        ASSERT_TRUE(shown(gp().settingController));
        step();
    }
    static UISettingController& ctl() {
        return *gp().settingController->GetComponent<UISettingController>();
    }
    void toggle(const char* row) {
        tap(gp().settingController->find(std::string("panel/") + row + "/toggle"));
    }
    static float music() { return GameManager::Instance()->audioBG->volume(); }
    static float effects() { return GameManager::Instance()->audioButton->volume(); }
};

TEST_F(Settings, TogglesShowTheirStateDriveTheMixerAndSurviveARestart) {
    launch();
    profile().MusicEnabled = true;
    profile().SoundEnabled = true;
    profile().VibrationEnabled = false;
    restart();
    openSettings();
    EXPECT_EQ(EscapeManager::Instance()->currentPopup, CurrentPopup::Setting);
    // The names run opposite to the state: musicOff is the object shown while music is on, and
    // musicOn the one shown while it is off. The sound and vibration pairs follow the same rule.
    EXPECT_TRUE(ctl().musicOff->activeSelf());
    EXPECT_FALSE(ctl().musicOn->activeSelf());
    EXPECT_TRUE(ctl().soundOff->activeSelf());
    EXPECT_TRUE(ctl().vibrateOn->activeSelf());
    EXPECT_FALSE(ctl().vibrateOff->activeSelf());
    ASSERT_EQ(music(), 1.0f);

    toggle("music");
    EXPECT_FALSE(profile().MusicEnabled);
    EXPECT_EQ(music(), 0.0f);
    EXPECT_EQ(effects(), 1.0f) << "music off touched the effects";
    EXPECT_TRUE(ctl().musicOn->activeSelf());
    EXPECT_FALSE(ctl().musicOff->activeSelf());

    // The count is taken before the tap, so the check that it grew proves that the last entry in
    // played belongs to this tap and not to an earlier click.
    int played = static_cast<int>(audio().played.size());
    toggle("sound");
    EXPECT_FALSE(profile().SoundEnabled);
    EXPECT_EQ(effects(), 0.0f);
    ASSERT_GT(static_cast<int>(audio().played.size()), played);
    EXPECT_EQ(audio().played.back().volume, 0.0f) << "the click turning sound off was heard";

    toggle("vibrate");
    EXPECT_TRUE(profile().VibrationEnabled);
    EXPECT_TRUE(ctl().vibrateOff->activeSelf());

    input().back();
    runInput();
    EXPECT_FALSE(shown(gp().settingController));
    EXPECT_EQ(EscapeManager::Instance()->currentPopup, CurrentPopup::None);

    restart(Ending::Quit);
    EXPECT_FALSE(profile().MusicEnabled);
    EXPECT_FALSE(profile().SoundEnabled);
    EXPECT_TRUE(profile().VibrationEnabled);
    EXPECT_EQ(music(), 0.0f);
    EXPECT_EQ(effects(), 0.0f);

    // Vibration on: a won level shakes the device.
    int shakes = device().vibrations;
    winLevel();
    EXPECT_GT(device().vibrations, shakes);

    // A toggle tapped twice is back where it was.
    openSettings();
    toggle("music");
    toggle("music");
    EXPECT_FALSE(profile().MusicEnabled);
    EXPECT_EQ(music(), 0.0f);
    EXPECT_TRUE(ctl().musicOn->activeSelf());
}

TEST_F(Settings, BackFromSettingsOverTheLevelListReturnsToTheList) {
    launch();
    openLevelList();
    // The handler is called directly, so this path does not depend on the button being within
    // reach of a tap while the level list is open.
    gp().ClickButtonSetting();
    step();
    ASSERT_TRUE(shown(gp().settingController));
    input().back();
    runInput();
    EXPECT_FALSE(shown(gp().settingController));
    EXPECT_TRUE(shown(gp().levelController));
    // One back key closes just the settings, and currentPopup must go back to the list rather than
    // to None. Otherwise the second back key would have nothing to close.
    EXPECT_EQ(EscapeManager::Instance()->currentPopup, CurrentPopup::SelectLevel);
    input().back();
    runInput();
    EXPECT_FALSE(shown(gp().levelController));
    EXPECT_EQ(EscapeManager::Instance()->currentPopup, CurrentPopup::None);
}

}  // namespace
}  // namespace scenario
