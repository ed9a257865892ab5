/*
 * Passes ad requests from the game to the mediation SDK and turns its events into game flow,
 * analytics and profile updates. Awake claims the instance and loads the profile; Start subscribes
 * to the SDK's initialized event, whose handler wires the formats and schedules first loads. A
 * show request passes its gates, stores the caller's action in a static slot and calls the SDK; a
 * later event, or a timeout for interstitials, takes the action out and runs it. Interstitial and
 * rewarded loads are renewed through Invoke.
 */
#include "ads/AdsManager.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "app/UserDataManager.h"
#include "base/GlobalConstants.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "services/FireBaseController.h"
#include "services/RemoteConfigControl.h"
#include "services/TrackerController.h"

using platform::Log;
using AdAction = Feature_AD_STATUS::ACTION_NAME;
using AdResult = Feature_AD_STATUS::STATUS_RESULT;

namespace {

// The remote settings record lives for the whole run; before it exists its values when created
// are in force.
int fullAdsEnable() {
    RemoteConfigControl* rc = RemoteConfigControl::instance.get();
    return rc ? rc->fullads_enable : 1;
}
int adsInterval() {
    RemoteConfigControl* rc = RemoteConfigControl::instance.get();
    return rc ? rc->ads_interval : 30;
}
int bannerEnable() {
    RemoteConfigControl* rc = RemoteConfigControl::instance.get();
    return rc ? rc->banner_enable : 0;
}

// Without a profile the level counts as 0, which fails both level gates below, so requests
// continue without an ad.
int levelUnlock() {
    UserData* u = UserDataManager::Instance().GetService();
    return u ? u->Level_Unlock : 0;
}

void logAdEvent(AdAction action, const std::string& position, AdResult result) {
    if (FireBaseController* fb = FireBaseController::instance.get())
        fb->LogEventAds(action, position, result);
}

// A failed write is logged by the profile owner, and the profile in memory keeps its values.
void saveProfile(const char* moment) {
    UserDataManager::Instance().Save(moment);
}

// Callers may pass no action, and calling an empty std::function would throw
// std::bad_function_call.
void run(const std::function<void()>& action) {
    if (action) action();
}

}  // namespace

template <class... Args>
void AdsManager::Subscribe(platform::AdEvent<Args...>& event,
                           void (AdsManager::*handler)(Args...)) {
    // The SDK may outlive this object: a handler for a destroyed controller does nothing.
    platform::Ref<AdsManager> self(this);
    event.subscribe([self, handler](Args... args) {
        if (AdsManager* m = self.get()) (m->*handler)(args...);
    });
}

void AdsManager::Awake() {
    // A second controller destroys its own object before touching the profile. Start and the app
    // callbacks compare instance again, so a duplicate that still receives them does nothing.
    if (instance && instance.get() != this) {
        world().Destroy(gameObject());
        return;
    }
    instance = this;
    InitUserData();
    world().DontDestroyOnLoad(gameObject());
}

void AdsManager::InitUserData() {
    UserDataManager::Instance().InitDesEncrypt(GlobalConstants::DesKey);
    UserDataManager::Instance().Load();
}

void AdsManager::Start() {
    if (instance.get() != this || !sdk) return;
    waitRewarded = 0.3f;
    // Subscribed before initializeSdk, so an SDK that reports during that call is still heard.
    Subscribe(sdk->sdkInitialized, &AdsManager::OnSdkInitializedEvent);
    sdk->setSdkKey(SdkKey);
    sdk->initializeSdk();
}

void AdsManager::OnSdkInitializedEvent() {
    Log::write("Ad mediation SDK initialized");
    InitializeInterstitialAds();
    InitializeRewardedAds();
    InitializeBannerAds();
}

void AdsManager::OnApplicationPause(bool paused) {
    if (paused && instance.get() == this) saveProfile("app paused");
}

void AdsManager::OnApplicationQuit() {
    if (instance.get() != this) return;
    if (FireBaseController* fb = FireBaseController::instance.get())
        fb->LogUserProperties(USER_PROPERTIES_TYPE::time_play,
                              FloatText(world().time().time - fb->timeInGame));
    saveProfile("app quit");
}

