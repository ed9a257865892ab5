// The free-gem ladder with the house ad network: the offers pay through rewarded videos, the
// ladder moves on one offer a claim and wraps after the seventh.
#include "EventNames.h"
#include "GameFixture.h"
#include "ads/AdsManager.h"
#include "base/GlobalConstants.h"
#include "platform/Analytics.h"
#include "platform/desktop/HouseAdsView.h"
#include "screens/EscapeManager.h"
#include "screens/GemOffers.h"
#include "screens/UIPenColtroller.h"

namespace scenario {
namespace {

class GemOffers : public GameFixture {
  protected:
    static constexpr const char* kMilestone = "Feature_selected_End_7_Ads_Gem";

    // A played-in profile at level 6 (no tutorial, no rating), the house ads filling at once.
    void launchWith(int gems, int ladder, HouseAdsConfig config = quickVideos()) {
        houseAdsConfig = config;
        options.analytics = &analytics;
        launch();
        UserData& u = profile();
        u.Gem = gems;
        u.Count_Ads_Gem = ladder;
        restartAtLevel(6);
    }

    // Opens the popup with the gem counter.
    void openOffers() {
        tap(gp().btnGem.get());
        ASSERT_TRUE(shown(gp().popupFreeGem));
        step(20);  // the panel has popped in
    }
    static GameObject* offer(int id) {
        return gp().listItemAdsGems.at(static_cast<size_t>(id))->gameObject();
    }
    static GameObject* watchButton() { return gp().popupFreeGem->find("panel/btnWatch"); }

    // Taps a control that asks for a video and watches it to the end.
    void watchVideoFrom(GameObject* control) {
        ASSERT_TRUE(runUntil(rewardedReady, 200));
        tap(control);
        ASSERT_TRUE(adCardUp());
        ASSERT_EQ(houseAds()->screen().card, HouseAds::Card::Rewarded);
        ASSERT_TRUE(runUntil([&] { return houseAds()->screen().rewardGranted; }, 200));
        stepSeconds(0.4f);  // the reward is paid 0.3 s after it was granted
        tap(adView()->closeButton());
        ASSERT_FALSE(adCardUp());
    }
    // Claimed marks and the highlight as the player sees them.
    static std::string marks() {
        std::string s;
        for (auto& o : gp().listItemAdsGems)
            s += o->imgSelected->activeSelf() ? (o->imgClaimed->activeSelf() ? '?' : 'o')
                                              : (o->imgClaimed->activeSelf() ? 'x' : '.');
        return s;
    }

    void expectNothingPaid(bool fills, bool ownControl);

