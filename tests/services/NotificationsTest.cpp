/*
 * Checks which reminders are scheduled when the game starts and what becomes of them later.
 * NotificationControl picks a set by the local hour and schedules it through the plugin, while the
 * ids are kept as JSON in the settings so that the next start can cancel them. Both clocks are
 * fixed, so delays can be compared to the second. Further tests cover damaged stored lists, the
 * tag of a tapped notification and delivery of due entries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/DesktopNotifications.h"
#include "services/Notifications.h"
#include "services/ServiceTestWorld.h"

namespace {

using platform::desktop::DesktopNotifications;
using platform::desktop::ScheduledNotification;

constexpr const char* GM = "Good morning, super difficult questions are waiting for you !!!";
// Differs from GM only in its ending, so the schedule tables can tell which of the two texts was
// used.
constexpr const char* GM1 = "Good morning, super difficult questions are waiting for you!";
constexpr const char* WL = "What level have you reached!";
constexpr const char* SE = "Will you be smart enough to pass this level?";
constexpr const char* SH = "Super hard challenge, can you overcome?";

class NotificationsTest : public ServiceTestWorld {
  protected:
    // The plugin's clock stands still here, so fireTime minus this value gives back exactly the
    // delay that was asked for.
    static constexpr int64_t kNow = 1'800'000'000;
    std::unique_ptr<DesktopNotifications> plugin;

    void Open(const std::string& launchTag = "") {
        // The old plugin is released first. Assigning directly would build the new one on the same
        // folder while the old one was still open.
        plugin.reset();
        plugin = std::make_unique<DesktopNotifications>(dir, launchTag, [] { return kNow; });
        MyNotification::plugin = plugin.get();
    }
    // The local clock has to be set before the control is made, because the schedule is already in
    // place when Make returns. The date is arbitrary but fixed, and only the hour and minute vary.
    void StartAt(int hour, int minute) {
        device.localClock = [=] { return platform::DateTime{2026, 12, 23, hour, minute, 0}; };
        Make<NotificationControl>("NotificationControl");
    }
    struct Entry {
        int delay;
        std::string tag, message;
        bool operator==(const Entry&) const = default;
    };
    // Reduces each entry to the parts that differ between reminders, and checks on the way that
    // title and kind are the same for all of them.
    std::vector<Entry> Scheduled() {
        std::vector<Entry> out;
        for (const auto& n : plugin->scheduled()) {
            EXPECT_EQ(n.title, "Quillora");
            EXPECT_EQ(n.kind, platform::NotificationKind::Special);
            out.push_back({static_cast<int>(n.fireTime - kNow), n.tag, n.message});
        }
        return out;
    }
};

TEST_F(NotificationsTest, TheDefaultScheduleDependsOnTheHourOfTheStart) {
    struct Case {
        int hour, minute;
        // Delays run from the start time to fixed times of day. From 7:30, 45000 s is 12.5 hours
        // and lands at 20:00, 88200 s lands at 8:00 the next day, and 102599 s one second before
        // noon that day. A start at 10:00 no longer gets the entry just after noon, and one at
        // 16:00 gets nothing for the same day. Tags repeat within a set, so a tag does not
        // identify a single entry.
        std::vector<Entry> expected;
    } cases[] = {
        {7,
         30,
         {{16228, "d1", GM},
          {45000, "d1-1", WL},
          {88200, "d1", GM},
          {102599, "d1-1", WL},
          {131400, "d1-2", SE},
          {174600, "d2", SH},
          {261000, "d3", GM1},
          {433800, "d5", WL},
          {606600, "d7", SE}}},
        {10,
         0,
         {{36000, "d1-1", SE},
          {79200, "d1", GM},
          {93599, "d1-1", WL},
          {122400, "d1-2", SE},
          {165600, "d2", SH},
          {252000, "d3", GM1},
          {424800, "d5", WL},
          {597600, "d7", SE}}},
        {16,
         0,
         {{57600, "d1", GM},
          {71999, "d1-1", WL},
          {100800, "d1-2", SE},
          {144000, "d2", SH},
          {230400, "d3", GM1},
          {403200, "d5", WL},
          {576000, "d7", SE}}},
    };
    for (const auto& c : cases) {
        Open();
        StartAt(c.hour, c.minute);
        EXPECT_EQ(Scheduled(), c.expected) << c.hour << ":" << c.minute;
    }
}

TEST_F(NotificationsTest, StartingTwiceLeavesOnlyTheSecondSet) {
    Open();
    StartAt(7, 30);
    auto first = NotificationData::GetInstance().notificationID;
    // A start at 7:30 schedules nine entries and one at 16:00 seven, so ids left over from the
    // first set would show in the count.
    ASSERT_EQ(first.size(), 9u);
    StartAt(16, 0);
    auto second = NotificationData::GetInstance().notificationID;
    ASSERT_EQ(second.size(), 7u);
    std::vector<int> scheduled;
    for (const auto& n : plugin->scheduled()) scheduled.push_back(n.id);
    // Both lists are sorted because the plugin's order need not match the order in which the ids
    // were stored.
    std::sort(scheduled.begin(), scheduled.end());
    auto sortedSecond = second;
    std::sort(sortedSecond.begin(), sortedSecond.end());
    EXPECT_EQ(scheduled, sortedSecond);
    // The stored text is compact JSON with the ids in scheduling order.
    std::string text = settings.GetString("notification_data");
    // rfind with position 0 looks only at the start of the text, so this is a prefix test.
    EXPECT_EQ(text.rfind("{\"notificationID\":[", 0), 0u) << text;
    EXPECT_EQ(text.find(' '), std::string::npos) << text;
}

TEST_F(NotificationsTest, AMissingEmptyOrBrokenListReadsAsEmptyAndIsRewritten) {
    // In turn: empty text, text that is no JSON, a list of the wrong type, and an array where an
    // object is expected. The last has a usable list with bad members: 1 survives, while -5 and
    // 99999999999, which does not fit an int, are dropped one by one without losing the rest.
    for (const char* stored : {"", "not json", "{\"notificationID\":\"x\"}", "[1,2]",
                               "{\"notificationID\":[1,-5,99999999999]}"}) {
        settings.SetString("notification_data", stored);
        auto data = NotificationData::GetInstance();
        if (std::string(stored) == "{\"notificationID\":[1,-5,99999999999]}")
            EXPECT_EQ(data.notificationID, std::vector<int>{1}) << "ids out of range are dropped";
        else
            EXPECT_TRUE(data.notificationID.empty()) << stored;
    }
    settings.DeleteKey("notification_data");
    EXPECT_TRUE(NotificationData::GetInstance().notificationID.empty());

    // Sending must work on top of a damaged list. The broken text is replaced by a valid one
    // holding just the new id.
    settings.SetString("notification_data", "{broken");
    Open();
    MyNotification::SendPush("t", "m", 10, false, "tag");
    auto ids = NotificationData::GetInstance().notificationID;
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(settings.GetString("notification_data"),
              "{\"notificationID\":[" + std::to_string(ids[0]) + "]}");
}

TEST_F(NotificationsTest, TheTappedTagIsReportedOnceAtStartAndNotAgainOnResume) {
    // The launch tag plays the part of a notification whose tap opened the game.
    Open("d2");
    StartAt(10, 0);
    auto entered = analytics.named("notification_enter");
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0]->pairs(), (std::vector<std::string>{"value=d2"}));
    world->SetApplicationPaused(true);
    world->SetApplicationPaused(false);
    // Gives a late second report time to appear before the count is checked again.
    Step(0.04);
    EXPECT_EQ(analytics.named("notification_enter").size(), 1u);
}

TEST_F(NotificationsTest, DeliveryTakesTheDueEntriesAndCancelledOnesNeverFire) {
    Open();
    // A delay of -5 puts the fire time five seconds before the fixed clock, so the entry is due at
    // once without moving time.
    plugin->schedule(1, "Quillora", "due", -5, "d1", platform::NotificationKind::Special);
    plugin->schedule(2, "Quillora", "cancelled", -5, "d2", platform::NotificationKind::Plain);
    plugin->schedule(3, "Quillora", "later", 600, "d3", platform::NotificationKind::Plain);
    // Entry 2 was already due when it was cancelled, so its absence below comes from the
    // cancellation and not from its time.
    plugin->cancelScheduled(2);
    auto due = plugin->takeDue();
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].message, "due");
    EXPECT_EQ(due[0].tag, "d1");
    EXPECT_TRUE(plugin->takeDue().empty()) << "a delivered entry is shown once";
    // Taking the due entries removes them from the schedule. Only the one 600 seconds ahead is
    // left.
    ASSERT_EQ(plugin->scheduled().size(), 1u);
    EXPECT_EQ(plugin->scheduled()[0].id, 3);
}

}  // namespace
