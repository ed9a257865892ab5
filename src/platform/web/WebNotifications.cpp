/*
 * Keeps scheduled notifications in two places: entries_, which is mirrored in a JSON file, and
 * browser timers, which last only as long as the page. The constructor sets up the state on Module
 * first, since the other script functions read it, then loads the file and arms the entries that
 * are still ahead. schedule() and cancelScheduled() change timer, list and file under one id.
 * Without permission the list is still stored but no timer is armed. A click leaves its tag on
 * Module until takeLaunchTag() collects it.
 */
#include "platform/web/WebNotifications.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

#include "platform/DurableWrite.h"
#include "platform/Log.h"

// clang-format off
// Module.quilloraNotifications holds the armed timers by id, the notifications on show and the
// tag of the last one clicked, so the page (and the browser test) can see them.
EM_JS(void, quillora_notifications_init, (), {
    if (!Module.quilloraNotifications)
        Module.quilloraNotifications = {timers : {}, shown : [], clicked : ""};
});
EM_JS(int, quillora_notifications_permission, (char* out, int size), {
    var p = typeof Notification === "undefined" ? "unsupported" : Notification.permission;
    stringToUTF8(p, out, size);
    return p === "granted";
});
// An id has at most one timer: the earlier one is cleared first, even when the new delay turns out
// too long to arm.
EM_JS(void, quillora_notification_arm, (int id, const char* titlePtr, const char* bodyPtr,
                                        const char* tagPtr, double delayMs), {
    var s = Module.quilloraNotifications;
    var title = UTF8ToString(titlePtr), body = UTF8ToString(bodyPtr), tag = UTF8ToString(tagPtr);
    if (s.timers[id]) clearTimeout(s.timers[id]);
    // setTimeout takes at most 2^31 - 1 ms (24.8 days); a longer wait is armed at the next visit.
    if (delayMs > 2147483647) return;
    s.timers[id] = setTimeout(function() {
        // Removed before the checks, so timers lists only those still waiting.
        delete s.timers[id];
        // Asked again because the permission can be withdrawn between arming and firing.
        if (typeof Notification === "undefined" || Notification.permission !== "granted") return;
        // Some mobile browsers throw from this constructor, as they allow notifications only
        // through a service worker.
        try {
            var n = new Notification(title, {body : body, tag : tag || undefined});
            n.onclick = function() {
                // Only one tag is kept, so a second click before it is collected replaces the
                // first.
                s.clicked = tag;
                window.focus();
                n.close();
            };
            s.shown.push(n);
        } catch (e) {
            console.log("Notification not shown: " + e);
        }
    }, Math.max(0, delayMs));
});
EM_JS(void, quillora_notification_disarm, (int id), {
    var s = Module.quilloraNotifications;
    if (s.timers[id]) clearTimeout(s.timers[id]);
    delete s.timers[id];
});
EM_JS(void, quillora_notifications_close_shown, (), {
    var s = Module.quilloraNotifications;
    s.shown.forEach(function(n) { n.close(); });
    s.shown = [];
});
EM_JS(int, quillora_notifications_clicked_length, (), {
    return lengthBytesUTF8(Module.quilloraNotifications.clicked);
});
EM_JS(void, quillora_notifications_take_clicked, (char* out, int size), {
    stringToUTF8(Module.quilloraNotifications.clicked, out, size);
    Module.quilloraNotifications.clicked = "";
});
// clang-format on

