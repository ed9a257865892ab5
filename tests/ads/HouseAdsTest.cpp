// The house ad network on its own: its settings file, and the events it reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/desktop/HouseAds.h"

namespace {

using platform::desktop::HouseAds;
using platform::desktop::HouseAdsConfig;
using platform::desktop::ParseHouseAdsConfig;

// Each row compares the whole log, so a bad field must give exactly its one line and a good text
// none. The rows cover a number out of range, a wrong type, a fraction where a whole number is
// needed, an empty name, an unknown field and texts that are not a JSON object.
TEST(HouseAdsConfigTest, BadFieldsKeepTheirDefaultsWithOneLineNamingThem) {
    struct Case {
        const char* text;
        const char* line;  // the one log line expected, or "" for none
    };
    const Case cases[] = {
        {R"({})", ""},
        {R"({"fill_rate": 0.25, "network_name": "Ink Ads"})", ""},
        {R"({"fill_rate": 1.5})",
         "ads.json: \"fill_rate\" must be a number from 0 to 1; using the default 1"},
        {R"({"fill_rate": "half"})",
         "ads.json: \"fill_rate\" must be a number from 0 to 1; using the default 1"},
        {R"({"load_latency": -1})",
         "ads.json: \"load_latency\" must be a number from 0 to 600; using the default 0.5"},
        {R"({"load_error_code": 2.5})",
         "ads.json: \"load_error_code\" must be a whole number; using the default 204"},
        {R"({"silent_display": 1})",
         "ads.json: \"silent_display\" must be true or false; using the default false"},
        {R"({"network_name": ""})",
         "ads.json: \"network_name\" must be a text of 1 to 64 characters; using the default "
         "Quillora House"},
        {R"({"revenu": 0.1})", "ads.json: unknown field \"revenu\" ignored"},
        {R"({"fill_rate": 0.5,)", "ads.json: not a JSON object; the house ads use their defaults"},
        {R"([0.5])", "ads.json: not a JSON object; the house ads use their defaults"},
        {"", "ads.json: not a JSON object; the house ads use their defaults"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh capture for each row keeps the lines of earlier rows out of the comparison.
        platform::LogCapture log;
        HouseAdsConfig cfg = ParseHouseAdsConfig(c.text, "ads.json");
        // Looks at the first character, so the empty text stands for a silent parse.
        if (*c.line) {
            EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
    // Good fields are read; a bad one beside them does not spoil them.
    platform::LogCapture log;
    HouseAdsConfig cfg = ParseHouseAdsConfig(
        R"({"fill_rate": 0.25, "revenue": "lots", "network_name": "Ink Ads", "seed": 7})",
        "ads.json");
    EXPECT_EQ(cfg.fillRate, 0.25);
    EXPECT_EQ(cfg.networkName, "Ink Ads");
    EXPECT_EQ(cfg.seed, 7u);
    // Compared with a default-built config and not with a number, so the test holds if the default
    // changes.
    EXPECT_EQ(cfg.revenue, HouseAdsConfig{}.revenue);
    EXPECT_EQ(log.lines().size(), 1u);
}

// Records every event the network fires, in order.
struct Recorder {
    std::vector<std::string> events;
    // The handlers keep a pointer to this recorder, so it must not be moved or copied while the
    // network can fire. Rewarded load and display failures are not subscribed, and a test cannot
    // expect to see them in the list.
    explicit Recorder(HouseAds& a) {
        a.sdkInitialized.subscribe([this] { events.push_back("initialized"); });
        a.interstitialLoaded.subscribe(
            [this](const std::string&) { events.push_back("i.loaded"); });
        a.interstitialLoadFailed.subscribe([this](const std::string&, int code) {
            events.push_back("i.failed " + std::to_string(code));
        });
        a.interstitialDisplayed.subscribe(
            [this](const std::string&) { events.push_back("i.displayed"); });
        a.interstitialDisplayFailed.subscribe([this](const std::string&, int code) {
            events.push_back("i.displayFailed " + std::to_string(code));
        });
        a.interstitialHidden.subscribe(
            [this](const std::string&) { events.push_back("i.hidden"); });
        a.rewardedLoaded.subscribe([this](const std::string&) { events.push_back("r.loaded"); });
        a.rewardedDisplayed.subscribe(
            [this](const std::string&) { events.push_back("r.displayed"); });
        a.rewardedReceivedReward.subscribe([this](const std::string&, const platform::AdReward&) {
            events.push_back("r.reward");
        });
        a.rewardedHidden.subscribe([this](const std::string&) { events.push_back("r.hidden"); });
        a.bannerLoaded.subscribe([this](const std::string&) { events.push_back("b.loaded"); });
    }
    // Hands over the events and leaves the list empty, so the next expectation covers only what
    // was fired since.
    std::vector<std::string> take() { return std::exchange(events, {}); }
};

// Time passed to update is a running clock, not a frame length. The load is requested at 0.02 and
// the latency is 0.5, so the answer is due at 0.52: nothing at 0.5, one report at 0.53.
TEST(HouseAdsTest, LoadsAnswerAfterTheLatencyAndOnlyFromUpdate) {
    HouseAds ads;
    Recorder rec(ads);
    ads.initializeSdk();
    EXPECT_TRUE(rec.events.empty()) << "never from inside the game's own call";
    ads.update(0.02);
    EXPECT_EQ(rec.take(), std::vector<std::string>{"initialized"});
    ads.loadInterstitial("i");
    ads.loadInterstitial("i");  // the second request of a pair adds nothing
    ads.update(0.5);
    EXPECT_TRUE(rec.events.empty());
    ads.update(0.53);
    EXPECT_EQ(rec.take(), std::vector<std::string>{"i.loaded"});
    EXPECT_TRUE(ads.isInterstitialReady("i"));
    EXPECT_EQ(ads.adInfo("i").networkName, "Quillora House");
}

TEST(HouseAdsTest, NoFillReportsItsErrorCode) {
    HouseAdsConfig c;
    // A rate of zero makes each load fail, so the result does not depend on chance.
    c.fillRate = 0;
    c.loadErrorCode = 1234;
    HouseAds ads(c);
    Recorder rec(ads);
    ads.loadRewarded("r");
    ads.loadInterstitial("i");
    ads.update(1);
    // Only the interstitial failure is listed because the recorder does not listen for rewarded
    // ones; the rewarded load is checked through its readiness instead.
    EXPECT_EQ(rec.take(), std::vector<std::string>{"i.failed 1234"});
    EXPECT_FALSE(ads.isRewardedReady("r"));
}

TEST(HouseAdsTest, InterstitialClosesOnlyAfterItsCountdown) {
    HouseAds ads;
    Recorder rec(ads);
    ads.loadInterstitial("i");
    ads.update(1);
    rec.take();
    ads.showInterstitial("i");
    EXPECT_FALSE(ads.isInterstitialReady("i")) << "a shown ad is used up";
    ads.update(1.02);
    EXPECT_EQ(rec.take(), std::vector<std::string>{"i.displayed"});
    // The result tells whether a reward was given up, not whether the card closed. It is false
    // here and also for a regular close, so the card itself is checked next.
    EXPECT_FALSE(ads.closeCard());
    EXPECT_EQ(ads.screen().card, HouseAds::Card::Interstitial);
    ads.update(4.1);
    EXPECT_TRUE(ads.canClose());
    ads.closeCard();
    // The hidden report comes straight from closeCard, with no update in between, unlike the
    // answers to loads and shows.
    EXPECT_EQ(rec.take(), std::vector<std::string>{"i.hidden"});
    EXPECT_EQ(ads.screen().card, HouseAds::Card::None);
    ads.closeCard();
    EXPECT_TRUE(rec.events.empty()) << "one close, one hidden report";

    ads.showInterstitial("i");  // nothing loaded
    ads.update(4.2);
    EXPECT_EQ(rec.take(), std::vector<std::string>{"i.displayFailed -24"});
}

// The video is shown at clock 1. No reward has come by 5.9 and one has by 6.1, so it takes about
// five seconds; the update at 7 proves that it is not given twice.
TEST(HouseAdsTest, RewardComesOnceAtTheEndAndAnEarlyCloseForfeitsIt) {
    HouseAds ads;
    Recorder rec(ads);
    ads.loadRewarded("r");
    ads.update(1);
    ads.showRewarded("r");
    ads.update(1.1);
    ads.update(5.9);
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"r.loaded", "r.displayed"}));
    ads.update(6.1);
    ads.update(7);
    EXPECT_EQ(rec.take(), std::vector<std::string>{"r.reward"});
    EXPECT_FALSE(ads.closeCard()) << "not early";
    EXPECT_EQ(rec.take(), std::vector<std::string>{"r.hidden"});

    ads.loadRewarded("r");
    ads.update(8);
    ads.showRewarded("r");
    ads.update(9);
    EXPECT_TRUE(ads.closeCard()) << "closed early";
    // Well past the point where the reward would have been due, to show that closing cancelled it.
    ads.update(20);
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"r.loaded", "r.displayed", "r.hidden"}));
}

