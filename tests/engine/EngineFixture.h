/*
 * Gives a test a complete World to drive by hand. The fixture builds the services first and the
 * World last, on pointers to them; a test then makes objects, scripts input and calls step(),
 * which moves the clock and ticks the world. Probes on those objects write to the journal, which
 * the fixture empties before and after a test, and the test compares its lines with the order it
 * expects.
 */
#pragma once
// A headless world on a manual clock, scripted input and a temporary content folder, plus a
// behaviour that writes every hook it receives to one shared journal.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/Scheduler.h"
#include "platform/StoredSettings.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/engine/Engine.h"
#include "support/TempDir.h"

namespace enginetest {

using namespace platform;

// Hooks received by Probes, in order, as "object.Hook".
inline std::vector<std::string>& journal() {
    // A static inside an inline function is one object for the whole program, so test files and
    // Probes share the same list.
    static std::vector<std::string> lines;
    return lines;
}

// Returns the hook names of one object with the prefix cut off: "A.Start" gives "Start" for "A".
// The dot is part of the match, so "A" does not pick up lines of an object called "AB".
inline std::vector<std::string> journalOf(const std::string& object) {
    std::vector<std::string> out;
    for (const auto& l : journal())
        if (l.rfind(object + ".", 0) == 0) out.push_back(l.substr(object.size() + 1));
    return out;
}

// Counts whole lines, object name included, as in "Off.Pause".
inline int journalCount(const std::string& line) {
    return static_cast<int>(std::count(journal().begin(), journal().end(), line));
}

class Probe : public Component {
  public:
    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    void Update() override { note("Update"); }
    void FixedUpdate() override { note("FixedUpdate"); }
    void OnTriggerEnter2D(Collider2D*) override { note("Trigger"); }
    void OnMouseDown() override { note("MouseDown"); }
    void OnMouseDrag() override { note("MouseDrag"); }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { note(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { note("Quit"); }

  protected:
    // The name is read when the hook runs, and objects that share a name share their journal
    // lines.
    void note(const char* hook) { journal().push_back(gameObject()->name() + "." + hook); }
};

// Runs whatever the test gives it from Update / LateUpdate / OnDestroy.
class Hook : public Component {
  public:
    std::function<void()> onUpdate, onLateUpdate, onDestroy;
    void Update() override {
        // Calling an empty std::function throws std::bad_function_call, so a callback the test
        // left unset is skipped.
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override {
        if (onLateUpdate) onLateUpdate();
    }
    void OnDestroy() override {
        if (onDestroy) onDestroy();
    }
};

using testsupport::TempDir;

inline void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class EngineFixture : public ::testing::Test {
  protected:
    static constexpr float kFrame = Time::kFixedDeltaTime;

    // The content root lies inside dir, which works because dir is declared before resources and
    // so is constructed first.
    EngineFixture() : resources(dir.path() / "content") {
        RegisterEngineComponents();
        journal().clear();
        device.dataPath = dir.path() / "data";
        // Exactly 9:16, so the camera has no bars: ten world units fill 960 pixels, 96 pixels per
        // unit.
        device.screen = {540, 960};
        world = std::make_unique<World>(
            WorldServices{&clock, &device, &settings, &resources, &audio, &input});
    }
    ~EngineFixture() override {
        // The world goes before the services it points to, and before the journal is cleared, so
        // lines written during its teardown do not stay for the next test.
        world.reset();
        journal().clear();
    }

    // Advances the clock by one physics step and runs one frame, n times.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // The clock moves first, so the tick already sees the new time.
            clock.advance(kFrame);
            world->Tick();
        }
    }

    GameObject* make(const std::string& name, GameObject* parent = nullptr) {
        return world->CreateGameObject(name, parent);
    }

    void writeContent(const std::string& relative, const std::string& text) {
        writeFile(resources.root() / relative, text);
    }

    // Screen pixel of a world point with the fixture's camera.
    Vec2 screenOf(Vec2 worldPoint) const { return world->camera().WorldToScreenPoint(worldPoint); }

    TempDir dir{"quillora-engine"};
    ManualClock clock;
    BasicDevice device;
    MemorySettings settings;
    Resources resources;
    NullAudio audio;
    ScriptedInput input;
    std::unique_ptr<World> world;
};

}  // namespace enginetest
