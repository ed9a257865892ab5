#pragma once
// The app's advertising controller: interstitials paced by the remote settings, rewarded
// videos, the banner. Every interstitial request's completion action runs on every path;
// a reward action runs only for an earned reward. Until an ad SDK is plugged in nothing is
// ever ready, so interstitial requests continue at once and rewarded requests show the toast.
#include <functional>
#include <string>

#include "platform/Component.h"
#include "platform/Coroutine.h"
#include "platform/Object.h"

class AdsManager : public platform::Component {
  public:
    static inline platform::Ref<AdsManager> instance;
    static inline std::function<void()> actionFullAds;
    static inline std::string forceAdsPosition;
    static inline std::function<void()> actionRewarded;
    static inline std::string rewardAdsPosition;

    bool doneAdsInterval = true;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;

    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    void InitUserData();
    void ShowAdUnit(std::function<void()> actionDone, const std::string& position,
                    bool ignore_ads_interval = false);
    void ShowAdUnit_StartAds(std::function<void()> actionDone, const std::string& position);
    void SetAdsInterval();
    platform::Co WaitEndAdsInterval();
    void ShowRewardVideo(std::function<void()> actionDone, const std::string& position = "");
    bool CheckAdsReward() const;
    void ShowMessage(const std::string& msg);
    void ShowBanner();
    void HideBanner();

  private:
    bool interstitialReady() const { return false; }  // no SDK started
};
