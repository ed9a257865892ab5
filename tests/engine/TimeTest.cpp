// Time and the frame loop: scaled game time, real time and frame time on an injected clock,
// fixed 0.02 s physics steps, and the order of one frame's work.
#include "EngineFixture.h"
#include "platform/FrameTimes.h"
#include "platform/physics/Collider2D.h"

namespace enginetest {
namespace {

using Timing = EngineFixture;

TEST_F(Timing, GameTimeIsScaledRealTimeIsNotAndStallsAreCapped) {
    step(10);
    const Time& t = world->time();
    EXPECT_NEAR(t.time, 0.2f, 1e-5f);
    EXPECT_EQ(t.frameCount, 10);
    world->time().timeScale = 0.5f;
    step();
    EXPECT_NEAR(t.deltaTime, 0.01f, 1e-6f);
    EXPECT_NEAR(t.unscaledDeltaTime, 0.02f, 1e-6f);
    EXPECT_NEAR(t.time, 0.21f, 1e-5f);
    EXPECT_NEAR(t.realtimeSinceStartup, 0.22f, 1e-5f);
    // A stall: real time jumps, game time by at most one capped frame.
    clock.advance(2.0);
    world->Tick();
    EXPECT_NEAR(t.unscaledDeltaTime, Time::kMaximumDeltaTime, 1e-6f);
    EXPECT_NEAR(t.deltaTime, Time::kMaximumDeltaTime * 0.5f, 1e-6f);
    EXPECT_NEAR(t.realtimeSinceStartup, 2.22f, 1e-4f);
    EXPECT_EQ(t.frameCount, 12);
}

TEST_F(Timing, PhysicsStepsAreFixedAtTwoHundredthsOfGameTime) {
    struct Case {
        double frameSeconds;
        float timeScale;
        int frames;
        int fixedSteps;
    };
    const Case cases[] = {{0.02, 1, 10, 10}, {0.01, 1, 10, 5}, {0.02, 0.5f, 10, 5},
                          {0.06, 1, 5, 15},  {0.02, 0, 10, 0}, {1.0 / 60, 1, 60, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameSeconds << " s x" << c.timeScale);
        world->time().timeScale = c.timeScale;
        journal().clear();
        GameObject* go = make("Fixed");
        go->AddComponent<Probe>();
        step();  // Start
        journal().clear();
        for (int i = 0; i < c.frames; ++i) {
            clock.advance(c.frameSeconds);
            world->Tick();
        }
        EXPECT_NEAR(journalCount("Fixed.FixedUpdate"), c.fixedSteps, 1);
        EXPECT_EQ(journalCount("Fixed.Update"), c.frames);
        world->Destroy(go);
        step();
    }
}

// Notes every stage of the frame loop it takes part in.
class Stages : public Probe {
  public:
    void Start() override {
        GameObject* body = world().CreateGameObject("Body");
        body->AddComponent<Rigidbody2D>();
        body->AddComponent<CircleCollider2D>();
        Invoke("Call", 0.01f, [this] { note("DelayedCall"); });
        StartCoroutine(sequence());
        world().tweens().DOValue(0, 1, 0.01f, [this](int) { note("Tween"); }).SetDelay(0.03f);
    }
    void LateUpdate() override {
        note("LateUpdate");
        if (world().time().frameCount == 2) {
            world().Destroy(gameObject());
            world().LoadScene("Next");
        }
    }

  private:
    Co sequence() {
        co_await nextFrame();
        note("Sequence");
    }
};

TEST_F(Timing, OneFrameRunsPhysicsLogicSchedulerThenDestructionThenSceneLoad) {
    world->RegisterScene("Next",
                         [](World& w) { w.CreateGameObject("Next")->AddComponent<Probe>(); });
    GameObject* go = make("S");
    go->AddComponent<CircleCollider2D>();
    go->AddComponent<Stages>();
    step();
    journal().clear();
    step();
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"S.FixedUpdate", "S.Trigger", "S.Update", "S.DelayedCall",
                                        "S.Sequence", "S.Tween", "S.LateUpdate", "S.OnDisable",
                                        "S.OnDestroy", "Next.Awake", "Next.OnEnable"}));
}

// The closing line of a bot run: median, p99 by nearest rank and max, in milliseconds.
TEST(FrameTimesLine, SummarizesTheFramesInMilliseconds) {
    const struct {
        std::vector<double> ms;
        const char* line;
    } cases[] = {
        {{}, "frames: 0  frame ms median 0.00  p99 0.00  max 0.00"},
        {{3}, "frames: 1  frame ms median 3.00  p99 3.00  max 3.00"},
        {{4, 1, 2}, "frames: 3  frame ms median 2.00  p99 4.00  max 4.00"},
    };
    for (const auto& c : cases) {
        platform::FrameTimes t;
        for (double ms : c.ms) t.add(ms / 1e3);
        EXPECT_EQ(t.summary(), c.line);
    }
    // 1..200 ms in shuffled order: p99 is the 198th, not the largest.
    platform::FrameTimes t;
    for (int i = 0; i < 200; ++i) t.add(((i * 77) % 200 + 1) / 1e3);
    EXPECT_EQ(t.summary(), "frames: 200  frame ms median 100.50  p99 198.00  max 200.00");
    double before = platform::FrameTimes::threadCpuSeconds();
    volatile double sink = 0;
    for (int i = 0; i < 2000000; ++i) sink = sink + i;
    EXPECT_GT(platform::FrameTimes::threadCpuSeconds(), before);
}

}  // namespace
}  // namespace enginetest
