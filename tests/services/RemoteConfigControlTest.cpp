/*
 * Checks the seven integer settings of RemoteConfigControl as they pass between its fields and the
 * settings store. Read copies the fields into a map, so one expectation compares a whole state.
 * The tests go from a fresh object, through LoadData and SaveData, to how
 * RemoteConfigControl::instance behaves across a scene load and when a second object is made.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "services/RemoteConfigControl.h"
#include "services/ServiceTestWorld.h"

namespace {

using Fields = std::map<std::string, int>;

// The keys are spelled like those of the store, so the round-trip test can feed one map to SetInt
// and then compare it with the fields.
Fields Read(const RemoteConfigControl& rc) {
    return {{"fullads_enable", rc.fullads_enable},
            {"banner_enable", rc.banner_enable},
            {"startapp_enable", rc.startapp_enable},
            {"ads_interval", rc.ads_interval},
            {"time_load_startapp", rc.time_load_startapp},
            {"level_turn_on_wifi", rc.level_turn_on_wifi},
            {"first_10_level", rc.first_10_level}};
}

class RemoteConfigControlTest : public ServiceTestWorld {};

TEST_F(RemoteConfigControlTest, HoldsItsCreationValuesUntilTheCacheIsRead) {
    auto* rc = Make<RemoteConfigControl>("RemoteConfigControl");
    EXPECT_EQ(RemoteConfigControl::instance.get(), rc);
    EXPECT_EQ(Read(*rc), (Fields{{"fullads_enable", 1},
                                 {"banner_enable", 0},
                                 {"startapp_enable", 0},
                                 {"ads_interval", 30},
                                 {"time_load_startapp", 6},
                                 {"level_turn_on_wifi", 200},
                                 {"first_10_level", 5}}));
    EXPECT_FALSE(rc->isFirebaseInitialized);
    EXPECT_FALSE(rc->isDataFetched);
}

TEST_F(RemoteConfigControlTest, LoadDataOnAnEmptyCacheTakesTheFirstLaunchDefaults) {
    auto* rc = Make<RemoteConfigControl>("RemoteConfigControl");
    rc->LoadData();
    // Two defaults differ from the creation values: ads_interval 20 and first_10_level 0.
    EXPECT_EQ(Read(*rc), (Fields{{"fullads_enable", 1},
                                 {"banner_enable", 0},
                                 {"startapp_enable", 0},
                                 {"ads_interval", 20},
                                 {"time_load_startapp", 6},
                                 {"level_turn_on_wifi", 200},
                                 {"first_10_level", 0}}));
    EXPECT_FALSE(settings.HasKey("ads_interval")) << "reading must not write the cache";
}

TEST_F(RemoteConfigControlTest, CacheRoundTripsEveryFieldUnderItsOwnKey) {
    auto* rc = Make<RemoteConfigControl>("RemoteConfigControl");
    // Every value differs from both the creation value and the first-launch default, so a field
    // that LoadData skipped would show up.
    Fields stored{{"fullads_enable", 0}, {"banner_enable", 2},       {"startapp_enable", 1},
                  {"ads_interval", 45},  {"time_load_startapp", -1}, {"level_turn_on_wifi", 0},
                  {"first_10_level", 3}};
    for (const auto& [key, value] : stored) settings.SetInt(key, value);
    rc->LoadData();
    EXPECT_EQ(Read(*rc), stored);

    rc->ads_interval = 12;
    rc->first_10_level = 7;
    rc->SaveData();
    stored["ads_interval"] = 12;
    stored["first_10_level"] = 7;
    // -999 is none of the stored values, so a key absent from the store cannot pass as a match.
    for (const auto& [key, value] : stored) EXPECT_EQ(settings.GetInt(key, -999), value) << key;
}

TEST_F(RemoteConfigControlTest, StaysReadableAfterThePlaySceneLoads) {
    world->RegisterScene("First", [](platform::World& w) {
        w.CreateGameObject("RemoteConfigControl")->AddComponent<RemoteConfigControl>();
    });
    world->RegisterScene("GamePlay", [](platform::World&) {});
    world->LoadSceneNow("First");
    // 41 is neither the creation value 30 nor the default 20, so a newly built object could not
    // pass for this one.
    RemoteConfigControl::instance->ads_interval = 41;
    world->LoadScene("GamePlay");
    // Runs five frames of 0.02 s in which the requested load can take place. The GamePlay builder
    // creates nothing, so an instance found afterwards comes from First.
    Step(0.1);
    ASSERT_TRUE(RemoteConfigControl::instance);
    EXPECT_EQ(RemoteConfigControl::instance->ads_interval, 41);
}

TEST_F(RemoteConfigControlTest, FirstObjectStaysTheInstance) {
    auto* first = Make<RemoteConfigControl>("first");
    Make<RemoteConfigControl>("second");
    EXPECT_EQ(RemoteConfigControl::instance.get(), first);
}

}  // namespace
