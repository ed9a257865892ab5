#pragma once
// The analytics facade: typed reports, turned into events by walking each record's fields.
// Reports made before the analytics service is ready are dropped, not queued.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"

enum class USER_PROPERTIES_TYPE {
    unlock_level,
    hard_currency_current,
    durable_count_hint,
    time_play,
    last_force_ads
};
enum class ML_EVENT_TYPE {
    Feature_selected_Completed_Level_90 = 0,
    Feature_selected_Success_Reward_5 = 1,
    Feature_selected_Success_Reward_8 = 2,
    Feature_selected_Login_Day_3 = 3,
    Feature_selected_Login_Day_5 = 4,
    Feature_selected_End_7_Ads_Gem = 5,
};

struct Feature_LEVEL_STATUS {
    enum class EVENT_NAME { level_status };
    enum class ACTION_NAME { NONE, _start, _finish };
    enum class USE_HELP { NONE, _yes, _no };
    EVENT_NAME eventName = EVENT_NAME::level_status;
    ACTION_NAME action_name = ACTION_NAME::NONE;
    USE_HELP use_help = USE_HELP::NONE;
    std::string level;
    std::optional<std::string> duration;
};

struct Feature_AD_STATUS {
    enum class EVENT_NAME { ad_status };
    enum class ACTION_NAME { NONE, _ads_reward, _force_ads };
    enum class STATUS_RESULT { NONE, _fail, _succeed };
    enum class STATUS_INTERNET { NONE, _yes, _no };
    EVENT_NAME eventName = EVENT_NAME::ad_status;
    ACTION_NAME action_name = ACTION_NAME::NONE;
    std::optional<std::string> status_Ad_position;
    STATUS_RESULT status_result = STATUS_RESULT::NONE;
    STATUS_INTERNET status_internet = STATUS_INTERNET::NONE;
    std::string level_playing;
};

struct USER_PROPERTIES {
    USER_PROPERTIES_TYPE user_properties = USER_PROPERTIES_TYPE::unlock_level;
    std::string value;
};

// An event as the analytics service takes it.
struct AnalyticsEvent {
    std::string name;
    std::vector<std::pair<std::string, std::string>> parameters;
};

std::string ToText(USER_PROPERTIES_TYPE v);
std::string ToText(ML_EVENT_TYPE v);
// Field walk of a record: name first, then every field not equal to the absence marker.
AnalyticsEvent ToEvent(const Feature_LEVEL_STATUS& r);
AnalyticsEvent ToEvent(const Feature_AD_STATUS& r);
// Seconds in their general text form with at most seven significant digits.
std::string SecondsText(float seconds);

class TrackerController : public platform::Component {
  public:
    static inline platform::Ref<TrackerController> instance;
    static TrackerController* Instance();
    static constexpr const char* _null = "NONE";

    bool firebaseIsReady = false;
    std::vector<AnalyticsEvent> sent;  // what reached the service (kept for inspection)
    std::vector<std::pair<std::string, std::string>> properties;

    void Awake() override;
    void LogEvent(const AnalyticsEvent& e);
    void SetUserProperties(const USER_PROPERTIES& p);
    void LogEventML(const std::string& name);
};

struct Tracker {
    static void LogEvent(const AnalyticsEvent& e);
    static void SetUserProperties(const USER_PROPERTIES& p);
    static void LogEventML(ML_EVENT_TYPE t);
};

class FireBaseController : public platform::Component {
  public:
    static inline platform::Ref<FireBaseController> instance;
    float timeInGame = 0;

    void Awake() override;
    void LogEventLevelStart(int level);
    void LogEventLevelEnd(int level, bool usedHint, float seconds);
    void LogEventAds(Feature_AD_STATUS::ACTION_NAME action, const std::string& placement,
                     Feature_AD_STATUS::STATUS_RESULT result);
    void LogEvent(const std::string& name);
    void LogEventCPA(ML_EVENT_TYPE milestone);
    void LogUserProperties(USER_PROPERTIES_TYPE property, const std::string& value);
};
