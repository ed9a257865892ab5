#pragma once
// The desktop analytics service: every event, user property and user id as one JSON line in
// analytics.jsonl (flushed per line, rotated at a size limit), and a dependency check that
// answers on a worker thread.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/Analytics.h"

namespace platform::desktop {

class DesktopAnalytics final : public Analytics {
  public:
    struct Options {
        std::filesystem::path folder;
        // The file is moved to analytics.jsonl.1 (replacing it) before it would grow past this.
        uint64_t rotateBytes = 8u << 20;
        // What the dependency check answers; anything but Available switches the services off.
        DependencyStatus status = DependencyStatus::Available;
    };
    explicit DesktopAnalytics(Options options);
    ~DesktopAnalytics() override;

    void logEvent(const std::string& name,
                  const std::vector<AnalyticsParameter>& parameters) override;
    void setUserProperty(const std::string& name, const std::string& value) override;
    void setUserId(const std::string& id) override;
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override;

    std::filesystem::path file() const { return options_.folder / "analytics.jsonl"; }

  private:
    void writeLine(const std::string& line);
    Options options_;
    std::mutex lock_;
    std::ofstream out_;
    uint64_t size_ = 0;
    std::thread check_;
};

}  // namespace platform::desktop
