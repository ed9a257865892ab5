#include "platform/desktop/DesktopNotifications.h"

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>

#include "platform/Log.h"

namespace platform::desktop {

namespace {
int64_t systemNow() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("notifications: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(s); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};
}  // namespace

DesktopNotifications::DesktopNotifications(const std::filesystem::path& folder,
                                           std::string launchTag, std::function<int64_t()> now)
    : launchTag_(std::move(launchTag)), now_(now ? std::move(now) : systemNow) {
    auto file = folder / "notifications.db";
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open " + file.string() + ": " + why);
    }
    sqlite3_busy_timeout(db_, 2000);
    try {
        // The game writes the whole schedule again at every start, a row at a time: with a
        // rollback journal each row cost four disk syncs (most of a cold start). With a
        // write-ahead log synced at checkpoints the file stays whole; a crash can lose only
        // the last rows, which the next start writes again.
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        // Each start adds a score of pages to the log; one left by a killed game is read whole
        // by the next open, so it is kept short (SQLite's default lets it grow to 4 MB).
        exec("PRAGMA wal_autocheckpoint=32");
        exec(
            "CREATE TABLE IF NOT EXISTS schedule (id INTEGER PRIMARY KEY, title TEXT NOT NULL, "
            "message TEXT NOT NULL, fire_time INTEGER NOT NULL, tag TEXT NOT NULL, "
            "kind INTEGER NOT NULL)");
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

DesktopNotifications::~DesktopNotifications() {
    sqlite3_close(db_);
}

void DesktopNotifications::exec(const char* sql) const {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string why = err ? err : "unknown error";
        sqlite3_free(err);
        throw std::runtime_error("notifications: " + why);
    }
}

void DesktopNotifications::schedule(int id, const std::string& title, const std::string& message,
                                    int delaySeconds, const std::string& tag,
                                    NotificationKind kind) {
    Statement st(db_, "INSERT OR REPLACE INTO schedule VALUES (?, ?, ?, ?, ?, ?)");
    sqlite3_bind_int(st.s, 1, id);
    sqlite3_bind_text(st.s, 2, title.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st.s, 3, message.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st.s, 4, now_() + delaySeconds);
    sqlite3_bind_text(st.s, 5, tag.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st.s, 6, kind == NotificationKind::Special ? 1 : 0);
    if (sqlite3_step(st.s) != SQLITE_DONE)
        Log::write(std::string("notifications: cannot schedule: ") + sqlite3_errmsg(db_));
}

void DesktopNotifications::cancelScheduled(int id) {
    Statement st(db_, "DELETE FROM schedule WHERE id = ?");
    sqlite3_bind_int(st.s, 1, id);
    if (sqlite3_step(st.s) != SQLITE_DONE)
        Log::write(std::string("notifications: cannot cancel: ") + sqlite3_errmsg(db_));
}

void DesktopNotifications::clearShown() {
    // Shown notifications belong to the desktop's notification server, which closes them when
    // they are acted on or expire; nothing is kept here for them.
}

std::string DesktopNotifications::takeLaunchTag() {
    std::string tag;
    tag.swap(launchTag_);
    return tag;
}

std::vector<ScheduledNotification> DesktopNotifications::scheduled() const {
    std::vector<ScheduledNotification> out;
    Statement st(db_,
                 "SELECT id, title, message, fire_time, tag, kind FROM schedule "
                 "ORDER BY fire_time, rowid");
    while (sqlite3_step(st.s) == SQLITE_ROW) {
        ScheduledNotification n;
        n.id = sqlite3_column_int(st.s, 0);
        n.title = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 1));
        n.message = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 2));
        n.fireTime = sqlite3_column_int64(st.s, 3);
        n.tag = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 4));
        n.kind = sqlite3_column_int(st.s, 5) ? NotificationKind::Special : NotificationKind::Plain;
        out.push_back(std::move(n));
    }
    return out;
}

std::vector<ScheduledNotification> DesktopNotifications::takeDue() {
    std::vector<ScheduledNotification> due;
    int64_t t = now_();
    for (auto& n : scheduled())
        if (n.fireTime <= t) due.push_back(n);
    for (const auto& n : due) cancelScheduled(n.id);
    return due;
}

}  // namespace platform::desktop
