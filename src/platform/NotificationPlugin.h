#pragma once
// The device's local notification plugin: schedules by id, cancels by id, clears what is
// shown, and hands over the tag of the notification that opened the app.
#include <cstdint>
#include <string>

namespace platform {

enum class NotificationKind { Plain, Special };

// One entry of a schedule, as the desktop and the browser plugins keep it.
struct ScheduledNotification {
    int id = 0;
    std::string title, message;
    int64_t fireTime = 0;  // unix seconds
    std::string tag;
    NotificationKind kind = NotificationKind::Plain;
};

class NotificationPlugin {
  public:
    virtual ~NotificationPlugin() = default;
    virtual void schedule(int id, const std::string& title, const std::string& message,
                          int delaySeconds, const std::string& tag, NotificationKind kind) = 0;
    virtual void cancelScheduled(int id) = 0;
    virtual void clearShown() = 0;
    // The tag of the tapped notification that launched the app, once; empty afterwards.
    virtual std::string takeLaunchTag() = 0;
};

}  // namespace platform