float AdsManager::RetryDelaySeconds(int32_t attempt) {
    // The clamp caps the wait and keeps the shift in range: attempt 3 gives 1 << 3 = 8, while
    // attempt 9 is taken as 6 and gives 64. The failure handlers count up before asking, so they
    // start at 1.
    return static_cast<float>(1 << std::clamp(attempt, 0, 6));
}

// ---- Interstitials ----

void AdsManager::InitializeInterstitialAds() {
    Subscribe(sdk->interstitialLoaded, &AdsManager::OnInterstitialLoadedEvent);
    Subscribe(sdk->interstitialLoadFailed, &AdsManager::OnInterstitialFailedEvent);
    Subscribe(sdk->interstitialDisplayFailed, &AdsManager::InterstitialFailedToDisplayEvent);
    Subscribe(sdk->interstitialHidden, &AdsManager::OnInterstitialDismissedEvent);
    Subscribe(sdk->interstitialDisplayed, &AdsManager::OnIterstitailDisplayEvent);
    Subscribe(sdk->interstitialClicked, &AdsManager::OnIterstitailClickEvent);
    Invoke("LoadFullAds", 1.5f, [this] { LoadFullAds(); });
}

void AdsManager::LoadFullAds() {
    LoadInterstitial();
    LoadInterstitial_StartAds();
}

void AdsManager::LoadInterstitial() {
    if (sdk) sdk->loadInterstitial(InterstitialAdUnitId);
}

void AdsManager::LoadInterstitial_StartAds() {
    if (sdk) sdk->loadInterstitial(InterstitialAdUnitId_StartAds);
}

// Tests the remote switch, level, pacing and readiness in that order. The first three gates run
// the action at once and log no failed ad; a request that finds no ad ready does log one.
// ignore_ads_interval skips the pacing test alone.
void AdsManager::ShowAdUnit(std::function<void()> actionDone, const std::string& position,
                            bool ignore_ads_interval) {
    if (fullAdsEnable() == 0) {
        run(actionDone);
        return;
    }
    // Paced interstitials start once the fourth level is open.
    if (levelUnlock() <= 3) {
        run(actionDone);
        return;
    }
    if (!doneAdsInterval && !ignore_ads_interval) {
        Log::write("miss time");
        run(actionDone);
        return;
    }
    if (sdk && sdk->isInterstitialReady(InterstitialAdUnitId)) {
        // Closed at the request, so another paced request made before the SDK reports is turned
        // away. RunPendingInterstitialAction starts the wait that opens it again.
        doneAdsInterval = false;
        // Stored before the show call, because the SDK may report from inside it.
        actionFullAds = std::move(actionDone);
        forceAdsPosition = position;
        ShowInterstitialNow(InterstitialAdUnitId);
        return;
    }
    run(actionDone);
    // Set after the action has run, because the action may make a request of its own and overwrite
    // the position that the next line logs.
    forceAdsPosition = position;
    logAdEvent(AdAction::_force_ads, forceAdsPosition, AdResult::_fail);
}

// Has no pacing test, yet a show here closes the interval for paced requests. With Level_Unlock at
// 3 this gate passes (3 <= 2 is false) while ShowAdUnit still skips the ad (3 <= 3 is true).
void AdsManager::ShowAdUnit_StartAds(std::function<void()> actionDone,
                                     const std::string& position) {
    if (fullAdsEnable() == 0) {
        run(actionDone);
        return;
    }
    // One level earlier than the paced placements.
    if (levelUnlock() <= 2) {
        run(actionDone);
        return;
    }
    forceAdsPosition = position;
    if (sdk && sdk->isInterstitialReady(InterstitialAdUnitId_StartAds)) {
        doneAdsInterval = false;
        actionFullAds = std::move(actionDone);
        ShowInterstitialNow(InterstitialAdUnitId_StartAds);
        return;
    }
    run(actionDone);
    forceAdsPosition = position;
    logAdEvent(AdAction::_force_ads, forceAdsPosition, AdResult::_fail);
}

void AdsManager::SetAdsInterval() {
    doneAdsInterval = false;
    StartCoroutine(WaitEndAdsInterval());
}

platform::Co AdsManager::WaitEndAdsInterval() {
    // The interval is read once, when the wait starts; a remote value that arrives later applies
    // from the next wait.
    co_await platform::waitRealtime(static_cast<float>(adsInterval()));
    doneAdsInterval = true;
}

