#include "services/TrackerController.h"

#include "platform/World.h"
#include "services/Tracker.h"

TrackerController* TrackerController::Instance() {
    if (TrackerController* t = instance_.get()) return t;
    if (!platform::World::hasCurrent()) return nullptr;
    instance_ = platform::World::current().FindObjectOfType<TrackerController>();
    return instance_.get();
}

void TrackerController::Awake() {
    if (instance_ && instance_.get() != this) {
        world().Destroy(gameObject());
        return;
    }
    instance_ = this;
    parameterName.reserve(8);
    parameterValue.reserve(8);
    world().DontDestroyOnLoad(gameObject());
}

void TrackerController::Collect(std::string_view fieldName, std::optional<std::string_view> text) {
    if (!text || *text == _null) return;
    parameterName.emplace_back(fieldName);
    parameterValue.emplace_back(*text);
}

void TrackerController::SendCollected() {
    if (parameterValue.empty() || !analytics) return;
    std::vector<platform::AnalyticsParameter> parameters;
    parameters.reserve(parameterValue.size() - 1);
    for (size_t i = 1; i < parameterValue.size(); ++i)
        parameters.push_back({parameterName[i], parameterValue[i]});
    analytics->logEvent(parameterValue[0], parameters);
}

void TrackerController::SetUserProperties(const USER_PROPERTIES& record) {
    if (!firebaseIsReady || !analytics) return;
    analytics->setUserProperty(std::string(EnumName(record.user_properties)), record.value);
}

void TrackerController::LogEventML(const std::string& name) {
    if (analytics) analytics->logEvent(name, {});
}

void Tracker::SetUserProperties(const USER_PROPERTIES& record) {
    if (TrackerController* t = TrackerController::Instance()) t->SetUserProperties(record);
}

void Tracker::LogEventML(ML_EVENT_TYPE milestone) {
    if (TrackerController* t = TrackerController::Instance())
        t->LogEventML(std::string(EnumName(milestone)));
}
