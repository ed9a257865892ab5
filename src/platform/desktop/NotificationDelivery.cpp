/*
 * Takes the due reminders, shows them one by one and then runs a GLib main loop in which the
 * player's answers arrive as callbacks. Each reminder has its own Shown record, passed as user
 * data to onPlay() and onClosed(). The records share one count of open notifications and one loop,
 * both owned by DeliverDue(), and the loop ends when that count reaches zero or the timer fires.
 * Nothing is loaded when no reminder is due.
 */
#include "platform/desktop/NotificationDelivery.h"

#include <libnotify/notify.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/SharedLibrary.h"

namespace platform::desktop {

namespace {

// libnotify, with GLib and the libraries under it, is opened only by the run that shows due
// reminders: every other start would load and relocate a dozen libraries it never calls.
struct Notify {
    decltype(&notify_init) init;
    decltype(&notify_uninit) uninit;
    decltype(&notify_notification_new) notification_new;
    decltype(&notify_notification_set_app_name) set_app_name;
    decltype(&notify_notification_add_action) add_action;
    decltype(&notify_notification_show) show;
    decltype(&g_main_loop_new) main_loop_new;
    decltype(&g_main_loop_run) main_loop_run;
    decltype(&g_main_loop_quit) main_loop_quit;
    decltype(&g_main_loop_unref) main_loop_unref;
    decltype(&g_timeout_add_seconds) timeout_add_seconds;
    decltype(&g_signal_connect_data) signal_connect_data;
    decltype(&g_object_unref) object_unref;
    decltype(&g_spawn_async) spawn_async;
    decltype(&g_clear_error) clear_error;
    // Empty when binding succeeded; DeliverDue() checks it before calling through the pointers.
    std::string problem;
};

const Notify& notify() {
    static const Notify n = [] {
        Notify n{};
        // GLib's functions are found through libnotify's own dependencies.
        SharedLibrary lib("libnotify.so.4");
        lib.bind(n.init, "notify_init");
        lib.bind(n.uninit, "notify_uninit");
        lib.bind(n.notification_new, "notify_notification_new");
        lib.bind(n.set_app_name, "notify_notification_set_app_name");
        lib.bind(n.add_action, "notify_notification_add_action");
        lib.bind(n.show, "notify_notification_show");
        lib.bind(n.main_loop_new, "g_main_loop_new");
        lib.bind(n.main_loop_run, "g_main_loop_run");
        lib.bind(n.main_loop_quit, "g_main_loop_quit");
        lib.bind(n.main_loop_unref, "g_main_loop_unref");
        lib.bind(n.timeout_add_seconds, "g_timeout_add_seconds");
        lib.bind(n.signal_connect_data, "g_signal_connect_data");
        lib.bind(n.object_unref, "g_object_unref");
        lib.bind(n.spawn_async, "g_spawn_async");
        lib.bind(n.clear_error, "g_clear_error");
        n.problem = lib.problem();
        return n;
    }();
    return n;
}

// The context of one notification's callbacks. The count and the loop are borrowed from
// DeliverDue(), so a record is of no use after that call returns.
struct Shown {
    std::string launcher, tag;
    std::vector<std::string> extra;
    NotifyNotification* n = nullptr;
    int* open = nullptr;
    GMainLoop* loop = nullptr;
};

// Starts the launcher with the reminder's tag: for the tag "daily" and the extra arguments
// "--data" and "/d", the command is `LAUNCHER --notification-tag daily --data /d`.
void onPlay(NotifyNotification*, char*, gpointer data) {
    auto* s = static_cast<Shown*>(data);
    std::vector<std::string> args = {s->launcher, "--notification-tag", s->tag};
    args.insert(args.end(), s->extra.begin(), s->extra.end());
    std::vector<char*> argv;
    // The pointers refer into the strings of args, so args must be complete before this loop and
    // must not change until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    GError* err = nullptr;
    // The default flags do no PATH search, so the launcher has to be given as a path. The call
    // does not wait for the game to end.
    if (!notify().spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr,
                              nullptr, &err)) {
        std::fprintf(stderr, "quillora: cannot start %s: %s\n", s->launcher.c_str(),
                     err ? err->message : "unknown error");
        notify().clear_error(&err);
    }
}

// With two notifications open, the first closure leaves a count of 1 and the second brings it to
// 0, which ends the wait early.
void onClosed(NotifyNotification*, gpointer data) {
    auto* s = static_cast<Shown*>(data);
    if (--*s->open == 0) notify().main_loop_quit(s->loop);
}

// Ends the wait although notifications are still open; the return value drops the timer so that it
// fires once.
gboolean onTimeout(gpointer loop) {
    notify().main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

int DeliverDue(DesktopNotifications& plugin, const std::string& launcher, DeliveryOptions options) {
    std::vector<ScheduledNotification> due = plugin.takeDue();
    // Returning here, before notify() is called, keeps libnotify from being opened for nothing.
    if (due.empty()) return 0;
    const Notify& api = notify();
    if (!api.problem.empty()) {
        std::fprintf(stderr, "quillora: no desktop notification client: %s\n", api.problem.c_str());
        return 1;
    }
    if (!api.init("Quillora")) {
        std::fprintf(stderr, "quillora: the desktop notification service is not reachable\n");
        return 1;
    }
    GMainLoop* loop = api.main_loop_new(nullptr, FALSE);
    int open = 0;
    std::vector<std::unique_ptr<Shown>> shown;
    int status = 0;
    for (const auto& d : due) {
        // Allocated on the heap because the callbacks keep its address, which must not move when
        // the vector grows.
        auto s = std::make_unique<Shown>();
        s->launcher = launcher;
        s->tag = d.tag;
        s->extra = options.extraArguments;
        s->open = &open;
        s->loop = loop;
        s->n = api.notification_new(d.title.c_str(), d.message.c_str(), "quillora");
        api.set_app_name(s->n, "Quillora");
        api.add_action(s->n, "play", "Play", onPlay, s.get(), nullptr);
        api.signal_connect_data(s->n, "closed", G_CALLBACK(onClosed), s.get(), nullptr,
                                static_cast<GConnectFlags>(0));
        GError* err = nullptr;
        if (api.show(s->n, &err)) {
            // Counts successful shows alone: a notification that never appeared sends no closure,
            // and counting it would hold the loop until the time-out.
            ++open;
        } else {
            std::fprintf(stderr, "quillora: cannot show a notification: %s\n",
                         err ? err->message : "unknown error");
            notify().clear_error(&err);
            // One failure makes the exit status 1, yet the remaining reminders are still tried.
            status = 1;
        }
        // Failed ones are kept too, since their notification objects also need releasing below.
        shown.push_back(std::move(s));
    }
    // The "Play" action arrives while we listen; stay until every notification was closed or
    // the wait is over.
    if (open > 0) {
        // The wait starts after the last show, and without an open notification it is skipped
        // altogether.
        api.timeout_add_seconds(static_cast<guint>(options.waitSeconds), onTimeout, loop);
        api.main_loop_run(loop);
    }
    // The objects are released once the loop has ended, while the records their callbacks point to
    // still exist.
    for (auto& s : shown) api.object_unref(s->n);
    api.main_loop_unref(loop);
    api.uninit();
    return status;
}

}  // namespace platform::desktop
