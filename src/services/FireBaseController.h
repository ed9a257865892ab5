#pragma once
// The game's analytics facade: one typed operation per kind of report.
//
// It builds the event record and hands it to the tracker, which drops it while the analytics
// service is not ready.
#include <string>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/WorldLocal.h"
#include "services/EventRecords.h"
#include "services/Tracker.h"
#include "services/TrackerController.h"

class FireBaseController : public platform::Component {
  public:
    static inline platform::WorldLocal<platform::Ref<FireBaseController>, FireBaseController>
        instance;

    // Game time when the facade was created; "time_play" counts from here.
    float timeInGame = 0;

    void Awake() override;

    void LogEventLevelStart(int level);
    void LogEventLevelEnd(int level, bool usedHint, float seconds);
    // An empty placement is sent as no placement at all.
    void LogEventAds(Feature_AD_STATUS::ACTION_NAME action, const std::string& placement,
                     Feature_AD_STATUS::STATUS_RESULT result);
    void LogEvent(const std::string& name);
    void LogEventCPA(ML_EVENT_TYPE milestone);
    void LogUserProperties(USER_PROPERTIES_TYPE property, const std::string& value);
};
