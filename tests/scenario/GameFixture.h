#pragma once
// The whole game, headless: a manual clock stepped 0.02 s a frame, scripted pointer input, a
// fresh data folder with real SQLite settings and the real save file, and the shipped content.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "app/UserDataManager.h"
#include "entry/GameEntry.h"
#include "level/LevelManager.h"
#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/StoredSettings.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/desktop/HouseAds.h"
#include "platform/desktop/HouseAdsView.h"
#include "save/FileIOHelper.h"
#include "screens/GamePlayManager.h"
#include "screens/UILevelController.h"
#include "screens/UILogin7Day.h"
#include "services/RemoteConfigControl.h"
#include "support/TempDir.h"

namespace scenario {

using platform::GameObject;
using platform::Vec2;
using platform::Vec3;
using platform::desktop::HouseAds;
using platform::desktop::HouseAdsConfig;
using platform::desktop::HouseAdsView;

using testsupport::makeTempFolder;

inline std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

class GameFixture : public ::testing::Test {
  protected:
    static constexpr float kFrame = 0.02f;

    GameFixture() : data_(makeTempFolder("quillora-scenario")), contentDir_(QUILLORA_CONTENT_DIR) {}

    ~GameFixture() override {
        world_.reset();
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
        if (!ownContent_.empty()) std::filesystem::remove_all(ownContent_, ec);
    }

    // Starts the game on the data folder as it stands and runs it into the play scene.
    void launch() {
        makeWorld();
        ASSERT_TRUE(runUntil(playing, 100)) << "the play scene never came up";
        step(2);  // the level's rules start and the controls settle
        // Today's gift would open by itself over the level: taken (in memory) unless a test
        // is about it.
        if (!keepDailyGift && UILogin7Day::GiftWaiting()) UILogin7Day::MarkGiftTaken();
    }

    // Starts the game on the data folder as it stands and runs no frame.
    void start() { makeWorld(); }

    // The game ends and starts again on the same data folder: closed the ordinary way (the app
    // quits, which saves), or killed (only what was saved before survives).
    enum class Ending { Quit, Killed };
    void restart(Ending how = Ending::Quit) {
        if (world_ && how == Ending::Quit) world_->ApplicationQuit();
        world_.reset();
        launch();
    }

    // Plays the given level next launch: the profile is written with it open and current.
    void restartAtLevel(int level) {
        UserData& u = profile();
        u.Level_Unlock = std::max(u.Level_Unlock, level);
        u.Level_Last_Play = level;
        UserDataManager::Instance().Save();
        restart();
    }

    // The shipped content is copied so a test can change files in its own copy.
    std::filesystem::path ownContent() {
        if (ownContent_.empty()) {
            ownContent_ = makeTempFolder("quillora-content");
            std::filesystem::copy(QUILLORA_CONTENT_DIR, ownContent_,
                                  std::filesystem::copy_options::recursive);
            contentDir_ = ownContent_;
        }
        return ownContent_;
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock_.advance(kFrame);
            world_->Tick();
        }
    }

    void stepSeconds(float seconds) { step(static_cast<int>(seconds / kFrame + 0.5f)); }

