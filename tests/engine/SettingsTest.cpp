// Stored settings: values by key with defaults in memory and in SQLite, kept across reopening
// and across a killed process; a file that is not a database is refused and left as it was;
// a folder that cannot be written gives a clear error.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "EngineFixture.h"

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

TEST(SqliteSettingsStore, FileThatIsNotADatabaseIsRefusedAndLeftUnchanged) {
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
        try {
            SqliteSettings s(file);
            ADD_FAILURE() << "opened";
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        }
        EXPECT_EQ(readAll(file), bytes);
    }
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
