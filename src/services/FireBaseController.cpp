/*
 * Turns typed calls into filled event records and passes them to the static tracker front. The
 * plain named event has no record to fill, so it goes straight to the analytics service after
 * checking readiness itself.
 */
#include "services/FireBaseController.h"

#include "app/UserDataManager.h"
#include "platform/World.h"

void FireBaseController::Awake() {
    // The first instance becomes the shared one and is kept across scene loads; a later one leaves
    // it in place.
    if (!instance) {
        instance = this;
        world().DontDestroyOnLoad(gameObject());
    }
    timeInGame = world().time().time;
}

void FireBaseController::LogEventLevelStart(int level) {
    Feature_LEVEL_STATUS record;
    record.action_name = Feature_LEVEL_STATUS::ACTION_NAME::_start;
    // Whether help was used is known only when the level ends, so the start record carries neither
    // _yes nor _no.
    record.use_help = Feature_LEVEL_STATUS::USE_HELP::NONE;
    record.level = IntText(level);
    Tracker::LogEvent(record);
}

void FireBaseController::LogEventLevelEnd(int level, bool usedHint, float seconds) {
    Feature_LEVEL_STATUS record;
    record.action_name = Feature_LEVEL_STATUS::ACTION_NAME::_finish;
    record.use_help =
        usedHint ? Feature_LEVEL_STATUS::USE_HELP::_yes : Feature_LEVEL_STATUS::USE_HELP::_no;
    record.level = IntText(level);
    record.duration = FloatText(seconds);
    Tracker::LogEvent(record);
}

void FireBaseController::LogEventAds(Feature_AD_STATUS::ACTION_NAME action,
                                     const std::string& placement,
                                     Feature_AD_STATUS::STATUS_RESULT result) {
    Feature_AD_STATUS record;
    record.action_name = action;
    if (!placement.empty()) record.status_Ad_position = placement;
    record.status_result = result;
    // Carrier data and a local network both count as online.
    bool offline =
        world().device().internetReachability() == platform::NetworkReachability::NotReachable;
    record.status_internet = offline ? Feature_AD_STATUS::STATUS_INTERNET::_no
                                     : Feature_AD_STATUS::STATUS_INTERNET::_yes;
    UserData* profile = UserDataManager::Instance().GetService();
    // Without a profile the level is reported as 0, so the ad event still goes out.
    record.level_playing = IntText(profile ? profile->Level_Last_Play : 0);
    Tracker::LogEvent(record);
}

void FireBaseController::LogEvent(const std::string& name) {
    TrackerController* tracker = TrackerController::Instance();
    // Instance() is null when there is no world or no tracker in it, so it is tested before the
    // flag. An event that comes too early is dropped, not queued.
    if (tracker && tracker->firebaseIsReady && TrackerController::analytics)
        TrackerController::analytics->logEvent(name, {});
}

void FireBaseController::LogEventCPA(ML_EVENT_TYPE milestone) {
    Tracker::LogEventML(milestone);
}

void FireBaseController::LogUserProperties(USER_PROPERTIES_TYPE property,
                                           const std::string& value) {
    USER_PROPERTIES record;
    record.user_properties = property;
    record.value = value;
    Tracker::SetUserProperties(record);
}
