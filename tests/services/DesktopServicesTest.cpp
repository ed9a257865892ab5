/*
 * Exercises the desktop versions of the analytics and social services against real files and
 * threads. Analytics reports are written to a JSON-lines file in a temporary folder, and the tests
 * read that file back to check its shape, its size limit and its flushing. The dependency check is
 * followed onto its worker thread, and the installation id is read twice from one folder to show
 * that it persists. The social part runs in a test world, where start and resume drive the
 * activation count.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/InstallationId.h"
#include "platform/Log.h"
#include "platform/desktop/DesktopAnalytics.h"
#include "platform/desktop/DesktopSocialSdk.h"
#include "services/FacebookEventManager.h"
#include "services/ServiceTestWorld.h"

namespace {

using platform::desktop::DesktopAnalytics;

// Reads a file as one JSON value per line. A half-written or blank line makes the parser throw and
// fails the test, while a file that cannot be opened simply gives an empty list.
std::vector<nlohmann::json> Lines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

class DesktopAnalyticsTest : public ::testing::Test {
  protected:
    std::filesystem::path dir = MakeTempFolder();
    ~DesktopAnalyticsTest() override {
        // The error code overload keeps a failed clean-up from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

TEST_F(DesktopAnalyticsTest, EachReportIsOneTypedLineOnDiskAtOnce) {
    // The options are the folder, the size limit in bytes (1 MiB here, far above what this test
    // writes) and the answer the dependency check will give.
    DesktopAnalytics a({dir, 1u << 20, platform::DependencyStatus::Available});
    a.setUserId("id-1");
    a.logEvent("level_status",
               {{"action_name", std::string("_start")}, {"level", std::string("3")}});
    a.setUserProperty("unlock_level", "3");
    // The parameter's type picks the key in the file: strings are stored under "text" and the
    // double 0.25 under "number". The level above stays text because it was passed as the string
    // "3".
    a.logEvent("ad_impression", {{"currency", std::string("USD")}, {"value", 0.25}});
    // Read while the service is still open: every line was flushed as it was written.
    auto lines = Lines(a.file());
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& l : lines) EXPECT_TRUE(l["time"].is_number());
    EXPECT_EQ(lines[0]["kind"], "user_id");
    EXPECT_EQ(lines[0]["parameters"][0]["text"], "id-1");
    EXPECT_EQ(lines[1]["name"], "level_status");
    EXPECT_EQ(lines[1]["parameters"],
              nlohmann::json::parse(R"([{"name":"action_name","text":"_start"},
                                        {"name":"level","text":"3"}])"));
    EXPECT_EQ(lines[2]["kind"], "user_property");
    EXPECT_EQ(lines[2]["name"], "unlock_level");
    EXPECT_EQ(lines[3]["parameters"][1],
              nlohmann::json::parse(R"({"name":"value","number":0.25})"));
}

TEST_F(DesktopAnalyticsTest, TheFileIsRotatedBeforeItGrowsPastTheLimit) {
    {
        DesktopAnalytics a({dir, 400, platform::DependencyStatus::Available});
        // Twelve events are more than 400 bytes can hold, so at least one rotation happens on the
        // way to e11.
        for (int i = 0; i < 12; ++i) a.logEvent(std::string("e").append(std::to_string(i)), {});
    }
    auto current = Lines(dir / "analytics.jsonl");
    auto rotated = Lines(dir / "analytics.jsonl.1");
    ASSERT_FALSE(current.empty());
    ASSERT_FALSE(rotated.empty());
    EXPECT_LE(std::filesystem::file_size(dir / "analytics.jsonl"), 400u);
    EXPECT_EQ(current.back()["name"], "e11") << "the newest line is in the current file";
    // Reopening appends to what is there, still within the limit.
    DesktopAnalytics again({dir, 400, platform::DependencyStatus::Available});
    again.logEvent("after", {});
    // Holds whether the new line fitted behind the old ones or caused another rotation, since the
    // newest line belongs in the current file either way.
    EXPECT_EQ(Lines(dir / "analytics.jsonl").back()["name"], "after");
    EXPECT_LE(std::filesystem::file_size(dir / "analytics.jsonl"), 400u);
}

TEST_F(DesktopAnalyticsTest, TheDependencyCheckAnswersOnAWorkerThreadAsSet) {
    for (auto status :
         {platform::DependencyStatus::Available, platform::DependencyStatus::UnavailableOther}) {
        // Both results are written by the worker without a lock. They are declared outside the
        // inner block so that they outlive the service, and they are read only after its closing
        // has waited for the worker.
        std::thread::id answeredOn;
        std::optional<platform::DependencyStatus> got;
        {
            DesktopAnalytics a({dir, 1u << 20, status});
            a.checkAndFixDependencies([&](platform::DependencyStatus s) {
                answeredOn = std::this_thread::get_id();
                got = s;
            });
        }  // the service waits for its worker as it closes
        // Also proves that the callback ran, because an unanswered optional is empty. The thread
        // comparison below could not show that: a default thread id differs from the current one
        // anyway.
        EXPECT_EQ(got, status);
        EXPECT_NE(answeredOn, std::this_thread::get_id());
    }
}

TEST_F(DesktopAnalyticsTest, TheInstallationIdIsMadeOnceAndKept) {
    std::string id = platform::InstallationId(dir);
    EXPECT_EQ(id.size(), 32u);
    // The second call has to find the id kept in the folder. A different folder counts as a
    // different installation and gets its own id.
    EXPECT_EQ(platform::InstallationId(dir), id);
    std::error_code ec;
    std::filesystem::remove_all(dir / "other", ec);
    std::filesystem::create_directories(dir / "other");
    EXPECT_NE(platform::InstallationId(dir / "other"), id);
}

// Adds nothing to the world fixture; it only gives these tests their own suite name.
class SocialTest : public ServiceTestWorld {};

TEST_F(SocialTest, ActivationIsAnnouncedAtStartAndOnEveryResumeOnly) {
    platform::desktop::DesktopSocialSdk sdk;
    // Set before the manager is made, so that its start already finds an SDK to initialise.
    FacebookEventManager::sdk = &sdk;
    platform::LogCapture log;
    Make<FacebookEventManager>("FacebookEventManager");
    Step(0.02);
    EXPECT_TRUE(sdk.isInitialized());
    EXPECT_EQ(sdk.activations(), 1);
    world->SetApplicationPaused(true);
    EXPECT_EQ(sdk.activations(), 1) << "nothing on the pause itself";
    world->SetApplicationPaused(false);
    EXPECT_EQ(sdk.activations(), 2);
    // The full list is compared, so a second initialisation or an activation logged on pause would
    // fail here even if the counters looked right.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"social: initialized", "social: app activated (1)",
                                        "social: app activated (2)"}));
}

}  // namespace
