// Durable writes report their file once they are complete (the browser copies its data folder
// to IndexedDB on each report); a write that failed reports nothing, so nothing half-written is
// copied.
#include "platform/DurableWrite.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/StoredSettings.h"
#include "save/FileStore.h"
#include "save/SaveErrors.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder and collects the reported paths in reports_. The process id in
// the folder name keeps test processes running side by side apart.
class DurableWrite : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quillora-durable-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        platform::SetDurableWriteListener(
            [this](const fs::path& file) { reports_.push_back(file.string()); });
    }
    void TearDown() override {
        // The listener holds this, so it must be unset before the fixture is destroyed; a later
        // write would otherwise call into a dead object.
        platform::SetDurableWriteListener({});
        fs::remove_all(dir_);
    }
    fs::path dir_;
    std::vector<std::string> reports_;
};

TEST_F(DurableWrite, EveryCompletedWriteReportsItsFileOnce) {
    const std::string save = (dir_ / "GameData.dat").string();
    const std::string db = (dir_ / "settings.db").string();
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    platform::SqliteSettings settings(db);
    ASSERT_TRUE(reports_.empty()) << "opening the settings is not a write";

    struct Step {
        const char* what;
        std::function<void()> run;
        std::string file;
    };
    // The order counts: SetInt stores "Sound" before DeleteKey removes it, so the deletion has a
    // row to act on.
    const Step steps[] = {
        {"save file", [&] { save::WriteFileDurably(save, bytes); }, save},
        {"SetInt", [&] { settings.SetInt("Sound", 1); }, db},
        {"SetString", [&] { settings.SetString("Name", "x"); }, db},
        {"DeleteKey", [&] { settings.DeleteKey("Sound"); }, db},
    };
    for (const auto& step : steps) {
        // Starting each step from an empty list lets one comparison check both path and count: no
        // report, a second one or another file's all fail.
        reports_.clear();
        step.run();
        EXPECT_EQ(reports_, std::vector<std::string>{step.file}) << step.what;
    }
    reports_.clear();
    // "Sound" was stored as 1 and then deleted, so the read falls back to the default, 7.
    EXPECT_EQ(settings.GetInt("Sound", 7), 7);
    EXPECT_TRUE(reports_.empty()) << "a read reported a write";
}

TEST_F(DurableWrite, AFailedWriteReportsNothing) {
    // SetUp creates only dir_, so the parent folder is missing and the write cannot succeed.
    const std::string missingFolder = (dir_ / "no-such-folder" / "GameData.dat").string();
    EXPECT_THROW(save::WriteFileDurably(missingFolder, std::vector<std::uint8_t>{1}),
                 save::FileError);
    EXPECT_TRUE(reports_.empty());
}

}  // namespace
