#pragma once
// Shows the due reminders through the desktop's notification service (freedesktop
// notifications over D-Bus, through libnotify), each with a "Play" action that starts the game
// as `LAUNCHER --notification-tag TAG`.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop/DesktopNotifications.h"

namespace platform::desktop {

struct DeliveryOptions {
    // Put after the tag on the command line of the "Play" action (the data folder, say).
    std::vector<std::string> extraArguments;
    // Seconds to stay for the player's answer after the last notification was shown.
    int waitSeconds = 120;
};

// Returns the program's exit status: 0 when every due notification was shown (or none was
// due), 1 when the notification service could not be reached.
int DeliverDue(DesktopNotifications& plugin, const std::string& launcher,
               DeliveryOptions options = {});

}  // namespace platform::desktop
