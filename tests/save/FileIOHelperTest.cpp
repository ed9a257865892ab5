/*
 * Checks how a profile is kept in an encrypted file: saving, reading back, telling kinds of damage
 * apart, and keeping the old file when a write fails. The cipher key lives in the FileIOHelper
 * singleton, which outlasts a single test, so the fixture sets it again before each of its tests
 * and gives each a fresh folder. One death test runs in a new process to meet the singleton with
 * no key. The last test goes through DataManager, then reads its file through FileIOHelper to show
 * that both agree on the key.
 */
#include "save/FileIOHelper.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "SaveTestSupport.h"
#include "platform/Log.h"
#include "save/BuildKey.h"
#include "save/DataManager.h"
#include "save/SaveErrors.h"

namespace {

using savetest::ReadBytes;
using savetest::TempDir;
using savetest::WriteBytes;
namespace fs = std::filesystem;

constexpr const char* kKey = "Kp7.Vault.QZ@1958";

// Sorted, because directory_iterator gives entries in no fixed order and the tests compare whole
// lists. Comparing the full list also exposes a leftover temporary file under whatever name.
std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class FileIOHelperTest : public ::testing::Test {
  protected:
    void SetUp() override { io.InitDesEnc(kKey); }
    save::FileIOHelper& io = save::FileIOHelper::Instance();
    TempDir dir;
    std::string file = dir / "GameData.dat";
};

TEST_F(FileIOHelperTest, SavesEveryProfileAndReadsItBack) {
    for (const auto& [name, profile] : savetest::InteropProfiles()) {
        io.SaveFile(file, profile);
        EXPECT_EQ(io.ReadFile(file), profile) << name;
        // The cipher works on 8-byte blocks, so a stored file is a whole number of them.
        EXPECT_EQ(ReadBytes(file).size() % 8, 0u) << name;
    }
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"GameData.dat"});
}

// Holds only if nothing random or time-based goes into the file.
TEST_F(FileIOHelperTest, SavingTheSameProfileTwiceWritesTheSameBytes) {
    io.SaveFile(file, savetest::PlayedProfile());
    auto first = ReadBytes(file);
    io.SaveFile(file, savetest::PlayedProfile());
    EXPECT_EQ(ReadBytes(file), first);
}

TEST_F(FileIOHelperTest, AFileWrittenWithAnotherKeyIsRefused) {
    for (const auto& [name, profile] : savetest::InteropProfiles()) {
        io.InitDesEnc("Another.Key.String#42");
        io.SaveFile(file, profile);
        // The helper is shared, so the right key must be back before the read.
        io.InitDesEnc(kKey);
        // Either error will do: garbage from a wrong key may be caught while decrypting, or get
        // past that step and fail as a record.
        try {
            io.ReadFile(file);
            ADD_FAILURE() << name << ": read with the wrong key";
        } catch (const save::DecryptError&) {
        } catch (const save::DecodeError&) {
        }
    }
}

