// Stored settings: values by key with defaults in memory and in SQLite, kept across reopening
// and across a killed process; a file that is not a sound database is kept aside and a fresh
// store starts; a page damaged later is an error, not a missing key; a folder that cannot be
// written gives a clear error.
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "EngineFixture.h"
#include "platform/Log.h"

namespace enginetest {
namespace {

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Settings : public ::testing::TestWithParam<bool> {
  protected:
    std::unique_ptr<StoredSettings> open() {
        if (GetParam()) return std::make_unique<SqliteSettings>(file());
        if (!memory_) memory_ = std::make_unique<MemorySettings>();
        return std::unique_ptr<StoredSettings>(new Borrowed(*memory_));
    }
    std::filesystem::path file() const { return dir_.path() / "data" / "settings.db"; }

  private:
    // The memory store outlives each "open" so both stores run the same script.
    class Borrowed final : public StoredSettings {
      public:
        explicit Borrowed(StoredSettings& s) : s_(s) {}
        int GetInt(const std::string& k, int d) override { return s_.GetInt(k, d); }
        void SetInt(const std::string& k, int v) override { s_.SetInt(k, v); }
        std::string GetString(const std::string& k, const std::string& d) override {
            return s_.GetString(k, d);
        }
        void SetString(const std::string& k, const std::string& v) override { s_.SetString(k, v); }
        bool HasKey(const std::string& k) override { return s_.HasKey(k); }
        void DeleteKey(const std::string& k) override { s_.DeleteKey(k); }

      private:
        StoredSettings& s_;
    };
    TempDir dir_;
    std::unique_ptr<MemorySettings> memory_;
};

TEST_P(Settings, ValuesByKeyWithDefaultsSurviveReopening) {
    {
        auto s = open();
        EXPECT_EQ(s->GetInt("level", 1), 1);
        EXPECT_EQ(s->GetString("name", "none"), "none");
        EXPECT_FALSE(s->HasKey("level"));
        s->SetInt("level", 12);
        s->SetInt("coins", -2147483647 - 1);
        s->SetString("name", "Zoë \"quoted\" ' ; DROP TABLE settings; --");
        s->SetString("empty", "");
        s->SetInt("changes", 1);
        s->SetString("changes", "now a text");
        s->SetInt("gone", 5);
        s->DeleteKey("gone");
    }
    auto s = open();
    EXPECT_EQ(s->GetInt("level", 1), 12);
    EXPECT_EQ(s->GetInt("coins"), -2147483647 - 1);
    EXPECT_EQ(s->GetString("name"), "Zoë \"quoted\" ' ; DROP TABLE settings; --");
    EXPECT_TRUE(s->HasKey("empty"));
    EXPECT_EQ(s->GetString("empty", "x"), "");
    // A key holds one value: the last one written, of its own kind.
    EXPECT_EQ(s->GetString("changes"), "now a text");
    EXPECT_EQ(s->GetInt("changes", -1), -1);
    EXPECT_FALSE(s->HasKey("gone"));
    EXPECT_EQ(s->GetInt("gone", 7), 7);
}

INSTANTIATE_TEST_SUITE_P(Stores, Settings, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sqlite" : "Memory"; });

TEST(SqliteSettingsStore, WritesSurviveAKilledProcess) {
    TempDir dir;
    auto file = dir.path() / "settings.db";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SqliteSettings s(file);
        s.SetInt("level", 33);
        s.SetString("pen", "gold");
        _exit(0);  // no destructor, no close: as if the game was killed
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    SqliteSettings s(file);
    EXPECT_EQ(s.GetInt("level"), 33);
    EXPECT_EQ(s.GetString("pen"), "gold");
}

bool logged(const LogCapture& log, const std::string& part) {
    return std::any_of(log.lines().begin(), log.lines().end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

TEST(SqliteSettingsStore, UnusableFileIsKeptAsideAndAFreshStoreStarts) {
    TempDir dir;
    std::string junk(3000, '\0');
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919) % 251);
    const std::string contents[] = {
        "level=12\nname=Zoe\n",
        R"({"level": 12, "coins": 40})",
        std::string("SQLite format 3") + std::string(1, '\0') + junk,
        junk,
    };
    int n = 0;
    for (const auto& bytes : contents) {
        SCOPED_TRACE(n);
        auto file = dir.path() / ("settings" + std::to_string(n++) + ".db");
        writeFile(file, bytes);
        LogCapture log;
        {
            SqliteSettings s(file);
            EXPECT_EQ(s.setAsidePath(), file.string() + ".unreadable");
            EXPECT_FALSE(s.HasKey("level"));
            s.SetInt("level", 3);
        }
        EXPECT_EQ(readAll(file.string() + ".unreadable"), bytes);
        EXPECT_TRUE(logged(log, "kept as " + file.string() + ".unreadable")) << n;
        SqliteSettings again(file);
        EXPECT_EQ(again.GetInt("level"), 3);
        EXPECT_TRUE(again.setAsidePath().empty());
    }
    // A second damaged file does not replace the first one kept.
    auto file = dir.path() / "settings0.db";
    std::filesystem::remove(file.string() + "-wal");
    std::filesystem::remove(file.string() + "-shm");
    writeFile(file, "again not a database");
    SqliteSettings s(file);
    EXPECT_EQ(s.setAsidePath(), file.string() + ".unreadable.1");
    EXPECT_EQ(readAll(file.string() + ".unreadable"), contents[0]);
}

// A store larger than SQLite's page cache (2 MiB by default), its rows folded into the file.
void fillStore(const std::filesystem::path& file, int rows) {
    { SqliteSettings s(file); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    std::string sql = "BEGIN;";
    for (int i = 0; i < rows; ++i)
        sql += "INSERT INTO settings VALUES ('key" + std::to_string(i) + "', 1, 0, '" +
               std::string(1000, 'x') + "');";
    sql += "COMMIT; PRAGMA wal_checkpoint(TRUNCATE);";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Overwrites pages [first, last] of the database file (4096-byte pages) with garbage.
void spoilPages(const std::filesystem::path& file, int first, int last) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    std::string garbage(4096, '\xA5');
    for (int page = first; page <= last; ++page) {
        f.seekp(static_cast<std::streamoff>(page - 1) * 4096);
        f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
}

constexpr int kRows = 3000;  // about 3 MB of rows

TEST(SqliteSettingsStore, DatabaseFailingItsIntegrityCheckAtStartIsKeptAside) {
    TempDir dir;
    auto file = dir.path() / "settings.db";
    fillStore(file, kRows);
    spoilPages(file, 100, 110);
    std::string damaged = readAll(file);
    LogCapture log;
    SqliteSettings s(file);
    EXPECT_EQ(s.setAsidePath(), file.string() + ".unreadable");
    EXPECT_EQ(readAll(file.string() + ".unreadable"), damaged);
    EXPECT_EQ(s.GetString("key1", "default"), "default");
    s.SetInt("fresh", 1);
    EXPECT_EQ(s.GetInt("fresh"), 1);
    EXPECT_TRUE(logged(log, "Settings could not be read"));
}

TEST(SqliteSettingsStore, PageDamagedAfterOpeningIsAnErrorNotAMissingKey) {
    TempDir dir;
    auto file = dir.path() / "settings.db";
    fillStore(file, kRows);
    SqliteSettings s(file);  // sound when opened
    auto pages = static_cast<int>(std::filesystem::file_size(file) / 4096);
    // The pages of the first rows have left the cache by now: the next reads go to the disk.
    spoilPages(file, 3, pages / 2);
    LogCapture log;
    int errors = 0, defaults = 0;
    for (int i = 0; i < kRows; ++i) {
        try {
            defaults += s.GetString("key" + std::to_string(i), "absent") == "absent";
        } catch (const SettingsError& e) {
            ++errors;
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        }
    }
    EXPECT_GT(errors, 0) << "every read of the damaged rows came back as a value or a default";
    EXPECT_EQ(defaults, 0) << "a damaged row read as a missing key";
    EXPECT_TRUE(logged(log, "cannot read 'key"));
}

TEST(SqliteSettingsStore, FifoUnderTheNameIsNeverOpened) {
    TempDir dir;
    auto file = dir.path() / "settings.db";
    ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
    SqliteSettings s(file);  // would block forever on the FIFO
    EXPECT_EQ(s.setAsidePath(), file.string() + ".unreadable");
    EXPECT_TRUE(std::filesystem::is_fifo(file.string() + ".unreadable"));
    s.SetInt("level", 2);
    EXPECT_EQ(s.GetInt("level"), 2);
}

TEST(SqliteSettingsStore, SecondConnectionWaitsOutAWriteInProgress) {
    TempDir dir;
    auto file = dir.path() / "settings.db";
    SqliteSettings a(file);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    EXPECT_NO_THROW(a.SetInt("level", 4));  // "database is locked" without a busy time-out
    release.join();
    sqlite3_close(other);
    EXPECT_EQ(a.GetInt("level"), 4);
}

TEST(SqliteSettingsStore, FolderThatCannotBeWrittenGivesAClearError) {
    TempDir dir;
    // A plain file where the data folder should be: no folder can be made there.
    writeFile(dir.path() / "data", "not a folder");
    auto file = dir.path() / "data" / "settings.db";
    try {
        SqliteSettings s(file);
        ADD_FAILURE() << "opened";
    } catch (const SettingsError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    EXPECT_EQ(readAll(dir.path() / "data"), "not a folder");
}

}  // namespace
}  // namespace enginetest
