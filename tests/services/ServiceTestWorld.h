#pragma once
// A small world for the ads and services tests: manual clock, in-memory settings, a temporary
// data folder, and an analytics service that records what reaches it.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ads/AdsManager.h"
#include "app/GameManager.h"
#include "app/UserDataManager.h"
#include "base/GlobalConstants.h"
#include "platform/Analytics.h"
#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/StoredSettings.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "services/TrackerController.h"

struct RecordedEvent {
    std::string name;
    std::vector<platform::AnalyticsParameter> parameters;

    // Text parameters as "name=value", in order; numbers as "name=#".
    std::vector<std::string> pairs() const {
        std::vector<std::string> out;
        for (const auto& p : parameters)
            if (const auto* text = std::get_if<std::string>(&p.value))
                out.push_back(p.name + "=" + *text);
            else
                out.push_back(p.name + "=#");
        return out;
    }
};

class RecordingAnalytics final : public platform::Analytics {
  public:
    std::vector<RecordedEvent> events;
    std::vector<std::pair<std::string, std::string>> properties;

    void logEvent(const std::string& name,
                  const std::vector<platform::AnalyticsParameter>& parameters) override {
        events.push_back({name, parameters});
    }
    void setUserProperty(const std::string& name, const std::string& value) override {
        properties.emplace_back(name, value);
    }
    std::string userId;
    // The dependency check stays unanswered until a test answers it (answer()).
    std::function<void(platform::DependencyStatus)> pendingCheck;

    void setUserId(const std::string& id) override { userId = id; }
    void checkAndFixDependencies(std::function<void(platform::DependencyStatus)> done) override {
        pendingCheck = std::move(done);
    }
    // Answers the check from a worker thread, as the service does.
    void answer(platform::DependencyStatus status) {
        auto done = std::exchange(pendingCheck, nullptr);
        ASSERT_TRUE(done) << "no dependency check was asked for";
        std::thread([&done, status] { done(status); }).join();
    }

    std::vector<const RecordedEvent*> named(const std::string& name) const {
        std::vector<const RecordedEvent*> out;
        for (const auto& e : events)
            if (e.name == name) out.push_back(&e);
        return out;
    }
};

inline std::filesystem::path MakeTempFolder() {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               ("quillora-svc-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

class ServiceTestWorld : public ::testing::Test {
  protected:
    std::filesystem::path dir = MakeTempFolder();
    platform::ManualClock clock;
    platform::BasicDevice device;
    platform::MemorySettings settings;
    platform::Resources resources{dir};
    platform::NullAudio audio;
    std::unique_ptr<platform::World> world;
    RecordingAnalytics analytics;

    ServiceTestWorld() {
        device.dataPath = dir;
        world = std::make_unique<platform::World>(
            platform::WorldServices{&clock, &device, &settings, &resources, &audio, nullptr});
        TrackerController::analytics = &analytics;
    }
    ~ServiceTestWorld() override {
        world.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The profile as the game loads it at start (none saved yet in the fresh data folder).
    void LoadProfile() {
        UserDataManager::Instance().InitDesEncrypt(GlobalConstants::DesKey);
        UserDataManager::Instance().Load();
    }

    template <class T>
    T* Make(const std::string& name) {
        return world->CreateGameObject(name)->AddComponent<T>();
    }

    // Runs frames of `frame` seconds until `seconds` of clock time have passed.
    void Step(double seconds, double frame = 0.02) {
        for (double t = 0; t < seconds - 1e-9; t += frame) {
            clock.advance(frame);
            world->Tick();
        }
    }
};

// The road into play: the profile loaded, the GameManager up and each load of the play scene
// written down, with the log captured.
class GameStartTestWorld : public ServiceTestWorld {
  protected:
    platform::LogCapture log;
    std::vector<std::string> loads;

    void StartGame() {
        LoadProfile();
        world->RegisterScene("GamePlay", [this](platform::World&) { loads.push_back("GamePlay"); });
        Make<GameManager>("GameManager");
    }
};