namespace platform::web {
namespace {

bool permissionGranted(std::string* state = nullptr) {
    // The longest state is "unsupported" with 11 characters, so it fits with its terminator.
    char text[32] = {};
    bool granted = quillora_notifications_permission(text, sizeof text) != 0;
    if (state) *state = text;
    return granted;
}

}  // namespace

WebNotifications::WebNotifications(std::filesystem::path folder, std::function<int64_t()> now)
    : file_(std::move(folder) / "notifications.json"), now_(std::move(now)) {
    quillora_notifications_init();
    load();
    std::string state;
    if (permissionGranted(&state)) {
        Log::write("Notifications are shown by the browser (permission granted)");
        // Entries whose time has passed are not armed, but stay in the list until their id is
        // scheduled again or cancelled.
        for (const auto& n : entries_)
            if (n.fireTime > this->now()) arm(n);
    } else {
        Log::write("Notifications: permission " + state +
                   "; the schedule is kept in the data folder");
    }
}

// Both sources must count seconds since the epoch, because the result is added to delays in
// seconds and compared with stored fire times.
int64_t WebNotifications::now() const {
    if (now_) return now_();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void WebNotifications::load() {
    std::ifstream in(file_, std::ios::binary);
    // A missing file just means an empty schedule and is not logged.
    if (!in) return;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // With exceptions turned off, broken text gives a discarded value, which fails the is_array()
    // test below.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_array()) {
        // Only reminders are lost; the game schedules them again at every start.
        Log::write("Notification schedule unreadable; starting an empty one");
        return;
    }
    for (const auto& e : doc) {
        if (!e.is_object()) continue;
        ScheduledNotification n;
        // value() fills in the default where a key is missing, so an incomplete entry still loads.
        n.id = e.value("id", 0);
        n.title = e.value("title", std::string{});
        n.message = e.value("message", std::string{});
        n.fireTime = e.value("fireTime", int64_t{0});
        n.tag = e.value("tag", std::string{});
        // A kind other than "special", or none, is read as Plain.
        n.kind = e.value("kind", std::string{}) == "special" ? NotificationKind::Special
                                                             : NotificationKind::Plain;
        entries_.push_back(std::move(n));
    }
}

void WebNotifications::store() const {
    nlohmann::json doc = nlohmann::json::array();
    for (const auto& n : entries_)
        doc.push_back({{"id", n.id},
                       {"title", n.title},
                       {"message", n.message},
                       {"fireTime", n.fireTime},
                       {"tag", n.tag},
                       {"kind", n.kind == NotificationKind::Special ? "special" : "plain"}});
    // The text goes to a neighbouring .tmp file that is then renamed over the real one, so a
    // failure noticed on the way leaves the previous schedule in place.
    auto tmp = file_;
    tmp += ".tmp";
    {
        // The inner scope closes the stream, and so flushes it, before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << doc.dump();
        if (!out) {
            Log::write("Notification schedule not stored: " + tmp.string());
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file_, ec);
    if (ec) {
        Log::write("Notification schedule not stored: " + ec.message());
        return;
    }
    // Reached only after the rename has succeeded, so the notice refers to the new content.
    NotifyDurableWrite(file_);
}

// Turns the absolute time into a delay: 90 seconds ahead becomes 90000 ms. A time already past
// gives a negative delay, which the script raises to 0.
void WebNotifications::arm(const ScheduledNotification& n) const {
    quillora_notification_arm(n.id, n.title.c_str(), n.message.c_str(), n.tag.c_str(),
                              static_cast<double>(n.fireTime - now()) * 1000.0);
}

void WebNotifications::schedule(int id, const std::string& title, const std::string& message,
                                int delaySeconds, const std::string& tag, NotificationKind kind) {
    // The old entry goes first, so scheduling an id again replaces it instead of adding a
    // duplicate.
    std::erase_if(entries_, [id](const ScheduledNotification& n) { return n.id == id; });
    // Storing the moment rather than the delay lets the wait survive a reload: set 3600 seconds
    // ahead and reloaded after 600, it is armed for 3000.
    ScheduledNotification n{id, title, message, now() + delaySeconds, tag, kind};
    // The permission may have been given since the start.
    if (permissionGranted()) arm(n);
    entries_.push_back(std::move(n));
    store();
}

void WebNotifications::cancelScheduled(int id) {
    quillora_notification_disarm(id);
    const auto before = entries_.size();
    std::erase_if(entries_, [id](const ScheduledNotification& n) { return n.id == id; });
    // The file is rewritten only if an entry was removed; cancelling an unknown id costs no write.
    if (entries_.size() != before) store();
}

void WebNotifications::clearShown() {
    // Closes just what this page has shown since it loaded, as the list lives on Module.
    quillora_notifications_close_shown();
}

std::string WebNotifications::takeLaunchTag() {
    int length = quillora_notifications_clicked_length();
    if (length == 0) return {};
    // The length counts UTF-8 bytes without the terminator that the script writes, so a tag of 4
    // bytes needs a buffer of 5; the resize then drops the extra byte.
    std::string tag(static_cast<size_t>(length) + 1, '\0');
    quillora_notifications_take_clicked(tag.data(), length + 1);
    tag.resize(static_cast<size_t>(length));
    return tag;
}

}  // namespace platform::web
