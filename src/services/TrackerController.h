#pragma once
// Turns event records into analytics calls and holds the service's readiness.
//
// Reports made before the service is ready are dropped, not queued: a run whose dependency
// check failed reports nothing but milestones and ad impressions.
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/Analytics.h"
#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/WorldLocal.h"
#include "services/EventRecords.h"

class TrackerController : public platform::Component {
  public:
    // The analytics service; none until whoever wires services sets it.
    static inline platform::WorldLocal<platform::Analytics*, TrackerController, 0> analytics;

    // The stored controller, else the first one in the loaded scenes (then stored).
    static TrackerController* Instance();

    bool firebaseIsReady = false;
    // A field whose text equals this is left out of the event.
    const std::string _null = "NONE";
    // Scratch lists of one conversion; the conversion is not re-entrant.
    std::vector<std::string> parameterName;
    std::vector<std::string> parameterValue;

    void Awake() override;
    // Asks the service to check its dependencies; the answer comes back through the dispatcher.
    void Start() override;
    // Main thread: the dependency check's answer.
    void OnDependencyStatus(platform::DependencyStatus status);

    // Sends the record as one event: its first field names the event, every later field that is
    // present and not "NONE" becomes a text parameter named after the field.
    template <class Record>
    void LogEvent(const Record& record) {
        if (!firebaseIsReady) return;
        parameterName.clear();
        parameterValue.clear();
        std::apply(
            [&](const auto&... field) {
                (Collect(field.name, FieldText(record.*field.member)), ...);
            },
            Record::Fields());
        SendCollected();
    }
    void SetUserProperties(const USER_PROPERTIES& record);
    // Milestones go out whether or not the service reported ready.
    void LogEventML(const std::string& name);

  private:
    void Collect(std::string_view fieldName, std::optional<std::string_view> text);
    void SendCollected();

    static inline platform::WorldLocal<platform::Ref<TrackerController>, TrackerController, 1>
        instance_;
};
