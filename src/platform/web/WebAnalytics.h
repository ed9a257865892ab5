#pragma once
// Analytics in the browser: every event, user property and user id is one line on the console
// ("Analytics ...") and one record in the IndexedDB database "quillora-analytics" (store
// "events"), where a later upload or a person at the developer tools can read them.
#include "platform/Analytics.h"

namespace platform::web {

class WebAnalytics final : public Analytics {
  public:
    void logEvent(const std::string& name,
                  const std::vector<AnalyticsParameter>& parameters) override;
    void setUserProperty(const std::string& name, const std::string& value) override;
    void setUserId(const std::string& id) override;
    // Available where the browser has IndexedDB; the console alone otherwise.
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override;
};

}  // namespace platform::web
