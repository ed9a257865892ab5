// Timed sequences (coroutines): wait on game time, on real time and for the next frame; run at
// once up to their first wait; stop for good when their object goes inactive or is destroyed.
#include "EngineFixture.h"
#include "platform/Log.h"

namespace enginetest {
namespace {

using Sequences = EngineFixture;

// Notes the frame of every resume in `frames`, `steps` times.
Co waitLoop(World& w, WaitAwaiter (*awaiter)(), int steps, std::vector<int>& frames) {
    // The awaiter is made anew on each pass, so a wait counts from the frame that resumed the
    // sequence and not from the moment it was due. The vector is held by reference and must
    // outlive any resume.
    for (int i = 0; i < steps; ++i) {
        co_await awaiter();
        frames.push_back(w.time().frameCount);
    }
}

// With frames of 0.02 s, a wait of 0.05 s ends in the third frame, at 0.06 s; the next one is due
// at 0.11 s and ends in frame 6. Slowed to 0.6, a frame adds 0.012 s, so the waits end in frames 5
// and 10 and the third is still open after ten.
TEST_F(Sequences, WaitsOnGameTimeRealTimeOrTheNextFrame) {
    struct Case {
        const char* what;
        WaitAwaiter (*awaiter)();
        float timeScale;
        std::vector<int> frames;
    };
    // The order matters. The slowed and the stopped case leave a sequence waiting on game time
    // that refers to a vector gone by then; the cases after them keep the time scale at 0, so it
    // is not resumed.
    const Case cases[] = {
        {"game time", [] { return wait(0.05f); }, 1, {3, 6, 9}},
        {"game time slowed", [] { return wait(0.05f); }, 0.6f, {5, 10}},
        {"game time stopped", [] { return wait(0.05f); }, 0, {}},
        {"real time stopped", [] { return waitRealtime(0.05f); }, 0, {3, 6, 9}},
        {"next frame", [] { return nextFrame(); }, 0, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world->time().timeScale = c.timeScale;
        int base = world->time().frameCount;
        std::vector<int> frames;
        make("Runner")->AddComponent<Hook>()->StartCoroutine(
            waitLoop(*world, c.awaiter, 3, frames));
        step(10);
        // The world and its frame count carry over from case to case, so frames are compared
        // relative to the start of the case.
        for (int& f : frames) f -= base;
        EXPECT_EQ(frames, c.frames);
    }
}

// Waits for the next frame, or for `seconds` of game time when given.
Co marks(std::vector<std::string>& out, float seconds = 0) {
    out.push_back("first");
    co_await (seconds > 0 ? wait(seconds) : nextFrame());
    out.push_back("second");
}

TEST_F(Sequences, RunsAtOnceUpToItsFirstWait) {
    std::vector<std::string> out;
    make("Runner")->AddComponent<Hook>()->StartCoroutine(marks(out));
    // The first mark is there before any step: StartCoroutine itself runs the body to its first
    // co_await.
    EXPECT_EQ(out, (std::vector<std::string>{"first"}));
    step();
    EXPECT_EQ(out, (std::vector<std::string>{"first", "second"}));
}

TEST_F(Sequences, StopsForGoodWhenItsObjectGoesInactiveOrIsDestroyed) {
    struct Case {
        const char* what;
        std::function<void(World&, Hook*)> act;
        bool finishes;
    };
    const Case cases[] = {
        {"object inactive, then active again",
         [](World&, Hook* h) {
             // Going inactive ends the sequence at once; activating the object again in the same
             // frame does not bring it back.
             h->gameObject()->SetActive(false);
             h->gameObject()->SetActive(true);
         },
         false},
        {"parent inactive", [](World&, Hook* h) { h->gameObject()->parent()->SetActive(false); },
         false},
        {"object destroyed", [](World& w, Hook* h) { w.Destroy(h->gameObject()); }, false},
        {"stopped", [](World&, Hook* h) { h->StopAllCoroutines(); }, false},
        {"component disabled", [](World&, Hook* h) { h->setEnabled(false); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* hook = make("Runner", make("Parent"))->AddComponent<Hook>();
        std::vector<std::string> out;
        // Due after the frame in which a destruction takes effect.
        hook->StartCoroutine(marks(out, 0.05f));
        c.act(*world, hook);
        step(5);
        // The first mark is written by StartCoroutine before the case acts, so a stopped sequence
        // leaves one entry and a finished one leaves two.
        EXPECT_EQ(out.size(), c.finishes ? 2u : 1u);
        EXPECT_EQ(world->scheduler().runningSequences(), 0u);
    }
}

Co inner(std::vector<std::string>& out) {
    out.push_back("inner 1");
    co_await nextFrame();
    out.push_back("inner 2");
}

// Starts eight sequences from inside a running one, and each writes its first mark before
// StartCoroutine returns here. A scheduler holding a reference into its list across this loop
// would lose it when the list is reallocated.
Co outer(Component& owner, std::vector<std::string>& out, bool waitFirst) {
    if (waitFirst) co_await nextFrame();
    out.push_back("outer 1");
    // Enough sequences to make the scheduler's list grow while this one runs.
    for (int i = 0; i < 8; ++i) owner.StartCoroutine(inner(out));
    co_await nextFrame();
    out.push_back("outer 2");
}

// Covers both ways a body gets to run: inside StartCoroutine when there is no wait first, and
// resumed by the scheduler during a frame when there is. Only counts are checked, so the order
// between the sequences stays open.
TEST_F(Sequences, SequenceMayStartSequences) {
    for (bool waitFirst : {false, true}) {
        SCOPED_TRACE(waitFirst ? "after a wait" : "before its first wait");
        auto* hook = make("Runner")->AddComponent<Hook>();
        std::vector<std::string> out;
        hook->StartCoroutine(outer(*hook, out, waitFirst));
        step(4);
        EXPECT_EQ(std::count(out.begin(), out.end(), "outer 1"), 1);
        EXPECT_EQ(std::count(out.begin(), out.end(), "outer 2"), 1);
        EXPECT_EQ(std::count(out.begin(), out.end(), "inner 1"), 8);
        EXPECT_EQ(std::count(out.begin(), out.end(), "inner 2"), 8);
        EXPECT_EQ(world->scheduler().runningSequences(), 0u);
    }
}

TEST_F(Sequences, NotStartedOnAnInactiveObject) {
    LogCapture log;
    GameObject* go = make("Sleeper");
    auto* hook = go->AddComponent<Hook>();
    go->SetActive(false);
    std::vector<std::string> out;
    // Calling marks does not run its body yet; a Co waits until a component starts it. The refusal
    // therefore leaves the list empty, without even the first mark.
    hook->StartCoroutine(marks(out));
    go->SetActive(true);
    step(2);
    EXPECT_TRUE(out.empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("'Sleeper'"), std::string::npos);
}

// Throws after a wait, so the exception surfaces while a frame resumes the sequence and not in the
// caller of StartCoroutine.
Co throws() {
    co_await nextFrame();
    throw std::runtime_error("boom");
}

TEST_F(Sequences, ExceptionEndsTheSequenceAndIsLogged) {
    LogCapture log;
    make("Runner")->AddComponent<Hook>()->StartCoroutine(throws());
    // The exception must not escape from step. The later frames show that the sequence is not
    // resumed again, since a single line is logged.
    step(3);
    EXPECT_EQ(world->scheduler().runningSequences(), 0u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("boom"), std::string::npos);
}

}  // namespace
}  // namespace enginetest