void AdsManager::ShowInterstitialNow(const std::string& adUnitId) {
    // Kept in a local: if the SDK reports inside the show call and the action starts show 2, this
    // watch must still carry number 1.
    int32_t show = ++interstitialShows_;
    sdk->showInterstitial(adUnitId);
    StartCoroutine(WaitInterstitialReport(show));
}

platform::Co AdsManager::WaitInterstitialReport(int32_t show) {
    co_await platform::waitRealtime(kInterstitialReportTimeout);
    // Ends quietly if a newer show has begun or a report has already taken the action. The watch
    // of show 4 that wakes to find interstitialShows_ at 5 leaves that action to the watch of show
    // 5.
    if (show != interstitialShows_ || !actionFullAds) co_return;
    // The SDK stayed silent: continue the caller's flow as after a failure to display.
    Log::write("Interstitial reported neither display nor failure in 8 s");
    RunPendingInterstitialAction();
    logAdEvent(AdAction::_force_ads, forceAdsPosition, AdResult::_fail);
    Invoke("LoadInterstitial", 1.0f, [this] { LoadInterstitial(); });
}

// Runs the stored completion and then starts the pacing wait, so the interval counts from the
// display, failure or timeout, not from the request. Returns false on an empty slot and then
// leaves pacing untouched.
bool AdsManager::RunPendingInterstitialAction() {
    if (!actionFullAds) return false;
    // Taken out before it runs: the action may ask for the next interstitial itself.
    std::function<void()> action = std::exchange(actionFullAds.value(), nullptr);
    action();
    doneAdsInterval = false;
    StartCoroutine(WaitEndAdsInterval());
    return true;
}

// The caller's flow goes on once the ad is displayed, not when it is dismissed. The impression is
// sent only if an action was pending, while the result is logged for each report.
void AdsManager::OnIterstitailDisplayEvent(const std::string& adUnitID) {
    if (RunPendingInterstitialAction()) ImpressionSuccessEvent(adUnitID, "ad_force");
    logAdEvent(AdAction::_force_ads, forceAdsPosition, AdResult::_succeed);
    Invoke("LoadInterstitial", 1.0f, [this] { LoadInterstitial(); });
}

void AdsManager::InterstitialFailedToDisplayEvent(const std::string& /*adUnitId*/, int errorCode) {
    Log::write("Interstitial failed to display with error code: " + std::to_string(errorCode));
    RunPendingInterstitialAction();
    logAdEvent(AdAction::_force_ads, forceAdsPosition, AdResult::_fail);
    Invoke("LoadInterstitial", 1.0f, [this] { LoadInterstitial(); });
}

void AdsManager::OnInterstitialDismissedEvent(const std::string& /*adUnitId*/) {
    Log::write("Interstitial dismissed");
    Invoke("LoadInterstitial", 1.0f, [this] { LoadInterstitial(); });
}

void AdsManager::OnIterstitailClickEvent(const std::string& /*adUnitId*/) {}

void AdsManager::OnInterstitialLoadedEvent(const std::string& /*adUnitId*/) {
    interstitialRetryAttempt = 0;
}

void AdsManager::OnInterstitialFailedEvent(const std::string& /*adUnitId*/, int errorCode) {
    // Counted before the delay is worked out, so the first failure waits 2 s and the third 8 s. A
    // successful load sets the count back to 0.
    ++interstitialRetryAttempt;
    float delay = RetryDelaySeconds(interstitialRetryAttempt);
    Log::write("Interstitial failed to load with error code: " + std::to_string(errorCode));
    Invoke("LoadInterstitial", delay, [this] { LoadInterstitial(); });
}

// Sends the network and revenue the SDK gives at the moment of the call. Placement also selects
// the last_force_ads property, so the interstitial path must pass exactly "ad_force".
void AdsManager::ImpressionSuccessEvent(const std::string& idAds, const std::string& placement) {
    if (!sdk) return;
    platform::AdInfo info = sdk->adInfo(idAds);
    if (platform::Analytics* analytics = TrackerController::analytics)
        analytics->logEvent("ad_impression", {{"ad_platform", std::string("applovin")},
                                              {"ad_source", info.networkName},
                                              {"ad_unit_name", info.adUnitIdentifier},
                                              {"ad_format", placement},
                                              {"currency", std::string("USD")},
                                              {"value", info.revenue}});
    if (placement == "ad_force")
        if (FireBaseController* fb = FireBaseController::instance.get())
            fb->LogUserProperties(USER_PROPERTIES_TYPE::last_force_ads, info.networkName);
}

