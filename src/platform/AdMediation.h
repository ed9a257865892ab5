#pragma once
// The ad mediation SDK as the game sees it: interstitial, rewarded, banner and MREC units.
//
// Every event is delivered on the main thread, from inside the frame loop; handlers may touch
// game objects directly. Handlers are plain callbacks subscribed to the events below; an
// implementation fires them in subscription order.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Guard.h"

namespace platform {

// A multicast list of handlers. Subscription is permanent for the life of the SDK object, so
// handlers that capture a game object must check that it still lives.
template <class... Args>
class AdEvent {
  public:
    using Handler = std::function<void(Args...)>;
    void subscribe(Handler h) { handlers_.push_back(std::move(h)); }
    // For the implementation: runs every handler subscribed when the call began; one that
    // throws is logged and the rest still run.
    void fire(Args... args) const {
        std::vector<Handler> copy = handlers_;
        for (const auto& h : copy)
            guarded("handler", "AdEvent", "ad mediation", [&] { h(args...); });
    }
    std::size_t size() const { return handlers_.size(); }

  private:
    std::vector<Handler> handlers_;
};

// What the SDK knows of the ad currently loaded or shown for a unit.
struct AdInfo {
    std::string networkName;       // the ad network that served it
    std::string adUnitIdentifier;  // as the SDK reports it
    double revenue = 0;            // in USD
};

// Reported with a granted reward; the game does not read it.
struct AdReward {
    std::string label;
    int amount = 0;
};

enum class AdViewPosition { BottomCenter };

struct AdColor {
    float r = 0, g = 0, b = 0, a = 1;
};

class AdMediation {
  public:
    virtual ~AdMediation() = default;

    virtual void setSdkKey(const std::string& key) = 0;
    // Answers later with one sdkInitialized event.
    virtual void initializeSdk() = 0;

    // Interstitials. A load answers later with interstitialLoaded or interstitialLoadFailed;
    // a show with interstitialDisplayed or interstitialDisplayFailed, then interstitialHidden
    // when the user closes it.
    virtual void loadInterstitial(const std::string& adUnitId) = 0;
    virtual bool isInterstitialReady(const std::string& adUnitId) = 0;
    virtual void showInterstitial(const std::string& adUnitId) = 0;

    // Rewarded videos: as interstitials, plus rewardedReceivedReward once the user has earned it.
    virtual void loadRewarded(const std::string& adUnitId) = 0;
    virtual bool isRewardedReady(const std::string& adUnitId) = 0;
    virtual void showRewarded(const std::string& adUnitId) = 0;

    // Banner: created once, then loads (and reloads) by itself; bannerLoaded fires per ad.
    virtual void createBanner(const std::string& adUnitId, AdViewPosition position) = 0;
    virtual void setBannerBackgroundColor(const std::string& adUnitId, AdColor color) = 0;
    virtual void showBanner(const std::string& adUnitId) = 0;
    virtual void hideBanner(const std::string& adUnitId) = 0;

    // Medium rectangle.
    virtual void createMRec(const std::string& adUnitId, AdViewPosition position) = 0;
    virtual void showMRec(const std::string& adUnitId) = 0;
    virtual void hideMRec(const std::string& adUnitId) = 0;

    // The ad currently loaded or shown for the unit (empty texts and 0 when none).
    virtual AdInfo adInfo(const std::string& adUnitId) = 0;

    // Height of the strip at the bottom of the screen that the banner covers right now, in
    // canvas pixels of the 1080 x 1920 reference; 0 while no banner shows. The play layout
    // makes room for it.
    virtual float bannerHeight(const std::string& /*adUnitId*/) { return 0; }

    // Events. Every event but sdkInitialized carries the ad unit id it concerns; the int is the
    // SDK's error code.
    AdEvent<> sdkInitialized;

    AdEvent<const std::string&> interstitialLoaded;
    AdEvent<const std::string&, int> interstitialLoadFailed;
    AdEvent<const std::string&> interstitialDisplayed;
    AdEvent<const std::string&, int> interstitialDisplayFailed;
    AdEvent<const std::string&> interstitialHidden;
    AdEvent<const std::string&> interstitialClicked;

    AdEvent<const std::string&> rewardedLoaded;
    AdEvent<const std::string&, int> rewardedLoadFailed;
    AdEvent<const std::string&, int> rewardedDisplayFailed;
    AdEvent<const std::string&> rewardedDisplayed;
    AdEvent<const std::string&> rewardedClicked;
    AdEvent<const std::string&> rewardedHidden;
    AdEvent<const std::string&, const AdReward&> rewardedReceivedReward;

    AdEvent<const std::string&> bannerLoaded;
};

}  // namespace platform
