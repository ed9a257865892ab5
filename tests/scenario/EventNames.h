#pragma once
// Analytics that is ready at once and keeps the names of the events it was sent, for tests of
// once-only milestones.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/Analytics.h"

class EventNames final : public platform::Analytics {
  public:
    std::vector<std::string> events;
    void logEvent(const std::string& name,
                  const std::vector<platform::AnalyticsParameter>&) override {
        events.push_back(name);
    }
    void setUserProperty(const std::string&, const std::string&) override {}
    void setUserId(const std::string&) override {}
    void checkAndFixDependencies(std::function<void(platform::DependencyStatus)> done) override {
        done(platform::DependencyStatus::Available);
    }
    int count(const std::string& name) const {
        return static_cast<int>(std::count(events.begin(), events.end(), name));
    }
};
