// Whatever game code throws stays in the call that threw: one log line names the hook, the
// component's class and its object, the rest of the frame runs and so does the next frame.
#include <stdexcept>

#include "EngineFixture.h"
#include "platform/AdMediation.h"
#include "platform/Guard.h"
#include "platform/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/ui/UI.h"

namespace enginetest {
namespace {

// Throws from whichever hook the case names.
class Thrower : public Component {
  public:
    // Left empty it matches no hook, and the component throws nothing.
    std::string hook;
    void Awake() override { fire("Awake"); }
    void Start() override { fire("Start"); }
    void Update() override { fire("Update"); }
    void OnTriggerEnter2D(Collider2D*) override { fire("OnTriggerEnter2D"); }

  private:
    void fire(const char* h) {
        // One side is a std::string, so this compares the text and not the pointers.
        if (hook == h) throw std::runtime_error("boom");
    }
};

// Notes each of its hooks, so a test sees what ran after a throw.
class Witness : public Component {
  public:
    // Has to be set before the first frame, since the hooks use it without a null check.
    std::vector<std::string>* ran = nullptr;
    void Start() override { ran->push_back(gameObject()->name() + ".Start"); }
    void Update() override { ran->push_back(gameObject()->name() + ".Update"); }
    void LateUpdate() override { ran->push_back(gameObject()->name() + ".LateUpdate"); }
    void OnTriggerEnter2D(Collider2D*) override {
        ran->push_back(gameObject()->name() + ".Trigger");
    }
};

// The throw sits behind the wait, so it comes when the sequence is resumed in a frame and not
// while the test is still arming the case.
Co explodeNextFrame() {
    co_await nextFrame();
    throw std::runtime_error("boom");
}
// Waits just as long as explodeNextFrame, so both are due in the same frame and a lost entry shows
// that the throw stopped its neighbour.
Co noteNextFrame(std::vector<std::string>* ran) {
    co_await nextFrame();
    ran->push_back("sequence");
}

class Errors : public EngineFixture {
  public:
    // The case table arms its calls through these.
    using EngineFixture::input;
    using EngineFixture::make;
    using EngineFixture::world;
};

// Each case gets a new world with the object Bad, which throws, and the object Later, which is
// made after it. In the frame where the log line first appears, the neighbouring call and Later's
// LateUpdate must both be in `ran`; the last of the three frames must be complete as well.
TEST_F(Errors, AThrowingCallIsLoggedOnceAndTheFrameGoesOn) {
    struct Case {
        const char* what;
        // Arms one throwing call of the second frame, next to a call of the same kind that
        // must still run after it; `ran` collects what ran.
        std::function<void(Errors&, GameObject* bad, std::vector<std::string>& ran)> arm;
        const char* line;      // the one log line
        const char* sameKind;  // the neighbouring call of the same kind, in `ran`
    };
    // The expected lines follow one pattern, "Exception in hook of class on object: message".
    // Calls that are not component hooks fill the same places: the name given to Invoke,
    // "sequence" for a coroutine, "Tween" for a tween.
    const Case cases[] = {
        {"Update",
         [](Errors&, GameObject* bad, std::vector<std::string>&) {
             // Here the neighbour is Later's own Update, so this case has nothing to add to `ran`.
             bad->AddComponent<Thrower>()->hook = "Update";
         },
         "Exception in Update of Thrower on Bad: boom", "Later.Update"},
        {"button click",
         [](Errors& f, GameObject* bad, std::vector<std::string>& ran) {
             GameObject* canvas = f.make("Canvas");
             canvas->layer = GameObject::kUILayer;
             // Scales the canvas down so that kCanvasPixelsPerUnit canvas pixels make one world
             // unit, which lets sizes below be given in pixels.
             canvas->setLocalScale({1 / kCanvasPixelsPerUnit, 1 / kCanvasPixelsPerUnit, 1});
             canvas->AddComponent<Canvas>();
             bad->setParent(canvas);
             bad->layer = GameObject::kUILayer;
             bad->AddComponent<Image>()->size = {200, 100};
             bad->AddComponent<Button>()->onClick = [] { throw std::runtime_error("boom"); };
             // A static member, so it outlives the world of this case. It holds a reference to the
             // loop's `ran`, which is why the loop sets it back to null at its end.
             Button::clickSound = [&ran] { ran.push_back("clickSound"); };
             // The middle of the 540 x 960 window, where Bad sits. The press takes the first frame
             // and the release the second, so onClick throws in frame 2.
             f.input.press({270, 480}).release({270, 480});
         },
         "Exception in onClick of Button on Bad: boom", "clickSound"},
        {"delayed call",
         [](Errors&, GameObject* bad, std::vector<std::string>& ran) {
             auto* h = bad->AddComponent<Hook>();
             // Both calls have the same delay and fall due in the same frame, the throwing one
             // registered first.
             h->Invoke("Explode", 0.03f, [] { throw std::runtime_error("boom"); });
             h->Invoke("After", 0.03f, [&ran] { ran.push_back("After"); });
         },
         "Exception in Explode of Hook on Bad: boom", "After"},
        {"repeating call",
         [](Errors&, GameObject* bad, std::vector<std::string>& ran) {
             auto* h = bad->AddComponent<Hook>();
             // The ten second interval keeps a second explosion out of the three frames. The
             // logic_error shows that the catch is not tied to runtime_error.
             h->InvokeRepeating("Explode", 0.03f, 10.0f, [] { throw std::logic_error("boom"); });
             h->Invoke("After", 0.03f, [&ran] { ran.push_back("After"); });
         },
         "Exception in Explode of Hook on Bad: boom", "After"},
        {"sequence",
         [](Errors&, GameObject* bad, std::vector<std::string>& ran) {
             auto* h = bad->AddComponent<Hook>();
             // The throwing sequence is started first, so the other one still has to be resumed
             // after it.
             h->StartCoroutine(explodeNextFrame());
             h->StartCoroutine(noteNextFrame(&ran));
         },
         "Exception in sequence of Hook on Bad: boom", "sequence"},
        {"tween completion",
         [](Errors& f, GameObject* bad, std::vector<std::string>& ran) {
             // Two tweens of equal length on different objects end in the same frame; the second
             // must still report its completion.
             f.world->tweens().DOMove(bad, {1, 0, 0}, 0.03f).OnComplete([] {
                 throw std::runtime_error("boom");
             });
             f.world->tweens().DOMove(f.make("Other"), {1, 0, 0}, 0.03f).OnComplete([&ran] {
                 ran.push_back("other tween");
             });
         },
         "Exception in OnComplete of Tween on Bad: boom", "other tween"},
        {"OnTriggerEnter2D",
         [](Errors& f, GameObject* bad, std::vector<std::string>& ran) {
             // A stroke over a waypoint, as in the game.
             bad->AddComponent<Rigidbody2D>();
             // The edge runs through the origin, where the circle of Touched lies, so the two
             // overlap from the start.
             bad->AddComponent<EdgeCollider2D>()->SetPoints({{-1, 0}, {1, 0}});
             // Thrower is added before Witness on the same object: "Bad.Trigger" in `ran` proves
             // that the contact went on to the next component after the throw.
             bad->AddComponent<Thrower>()->hook = "OnTriggerEnter2D";
             bad->AddComponent<Witness>()->ran = &ran;
             GameObject* other = f.make("Touched");
             other->AddComponent<CircleCollider2D>()->setRadius(0.3f);
             other->AddComponent<Witness>()->ran = &ran;
         },
         "Exception in OnTriggerEnter2D of Thrower on Bad: boom", "Bad.Trigger"},
        {"thrown value that is no exception",
         [](Errors&, GameObject* bad, std::vector<std::string>& ran) {
             auto* h = bad->AddComponent<Hook>();
             // An int carries no what() text, so the log line has to say "unknown exception"
             // instead of a message.
             h->Invoke("Explode", 0.03f, [] { throw 42; });
             h->Invoke("After", 0.03f, [&ran] { ran.push_back("After"); });
         },
         "Exception in Explode of Hook on Bad: unknown exception", "After"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case, so objects and pending calls of the previous case cannot add
        // to `ran` or to the log.
        world = std::make_unique<World>(
            WorldServices{&clock, &device, &settings, &resources, &audio, &input});
        Button::clickSound = nullptr;
        std::vector<std::string> ran;
        GameObject* bad = make("Bad");
        c.arm(*this, bad, ran);
        // Made after the case is armed, so its hooks come behind those of Bad and its LateUpdate
        // is the last entry of a frame that ran to its end.
        auto* later = make("Later")->AddComponent<Witness>();
        later->ran = &ran;
        // Starts after the arming, so the comparison below sees just the lines logged from here
        // on.
        LogCapture log;
        int throwFrame = 0;
        for (int frame = 1; frame <= 3; ++frame) {
            // Emptied per frame, so the checks speak about one frame and not about an earlier one.
            ran.clear();
            step();
            // Takes the first frame that logged the line. The Update case throws again in the
            // following frames, so the demand for exactly one line is made here and not after the
            // loop.
            if (throwFrame == 0 && log.count(c.line) > 0) {
                throwFrame = frame;
                EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
                EXPECT_NE(std::find(ran.begin(), ran.end(), c.sameKind), ran.end())
                    << ::testing::PrintToString(ran);
                EXPECT_EQ(ran.back(), "Later.LateUpdate") << "the frame ended early";
            }
        }
        // Zero means that the line never came. Frame 2 is the latest allowed, because `ran` now
        // holds frame 3 and the checks below need a frame after the throw.
        EXPECT_TRUE(throwFrame == 1 || throwFrame == 2) << "thrown in frame " << throwFrame;
        // The frame after the throw ran whole.
        EXPECT_NE(std::find(ran.begin(), ran.end(), "Later.Update"), ran.end());
        EXPECT_EQ(ran.back(), "Later.LateUpdate");
        Button::clickSound = nullptr;
    }
}

TEST_F(Errors, ASceneBuildThatThrowsKeepsWhatItMadeAndTheGameGoesOn) {
    std::vector<std::string> ran;
    world->RegisterScene("Broken", [&ran](World& w) {
        w.CreateGameObject("Made")->AddComponent<Witness>()->ran = &ran;
        // Thrown after Made and its Witness exist, so the test can tell whether a half-built scene
        // keeps its objects.
        throw std::runtime_error("boom");
    });
    LogCapture log;
    world->LoadScene("Broken");
    step();
    EXPECT_EQ(log.count("Exception in build of Scene on Broken: boom"), 1);
    // The broken scene still becomes the active one.
    EXPECT_EQ(world->activeScene().name, "Broken");
    step();
    // Two steps give a single round of hooks: the first step went to the load, and Made started
    // and updated in the second.
    EXPECT_EQ(ran, (std::vector<std::string>{"Made.Start", "Made.Update", "Made.LateUpdate"}));
}

TEST_F(Errors, LifecycleHooksThatThrowStillLeaveTheComponentRunning) {
    // Awake and Start that throw: the next hooks still come, as the component exists.
    for (const char* hook : {"Awake", "Start"}) {
        SCOPED_TRACE(hook);
        LogCapture log;
        // In a batch, as a scene build makes it, so the hook is named before Awake.
        world->beginBatch();
        // The hook is part of the object's name, so the passes "BadAwake" and "BadStart" have
        // different log lines.
        GameObject* go = make(std::string("Bad") + hook);
        go->AddComponent<Thrower>()->hook = hook;
        std::vector<std::string> ran;
        go->AddComponent<Witness>()->ran = &ran;
        world->endBatch();
        step(2);
        // Two frames run but the line comes once: a hook that threw is not tried again.
        EXPECT_EQ(
            log.count(std::string("Exception in ") + hook + " of Thrower on Bad" + hook + ": boom"),
            1);
        // One Update per step for the Witness that shares the object with the Thrower.
        EXPECT_EQ(std::count(ran.begin(), ran.end(), std::string("Bad") + hook + ".Update"), 2);
    }
}

TEST_F(Errors, AnAdEventHandlerThatThrowsLeavesTheOtherHandlersRunning) {
    AdEvent<std::string> loaded;
    std::vector<std::string> got;
    // Subscribed first, so the throw happens before the second handler has had its turn.
    loaded.subscribe([](std::string) { throw std::runtime_error("boom"); });
    loaded.subscribe([&got](std::string unit) { got.push_back(unit); });
    LogCapture log;
    loaded.fire("banner");
    EXPECT_EQ(got, std::vector<std::string>{"banner"});
    // An event has no game object, so the line names "ad mediation" in its place.
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"Exception in handler of AdEvent on ad mediation: boom"});
}

TEST_F(Errors, AnEngineErrorStopsADebugBuildAndIsLoggedInARelease) {
    auto* h = make("Bad")->AddComponent<Hook>();
    // EngineError takes another path than the exceptions above: with NDEBUG defined it is logged
    // like them, without it it leaves Tick and reaches the caller of step().
    h->onUpdate = [] { throw EngineError("broken bookkeeping"); };
    LogCapture log;
#ifdef NDEBUG
    step();
    EXPECT_EQ(log.count("Exception in Update of Hook on Bad: broken bookkeeping"), 1);
#else
    EXPECT_THROW(step(), EngineError);
#endif
}

}  // namespace
}  // namespace enginetest
