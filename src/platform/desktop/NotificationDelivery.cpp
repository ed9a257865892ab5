#include "platform/desktop/NotificationDelivery.h"

#include <libnotify/notify.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace platform::desktop {

namespace {

struct Shown {
    std::string launcher, tag;
    std::vector<std::string> extra;
    NotifyNotification* n = nullptr;
    int* open = nullptr;
    GMainLoop* loop = nullptr;
};

void onPlay(NotifyNotification*, char*, gpointer data) {
    auto* s = static_cast<Shown*>(data);
    std::vector<std::string> args = {s->launcher, "--notification-tag", s->tag};
    args.insert(args.end(), s->extra.begin(), s->extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    GError* err = nullptr;
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                       &err)) {
        std::fprintf(stderr, "quillora: cannot start %s: %s\n", s->launcher.c_str(),
                     err ? err->message : "unknown error");
        g_clear_error(&err);
    }
}

void onClosed(NotifyNotification*, gpointer data) {
    auto* s = static_cast<Shown*>(data);
    if (--*s->open == 0) g_main_loop_quit(s->loop);
}

gboolean onTimeout(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

int DeliverDue(DesktopNotifications& plugin, const std::string& launcher, DeliveryOptions options) {
    std::vector<ScheduledNotification> due = plugin.takeDue();
    if (due.empty()) return 0;
    if (!notify_init("Quillora")) {
        std::fprintf(stderr, "quillora: the desktop notification service is not reachable\n");
        return 1;
    }
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    int open = 0;
    std::vector<std::unique_ptr<Shown>> shown;
    int status = 0;
    for (const auto& d : due) {
        auto s = std::make_unique<Shown>();
        s->launcher = launcher;
        s->tag = d.tag;
        s->extra = options.extraArguments;
        s->open = &open;
        s->loop = loop;
        s->n = notify_notification_new(d.title.c_str(), d.message.c_str(), "quillora");
        notify_notification_set_app_name(s->n, "Quillora");
        notify_notification_add_action(s->n, "play", "Play", onPlay, s.get(), nullptr);
        g_signal_connect(s->n, "closed", G_CALLBACK(onClosed), s.get());
        GError* err = nullptr;
        if (notify_notification_show(s->n, &err)) {
            ++open;
        } else {
            std::fprintf(stderr, "quillora: cannot show a notification: %s\n",
                         err ? err->message : "unknown error");
            g_clear_error(&err);
            status = 1;
        }
        shown.push_back(std::move(s));
    }
    // The "Play" action arrives while we listen; stay until every notification was closed or
    // the wait is over.
    if (open > 0) {
        g_timeout_add_seconds(static_cast<guint>(options.waitSeconds), onTimeout, loop);
        g_main_loop_run(loop);
    }
    for (auto& s : shown) g_object_unref(s->n);
    g_main_loop_unref(loop);
    notify_uninit();
    return status;
}

}  // namespace platform::desktop
