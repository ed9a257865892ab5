#pragma once
// The desktop notification plugin: the schedule (id, title, message, fire time, tag, kind) is
// kept in notifications.db in the data folder, cancelled by id; a separate delivery run
// (`quillora --deliver-notifications`) shows the due ones. The launch tag comes from the
// command line (`--notification-tag TAG`, which the notification's "Play" action starts).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/NotificationPlugin.h"

struct sqlite3;

namespace platform::desktop {

using platform::ScheduledNotification;

class DesktopNotifications final : public NotificationPlugin {
  public:
    // Throws std::runtime_error when the database cannot be opened.
    DesktopNotifications(const std::filesystem::path& folder, std::string launchTag,
                         std::function<int64_t()> now = {});
    ~DesktopNotifications() override;

    void schedule(int id, const std::string& title, const std::string& message, int delaySeconds,
                  const std::string& tag, NotificationKind kind) override;
    void cancelScheduled(int id) override;
    void clearShown() override;
    std::string takeLaunchTag() override;

    std::vector<ScheduledNotification> scheduled() const;
    // Removes and returns every entry due at `now`.
    std::vector<ScheduledNotification> takeDue();

  private:
    void exec(const char* sql) const;
    sqlite3* db_ = nullptr;
    std::string launchTag_;
    std::function<int64_t()> now_;
};

}  // namespace platform::desktop
