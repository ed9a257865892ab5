#pragma once
// Static front of the tracker: forwards records to the single TrackerController.
#include <string>

#include "services/EventRecords.h"
#include "services/TrackerController.h"

class Tracker {
  public:
    template <class Record>
    static void LogEvent(const Record& record) {
        if (TrackerController* t = TrackerController::Instance()) t->LogEvent(record);
    }
    static void SetUserProperties(const USER_PROPERTIES& record);
    static void LogEventML(ML_EVENT_TYPE milestone);
};
