// Hook order: Awake / OnEnable / Start / Update, creation steps of a scene load before any
// Start, inactive objects waiting for activation, OnDisable / OnDestroy and the app hooks.
#include "EngineFixture.h"

namespace enginetest {
namespace {

using Lines = std::vector<std::string>;

// Records the field value it sees in Awake: set right after AddComponent inside a scene build.
class Configured : public Component {
  public:
    int value = 0;
    // Writes the value as it stands at Awake, so a 0 would mean that Awake ran before the scene
    // build had set the field.
    void Awake() override { journal().push_back("Configured.Awake " + std::to_string(value)); }
};

// Adds a Probe to a new object from its first Update.
class Spawner : public Component {
  public:
    void Update() override {
        // Update comes every frame, but one spawned object is enough.
        if (done_) return;
        done_ = true;
        world().CreateGameObject("Spawned")->AddComponent<Probe>();
    }

  private:
    bool done_ = false;
};

using Lifecycle = EngineFixture;

TEST_F(Lifecycle, SceneLoadRunsEveryCreationStepBeforeAnyStart) {
    world->RegisterScene("Play", [](World& w) {
        GameObject* a = w.CreateGameObject("A");
        a->AddComponent<Probe>();
        w.CreateGameObject("B", a)->AddComponent<Probe>();
        w.CreateGameObject("C")->AddComponent<Probe>();
        w.CreateGameObject("D")->AddComponent<Configured>()->value = 7;
    });
    // Builds the scene within the call, so the creation hooks can be checked before a frame has
    // run.
    world->LoadSceneNow("Play");
    // Awake and OnEnable come in pairs, component by component in creation order. The 7 shows that
    // Awake waited until the build had set the value.
    EXPECT_EQ(journal(), (Lines{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "C.Awake",
                                "C.OnEnable", "Configured.Awake 7"}));
    journal().clear();
    step();
    // All Starts come before the first Update. FixedUpdate is missing in this frame and leads the
    // next one.
    EXPECT_EQ(journal(),
              (Lines{"A.Start", "B.Start", "C.Start", "A.Update", "B.Update", "C.Update"}));
    journal().clear();
    step();
    EXPECT_EQ(journal(), (Lines{"A.FixedUpdate", "B.FixedUpdate", "C.FixedUpdate", "A.Update",
                                "B.Update", "C.Update"}));
}

TEST_F(Lifecycle, ComponentAddedDuringAFrameStartsBeforeItsFirstUpdateInTheNext) {
    make("S")->AddComponent<Spawner>();
    step();
    // Created in the middle of an Update, the object wakes at once but gets no Start in that
    // frame.
    EXPECT_EQ(journalOf("Spawned"), (Lines{"Awake", "OnEnable"}));
    step(2);
    // The second frame adds Start and Update, the third FixedUpdate and Update.
    EXPECT_EQ(journalOf("Spawned"),
              (Lines{"Awake", "OnEnable", "Start", "Update", "FixedUpdate", "Update"}));
}

TEST_F(Lifecycle, InactiveObjectAwakesOnlyWhenActivatedAndStartsOnce) {
    GameObject* parent = make("P");
    parent->SetActive(false);
    GameObject* child = make("Q", parent);
    child->AddComponent<Probe>();
    step(3);
    EXPECT_TRUE(journalOf("Q").empty());
    // The child's own flag is still on; the inactive parent alone keeps it from waking.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());

    parent->SetActive(true);
    // SetActive runs the hooks within the call, with no frame in between.
    EXPECT_EQ(journalOf("Q"), (Lines{"Awake", "OnEnable"}));
    step();
    // Off and on again between two frames gives OnDisable and OnEnable, but no second Awake or
    // Start.
    parent->SetActive(false);
    parent->SetActive(true);
    step();
    EXPECT_EQ(journalOf("Q"), (Lines{"Awake", "OnEnable", "Start", "Update", "OnDisable",
                                     "OnEnable", "FixedUpdate", "Update"}));
}

TEST_F(Lifecycle, DisabledComponentAwakesButStartsOnlyOnceEnabled) {
    GameObject* go = make("E");
    // The object is off while the Probe is added, so the component can be disabled before its
    // Awake.
    go->SetActive(false);
    auto* probe = go->AddComponent<Probe>();
    probe->setEnabled(false);
    go->SetActive(true);
    step(2);
    // A disabled component on an active object still gets Awake; OnEnable and Start wait for
    // setEnabled(true).
    EXPECT_EQ(journalOf("E"), (Lines{"Awake"}));
    probe->setEnabled(true);
    step();
    EXPECT_EQ(journalOf("E"), (Lines{"Awake", "OnEnable", "Start", "Update"}));
}

TEST_F(Lifecycle, DeactivationAndDestructionRunOnDisableThenOnDestroy) {
    GameObject* go = make("X");
    go->AddComponent<Probe>();
    GameObject* never = make("Never");
    never->SetActive(false);
    never->AddComponent<Probe>();
    step();
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(journalOf("X"),
              (Lines{"Awake", "OnEnable", "Start", "Update", "OnDisable", "OnEnable"}));
    journal().clear();
    world->Destroy(go);
    world->Destroy(never);
    step();
    Lines x = journalOf("X");
    // Guards the iterator arithmetic below, which needs at least two entries.
    ASSERT_GE(x.size(), 2u);
    // Compares the tail alone, so frame hooks that ran before the teardown do not matter.
    EXPECT_EQ(Lines(x.end() - 2, x.end()), (Lines{"OnDisable", "OnDestroy"}));
    step();
    // A further frame adds nothing: the destroyed object gets no more hooks.
    EXPECT_EQ(journalOf("X").size(), x.size());
    // Never awoken, so nothing to tear down.
    EXPECT_TRUE(journalOf("Never").empty());
}

TEST_F(Lifecycle, AppPauseResumeAndQuitReachTheBehaviours) {
    make("App")->AddComponent<Probe>();
    GameObject* off = make("Off");
    off->AddComponent<Probe>();
    off->SetActive(false);
    step();
    // Sets the flag on a scripted frame, so the pause reaches the world through input during the
    // next step.
    input.current().pause = true;
    step();
    world->SetApplicationPaused(true);  // already paused: no second report
    input.current().resume = true;
    step();
    world->ApplicationQuit();
    Lines app;
    // Frame hooks are left out, as the test is about the app hooks and their order.
    for (const auto& l : journalOf("App"))
        if (l == "Pause" || l == "Resume" || l == "Quit") app.push_back(l);
    EXPECT_EQ(app, (Lines{"Pause", "Resume", "Quit"}));
    // Off had woken before it was deactivated, and still hears nothing of the pause while
    // inactive.
    EXPECT_EQ(journalCount("Off.Pause"), 0);
}

}  // namespace
}  // namespace enginetest