    // Steps until pred holds; false when it did not within maxFrames.
    bool runUntil(const std::function<bool()>& pred, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            step();
        }
        return pred();
    }

    // Lets the scripted input play out.
    void runInput() {
        while (!input_->empty()) step();
        step();
    }

    // One stroke through the world points: press on the first, moves of at most 0.18 units a
    // frame, one still frame on the last point, release there. Runs the frames.
    void trace(const std::vector<Vec2>& points) {
        ASSERT_FALSE(points.empty());
        constexpr float kStep = 0.18f;
        Vec2 cur = points.front();
        input_->press(screen(cur));
        for (size_t i = 1; i < points.size(); ++i) {
            Vec2 next = points[i];
            float d = Vec2::distance(cur, next);
            int steps = std::max(1, static_cast<int>(std::ceil(d / kStep)));
            for (int s = 1; s <= steps; ++s) {
                float t = static_cast<float>(s) / static_cast<float>(steps);
                input_->move(screen({cur.x + (next.x - cur.x) * t, cur.y + (next.y - cur.y) * t}));
            }
            cur = next;
        }
        input_->move(screen(cur));
        input_->release(screen(cur));
        runInput();
    }

    // A press and release on a control, as a finger tap.
    void tap(GameObject* target) {
        ASSERT_NE(target, nullptr);
        Vec2 p = world_->camera().WorldToScreenPoint(target->position());
        input_->press(p);
        input_->release(p);
        runInput();
    }

    // The waypoints of the level being played, in their order.
    static std::vector<Vec2> waypoints() {
        std::vector<Vec2> out;
        if (LevelManager* lm = LevelManager::Current())
            for (auto& h : lm->listHint)
                if (h) out.push_back(h->position().xy());
        return out;
    }

    // Opens the level list with its button.
    void openLevelList() {
        tap(gp().gameObject()->find("bottomBar/btnLevels"));
        ASSERT_TRUE(shown(gp().levelController));
        step();  // the list lays out its rows
    }

    // The list's button for a level, when its row is on screen.
    static ItemLevel* levelButton(int lv) {
        std::vector<ItemLevel*> items;
        gp().levelController->GetComponentsInChildren(items);
        for (ItemLevel* i : items)
            if (i->level == lv) return i;
        return nullptr;
    }

    void tapLevel(int lv) {
        ItemLevel* b = levelButton(lv);
        ASSERT_NE(b, nullptr) << "level " << lv << " is not on screen in the list";
        tap(b->gameObject());
    }

    int buttonSounds() const {
        int n = 0;
        for (const auto& p : audio_->played)
            n += std::filesystem::path(p.clip).filename() == "button.wav";
        return n;
    }

    // Traces the current level through all its waypoints and waits for the Next button.
    void winLevel() {
        trace(waypoints());
        ASSERT_TRUE(LevelManager::Current() && LevelManager::Current()->isWin)
            << "level " << gp().currentLevel << " was not won";
        ASSERT_TRUE(
            runUntil([] { return GamePlayManager::Instance()->btnNext->activeSelf(); }, 150));
    }

    Vec2 screen(Vec2 worldPoint) const { return world_->camera().WorldToScreenPoint(worldPoint); }

    static bool playing() {
        return platform::World::hasCurrent() &&
               platform::World::current().activeScene().name == "GamePlay" &&
               platform::World::current().FindObjectOfType<GamePlayManager>() != nullptr;
    }

    static UserData& profile() { return *UserDataManager::Instance().GetService(); }
    static GamePlayManager& gp() { return *GamePlayManager::Instance(); }
    static LevelManager* level() { return LevelManager::Current(); }
    static bool shown(const platform::Ref<GameObject>& go) { return go && go->activeInHierarchy(); }

    std::filesystem::path saveFile() const { return data_ / "GameData.dat"; }
    UserData savedProfile() const { return FileIOHelper::Instance().ReadFile(saveFile().string()); }

    platform::World& world() { return *world_; }
    platform::BasicDevice& device() { return *device_; }
    platform::NullAudio& audio() { return *audio_; }
    platform::ScriptedInput& input() { return *input_; }
    const std::filesystem::path& dataFolder() const { return data_; }
    float now() const { return world_->time().time; }

    // Leaves today's gift waiting at each launch.
    bool keepDailyGift = false;
    // What the next launch's device reports.
    platform::NetworkReachability network = platform::NetworkReachability::ViaLocalAreaNetwork;
    // Runs after game::Start, before the first frame.
    std::function<void()> beforeFirstFrame;
    // When set, the next launch runs the house ad network with these settings.
    std::optional<platform::desktop::HouseAdsConfig> houseAdsConfig;
    platform::desktop::HouseAds* houseAds() { return houseAds_.get(); }
    // House ads whose videos are a second long and which fill a tenth of a second after asked.
    static platform::desktop::HouseAdsConfig quickVideos() {
        platform::desktop::HouseAdsConfig c;
        c.rewardedSeconds = 1;
        c.loadLatency = 0.1;
        return c;
    }
    // The house ads' own screen, and whether its card (an interstitial or a video) is up.
    platform::desktop::HouseAdsView* adView() {
        return world().FindObjectOfType<platform::desktop::HouseAdsView>();
    }
    bool adCardUp() { return adView() && adView()->card()->activeInHierarchy(); }
    static bool rewardedReady() { return AdsManager::instance->CheckAdsReward(); }
    // Remote settings as the last successful fetch left them in stored settings, written before
    // each launch. These scenarios were written against the 10Level5 set of first levels.
    std::map<std::string, int> remoteCache{{"first_10_level", 5}};
    // The services the next launch runs with (none by default: the game then runs as on a
    // device whose services are unavailable, and enters play at once).
    game::GameOptions options;

  private:
    void makeWorld() {
        device_ = std::make_unique<platform::BasicDevice>();
        device_->dataPath = data_;
        device_->screen = {1080, 1920};
        device_->network = network;
        settings_ = std::make_unique<platform::SqliteSettings>(data_ / "settings.db");
        for (const auto& [key, value] : remoteCache) settings_->SetInt(key, value);
        resources_ = std::make_unique<platform::Resources>(contentDir_);
        audio_ = std::make_unique<platform::NullAudio>();
        input_ = std::make_unique<platform::ScriptedInput>();
        world_ = std::make_unique<platform::World>(platform::WorldServices{
            &clock_, device_.get(), settings_.get(), resources_.get(), audio_.get(), input_.get()});
        houseAds_.reset();
        options.houseAds = nullptr;
        if (houseAdsConfig) {
            houseAds_ = std::make_unique<platform::desktop::HouseAds>(*houseAdsConfig);
            options.houseAds = houseAds_.get();
        }
        game::Start(*world_, options);
        if (beforeFirstFrame) beforeFirstFrame();
    }

    std::filesystem::path data_;
    std::filesystem::path contentDir_;
    std::filesystem::path ownContent_;
    platform::ManualClock clock_;
    std::unique_ptr<platform::BasicDevice> device_;
    std::unique_ptr<platform::SqliteSettings> settings_;
    std::unique_ptr<platform::Resources> resources_;
    std::unique_ptr<platform::NullAudio> audio_;
    std::unique_ptr<platform::ScriptedInput> input_;
    std::unique_ptr<platform::desktop::HouseAds> houseAds_;  // outlives the world it serves
    std::unique_ptr<platform::World> world_;
};

}  // namespace scenario
