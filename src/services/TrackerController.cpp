/*
 * Keeps one tracker, checks the analytics dependencies at start and sends the reports. The answer
 * is queued for the main thread, where it either raises the ready flag and starts the remote
 * settings or lets play begin without them. Event fields are gathered as parallel name and value
 * lists, and the first value becomes the event name.
 */
#include "services/TrackerController.h"

#include "platform/Log.h"
#include "platform/World.h"
#include "services/CallBackMainThreadBack.h"
#include "services/RemoteConfigControl.h"
#include "services/Tracker.h"

TrackerController* TrackerController::Instance() {
    // Falls back to a search of the world and keeps the result, so callers can reach the tracker
    // before its Awake has run.
    if (TrackerController* t = instance_.get()) return t;
    if (!platform::World::hasCurrent()) return nullptr;
    instance_ = platform::World::current().FindObjectOfType<TrackerController>();
    return instance_.get();
}

void TrackerController::Awake() {
    CallBackMainThreadBack::Initialize();
    // Instance() may already have found this very object, so only a different holder makes it a
    // duplicate to destroy.
    if (instance_ && instance_.get() != this) {
        world().Destroy(gameObject());
        return;
    }
    instance_ = this;
    parameterName.reserve(8);
    parameterValue.reserve(8);
    if (analytics) analytics->setUserId(world().device().deviceUniqueIdentifier());
    world().DontDestroyOnLoad(gameObject());
}

void TrackerController::Start() {
    // The answer may come on any thread; it keeps the queue itself so a late answer never
    // reaches into a world that has ended.
    std::shared_ptr<MainThreadQueue> queue = CallBackMainThreadBack::Queue();
    auto done = [queue](platform::DependencyStatus status) {
        if (!queue->IsActive()) return;
        queue->Enqueue([status] {
            // Looked up again when the queued action runs, so a tracker destroyed in the meantime
            // is not called.
            if (TrackerController* t = TrackerController::Instance()) t->OnDependencyStatus(status);
        });
    };
    if (analytics)
        analytics->checkAndFixDependencies(done);
    else
        done(platform::DependencyStatus::UnavailableMissing);
}

void TrackerController::OnDependencyStatus(platform::DependencyStatus status) {
    if (status == platform::DependencyStatus::Available) {
        // Raised before the remote settings start, because FetchComplete sends user properties and
        // those are dropped while the flag is off.
        firebaseIsReady = true;
        if (RemoteConfigControl::instance) RemoteConfigControl::instance->InitializeFirebase();
        return;
    }
    const char* name = platform::DependencyStatusName(status);
    platform::Log::write(std::string("Could not resolve all Firebase dependencies: ") + name);
    platform::Log::write("Analytics and remote settings are off for this run");
    // Left alone, start-up would stay on the splash for good.
    if (RemoteConfigControl::instance) RemoteConfigControl::instance->StartWithoutServices(name);
}

void TrackerController::Collect(std::string_view fieldName, std::optional<std::string_view> text) {
    // A skipped field adds neither name nor value, so an index means the same field in both lists.
    if (!text || *text == _null) return;
    parameterName.emplace_back(fieldName);
    parameterValue.emplace_back(*text);
}

void TrackerController::SendCollected() {
    if (parameterValue.empty() || !analytics) return;
    std::vector<platform::AnalyticsParameter> parameters;
    // The empty test above keeps this subtraction from wrapping around. Three collected values
    // give one event name and two parameters.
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
