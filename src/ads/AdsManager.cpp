#include "ads/AdsManager.h"

#include "app/GlobalConstants.h"
#include "app/UserDataManager.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "services/FireBaseController.h"
#include "services/RemoteConfigControl.h"

namespace {
void logAd(Feature_AD_STATUS::ACTION_NAME action, const std::string& position,
           Feature_AD_STATUS::STATUS_RESULT result) {
    if (FireBaseController::instance)
        FireBaseController::instance->LogEventAds(action, position, result);
}
int setting(int RemoteConfigControl::*field, int fallback) {
    return RemoteConfigControl::instance ? RemoteConfigControl::instance.get()->*field : fallback;
}
}  // namespace

void AdsManager::Awake() {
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

void AdsManager::OnApplicationPause(bool paused) {
    if (paused) UserDataManager::Instance().Save();
}

void AdsManager::OnApplicationQuit() {
    if (FireBaseController::instance)
        FireBaseController::instance->LogUserProperties(
            USER_PROPERTIES_TYPE::time_play,
            SecondsText(world().time().time - FireBaseController::instance->timeInGame));
    UserDataManager::Instance().Save();
}

void AdsManager::ShowAdUnit(std::function<void()> actionDone, const std::string& position,
                            bool ignore_ads_interval) {
    if (setting(&RemoteConfigControl::fullads_enable, 1) == 0) {
        actionDone();
        return;
    }
    if (UserDataManager::Instance().GetService()->Level_Unlock <= 3) {
        actionDone();
        return;
    }
    if (!doneAdsInterval && !ignore_ads_interval) {
        platform::Log::write("miss time");
        actionDone();
        return;
    }
    if (interstitialReady()) {
        doneAdsInterval = false;
        actionFullAds = std::move(actionDone);
        forceAdsPosition = position;
        return;
    }
    actionDone();
    forceAdsPosition = position;
    logAd(Feature_AD_STATUS::ACTION_NAME::_force_ads, forceAdsPosition,
          Feature_AD_STATUS::STATUS_RESULT::_fail);
}

void AdsManager::ShowAdUnit_StartAds(std::function<void()> actionDone,
                                     const std::string& position) {
    if (setting(&RemoteConfigControl::fullads_enable, 1) == 0) {
        actionDone();
        return;
    }
    if (UserDataManager::Instance().GetService()->Level_Unlock <= 2) {
        actionDone();
        return;
    }
    forceAdsPosition = position;
    if (interstitialReady()) {
        doneAdsInterval = false;
        actionFullAds = std::move(actionDone);
        return;
    }
    actionDone();
    forceAdsPosition = position;
    logAd(Feature_AD_STATUS::ACTION_NAME::_force_ads, forceAdsPosition,
          Feature_AD_STATUS::STATUS_RESULT::_fail);
}

void AdsManager::SetAdsInterval() {
    doneAdsInterval = false;
    StartCoroutine(WaitEndAdsInterval());
}

platform::Co AdsManager::WaitEndAdsInterval() {
    co_await platform::waitRealtime(
        static_cast<float>(setting(&RemoteConfigControl::ads_interval, 30)));
    doneAdsInterval = true;
}

void AdsManager::ShowRewardVideo(std::function<void()> actionDone, const std::string& position) {
    if (CheckAdsReward()) {
        actionRewarded = std::move(actionDone);
        rewardAdsPosition = position;
        return;
    }
    ShowMessage(GlobalConstants::NOTI_NO_INTERNET);
    rewardAdsPosition = position;
    logAd(Feature_AD_STATUS::ACTION_NAME::_ads_reward, rewardAdsPosition,
          Feature_AD_STATUS::STATUS_RESULT::_fail);
}

bool AdsManager::CheckAdsReward() const {
    return false;
}  // no SDK started: nothing is loaded

void AdsManager::ShowMessage(const std::string& msg) {
    world().device().showToast(msg);
}

void AdsManager::ShowBanner() {
    // No SDK started: the request has nowhere to go.
    (void)setting(&RemoteConfigControl::banner_enable, 0);
}

void AdsManager::HideBanner() {}