// ---- Rewarded videos ----

void AdsManager::InitializeRewardedAds() {
    Subscribe(sdk->rewardedLoaded, &AdsManager::OnRewardedAdLoadedEvent);
    Subscribe(sdk->rewardedLoadFailed, &AdsManager::OnRewardedAdFailedEvent);
    Subscribe(sdk->rewardedDisplayFailed, &AdsManager::OnRewardedAdFailedToDisplayEvent);
    Subscribe(sdk->rewardedDisplayed, &AdsManager::OnRewardedAdDisplayedEvent);
    Subscribe(sdk->rewardedClicked, &AdsManager::OnRewardedAdClickedEvent);
    Subscribe(sdk->rewardedHidden, &AdsManager::OnRewardedAdDismissedEvent);
    Subscribe(sdk->rewardedReceivedReward, &AdsManager::OnRewardedAdReceivedRewardEvent);
    Invoke("LoadRewardedAd", 2.5f, [this] { LoadRewardedAd(); });
}

void AdsManager::LoadRewardedAd() {
    if (sdk) sdk->loadRewarded(RewardedAdUnitId);
}

bool AdsManager::CheckAdsReward() {
    return sdk && sdk->isRewardedReady(RewardedAdUnitId);
}

void AdsManager::ShowMessage(const std::string& msg) {
    world().device().showToast(msg);
}

// Stores the action for OnRewardedAdReceivedRewardEvent to pay out. When no video is ready, the
// passed action is dropped without running and an action stored by an earlier show stays in place.
void AdsManager::ShowRewardVideo(std::function<void()> actionDone, const std::string& position) {
    if (CheckAdsReward()) {
        actionRewarded = std::move(actionDone);
        rewardAdsPosition = position;
        sdk->showRewarded(RewardedAdUnitId);
        return;
    }
    ShowMessage(GlobalConstants::NOTI_NO_INTERNET);
    rewardAdsPosition = position;
    logAdEvent(AdAction::_ads_reward, rewardAdsPosition, AdResult::_fail);
}

platform::Co AdsManager::WaitRewarded() {
    co_await platform::waitRealtime(waitRewarded);
    // Whatever action is stored by now, taken out so that a repeated reward report for the same
    // video cannot pay it again; the action may start another video itself.
    std::function<void()> action = std::exchange(actionRewarded.value(), nullptr);
    // run accepts an empty action, which matters here: two reward reports within 0.3 s start two
    // waits, the first takes the action and the second finds nothing to run.
    run(action);
}

void AdsManager::OnRewardedAdReceivedRewardEvent(const std::string& adUnitId,
                                                 const platform::AdReward& /*reward*/) {
    Log::write("Rewarded ad received reward");
    if (actionRewarded) StartCoroutine(WaitRewarded());
    ImpressionSuccessEvent(adUnitId, "ad_reward");
    if (UserData* u = UserDataManager::Instance().GetService()) {
        u->Count_Ads_Reward += 1;
        platform::StoredSettings& settings = world().settings();
        // The event goes out when the count lands on exactly 5 and the flag is still 0. The flag
        // is kept in the settings, apart from the profile, so a count that reaches 5 again after a
        // failed profile save sends nothing.
        if (u->Count_Ads_Reward == 5 &&
            settings.GetInt(GlobalConstants::FB_EVENT_REWARD5, 0) == 0) {
            settings.SetInt(GlobalConstants::FB_EVENT_REWARD5, 1);
            if (FireBaseController* fb = FireBaseController::instance.get())
                fb->LogEventCPA(ML_EVENT_TYPE::Feature_selected_Success_Reward_5);
        }
        if (u->Count_Ads_Reward == 8 &&
            settings.GetInt(GlobalConstants::FB_EVENT_REWARD8, 0) == 0) {
            settings.SetInt(GlobalConstants::FB_EVENT_REWARD8, 1);
            if (FireBaseController* fb = FireBaseController::instance.get())
                fb->LogEventCPA(ML_EVENT_TYPE::Feature_selected_Success_Reward_8);
        }
        saveProfile("ad reward");
    }
    logAdEvent(AdAction::_ads_reward, rewardAdsPosition, AdResult::_succeed);
}

