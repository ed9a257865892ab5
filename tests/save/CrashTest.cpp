// Saves in a child process that is killed at random moments; after every kill the file must
// hold one of the saved profiles, whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>

#include "SaveTestSupport.h"
#include "save/FileIOHelper.h"
#include "save/SaveErrors.h"

namespace {

TEST(SaveCrash, AKilledSaveLeavesTheOldOrTheNewProfile) {
    savetest::TempDir dir;
    const std::string file = dir / "GameData.dat";
    save::FileIOHelper& io = save::FileIOHelper::Instance();
    io.InitDesEnc("Kp7.Vault.QZ@1958");

    // Profiles of different sizes, so a mix of two would not decode as either.
    std::vector<UserData> profiles;
    for (const auto& p : savetest::InteropProfiles()) profiles.push_back(p.data);
    io.SaveFile(file, profiles[0]);

    std::mt19937 rng(20250614);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    std::set<std::size_t> seen;
    int rounds = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (std::size_t i = static_cast<std::size_t>(rounds);; ++i)
                io.SaveFile(file, profiles[i % profiles.size()]);
        }
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself";

        UserData back;
        ASSERT_NO_THROW(back = io.ReadFile(file)) << "after round " << rounds;
        auto it = std::find(profiles.begin(), profiles.end(), back);
        ASSERT_NE(it, profiles.end()) << "after round " << rounds;
        seen.insert(static_cast<std::size_t>(it - profiles.begin()));
        ++rounds;
    }
    // Otherwise the kills all came before the first save and proved nothing.
    EXPECT_GT(seen.size(), 2u) << rounds << " rounds";
}

}  // namespace
