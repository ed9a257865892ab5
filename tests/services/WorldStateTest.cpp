// The game's class-wide state belongs to the world it was set in.
#include <gtest/gtest.h>

#include <memory>

#include "ads/AdsManager.h"
#include "ads/ScriptedAdMediation.h"
#include "app/GameManager.h"
#include "app/UserDataManager.h"
#include "platform/ui/UI.h"
#include "services/ServiceTestWorld.h"
#include "services/TrackerController.h"

namespace {

class WorldState : public ServiceTestWorld {
  protected:
    // Fills every kind of class-wide slot the game has, in the current world.
    void FillSlots() {
        static ScriptedAdMediation ads;
        AdsManager::sdk = &ads;
        AdsManager::actionFullAds = [] {};
        AdsManager::forceAdsPosition = "next_level";
        platform::Button::clickSound = [] {};
        Make<AdsManager>("AdsManager");
        GameManager::Instance()->maxLevel = 7;
        UserDataManager::Instance().dataFilePath = "elsewhere";
    }
    // True when nothing of FillSlots is visible in the current world.
    static void ExpectClean() {
        EXPECT_EQ(AdsManager::sdk.value(), nullptr);
        EXPECT_FALSE(AdsManager::actionFullAds);
        EXPECT_TRUE(AdsManager::forceAdsPosition.empty());
        EXPECT_FALSE(platform::Button::clickSound);
        EXPECT_FALSE(AdsManager::instance);
        EXPECT_EQ(GameManager::Existing(), nullptr);
        EXPECT_NE(UserDataManager::Instance().dataFilePath, "elsewhere");
    }
    std::unique_ptr<platform::World> MakeWorld() {
        return std::make_unique<platform::World>(
            platform::WorldServices{&clock, &device, &settings, &resources, &audio, nullptr});
    }
};

TEST_F(WorldState, ANewWorldStartsClean) {
    FillSlots();
    world = MakeWorld();  // the old world is gone once the new one stands
    ExpectClean();
}

TEST_F(WorldState, TwoLiveWorldsKeepTheirOwnState) {
    platform::World* first = world.get();
    FillSlots();
    auto second = MakeWorld();
    ExpectClean();
    first->makeCurrent();
    EXPECT_EQ(AdsManager::forceAdsPosition.value(), "next_level");
    EXPECT_EQ(GameManager::Existing()->maxLevel, 7);
    EXPECT_TRUE(AdsManager::instance);
    second->makeCurrent();
    ExpectClean();
    second.reset();
    first->makeCurrent();
}

}  // namespace