void AdsManager::OnRewardedAdLoadedEvent(const std::string& /*adUnitId*/) {
    Log::write("Rewarded ad loaded");
    rewardedRetryAttempt = 0;
}

// Backs off on its own count, separate from the interstitials. The failure is logged under the
// latest rewarded request's position.
void AdsManager::OnRewardedAdFailedEvent(const std::string& /*adUnitId*/, int errorCode) {
    ++rewardedRetryAttempt;
    float delay = RetryDelaySeconds(rewardedRetryAttempt);
    Log::write("Rewarded ad failed to load with error code: " + std::to_string(errorCode));
    Invoke("LoadRewardedAd", delay, [this] { LoadRewardedAd(); });
    logAdEvent(AdAction::_ads_reward, rewardAdsPosition, AdResult::_fail);
}

// Does not run the reward action, since no reward was granted; the action stays in its slot.
void AdsManager::OnRewardedAdFailedToDisplayEvent(const std::string& /*adUnitId*/, int errorCode) {
    Log::write("Rewarded ad failed to display with error code: " + std::to_string(errorCode));
    Invoke("LoadRewardedAd", 1.0f, [this] { LoadRewardedAd(); });
}

void AdsManager::OnRewardedAdDisplayedEvent(const std::string& /*adUnitId*/) {
    Log::write("Rewarded ad displayed");
}

void AdsManager::OnRewardedAdClickedEvent(const std::string& /*adUnitId*/) {
    Log::write("Rewarded ad clicked");
}

// Dismissal pays nothing by itself; the reward report does, whichever of the two comes first.
void AdsManager::OnRewardedAdDismissedEvent(const std::string& /*adUnitId*/) {
    Log::write("Rewarded ad dismissed");
    Invoke("LoadRewardedAd", 1.0f, [this] { LoadRewardedAd(); });
}

// ---- Banner and MREC ----

void AdsManager::InitializeBannerAds() {
    Subscribe(sdk->bannerLoaded, &AdsManager::OnBannerAdLoadedEvent);
    Invoke("DelayInitBanner", 4.0f, [this] { DelayInitBanner(); });
}

void AdsManager::DelayInitBanner() {
    // Decides once per run whether a banner exists at all.
    if (bannerEnable() < 1) {
        Log::write("hide banner");
        return;
    }
    if (!sdk) return;
    sdk->createBanner(BannerAdUnitId, platform::AdViewPosition::BottomCenter);
    sdk->setBannerBackgroundColor(BannerAdUnitId, platform::AdColor{0, 0, 0, 1});
    ShowBanner();
}

void AdsManager::ShowBanner() {
    // Reads the switch at each call, so turning banner_enable off also stops later shows of a
    // banner already created.
    if (bannerEnable() >= 1 && sdk) sdk->showBanner(BannerAdUnitId);
}

void AdsManager::HideBanner() {
    if (sdk) sdk->hideBanner(BannerAdUnitId);
}

float AdsManager::BannerHeight() {
    return sdk ? sdk->bannerHeight(BannerAdUnitId) : 0.0f;
}

// The banner's impression is tied to each load, not to a display event.
void AdsManager::OnBannerAdLoadedEvent(const std::string& BannerAdUnitId2) {
    ImpressionSuccessEvent(BannerAdUnitId2, "banner");
}

// Not part of the SDK start-up above: a caller creates the MREC with this before ShowMRECAds. It
// takes the same BottomCenter position as the banner.
void AdsManager::InitializeMRecAds() {
    if (sdk) sdk->createMRec(MRecAdUnitId, platform::AdViewPosition::BottomCenter);
}

void AdsManager::ShowMRECAds() {
    if (sdk) sdk->showMRec(MRecAdUnitId);
}

void AdsManager::HideMRECAds() {
    if (sdk) sdk->hideMRec(MRecAdUnitId);
}
