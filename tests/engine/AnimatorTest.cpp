// Animation states played by name: Play starts a state from its start, speed 0 holds the pose,
// looping states wrap, non-looping ones hold their end, sprite and active keys switch.
#include "EngineFixture.h"
#include "platform/Animator.h"
#include "platform/Log.h"
#include "platform/render/Renderers.h"
#include "platform/ui/UI.h"

namespace enginetest {
namespace {

constexpr const char* kStates = R"({
  "Walk": {"length": 1, "tracks": [
    {"property": "position", "keys": [[0, [0, 0]], [1, [10, 0]]]},
    {"target": "Hat", "property": "sprite", "keys": [[0, "hat/a.png"], [0.5, "hat/b.png"]]},
    {"target": "Hat", "property": "active", "keys": [[0, false], [0.5, true]]}]},
  "Spin": {"length": 1, "loop": true, "tracks": [
    {"property": "rotation", "keys": [[0, 0], [1, 360]]}]}
})";

class Animating : public EngineFixture {
  protected:
    Animating() {
        hero = make("Hero");
        hat = make("Hat", hero);
        hatSprite = hat->AddComponent<SpriteRenderer>();
        animator = hero->AddComponent<Animator>();
        animator->states = Animator::parseStates(nlohmann::json::parse(kStates));
    }
    GameObject* hero;
    GameObject* hat;
    SpriteRenderer* hatSprite;
    Animator* animator;
};

TEST_F(Animating, PlayStartsTheStateFromItsStartAndKeysSwitchSpriteAndActive) {
    animator->Play("Walk");
    EXPECT_EQ(hero->localPosition(), (Vec3{0, 0, 0}));
    EXPECT_FALSE(hat->activeSelf());
    EXPECT_EQ(hatSprite->sprite, "hat/a.png");
    step(20);  // 0.4 s
    EXPECT_NEAR(hero->localPosition().x, 4, 1e-3f);
    EXPECT_FALSE(hat->activeSelf());
    step(10);  // 0.6 s
    EXPECT_NEAR(hero->localPosition().x, 6, 1e-3f);
    EXPECT_TRUE(hat->activeSelf());
    EXPECT_EQ(hatSprite->sprite, "hat/b.png");

    animator->Play("Walk");
    EXPECT_EQ(animator->stateTime(), 0);
    EXPECT_EQ(hero->localPosition(), (Vec3{0, 0, 0}));
    EXPECT_FALSE(hat->activeSelf());
    EXPECT_EQ(hatSprite->sprite, "hat/a.png");

    step(100);  // not looping: holds the last pose
    EXPECT_EQ(animator->stateTime(), 1);
    EXPECT_EQ(hero->localPosition(), (Vec3{10, 0, 0}));
}

TEST_F(Animating, SpeedZeroHoldsAndLoopsWrap) {
    animator->Play("Spin", 0, 0.25f);
    animator->speed = 0;
    step(30);
    EXPECT_NEAR(hero->localRotation(), 90, 1e-3f);
    animator->speed = 1;
    step(50);  // 1 s later: once round and back to a quarter turn
    EXPECT_NEAR(animator->stateTime(), 0.25f, 1e-3f);
    EXPECT_NEAR(hero->localRotation(), 90, 0.1f);
    animator->speed = 2;
    step(10);  // 0.4 s of state time more
    EXPECT_NEAR(animator->stateTime(), 0.65f, 1e-3f);
}

TEST_F(Animating, UnknownStateIsLoggedAndTheCurrentOneGoesOn) {
    animator->Play("Spin");
    LogCapture log;
    animator->Play("Fly");
    EXPECT_EQ(animator->currentState(), "Spin");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("'Fly'"), std::string::npos);
}

TEST_F(Animating, AlphaAndSpriteKeysReachSpritesAndControlsAlike) {
    // The animator knows neither class: each takes the keys it has a property for.
    GameObject* badge = make("Badge", hero);
    auto* picture = badge->AddComponent<Image>();
    auto* label = badge->AddComponent<Text>();
    auto* glow = badge->AddComponent<SpriteRenderer>();
    animator->states["Fade"] = Animator::parseStates(nlohmann::json::parse(R"({"Fade": {
      "length": 1, "tracks": [
        {"target": "Badge", "property": "alpha", "keys": [[0, 1], [1, 0]]},
        {"target": "Badge", "property": "sprite", "keys": [[0, "badge/a.png"], [0.5, "badge/b.png"]]}]}
    })"))["Fade"];
    animator->Play("Fade");
    step(30);  // 0.6 s
    for (float alpha : {picture->color.a, label->color.a, glow->color.a})
        EXPECT_NEAR(alpha, 0.4f, 1e-3f);
    EXPECT_EQ(picture->sprite, "badge/b.png");
    EXPECT_EQ(glow->sprite, "badge/b.png");
    EXPECT_EQ(label->text, "");
}

}  // namespace
}  // namespace enginetest
