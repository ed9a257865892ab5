#pragma once
// Notifications in the browser. The schedule (id, title, message, fire time, tag, kind) is kept
// in notifications.json in the data folder, so it outlives the tab; where the page has the
// player's permission for notifications, each entry also gets a timer that shows it through
// the browser's Notification API while the page is open. A click on one focuses the page and
// its tag becomes the launch tag. Asking for the permission is left to the game's settings.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/NotificationPlugin.h"

namespace platform::web {

using platform::ScheduledNotification;

class WebNotifications final : public NotificationPlugin {
  public:
    WebNotifications(std::filesystem::path folder, std::function<int64_t()> now = {});

    void schedule(int id, const std::string& title, const std::string& message, int delaySeconds,
                  const std::string& tag, NotificationKind kind) override;
    void cancelScheduled(int id) override;
    void clearShown() override;
    std::string takeLaunchTag() override;

    const std::vector<ScheduledNotification>& scheduled() const { return entries_; }

  private:
    void load();
    void store() const;
    void arm(const ScheduledNotification& n) const;
    int64_t now() const;

    std::filesystem::path file_;
    std::function<int64_t()> now_;
    std::vector<ScheduledNotification> entries_;
};

}  // namespace platform::web