// Neither a display nor a failure is reported, even 29 seconds after the show. A caller that waits
// for one of them needs a time-out of its own.
TEST(HouseAdsTest, SilentDisplayReportsNothing) {
    HouseAdsConfig c;
    c.silentDisplay = true;
    HouseAds ads(c);
    Recorder rec(ads);
    ads.loadInterstitial("i");
    ads.update(1);
    ads.showInterstitial("i");
    ads.update(30);
    EXPECT_EQ(rec.take(), std::vector<std::string>{"i.loaded"});
}

// Showing before creation has no effect, but showing after creation and before the load is
// remembered: the banner takes up its height once loaded, with no second request.
TEST(HouseAdsTest, BannerLoadsRefreshesAndShowsOnlyOnceCreated) {
    HouseAdsConfig c;
    c.bannerRefresh = 10;
    HouseAds ads(c);
    Recorder rec(ads);
    ads.showBanner("b");
    EXPECT_EQ(ads.bannerHeight("b"), 0) << "never created";
    ads.createBanner("b", platform::AdViewPosition::BottomCenter);
    ads.showBanner("b");
    ads.update(0.4);
    EXPECT_EQ(ads.bannerHeight("b"), 0) << "not loaded yet";
    ads.update(0.6);
    EXPECT_EQ(ads.bannerHeight("b"), HouseAds::kBannerHeight);
    // The first load came by 0.6 and the refresh is 10 seconds, so the second load report is due
    // by 10.6.
    ads.update(10.7);
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"b.loaded", "b.loaded"}));
    ads.hideBanner("b");
    EXPECT_EQ(ads.bannerHeight("b"), 0);
}

// Follows the same rules as the banner: a show before creation does not count, and one made while
// loading takes effect when the load is done.
TEST(HouseAdsTest, MrecShowsOnceCreatedAndLoaded) {
    HouseAds ads;
    ads.showMRec("m");
    ads.createMRec("m", platform::AdViewPosition::BottomCenter);
    ads.showMRec("m");
    EXPECT_FALSE(ads.mrecShowing()) << "still loading";
    ads.update(0.6);
    EXPECT_TRUE(ads.mrecShowing());
    ads.hideMRec("m");
    EXPECT_FALSE(ads.mrecShowing());
    // Asked after hiding, the banner height for this id is zero; the larger format is followed
    // through mrecShowing.
    EXPECT_EQ(ads.bannerHeight("m"), 0) << "the MREC is not the banner";
}

}  // namespace