TEST_F(FileIOHelperTest, BadFilesGiveTheirKindOfErrorAndStayAsTheyAre) {
    io.SaveFile(file, savetest::PlayedProfile());
    const auto good = ReadBytes(file);
    // cut(3) leaves a length that is not a multiple of 8, while cut(8) keeps a multiple and so
    // can't be caught by length alone.
    auto cut = [&](std::size_t n) {
        return std::vector<std::uint8_t>(good.begin(), good.end() - static_cast<long>(n));
    };
    auto flipped = good;
    flipped[100] ^= 0x10;  // garbles the class name's block of the record

    struct Case {
        const char* name;
        std::optional<std::vector<std::uint8_t>> bytes;  // nothing: no file at all
        const char* kind;
    };
    // The last case is 2 MiB of zeros, a multiple of 8, so its size has to be refused before
    // decryption is tried.
    const Case cases[] = {
        {"missing", std::nullopt, "file"},
        {"empty", std::vector<std::uint8_t>{}, "decrypt"},
        {"cut mid-block", cut(3), "decrypt"},
        {"last block cut off", cut(8), "decrypt"},
        {"bit flipped", flipped, "decode"},
        {"far too large", std::vector<std::uint8_t>(2 << 20, 0), "file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir / (std::string(c.name) + ".dat");
        if (c.bytes) WriteBytes(path, *c.bytes);
        // Taken after the file is written, so a read that creates, renames or removes anything
        // shows up, even for the missing file.
        auto before = Listing(dir.path());
        std::string kind;
        try {
            io.ReadFile(path);
        } catch (const save::FileError&) {
            kind = "file";
        } catch (const save::DecryptError&) {
            kind = "decrypt";
        } catch (const save::DecodeError& e) {
            kind = "decode";
            // Byte 100 is in the block at 96 to 103; the range accepted here, 96 to 111, is that
            // block and the one after it.
            EXPECT_GE(e.offset(), 96u);
            EXPECT_LT(e.offset(), 112u);
        }
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(Listing(dir.path()), before);
        if (c.bytes) {
            EXPECT_EQ(ReadBytes(path), *c.bytes);
        }
    }
    EXPECT_THROW(io.ReadFile(dir.path()), save::FileError);  // a folder, not a file
}

// The write fails half-way (the file size limit stops it) while an old save exists.
TEST_F(FileIOHelperTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    io.SaveFile(file, savetest::NewProfile());
    const auto old = ReadBytes(file);
    UserData big = savetest::PlayedProfile();
    big.dayLogin = std::string(4000, 'x');

    // A child process takes the size limit, since lowering it here would hold for the tests that
    // follow.
    pid_t pid = fork();
    if (pid == 0) {
        // By default SIGXFSZ kills the process; ignored, a write past 1000 bytes fails with an
        // error instead. The 4000-character dayLogin makes the record cross that limit.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            io.SaveFile(file, big);
        } catch (const save::FileError&) {
            _exit(0);
        } catch (...) {
            _exit(2);
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write succeeded, 2: another error";
    EXPECT_EQ(ReadBytes(file), old);
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"GameData.dat"});

    EXPECT_THROW(io.SaveFile(dir / "no-such-folder/GameData.dat", big), save::FileError);
    // A folder at the target path can't be replaced by a file, so the save fails and must clean up
    // its own .tmp file.
    fs::create_directory(dir / "occupied");
    EXPECT_THROW(io.SaveFile(dir / "occupied", big), save::FileError);
    EXPECT_TRUE(fs::is_directory(dir / "occupied"));
    EXPECT_FALSE(fs::exists(dir / "occupied.tmp"));
}

TEST(FileIOHelper, UseBeforeInitDesEncIsACallerBugNotABadFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no cipher set yet
    EXPECT_EXIT(
        {
            try {
                // The path doesn't exist either, so this also shows that the missing key is
                // reported ahead of the missing file.
                save::FileIOHelper::Instance().ReadFile("/nonexistent");
            } catch (const save::SaveError&) {
                std::exit(1);
            } catch (const std::logic_error&) {
                std::exit(0);
            }
            std::exit(2);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DataManager, LoadsAndSavesWithTheBuildKeyAndItsLogLines) {
    TempDir dir;
    save::DataManager& dm = save::DataManager::Instance();
    dm.SetDataFolder(dir.path());
    const std::string path = dir / "GameData.dat";
    platform::LogCapture log;

    // No file yet: Load gives an empty result, not an exception, and logs the path without the
    // line for existing data.
    EXPECT_FALSE(dm.Load().has_value());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"dataFilePath  " + path});

    log.clear();
    dm.Save(savetest::PlayedProfile());
    auto size = ReadBytes(path).size();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Encrypted: " + std::to_string(size)});

    log.clear();
    EXPECT_EQ(dm.Load(), savetest::PlayedProfile());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"dataFilePath  " + path, "User Data Exists"}));

    // Sets the build key explicitly, so a successful read proves that Save used that same key.
    save::FileIOHelper::Instance().InitDesEnc(std::string(save::BuildKeyString()));
    EXPECT_EQ(save::FileIOHelper::Instance().ReadFile(path), savetest::PlayedProfile());
}

}  // namespace
