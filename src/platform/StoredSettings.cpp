#include "platform/StoredSettings.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include "platform/Log.h"

#include "platform/DurableWrite.h"

namespace platform {

int MemorySettings::GetInt(const std::string& key, int d) {
    auto it = ints_.find(key);
    return it == ints_.end() ? d : it->second;
}
void MemorySettings::SetInt(const std::string& key, int v) {
    texts_.erase(key);
    ints_[key] = v;
}
std::string MemorySettings::GetString(const std::string& key, const std::string& d) {
    auto it = texts_.find(key);
    return it == texts_.end() ? d : it->second;
}
void MemorySettings::SetString(const std::string& key, const std::string& v) {
    ints_.erase(key);
    texts_[key] = v;
}
bool MemorySettings::HasKey(const std::string& key) {
    return ints_.count(key) || texts_.count(key);
}
void MemorySettings::DeleteKey(const std::string& key) {
    ints_.erase(key);
    texts_.erase(key);
}

namespace {

// The file holds something that is not a sound settings database.
class DamagedStore : public SettingsError {
  public:
    using SettingsError::SettingsError;
};

bool damaged(int rc) {
    rc &= 0xFF;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

// Another process may hold the database for a moment (a write in progress).
constexpr int kBusyTimeoutMs = 5000;

}  // namespace

struct SqliteSettings::Impl {
    sqlite3* db = nullptr;
    std::string file;
    sqlite3_stmt *get = nullptr, *put = nullptr, *del = nullptr;

