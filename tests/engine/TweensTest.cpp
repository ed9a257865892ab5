// Tweens: eased moves and scales end exactly on their target and complete once, back ease-out
// overshoots by the standard amount, a path is walked at constant speed, integer tweens write
// whole numbers on the way.
#include "EngineFixture.h"

namespace enginetest {
namespace {

using Tweening = EngineFixture;

// The tween needs 0.5 s / 0.02 s = 25 frames. The curve peaks at about 58% of that time, between
// frames 14 and 15, so the highest sampled x is near 10.99 and the 0.05 tolerance below has to
// cover the gap to 11.
TEST_F(Tweening, OutBackOvershootsThenEndsExactlyOnTargetAndCompletesOnce) {
    GameObject* go = make("Mover");
    int completions = 0;
    world->tweens().DOMove(go, {10, 0, 0}, 0.5f).SetEase(Ease::OutBack).OnComplete([&] {
        ++completions;
    });
    float highest = 0;
    // Forty frames run 15 past the end, so a second completion or any drift off the target would
    // show up in the checks after the loop.
    for (int i = 0; i < 40; ++i) {
        step();
        highest = std::max(highest, go->position().x);
    }
    // The standard back ease-out (overshoot 1.70158) peaks about 10% past the target.
    EXPECT_NEAR(highest, 11.0f, 0.05f);
    EXPECT_EQ(go->position(), (Vec3{10, 0, 0}));
    EXPECT_EQ(completions, 1);
    // A finished tween must also leave the active set, not just stop moving its object.
    EXPECT_EQ(world->tweens().activeCount(), 0u);
}

TEST_F(Tweening, EveryKindEndsExactlyOnItsTargetAndCompletesOnce) {
    struct Case {
        const char* what;
        // Returns the tween itself, so the loop can chain the same ease and completion callback
        // onto each kind.
        std::function<Tween&(Tweens&, GameObject*)> start;
        // Reads back the property in the space the tween writes: world position for the first
        // case, local values for the other two.
        std::function<Vec3(GameObject*)> read;
        Vec3 target;
    };
    const Case cases[] = {
        {"world move under a moved parent",
         [](Tweens& t, GameObject* g) -> Tween& {
             return t.DOMove(g, {3, -2, 0}, 0.3f);
         },
         [](GameObject* g) { return g->position(); },
         {3, -2, 0}},
        {"local move",
         [](Tweens& t, GameObject* g) -> Tween& {
             return t.DOLocalMove(g, {-1, 4, 0}, 0.3f);
         },
         [](GameObject* g) { return g->localPosition(); },
         {-1, 4, 0}},
        {"scale",
         [](Tweens& t, GameObject* g) -> Tween& { return t.DOScale(g, 2.5f, 0.3f); },
         [](GameObject* g) { return g->localScale(); },
         {2.5f, 2.5f, 2.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* parent = make("Parent");
        // The offset and scale make world and local coordinates differ: the world target (3, -2)
        // is local ((3 - 0.7) / 2, (-2 - 0.3) / 2) = (1.15, -1.15). A world move that wrote its
        // target as a local position would end elsewhere.
        parent->setLocalPosition({0.7f, 0.3f});
        parent->setLocalScale({2, 2, 1});
        GameObject* go = make("Target", parent);
        Vec3 from = c.read(go);
        int completions = 0;
        // The callback holds a reference to a counter local to this iteration, so the tween has to
        // finish before the iteration ends; the 27 frames below give it 0.54 s for a 0.3 s tween.
        c.start(world->tweens(), go).SetEase(Ease::InOutSine).OnComplete([&] { ++completions; });
        step(7);  // 0.14 s: on the way
        Vec3 mid = c.read(go);
        EXPECT_FALSE(mid == from);
        EXPECT_FALSE(mid == c.target);
        step(20);
        EXPECT_EQ(c.read(go), c.target);
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(Tweening, PathIsWalkedAtConstantSpeed) {
    GameObject* go = make("Walker");
    // Four units long in 0.8 s: 0.1 units per frame, round the corner at (1, 0).
    world->tweens().DOPath(go, {{0, 0, 0}, {1, 0, 0}, {1, 3, 0}}, 0.8f);
    // Pairs of frame number and expected position. Frame 15 means 1.5 units walked: 1 along the
    // first leg, then 0.5 up the second. If each leg took half the time instead, the corner would
    // come at frame 20, not 10.
    const std::pair<int, Vec3> expected[] = {
        {5, {0.5f, 0, 0}}, {10, {1, 0, 0}}, {15, {1, 0.5f, 0}}, {30, {1, 2, 0}}, {40, {1, 3, 0}}};
    int frame = 0;
    for (const auto& [at, where] : expected) {
        // The frame numbers are absolute and ascending, so only the difference from the last
        // checkpoint is stepped.
        step(at - frame);
        frame = at;
        SCOPED_TRACE(at);
        EXPECT_NEAR(go->position().x, where.x, 1e-4f);
        EXPECT_NEAR(go->position().y, where.y, 1e-4f);
    }
}

TEST_F(Tweening, IntegerTweenWritesWholeNumbersOnTheWayAndEndsOnTarget) {
    // A rising and a falling range, since rounding and the order check below depend on the
    // direction.
    for (auto [from, to] : {std::pair{0, 7}, std::pair{100, 40}}) {
        SCOPED_TRACE(from);
        std::vector<int> written;
        int completions = 0;
        world->tweens()
            .DOValue(from, to, 0.11f, [&](int v) { written.push_back(v); })
            .OnComplete([&] { ++completions; });
        step(10);
        // Five writes fall at 0.02 to 0.10 s and the sixth, at 0.12 s, is past the end and lands
        // on the target. The four frames after that must write nothing. It is an assertion because
        // back() below needs a non-empty vector.
        ASSERT_EQ(written.size(), 6u);  // 0.11 s of 0.02 s frames
        EXPECT_EQ(written.back(), to);
        // Each write must move strictly towards the target. At an even rate 0 to 7 gains about
        // 1.27 per frame, enough for a new whole number every time.
        for (size_t i = 1; i < written.size(); ++i)
            EXPECT_TRUE(to > from ? written[i] > written[i - 1] : written[i] < written[i - 1]);
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(Tweening, DelayRealTimeKillAndDestroyedTarget) {
    GameObject* delayed = make("Delayed");
    world->tweens().DOMove(delayed, {1, 0, 0}, 0.1f).SetDelay(0.1f);
    // Five frames use up just the 0.1 s delay, so the object must not have moved yet. The next six
    // cover the 0.1 s move with one frame to spare.
    step(5);
    EXPECT_EQ(delayed->position().x, 0);
    step(6);
    EXPECT_EQ(delayed->position().x, 1);

    // With game time stopped, only the tween set to unscaled time may advance.
    world->time().timeScale = 0;
    GameObject* unscaled = make("Unscaled");
    GameObject* scaled = make("Scaled");
    world->tweens().DOMove(unscaled, {1, 0, 0}, 0.1f).SetUpdate(true);
    world->tweens().DOMove(scaled, {1, 0, 0}, 0.1f);
    step(6);
    EXPECT_EQ(unscaled->position().x, 1);
    EXPECT_EQ(scaled->position().x, 0);
    // This also lets the held tween on "Scaled" run again. It finishes during the 11 frames below,
    // which the final active count of zero relies on.
    world->time().timeScale = 1;

    int completions = 0;
    GameObject* killed = make("Killed");
    GameObject* gone = make("Gone");
    // Both tweens share one counter, so a completion from either the killed or the destroyed
    // target is caught.
    world->tweens().DOMove(killed, {1, 0, 0}, 0.1f).OnComplete([&] { ++completions; });
    world->tweens().DOMove(gone, {1, 0, 0}, 0.1f).OnComplete([&] { ++completions; });
    // One frame puts both tweens under way before they are cut off.
    step();
    world->tweens().Kill(killed);
    world->Destroy(gone);
    step(10);
    EXPECT_EQ(completions, 0);
    // Kill leaves the object where it was instead of jumping it to the target.
    EXPECT_LT(killed->position().x, 1);
    EXPECT_EQ(world->tweens().activeCount(), 0u);
}

}  // namespace
}  // namespace enginetest
