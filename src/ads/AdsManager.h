#pragma once
// The app's one advertising controller: interstitials with their pacing, rewarded videos, the
// banner and the MREC. It also saves the profile when the app is paused or quits.
//
// Every interstitial request carries the caller's completion action, and the action runs once
// on every path, shown or not: the caller's flow (next level, level pick, entering play) must
// never stall on an ad. A rewarded request's action runs only after a granted reward.
//
// `sdk` is none until an ad SDK is wired in; then nothing is ever ready, so interstitial
// requests continue at once and rewarded requests tell the player there is no connection.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/AdMediation.h"
#include "platform/Component.h"
#include "platform/Coroutine.h"
#include "platform/Object.h"
#include "platform/WorldLocal.h"

class AdsManager : public platform::Component {
  public:
    static inline platform::WorldLocal<platform::Ref<AdsManager>, AdsManager, 0> instance;
    // The ad mediation SDK; none until whoever wires services sets it (before Start).
    static inline platform::WorldLocal<platform::AdMediation*, AdsManager, 1> sdk;

    // Build settings of the ad SDK (CMake cache variables QUILLORA_AD_*). The start-of-app
    // placement shares the interstitial unit.
    static constexpr const char* SdkKey = QUILLORA_AD_SDK_KEY;
    static constexpr const char* InterstitialAdUnitId = QUILLORA_AD_INTERSTITIAL_UNIT;
    static constexpr const char* InterstitialAdUnitId_StartAds = InterstitialAdUnitId;
    static constexpr const char* RewardedAdUnitId = QUILLORA_AD_REWARDED_UNIT;
    static constexpr const char* BannerAdUnitId = QUILLORA_AD_BANNER_UNIT;
    static constexpr const char* MRecAdUnitId = QUILLORA_AD_MREC_UNIT;
    // Real seconds a shown interstitial may stay silent (neither displayed nor failed) before
    // its completion runs anyway: the player must never be stuck behind a mute SDK.
    static constexpr float kInterstitialReportTimeout = 8.0f;

    // The completion action of the interstitial being shown; empty when none is pending.
    static inline platform::WorldLocal<std::function<void()>, AdsManager, 2> actionFullAds;
    // Placement of the latest interstitial request that reached the readiness test.
    static inline platform::WorldLocal<std::string, AdsManager, 3> forceAdsPosition;
    // Reward action of the latest rewarded video asked to show; replaced at each show.
    static inline platform::WorldLocal<std::function<void()>, AdsManager, 4> actionRewarded;
    // Placement of the latest rewarded request; empty until the first one.
    static inline platform::WorldLocal<std::string, AdsManager, 5> rewardAdsPosition;

    // True when a paced interstitial may be shown.
    bool doneAdsInterval = true;
    int32_t interstitialRetryAttempt = 0;
    int32_t rewardedRetryAttempt = 0;
    // Real seconds between a granted reward and the reward action.
    float waitRewarded = 0.3f;

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Loads the player profile once per run.
    void InitUserData();

    // Interstitials.
    void ShowAdUnit(std::function<void()> actionDone, const std::string& position,
                    bool ignore_ads_interval = false);
    void ShowAdUnit_StartAds(std::function<void()> actionDone, const std::string& position);
    void SetAdsInterval();
    void ImpressionSuccessEvent(const std::string& idAds, const std::string& placement);

    // Rewarded videos.
    void ShowRewardVideo(std::function<void()> actionDone, const std::string& position = "");
    bool CheckAdsReward();
    void ShowMessage(const std::string& msg);

    // Banner and MREC.
    void ShowBanner();
    void HideBanner();
    // Canvas pixels at the bottom of the screen the banner covers now (0 while none shows).
    float BannerHeight();
    void InitializeMRecAds();
    void ShowMRECAds();
    void HideMRECAds();

    // The wait after the n-th load failure in a row: 2, 4, 8, 16, 32, then 64 seconds.
    static float RetryDelaySeconds(int32_t attempt);

    // SDK event handlers (main thread).
    void OnSdkInitializedEvent();
    void OnInterstitialLoadedEvent(const std::string& adUnitId);
    void OnInterstitialFailedEvent(const std::string& adUnitId, int errorCode);
    void OnIterstitailDisplayEvent(const std::string& adUnitID);
    void InterstitialFailedToDisplayEvent(const std::string& adUnitId, int errorCode);
    void OnInterstitialDismissedEvent(const std::string& adUnitId);
    void OnIterstitailClickEvent(const std::string& adUnitId);

    void OnRewardedAdLoadedEvent(const std::string& adUnitId);
    void OnRewardedAdFailedEvent(const std::string& adUnitId, int errorCode);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, int errorCode);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId);
    void OnRewardedAdClickedEvent(const std::string& adUnitId);
    void OnRewardedAdDismissedEvent(const std::string& adUnitId);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId,
                                         const platform::AdReward& reward);

    void OnBannerAdLoadedEvent(const std::string& BannerAdUnitId2);

  private:
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeBannerAds();
    void DelayInitBanner();
    void LoadFullAds();
    void LoadInterstitial();
    void LoadInterstitial_StartAds();
    void LoadRewardedAd();
    // Shared tail of the displayed and failed-to-display reports: the pending action runs once.
    bool RunPendingInterstitialAction();
    // Shows the interstitial and starts the watch over its report.
    void ShowInterstitialNow(const std::string& adUnitId);
    platform::Co WaitInterstitialReport(int32_t show);
    platform::Co WaitEndAdsInterval();
    platform::Co WaitRewarded();

    template <class... Args>
    void Subscribe(platform::AdEvent<Args...>& event, void (AdsManager::*handler)(Args...));

    int32_t interstitialShows_ = 0;  // numbers each show, so a stale watch does nothing
};
