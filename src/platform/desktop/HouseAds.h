#pragma once
// The desktop ad network: our own house ads behind the ad mediation interface.
//
// Loads answer after a configurable latency and fill, shows put a card on screen (drawn by
// HouseAdsView), and every event fires from update(), which the view calls once per frame: all
// of them reach the game on the main thread, never from inside the game's own call.
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/AdMediation.h"

namespace platform::desktop {

struct HouseAdsConfig {
    std::string networkName = "Quillora House";
    double fillRate = 1.0;             // share of loads that fill, 0 to 1
    double loadLatency = 0.5;          // real seconds from a load request to its answer
    int loadErrorCode = 204;           // reported by a load that does not fill ("no fill")
    double displayFailRate = 0.0;      // share of shows that fail to display, 0 to 1
    int displayErrorCode = -23;        // reported by a show that fails
    bool silentDisplay = false;        // a show reports neither display nor failure
    double revenue = 0.0015;           // USD per impression
    double interstitialCountdown = 3;  // seconds before an interstitial can be closed
    double rewardedSeconds = 5;        // length of a rewarded "video"
    double bannerRefresh = 30;         // seconds between banner ads
    uint32_t seed = 1;                 // fill and display draws repeat from run to run
};

// Reads ads.json. A document that is not a JSON object, or a field of the wrong kind or out of
// range, keeps the defaults (all, or that field's) and writes one log line naming what it
// ignored. `source` names the file in those lines.
HouseAdsConfig ParseHouseAdsConfig(const std::string& text, const std::string& source);
// The config from a file; a missing file is the defaults, without a word.
HouseAdsConfig LoadHouseAdsConfig(const std::string& path);

class HouseAds : public AdMediation {
  public:
    // One of our illustrated cards.
    struct Creative {
        const char* title;
        const char* line;
        const char* art;  // content path of its picture
        const char* action;
    };
    static const std::vector<Creative>& Creatives();

    enum class Card { None, Interstitial, Rewarded };
    // What the full-screen card shows right now.
    struct Screen {
        Card card = Card::None;
        std::string adUnitId;
        int creative = 0;
        double shownAt = 0;
        bool rewardGranted = false;
    };

    explicit HouseAds(HouseAdsConfig config = {});

    // Fires every event that is due by `now` (real seconds), in order. Main thread only.
    void update(double now);
    double now() const { return now_; }

    const HouseAdsConfig& config() const { return config_; }
    const Screen& screen() const { return screen_; }
    // Seconds left on the card's countdown (0 once it has run).
    double countdownLeft() const;
    // The interstitial's close appears after its countdown; a rewarded card can always be
    // closed, and closing it before the reward forfeits it.
    bool canClose() const;
    // The player closes the card. Returns true when a rewarded video was closed early.
    bool closeCard();
    // The player taps the card's call to action.
    void clickCard();

    bool bannerShowing() const;  // created, loaded and not hidden
    int bannerCreative() const { return bannerCreative_; }
    AdColor bannerColor() const { return bannerColor_; }
    bool mrecShowing() const;
    int mrecCreative() const { return mrecCreative_; }

    // AdMediation.
    void setSdkKey(const std::string& key) override;
    void initializeSdk() override;
    void loadInterstitial(const std::string& adUnitId) override;
    bool isInterstitialReady(const std::string& adUnitId) override;
    void showInterstitial(const std::string& adUnitId) override;
    void loadRewarded(const std::string& adUnitId) override;
    bool isRewardedReady(const std::string& adUnitId) override;
    void showRewarded(const std::string& adUnitId) override;
    void createBanner(const std::string& adUnitId, AdViewPosition position) override;
    void setBannerBackgroundColor(const std::string& adUnitId, AdColor color) override;
    void showBanner(const std::string& adUnitId) override;
    void hideBanner(const std::string& adUnitId) override;
    void createMRec(const std::string& adUnitId, AdViewPosition position) override;
    void showMRec(const std::string& adUnitId) override;
    void hideMRec(const std::string& adUnitId) override;
    AdInfo adInfo(const std::string& adUnitId) override;
    float bannerHeight(const std::string& adUnitId) override;

    // Banner strip and MREC, in canvas pixels (1080 x 1920 reference).
    static constexpr float kBannerHeight = 150;
    static constexpr float kMrecWidth = 900, kMrecHeight = 750;

  private:
    enum class UnitState { Idle, Loading, Loaded };
    struct FullScreenUnit {
        UnitState state = UnitState::Idle;
        int creative = 0;
    };
    struct ViewUnit {
        bool created = false, loaded = false, visible = false;
        int creative = 0;
    };

    void after(double seconds, std::function<void()> fn);
    bool draw(double rate);
    void load(std::map<std::string, FullScreenUnit>& units, const std::string& id,
              const AdEvent<const std::string&>& loaded,
              const AdEvent<const std::string&, int>& failed);
    void loadView(ViewUnit& unit, const std::string& id, bool banner, double delay);

    HouseAdsConfig config_;
    std::mt19937 rng_;
    double now_ = 0;
    struct Pending {
        double at;
        uint64_t order;
        std::function<void()> fn;
    };
    std::vector<Pending> pending_;
    uint64_t nextOrder_ = 0;
    bool initialized_ = false;
    int nextCreative_ = 0;
    std::map<std::string, FullScreenUnit> interstitials_, rewarded_;
    std::map<std::string, ViewUnit> banners_, mrecs_;
    std::string bannerId_, mrecId_;
    int bannerCreative_ = 0, mrecCreative_ = 0;
    AdColor bannerColor_{0, 0, 0, 1};
    Screen screen_;
    uint64_t showSerial_ = 0;  // numbers each card, so a late timer of a closed one does nothing
};

}  // namespace platform::desktop
