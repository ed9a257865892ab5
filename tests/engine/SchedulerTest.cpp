// Delayed calls belong to their behaviour: they survive its object going inactive, end with its
// destruction, repeat on game time and are cancelled by name or all at once.
#include "EngineFixture.h"

namespace enginetest {
namespace {

using Scheduling = EngineFixture;

// The expected counts follow from a frame of 0.02 s: a call due at 0.05 s runs in the third frame,
// at 0.06 s. A destruction takes effect at the end of the first frame, so the call is gone before
// it is due, while an inactive or disabled owner still gets it.
TEST_F(Scheduling, DelayedCallSurvivesDeactivationAndDiesWithDestruction) {
    struct Case {
        const char* what;
        std::function<void(World&, Hook*)> act;
        int calls;
    };
    const Case cases[] = {
        {"object inactive", [](World&, Hook* h) { h->gameObject()->SetActive(false); }, 1},
        {"parent inactive", [](World&, Hook* h) { h->gameObject()->parent()->SetActive(false); },
         1},
        {"component disabled", [](World&, Hook* h) { h->setEnabled(false); }, 1},
        {"object destroyed", [](World& w, Hook* h) { w.Destroy(h->gameObject()); }, 0},
        {"parent destroyed", [](World& w, Hook* h) { w.Destroy(h->gameObject()->parent()); }, 0},
        {"component destroyed", [](World& w, Hook* h) { w.Destroy(h); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* hook = make("Owner", make("Parent"))->AddComponent<Hook>();
        int calls = 0;
        hook->Invoke("Fire", 0.05f, [&] { ++calls; });
        c.act(*world, hook);
        step(10);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(Scheduling, RepeatingCallRunsOnGameTimeWhileItsBehaviourLives) {
    auto* hook = make("Repeater")->AddComponent<Hook>();
    std::vector<int> frames;
    // Due times advance from the previous due time, not from the frame that ran the call: 0.05,
    // 0.15, 0.25 and 0.35 s fall in frames 3, 8, 13 and 18. Counting from the late frames would
    // drift.
    hook->InvokeRepeating("Tick", 0.05f, 0.1f, [&] { frames.push_back(world->time().frameCount); });
    step(10);
    hook->gameObject()->SetActive(false);
    step(10);
    // Game time stands at 0.40 s after 20 frames and now gains 0.006 s a frame. The remaining 0.05
    // s takes 9 frames, hence frame 29.
    world->time().timeScale = 0.3f;  // the next call, due at 0.45 s of game time, comes later
    step(10);
    EXPECT_EQ(frames, (std::vector<int>{3, 8, 13, 18, 29}));
    EXPECT_TRUE(hook->IsInvoking("Tick"));
    world->Destroy(hook->gameObject());
    // These frames carry game time past 0.55 s, when a sixth call would have been due.
    step(20);
    EXPECT_EQ(frames.size(), 5u);
}

TEST_F(Scheduling, CancelInvokeByNameOrAll) {
    auto* hook = make("Owner")->AddComponent<Hook>();
    auto* other = make("Other")->AddComponent<Hook>();
    std::map<std::string, int> calls;
    auto count = [&](std::string name) { return [&calls, name] { ++calls[name]; }; };
    hook->Invoke("A", 0.05f, count("A"));
    hook->InvokeRepeating("B", 0.05f, 0.05f, count("B"));
    other->Invoke("A", 0.05f, count("OtherA"));
    hook->CancelInvoke("A");
    EXPECT_FALSE(hook->IsInvoking("A"));
    EXPECT_TRUE(hook->IsInvoking("B"));
    EXPECT_TRUE(other->IsInvoking("A"));
    step(3);
    hook->CancelInvoke();
    EXPECT_FALSE(hook->IsInvoking("B"));
    step(10);
    // An entry appears in the map only when its call runs, so the missing "A" proves the cancelled
    // call did not run.
    EXPECT_EQ(calls, (std::map<std::string, int>{{"B", 1}, {"OtherA", 1}}));

    // A repeating call can end itself.
    int selfCalls = 0;
    hook->InvokeRepeating("Self", 0.0f, 0.02f, [&] {
        // The call is cancelled while it is running, so the scheduler must cope with its list
        // changing under it.
        if (++selfCalls == 3) hook->CancelInvoke("Self");
    });
    step(10);
    EXPECT_EQ(selfCalls, 3);
}

}  // namespace
}  // namespace enginetest
