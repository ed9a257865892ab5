/*
 * Schedules the default reminders at start-up and keeps their ids in stored settings, so a later
 * run can cancel what an earlier one scheduled. NotificationControl sets the order: report the
 * launch tag, clear what is shown, cancel what is scheduled, then schedule a new set. Each push
 * draws an id, appends it to the stored list and hands it to the plugin, while cancelling walks
 * that list and empties it.
 */
#include "services/Notifications.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/World.h"
#include "services/TrackerController.h"

NotificationData NotificationData::GetInstance() {
    NotificationData data;
    std::string text = platform::World::current().settings().GetString(kKey, "");
    if (text.empty()) return data;
    // With exceptions turned off, malformed text gives a discarded value, so a damaged setting
    // ends as an empty list and not as a throw during start-up.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return data;
    auto it = doc.find("notificationID");
    if (it == doc.end() || !it->is_array()) return data;
    for (const auto& id : *it)
        if (id.is_number_integer()) {
            int64_t v = id.get<int64_t>();
            // An entry outside 0 to 2147483647 is skipped on its own, which keeps the cast
            // lossless and the other ids usable.
            if (v >= 0 && v <= std::numeric_limits<int32_t>::max())
                data.notificationID.push_back(static_cast<int>(v));
        }
    return data;
}

void NotificationData::SaveInstance() const {
    platform::World::current().settings().SetString(kKey, ToJson());
}

std::string NotificationData::ToJson() const {
    return nlohmann::json{{"notificationID", notificationID}}.dump();
}

void MyNotification::SendPush(const std::string& title, const std::string& des, int timeDelay,
                              bool isSpecial, const std::string& callBack) {
    auto& w = platform::World::current();
    int id = w.device().randomRange(0, std::numeric_limits<int32_t>::max());
    NotificationData data = NotificationData::GetInstance();
    data.notificationID.push_back(id);
    // The id is stored before the plugin is called, so nothing is scheduled that the list does not
    // already hold.
    data.SaveInstance();
    if (platform::NotificationPlugin* p = plugin)
        p->schedule(
            id, title, des, timeDelay, callBack,
            isSpecial ? platform::NotificationKind::Special : platform::NotificationKind::Plain);
}

void MyNotification::CancelAllDisplayNotification() {
    if (platform::NotificationPlugin* p = plugin) p->clearShown();
}

void MyNotification::CancelAllScheduleNotification() {
    NotificationData data = NotificationData::GetInstance();
    if (platform::NotificationPlugin* p = plugin)
        for (int id : data.notificationID) p->cancelScheduled(id);
    data.notificationID.clear();
    // Storing the emptied list keeps the next run from cancelling the same ids again.
    data.SaveInstance();
}

std::string MyNotification::GetNotificationCallback() {
    platform::NotificationPlugin* p = plugin;
    return p ? p->takeLaunchTag() : std::string{};
}

void NotificationControl::Awake() {
    CheckCallBack();
    world().DontDestroyOnLoad(gameObject());
    CancelDisplay();
    // Must come before SendDefaultNoty: it cancels every id in the stored list and would take the
    // new reminders with it.
    CancelNoti();
    SendDefaultNoty();
}

void NotificationControl::OnApplicationPause(bool paused) {
    // A notification can also bring a paused app back, so the tag is checked on resume as well as
    // at start.
    if (!paused) CheckCallBack();
}

void NotificationControl::CheckCallBack() {
    std::string tag = MyNotification::GetNotificationCallback();
    if (tag.empty()) return;
    // Sent at once, like milestones: at start-up the service has not reported ready yet.
    if (platform::Analytics* a = TrackerController::analytics)
        a->logEvent("notification_enter", {{"value", tag}});
}

namespace {
struct Reminder {
    float offsetDays;  // from today 08:00, single precision as authored
    const char* tag;
    const char* message;
};
constexpr const char* kGoodMorning =
    "Good morning, super difficult questions are waiting for you !!!";
constexpr const char* kWhatLevel = "What level have you reached!";
constexpr const char* kSmartEnough = "Will you be smart enough to pass this level?";
// Counted from 08:00, 0.167 of a day falls just after 12:00 and 0.5 falls at 20:00, both today.
constexpr Reminder kEarly[] = {{0.167f, "d1", kGoodMorning}, {0.5f, "d1-1", kWhatLevel}};
constexpr Reminder kMidday[] = {{0.5f, "d1-1", kSmartEnough}};
// These begin tomorrow at 08:00 (1.0), so their delays are positive at whatever hour the app
// starts.
constexpr Reminder kAlways[] = {
    {1.0f, "d1", kGoodMorning},
    {1.1666666f, "d1-1", kWhatLevel},
    {1.5f, "d1-2", kSmartEnough},
    {2.0f, "d2", "Super hard challenge, can you overcome?"},
    {3.0f, "d3", "Good morning, super difficult questions are waiting for you!"},
    {5.0f, "d5", kWhatLevel},
    {7.0f, "d7", kSmartEnough},
};
}  // namespace

void NotificationControl::SendDefaultNoty() {
    platform::DateTime now = world().device().localNow();
    int64_t nowMs = (now.hour * 3600LL + now.minute * 60LL + now.second) * 1000;
    const int64_t baseMs = 8 * 3600LL * 1000;  // today 08:00:00
    auto send = [&](const Reminder& r) {
        int64_t offsetMs = std::llround(static_cast<double>(r.offsetDays) * 86400000.0);
        // At 10:30 the 0.5 reminder gives 28800000 + 43200000 - 37800000 = 34200000 ms, sent as
        // 34200 seconds, which is 20:00.
        int64_t delayMs = baseMs + offsetMs - nowMs;
        SendNotiSpecial("Quillora", r.message, static_cast<int>(delayMs / 1000), r.tag);
    };
    // Picks only reminders still ahead today: up to 08:59 both the noon and the evening one, from
    // 09:00 to 14:59 the evening one, and later none.
    if (now.hour <= 8)
        for (const auto& r : kEarly) send(r);
    else if (now.hour <= 14)
        for (const auto& r : kMidday) send(r);
    for (const auto& r : kAlways) send(r);
}

void NotificationControl::SendNoti(const std::string& title, const std::string& message,
                                   int seconds, const std::string& callBackMessage) {
    MyNotification::SendPush(title, message, seconds, false, callBackMessage);
}

void NotificationControl::SendNotiSpecial(const std::string& title, const std::string& message,
                                          int seconds, const std::string& callBackMessage) {
    MyNotification::SendPush(title, message, seconds, true, callBackMessage);
}

void NotificationControl::CancelNoti() {
    MyNotification::CancelAllScheduleNotification();
}

void NotificationControl::CancelDisplay() {
    MyNotification::CancelAllDisplayNotification();
}
