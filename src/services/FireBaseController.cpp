#include "services/FireBaseController.h"

#include <cstdio>

#include "app/UserDataManager.h"
#include "platform/World.h"

std::string ToText(USER_PROPERTIES_TYPE v) {
    switch (v) {
        case USER_PROPERTIES_TYPE::unlock_level:
            return "unlock_level";
        case USER_PROPERTIES_TYPE::hard_currency_current:
            return "hard_currency_current";
        case USER_PROPERTIES_TYPE::durable_count_hint:
            return "durable_count_hint";
        case USER_PROPERTIES_TYPE::time_play:
            return "time_play";
        case USER_PROPERTIES_TYPE::last_force_ads:
            return "last_force_ads";
    }
    return "NONE";
}

std::string ToText(ML_EVENT_TYPE v) {
    switch (v) {
        case ML_EVENT_TYPE::Feature_selected_Completed_Level_90:
            return "Feature_selected_Completed_Level_90";
        case ML_EVENT_TYPE::Feature_selected_Success_Reward_5:
            return "Feature_selected_Success_Reward_5";
        case ML_EVENT_TYPE::Feature_selected_Success_Reward_8:
            return "Feature_selected_Success_Reward_8";
        case ML_EVENT_TYPE::Feature_selected_Login_Day_3:
            return "Feature_selected_Login_Day_3";
        case ML_EVENT_TYPE::Feature_selected_Login_Day_5:
            return "Feature_selected_Login_Day_5";
        case ML_EVENT_TYPE::Feature_selected_End_7_Ads_Gem:
            return "Feature_selected_End_7_Ads_Gem";
    }
    return "NONE";
}

std::string SecondsText(float seconds) {
    char b[32];
    std::snprintf(b, sizeof b, "%.7g", static_cast<double>(seconds));
    return b;
}

namespace {
void add(AnalyticsEvent& e, const char* name, const std::string& value) {
    if (value != TrackerController::_null) e.parameters.emplace_back(name, value);
}
const char* text(Feature_LEVEL_STATUS::ACTION_NAME v) {
    return v == Feature_LEVEL_STATUS::ACTION_NAME::_start    ? "_start"
           : v == Feature_LEVEL_STATUS::ACTION_NAME::_finish ? "_finish"
                                                             : "NONE";
}
const char* text(Feature_LEVEL_STATUS::USE_HELP v) {
    return v == Feature_LEVEL_STATUS::USE_HELP::_yes  ? "_yes"
           : v == Feature_LEVEL_STATUS::USE_HELP::_no ? "_no"
                                                      : "NONE";
}
const char* text(Feature_AD_STATUS::ACTION_NAME v) {
    return v == Feature_AD_STATUS::ACTION_NAME::_ads_reward  ? "_ads_reward"
           : v == Feature_AD_STATUS::ACTION_NAME::_force_ads ? "_force_ads"
                                                             : "NONE";
}
const char* text(Feature_AD_STATUS::STATUS_RESULT v) {
    return v == Feature_AD_STATUS::STATUS_RESULT::_fail      ? "_fail"
           : v == Feature_AD_STATUS::STATUS_RESULT::_succeed ? "_succeed"
                                                             : "NONE";
}
const char* text(Feature_AD_STATUS::STATUS_INTERNET v) {
    return v == Feature_AD_STATUS::STATUS_INTERNET::_yes  ? "_yes"
           : v == Feature_AD_STATUS::STATUS_INTERNET::_no ? "_no"
                                                          : "NONE";
}
}  // namespace

AnalyticsEvent ToEvent(const Feature_LEVEL_STATUS& r) {
    AnalyticsEvent e{"level_status", {}};
    add(e, "action_name", text(r.action_name));
    add(e, "use_help", text(r.use_help));
    add(e, "level", r.level);
    if (r.duration) add(e, "duration", *r.duration);
    return e;
}

AnalyticsEvent ToEvent(const Feature_AD_STATUS& r) {
    AnalyticsEvent e{"ad_status", {}};
    add(e, "action_name", text(r.action_name));
    if (r.status_Ad_position) add(e, "status_Ad_position", *r.status_Ad_position);
    add(e, "status_result", text(r.status_result));
    add(e, "status_internet", text(r.status_internet));
    add(e, "level_playing", r.level_playing);
    return e;
}

TrackerController* TrackerController::Instance() {
    if (!instance && platform::World::hasCurrent())
        instance = platform::World::current().FindObjectOfType<TrackerController>();
    return instance.get();
}

void TrackerController::Awake() {
    instance = this;
    world().DontDestroyOnLoad(gameObject());
}

void TrackerController::LogEvent(const AnalyticsEvent& e) {
    if (!firebaseIsReady) return;  // dropped: nothing is queued before the service is ready
    sent.push_back(e);
}

void TrackerController::SetUserProperties(const USER_PROPERTIES& p) {
    if (!firebaseIsReady) return;
    properties.emplace_back(ToText(p.user_properties), p.value);
}

void TrackerController::LogEventML(const std::string& name) {
    sent.push_back({name, {}});
}

void Tracker::LogEvent(const AnalyticsEvent& e) {
    if (auto* t = TrackerController::Instance()) t->LogEvent(e);
}
void Tracker::SetUserProperties(const USER_PROPERTIES& p) {
    if (auto* t = TrackerController::Instance()) t->SetUserProperties(p);
}
void Tracker::LogEventML(ML_EVENT_TYPE m) {
    if (auto* t = TrackerController::Instance()) t->LogEventML(ToText(m));
}

void FireBaseController::Awake() {
    instance = this;
    timeInGame = world().time().time;
    world().DontDestroyOnLoad(gameObject());
}

void FireBaseController::LogEventLevelStart(int level) {
    Feature_LEVEL_STATUS r;
    r.action_name = Feature_LEVEL_STATUS::ACTION_NAME::_start;
    r.level = std::to_string(level);
    Tracker::LogEvent(ToEvent(r));
}

void FireBaseController::LogEventLevelEnd(int level, bool usedHint, float seconds) {
    Feature_LEVEL_STATUS r;
    r.action_name = Feature_LEVEL_STATUS::ACTION_NAME::_finish;
    r.use_help =
        usedHint ? Feature_LEVEL_STATUS::USE_HELP::_yes : Feature_LEVEL_STATUS::USE_HELP::_no;
    r.level = std::to_string(level);
    r.duration = SecondsText(seconds);
    Tracker::LogEvent(ToEvent(r));
}

void FireBaseController::LogEventAds(Feature_AD_STATUS::ACTION_NAME action,
                                     const std::string& placement,
                                     Feature_AD_STATUS::STATUS_RESULT result) {
    Feature_AD_STATUS r;
    r.action_name = action;
    r.status_Ad_position = placement;
    r.status_result = result;
    r.status_internet =
        world().device().internetReachability() == platform::NetworkReachability::NotReachable
            ? Feature_AD_STATUS::STATUS_INTERNET::_no
            : Feature_AD_STATUS::STATUS_INTERNET::_yes;
    if (auto* u = UserDataManager::Instance().GetService())
        r.level_playing = std::to_string(u->Level_Last_Play);
    Tracker::LogEvent(ToEvent(r));
}

void FireBaseController::LogEvent(const std::string& name) {
    if (auto* t = TrackerController::Instance(); t && t->firebaseIsReady)
        t->sent.push_back({name, {}});
}

void FireBaseController::LogEventCPA(ML_EVENT_TYPE m) {
    Tracker::LogEventML(m);
}

void FireBaseController::LogUserProperties(USER_PROPERTIES_TYPE p, const std::string& value) {
    Tracker::SetUserProperties({p, value});
}
