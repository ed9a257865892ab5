#include "platform/StoredSettings.h"

#include <sqlite3.h>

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

struct SqliteSettings::Impl {
    sqlite3* db = nullptr;
    std::string file;
    sqlite3_stmt *get = nullptr, *put = nullptr, *del = nullptr;

    [[noreturn]] void fail(const std::string& what) const {
        std::string msg = "settings store " + file + ": " + what;
        if (db) msg += std::string(": ") + sqlite3_errmsg(db);
        throw SettingsError(msg);
    }
    void exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string e = err ? err : "error";
            sqlite3_free(err);
            throw SettingsError("settings store " + file + ": " + e);
        }
    }
    void prepare(sqlite3_stmt** st, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, st, nullptr) != SQLITE_OK) fail("cannot prepare");
    }
    // kind 0 = integer, 1 = text
    bool read(const std::string& key, int kind, sqlite3_int64* i, std::string* s) {
        sqlite3_reset(get);
        sqlite3_bind_text(get, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        bool found = false;
        if (sqlite3_step(get) == SQLITE_ROW && sqlite3_column_int(get, 0) == kind) {
            found = true;
            if (i) *i = sqlite3_column_int64(get, 1);
            if (s) {
                auto* t = sqlite3_column_text(get, 2);
                *s = t ? reinterpret_cast<const char*>(t) : "";
            }
        }
        sqlite3_reset(get);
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
    }
};

SqliteSettings::SqliteSettings(const std::filesystem::path& file)
    : impl_(std::make_unique<Impl>()) {
    impl_->file = file.string();
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (sqlite3_open_v2(impl_->file.c_str(), &impl_->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        std::string msg = impl_->db ? sqlite3_errmsg(impl_->db) : "cannot open";
        sqlite3_close(impl_->db);
        impl_->db = nullptr;
        throw SettingsError("settings store " + impl_->file + ": " + msg);
    }
    try {
        // Reading the schema first fails on a file that is not a database, before anything
        // is written to it.
        impl_->exec("SELECT count(*) FROM sqlite_master");
        impl_->exec("PRAGMA journal_mode=WAL");
        impl_->exec("PRAGMA synchronous=FULL");
        impl_->exec(
            "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, "
            "ival INTEGER, sval TEXT)");
        impl_->prepare(&impl_->get, "SELECT kind, ival, sval FROM settings WHERE key = ?1");
        impl_->prepare(&impl_->put,
                       "INSERT INTO settings (key, kind, ival, sval) VALUES (?1, ?2, ?3, ?4) "
                       "ON CONFLICT(key) DO UPDATE SET kind = ?2, ival = ?3, sval = ?4");
        impl_->prepare(&impl_->del, "DELETE FROM settings WHERE key = ?1");
    } catch (...) {
        sqlite3_finalize(impl_->get);
        sqlite3_finalize(impl_->put);
        sqlite3_finalize(impl_->del);
        sqlite3_close(impl_->db);
        throw;
    }
}

SqliteSettings::~SqliteSettings() {
    sqlite3_finalize(impl_->get);
    sqlite3_finalize(impl_->put);
    sqlite3_finalize(impl_->del);
    sqlite3_close(impl_->db);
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
}

}  // namespace platform