    [[noreturn]] void fail(const std::string& what, int rc = SQLITE_ERROR) const {
        std::string msg = "settings store " + file + ": " + what;
        if (db) msg += std::string(": ") + sqlite3_errmsg(db);
        if (damaged(rc)) throw DamagedStore(msg);
        throw SettingsError(msg);
    }
    void exec(const char* sql) {
        char* err = nullptr;
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            std::string e = err ? err : sqlite3_errstr(rc);
            sqlite3_free(err);
            std::string msg = "settings store " + file + ": " + e;
            if (damaged(rc)) throw DamagedStore(msg);
            throw SettingsError(msg);
        }
    }
    void prepare(sqlite3_stmt** st, const char* sql) {
        int rc = sqlite3_prepare_v2(db, sql, -1, st, nullptr);
        if (rc != SQLITE_OK) fail("cannot prepare", rc);
    }
    void close() {
        sqlite3_finalize(get);
        sqlite3_finalize(put);
        sqlite3_finalize(del);
        sqlite3_close(db);
        get = put = del = nullptr;
        db = nullptr;
    }
    void integrityCheck() {
        sqlite3_stmt* st = nullptr;
        prepare(&st, "PRAGMA integrity_check");
        int rc = sqlite3_step(st);
        std::string verdict;
        if (rc == SQLITE_ROW) {
            auto* t = sqlite3_column_text(st, 0);
            verdict = t ? reinterpret_cast<const char*>(t) : "";
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW) fail("cannot check the database", rc);
        if (verdict != "ok") throw DamagedStore("settings store " + file + ": damaged: " + verdict);
    }
    void open() {
        int rc =
            sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            std::string msg = db ? sqlite3_errmsg(db) : "cannot open";
            sqlite3_close(db);
            db = nullptr;
            throw SettingsError("settings store " + file + ": " + msg);
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        try {
            // Reading the schema first fails on a file that is not a database, before anything
            // is written to it.
            exec("SELECT count(*) FROM sqlite_master");
            integrityCheck();
            exec("PRAGMA journal_mode=WAL");
            // A commit reaches the log (the page cache) before the write returns, so a crash
            // of the game loses nothing; Sync() puts the frame's commits on the disk at once,
            // where a sync per commit (eight at every start for the reminders alone) cost a
            // tenth of a start.
            exec("PRAGMA synchronous=NORMAL");
            // A game that is killed (or crashes) leaves its log behind, and the next open reads
            // all of it again: at SQLite's default of 1,000 pages that was 4 MB and a third of
            // a start. A short log is folded into the file every few starts instead.
            exec("PRAGMA wal_autocheckpoint=32");
            exec(
                "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, kind INTEGER NOT "
                "NULL, ival INTEGER, sval TEXT)");
            prepare(&get, "SELECT kind, ival, sval FROM settings WHERE key = ?1");
            prepare(&put,
                    "INSERT INTO settings (key, kind, ival, sval) VALUES (?1, ?2, ?3, ?4) "
                    "ON CONFLICT(key) DO UPDATE SET kind = ?2, ival = ?3, sval = ?4");
            prepare(&del, "DELETE FROM settings WHERE key = ?1");
        } catch (...) {
            close();
            throw;
        }
    }
    // Keeps the unusable file (and its write-ahead log) for support under a new name; the
    // index file is only a cache of the log and goes.
    std::string moveAside(const std::string& why) {
        namespace fs = std::filesystem;
        std::string aside = file + ".unreadable";
        std::error_code ec;
        for (int n = 1; fs::exists(fs::symlink_status(aside, ec)); ++n)
            aside = file + ".unreadable." + std::to_string(n);
        fs::rename(file, aside, ec);
        if (ec)
            throw SettingsError("settings store " + file + ": " + why +
                                ", and it cannot be moved aside: " + ec.message());
        std::error_code walEc;
        if (fs::exists(fs::symlink_status(file + "-wal", walEc)))
            fs::rename(file + "-wal", aside + "-wal", walEc);
        fs::remove(file + "-shm", walEc);
        Log::write("Settings could not be read (" + why + "); kept as " + aside +
                   "; starting with the default settings");
        return aside;
    }
    // kind 0 = integer, 1 = text
    bool read(const std::string& key, int kind, sqlite3_int64* i, std::string* s) {
        sqlite3_reset(get);
        sqlite3_bind_text(get, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        bool found = false;
        int rc = sqlite3_step(get);
        if (rc == SQLITE_ROW && sqlite3_column_int(get, 0) == kind) {
            found = true;
            if (i) *i = sqlite3_column_int64(get, 1);
            if (s) {
                auto* t = sqlite3_column_text(get, 2);
                *s = t ? reinterpret_cast<const char*>(t) : "";
            }
        }
        sqlite3_reset(get);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            // A damaged page or a failing disk is not a key that was never set.
            std::string msg =
                "settings store " + file + ": cannot read '" + key + "': " + sqlite3_errstr(rc);
            Log::write(msg);
            throw SettingsError(msg);
        }
        return found;
    }
    void write(const std::string& key, int kind, sqlite3_int64 i, const std::string* s) {
        sqlite3_reset(put);
        sqlite3_bind_text(put, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(put, 2, kind);
        sqlite3_bind_int64(put, 3, i);
        if (s)
            sqlite3_bind_text(put, 4, s->c_str(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(put, 4);
        int rc = sqlite3_step(put);
        sqlite3_reset(put);
        if (rc != SQLITE_DONE) fail("cannot store '" + key + "'");
        unsynced = true;
        NotifyDurableWrite(file);
    }
    bool unsynced = false;
    void sync() {
        if (!unsynced || !db) return;
        sqlite3_file* log = nullptr;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK ||
            !log || !log->pMethods) {
            unsynced = false;  // no log open: nothing is waiting in one
            return;
        }
        int rc = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
        if (rc == SQLITE_OK)
            unsynced = false;
        else
            Log::write("settings store " + file + ": cannot sync: " + sqlite3_errstr(rc));
    }
};

SqliteSettings::SqliteSettings(const std::filesystem::path& file)
    : impl_(std::make_unique<Impl>()) {
    impl_->file = file.string();
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // Only a regular file is opened: a FIFO would block the open and a device is nobody's
    // settings. Anything else under the name is kept aside as a damaged database is.
    struct stat st {};
    if (::lstat(impl_->file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        setAside_ = impl_->moveAside("not a regular file");
    try {
        impl_->open();
    } catch (const DamagedStore& e) {
        setAside_ = impl_->moveAside(e.what());
        impl_->open();
    }
}

SqliteSettings::~SqliteSettings() {
    impl_->sync();
    impl_->close();
}

void SqliteSettings::Sync() {
    impl_->sync();
}

int SqliteSettings::GetInt(const std::string& key, int d) {
    sqlite3_int64 v;
    return impl_->read(key, 0, &v, nullptr) ? static_cast<int>(v) : d;
}
void SqliteSettings::SetInt(const std::string& key, int v) {
    impl_->write(key, 0, v, nullptr);
}
std::string SqliteSettings::GetString(const std::string& key, const std::string& d) {
    std::string s;
    return impl_->read(key, 1, nullptr, &s) ? s : d;
}
void SqliteSettings::SetString(const std::string& key, const std::string& v) {
    impl_->write(key, 1, 0, &v);
}
bool SqliteSettings::HasKey(const std::string& key) {
    return impl_->read(key, 0, nullptr, nullptr) || impl_->read(key, 1, nullptr, nullptr);
}
void SqliteSettings::DeleteKey(const std::string& key) {
    sqlite3_reset(impl_->del);
    sqlite3_bind_text(impl_->del, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(impl_->del);
    sqlite3_reset(impl_->del);
    if (rc != SQLITE_DONE) impl_->fail("cannot delete '" + key + "'");
    impl_->unsynced = true;
    NotifyDurableWrite(impl_->file);
}

}  // namespace platform