    EventNames analytics;
};

TEST_F(GemOffers, SevenClaimsClimbTheLadderWrapAndSendTheMilestoneOnce) {
    launchWith(0, 0);
    openOffers();
    EXPECT_EQ(EscapeManager::Instance()->currentPopup, CurrentPopup::PopupFreeGem);
    EXPECT_EQ(marks(), "o......") << "a new profile: the first offer is next, none claimed";
    const char* after[] = {"xo.....", "xxo....", "xxxo...", "xxxxo..",
                           "xxxxxo.", "xxxxxxo", "o......"};
    int gems = 0;
    for (int i = 0; i < itemAdsGem::kOffers; ++i) {
        SCOPED_TRACE("claim " + std::to_string(i + 1));
        int pays = gp().listItemAdsGems[static_cast<size_t>(i)]->countGem;
        ASSERT_GT(pays, 0);
        watchVideoFrom(watchButton());
        gems += pays;
        EXPECT_EQ(profile().Gem, gems);
        EXPECT_EQ(marks(), after[i]);
        EXPECT_EQ(savedProfile().Gem, gems) << "each claim in the popup is saved";
        EXPECT_EQ(savedProfile().Count_Ads_Gem, (i + 1) % itemAdsGem::kOffers);
        EXPECT_EQ(analytics.count(kMilestone), i == 6 ? 1 : 0);
    }
    stepSeconds(0.6f);
    EXPECT_EQ(gp().txtGem->text, std::to_string(gems)) << "the counter counted up";
    EXPECT_EQ(profile().Count_Ads_Reward, 7);

    // Another wrap, even after a restart: the milestone went out once for this installation.
    restart();
    profile().Count_Ads_Gem = 6;
    openOffers();
    watchVideoFrom(watchButton());
    EXPECT_EQ(profile().Count_Ads_Gem, 0);
    EXPECT_EQ(analytics.count(kMilestone), 1);

    // The back key closes the popup and then offers to quit as before.
    input().back();
    runInput();
    EXPECT_FALSE(shown(gp().popupFreeGem));
    EXPECT_EQ(EscapeManager::Instance()->currentPopup, CurrentPopup::None);
    input().back();
    runInput();
    EXPECT_TRUE(shown(gp().popupQuit));
}

TEST_F(GemOffers, AnOfferPressedOutOfTurnPaysItsOwnAmountAndTheLadderMovesOnByOne) {
    launchWith(5, 2);
    openOffers();
    ASSERT_EQ(marks(), "xxo....");
    int own = gp().listItemAdsGems[5]->countGem;
    ASSERT_NE(own, gp().listItemAdsGems[2]->countGem);
    watchVideoFrom(offer(5));
    EXPECT_EQ(profile().Gem, 5 + own);
    EXPECT_EQ(marks(), "xxxo...");
    EXPECT_EQ(savedProfile().Gem, 5 + own);
    EXPECT_EQ(savedProfile().Count_Ads_Gem, 3);
}

// A video that never comes (nothing fills) or is closed before its end: no gems, the ladder
// and the file stay, the popup stays open.
void GemOffers::expectNothingPaid(bool fills, bool ownControl) {
    HouseAdsConfig config = quickVideos();
    config.fillRate = fills ? 1.0 : 0.0;
    launchWith(30, 4, config);
    std::string saved = readBytes(saveFile());
    openOffers();
    if (fills) {
        ASSERT_TRUE(runUntil(rewardedReady, 200));
        tap(ownControl ? offer(4) : watchButton());
        ASSERT_TRUE(adCardUp());
        stepSeconds(0.5f);
        tap(adView()->closeButton());
        ASSERT_FALSE(adCardUp());
        EXPECT_EQ(device().toasts.back(), HouseAdsView::kClosedEarly);
    } else {
        stepSeconds(2);
        tap(ownControl ? offer(4) : watchButton());
        EXPECT_FALSE(adCardUp());
        EXPECT_EQ(device().toasts.back(), GlobalConstants::NOTI_NO_INTERNET);
    }
    stepSeconds(2);
    EXPECT_EQ(profile().Gem, 30);
    EXPECT_EQ(profile().Count_Ads_Gem, 4);
    EXPECT_EQ(marks(), "xxxxo..");
    EXPECT_EQ(readBytes(saveFile()), saved);
    EXPECT_TRUE(shown(gp().popupFreeGem));
}

TEST_F(GemOffers, NoVideoToWatchPaysNothing) {
    expectNothingPaid(false, false);
}

TEST_F(GemOffers, AVideoClosedBeforeItsEndPaysNothing) {
    expectNothingPaid(true, true);
}

TEST_F(GemOffers, ThePenShopsVideoButtonPaysTheNextOfferOverTheShopWithoutSaving) {
    launchWith(20, 1);
    tap(gp().gameObject()->find("bottomBar/btnPen"));
    ASSERT_TRUE(shown(gp().penColtroller));
    UserData saved = savedProfile();
    watchVideoFrom(gp().penColtroller->find("panel/btnFreeGem"));
    int pays = gp().listItemAdsGems[1]->countGem;
    EXPECT_TRUE(shown(gp().popupFreeGem)) << "the offers show what was paid";
    EXPECT_EQ(profile().Gem, 20 + pays);
    EXPECT_EQ(marks(), "xxo....");
    EXPECT_EQ(savedProfile().Gem, saved.Gem) << "the next save moment writes it";
    EXPECT_EQ(savedProfile().Count_Ads_Gem, saved.Count_Ads_Gem);

    // Back closes the offers, then the shop under them.
    input().back();
    runInput();
    EXPECT_FALSE(shown(gp().popupFreeGem));
    EXPECT_TRUE(shown(gp().penColtroller));
    EXPECT_EQ(EscapeManager::Instance()->currentPopup, CurrentPopup::PopupSelectPen);
    input().back();
    runInput();
    EXPECT_FALSE(shown(gp().penColtroller));
    restart(Ending::Quit);
    EXPECT_EQ(profile().Gem, 20 + pays);
    EXPECT_EQ(profile().Count_Ads_Gem, 2);
}

TEST_F(GemOffers, ALadderPositionOffTheLadderStartsAgainAtTheFirstOffer) {
    launchWith(0, 9);
    openOffers();
    EXPECT_EQ(marks(), "o......");
    watchVideoFrom(watchButton());
    EXPECT_EQ(profile().Gem, gp().listItemAdsGems[0]->countGem);
    EXPECT_EQ(profile().Count_Ads_Gem, 1);
}

TEST_F(GemOffers, TheMakersPageOpensInItsAppWhenInstalledElseInTheBrowser) {
    struct Case {
        std::vector<std::string> installed;
        bool app;
    };
    launch();
    const std::string package = gp().fanAppPackage;
    for (const Case& c : {Case{{}, false}, Case{{"org.other", package}, true},
                          Case{{package + ".lite", "org.other"}, false}}) {
        SCOPED_TRACE(testing::PrintToString(c.installed));
        device().packages = c.installed;
        device().openedUrls.clear();
        tap(gp().gameObject()->find("btnSetting"));
        step(10);
        tap(gp().settingController->find("panel/btnFanPage"));
        ASSERT_EQ(device().openedUrls.size(), 1u);
        EXPECT_EQ(device().openedUrls[0], c.app ? gp().fanAppLink : gp().fanPageUrl);
        gp().ClickButtonCloseSetting();
        step(10);
    }
    EXPECT_FALSE(gp().fanAppLink.empty());
    EXPECT_NE(gp().fanAppLink, gp().fanPageUrl);
}

}  // namespace
}  // namespace scenario
