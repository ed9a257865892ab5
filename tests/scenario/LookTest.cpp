// The play screen's decoration and motion: popup animations, the back key over every screen,
// the counter's swell, the shine, the stroke's fade and the win confetti.
#include <cmath>

#include "GameFixture.h"
#include "level/ConfettiArea.h"
#include "level/StrokeLook.h"
#include "platform/physics/Collider2D.h"
#include "screens/ConfettiBurst.h"
#include "screens/EffectUpScore.h"
#include "screens/EscapeManager.h"
#include "screens/Shining.h"

namespace scenario {
namespace {

using platform::Vec3;

class Look : public GameFixture {
  protected:
    // A bare object on the canvas, for the decoration behaviours.
    GameObject* probe(const std::string& name) {
        GameObject* go = world().CreateGameObject(name, gp().gameObject());
        go->layer = GameObject::kUILayer;
        return go;
    }
};

struct LabelStep {
    std::string text;
    float fontSize;
};

TEST_F(Look, EffectLabelCountsUpSwellsAndSettles) {
    launch();
    GameObject* go = probe("score");
    auto* label = go->AddComponent<platform::Text>();
    label->fontSize = 20;
    label->color = platform::Color::rgb(0xFFFFFF);
    label->text = "40";
    auto* fx = go->AddComponent<EffectUpScore>();
    step();  // its set-up before the first frame
    ASSERT_EQ(fx->timeHalfEffect, 5);

    fx->StartEffect(50, 40);
    const LabelStep expected[] = {{"41", 21}, {"42", 22}, {"43", 23}, {"44", 24},
                                  {"45", 25}, {"46", 25}, {"47", 24}, {"48", 23},
                                  {"49", 22}, {"50", 21}, {"51", 20}, {"50", 20}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        step();  // one physics step a frame
        EXPECT_EQ(label->text, expected[i].text) << "step " << i + 1;
        EXPECT_EQ(label->fontSize, expected[i].fontSize) << "step " << i + 1;
    }
    EXPECT_FALSE(fx->mesEffect);
    EXPECT_EQ(label->color, platform::Color::rgb(0xFFFFFF));
    // Top of the swell was the effect's colour.
    step(3);
    EXPECT_EQ(label->text, "50") << "an idle effect leaves the label alone";

    // Halfway numbers round to the even neighbour; a restart mid-swell grows from the size it
    // has reached and still ends on the label's own size.
    fx->StartEffect(5);  // 0.5 a step
    step();
    EXPECT_EQ(label->text, "0");
    step();
    EXPECT_EQ(label->text, "1");
    step();
    EXPECT_EQ(label->text, "2");  // 1.5
    EXPECT_EQ(label->fontSize, 23);
    fx->StartEffect(5, 0);
    step(5);
    EXPECT_EQ(label->fontSize, 28);
    step(7);
    EXPECT_EQ(label->text, "5");
    EXPECT_EQ(label->fontSize, 20);

    // An authored odd length: 7 steps give halves of 3.
    GameObject* other = probe("score7");
    other->AddComponent<platform::Text>();
    auto* fx7 = other->AddComponent<EffectUpScore>();
    fx7->timeEffect = 7;
    step();
    EXPECT_EQ(fx7->timeHalfEffect, 3);
}

TEST_F(Look, ShineSweepsEveryMaterialAndEndsEachSweepAtOne) {
    launch();
    GameObject* go = probe("shiny");
    go->SetActive(false);
    auto* img = go->AddComponent<platform::Image>();
    auto* sr = go->AddComponent<platform::SpriteRenderer>();
    auto* shine = go->AddComponent<Shining>();
    shine->shiningTime = 0.03f;  // longer frames than the sweep: the last one is clamped
    go->SetActive(true);         // the sweeps start at once, with the last frame's time
    for (platform::Material* m : {&img->material, &sr->material}) {
        EXPECT_FLOAT_EQ(m->GetFloat("_Width", -1), 0.2f);
        EXPECT_NEAR(m->GetFloat("_TimeController", -1), 0.02f / 0.03f, 1e-4f);
    }
    step();
    for (platform::Material* m : {&img->material, &sr->material})
        EXPECT_FLOAT_EQ(m->GetFloat("_TimeController", -1), 1.0f);
    // The pause of a second, then the next sweep sets the band again at once.
    int frames = 0;
    while (img->material.GetFloat("_TimeController", -1) == 1.0f && frames < 100) {
        step();
        ++frames;
    }
    EXPECT_NEAR(frames, 51, 2);
    EXPECT_FLOAT_EQ(img->material.GetFloat("_Width", -1), 0.2f);

    // It stops with its object and starts over from the beginning when shown again.
    go->SetActive(false);
    img->material.SetFloat("_TimeController", 0.5f);
    shine->width = 0.4f;
    step(10);
    EXPECT_FLOAT_EQ(img->material.GetFloat("_TimeController", -1), 0.5f);
    go->SetActive(true);
    EXPECT_FLOAT_EQ(img->material.GetFloat("_Width", -1), 0.4f);
    EXPECT_NEAR(img->material.GetFloat("_TimeController", -1), 0.02f / 0.03f, 1e-4f);
}

struct Motion {
    TypePopup kind;
    Vec3 start;     // where ShowPopup puts it
    float extreme;  // the farthest point along its axis on the way in (the overshoot)
    Vec3 hideEnd;   // where HidePopup leaves it
    float windUp;   // the first move of HidePopup along its axis, from the rest place
};

TEST_F(Look, PopupMotionsOfEveryKind) {
    launch();
    const Motion motions[] = {
        {TypePopup::LeftToRight, {-2200, 0, 0}, 100, {2200, 0, 0}, -100},
        {TypePopup::RightToLeft, {2200, 0, 0}, -100, {-2200, 0, 0}, 100},
        {TypePopup::UpToDown, {0, 1200, 0}, -100, {0, -1200, 0}, 100},
        {TypePopup::DownToUp, {0, -1200, 0}, 100, {0, 1200, 0}, -100},
        {TypePopup::LeftToRightDefault, {-2200, 0, 0}, 0, {2200, 0, 0}, 0},
        {TypePopup::RightToLeftDefault, {2200, 0, 0}, 0, {-2200, 0, 0}, 0},
        {TypePopup::UpToDownDefault, {0, 1200, 0}, 0, {0, -1200, 0}, 0},
        {TypePopup::DownToUpDefault, {0, -1200, 0}, 0, {0, 1200, 0}, 0},
    };
    AnimationPopup& anim = *AnimationPopup::Instance();
    for (const Motion& m : motions) {
        SCOPED_TRACE(static_cast<int>(m.kind));
        GameObject* go = probe("popup");
        go->SetActive(false);
        const bool vertical = m.start.x == 0;
        auto axis = [&] { return vertical ? go->localPosition().y : go->localPosition().x; };
        anim.ShowPopup(go, m.kind);
        EXPECT_TRUE(go->activeSelf());
        EXPECT_EQ(go->localPosition(), m.start);
        // The overshoot lies beyond the rest place, on the side away from the start.
        const float sign = (vertical ? m.start.y : m.start.x) < 0 ? 1.0f : -1.0f;
        float farthest = axis();
        for (int i = 0; i < 25; ++i) {
            step();
            farthest = sign > 0 ? std::max(farthest, axis()) : std::min(farthest, axis());
        }
        EXPECT_NEAR(farthest, m.extreme, 1e-3f);
        EXPECT_EQ(go->localPosition(), Vec3{});

        // The wind-up goes against the way out; the plain kinds head straight out.
        anim.HidePopup(go, m.kind);
        const float out = (vertical ? m.hideEnd.y : m.hideEnd.x) > 0 ? 1.0f : -1.0f;
        float against = 0;
        for (int i = 0; i < 25; ++i) {
            step();
            if (go->activeSelf()) against = std::min(against, axis() * out);
        }
        EXPECT_NEAR(against, -std::abs(m.windUp), 1e-3f);
        EXPECT_EQ(go->localPosition(), m.hideEnd);
        EXPECT_FALSE(go->activeSelf());
        world().Destroy(go);
        step();
    }

    // Scale swells past full size both ways; a kind outside the list leaves the object alone.
    GameObject* go = probe("scaled");
    go->SetActive(false);
    anim.ShowPopup(go, TypePopup::Scale);
    EXPECT_EQ(go->localScale().x, 0.0f);
    float biggest = 0;
    for (int i = 0; i < 25; ++i) {
        step();
        biggest = std::max(biggest, go->localScale().x);
    }
    EXPECT_NEAR(biggest, 1.1f, 1e-4f);
    EXPECT_EQ(go->localScale(), (Vec3{1, 1, 1}));
    anim.HidePopup(go, TypePopup::Scale);
    step(25);
    EXPECT_EQ(go->localScale().x, 0.0f);
    EXPECT_FALSE(go->activeSelf());

    anim.ShowPopup(go, static_cast<TypePopup>(9));
    EXPECT_FALSE(go->activeSelf());
    // Nor does it stop a motion under way.
    anim.ShowPopup(go, TypePopup::Scale);
    step(3);
    anim.HidePopup(go, static_cast<TypePopup>(9));
    anim.ShowPopup(go, static_cast<TypePopup>(-1));
    step(25);
    EXPECT_EQ(go->localScale(), (Vec3{1, 1, 1}));
}

struct BackRoute {
    const char* name;
    std::function<void(GamePlayManager&)> open;
    std::function<GameObject*(GamePlayManager&)> screen;
    CurrentPopup whileOpen;
};

TEST_F(Look, BackKeyClosesWhateverIsOpen) {
    launch();
    const BackRoute routes[] = {
        {"level list", [](GamePlayManager& g) { g.ClickButtonSelectLevel(); },
         [](GamePlayManager& g) { return g.levelController.get(); }, CurrentPopup::SelectLevel},
        {"settings", [](GamePlayManager& g) { g.ClickButtonSetting(); },
         [](GamePlayManager& g) { return g.settingController.get(); }, CurrentPopup::Setting},
        {"rate us", [](GamePlayManager& g) { g.ShowPopRateUs(); },
         [](GamePlayManager& g) { return g.popupRate.get(); }, CurrentPopup::PopupRate},
        {"pen shop", [](GamePlayManager& g) { g.ClickShopPen(); },
         [](GamePlayManager& g) { return g.penColtroller.get(); }, CurrentPopup::PopupSelectPen},
    };
    for (const BackRoute& r : routes) {
        SCOPED_TRACE(r.name);
        r.open(gp());
        step(20);
        ASSERT_TRUE(r.screen(gp())->activeSelf());
        EXPECT_EQ(EscapeManager::Instance()->currentPopup, r.whileOpen);
        input().back();
        runInput();
        stepSeconds(0.5f);
        EXPECT_FALSE(r.screen(gp())->activeSelf());
        EXPECT_EQ(EscapeManager::Instance()->currentPopup, CurrentPopup::None);
        EXPECT_FALSE(shown(gp().popupQuit)) << "one press closes one screen";
    }
}

TEST_F(Look, ALosingStrokeFadesOutAWinningOneDoesNot) {
    launch();
    auto fading = [this]() -> GameObject* {
        auto* f = world().FindObjectOfType<FadingStroke>();
        return f ? f->gameObject() : nullptr;
    };
    std::vector<Vec2> wp = waypoints();
    ASSERT_GE(wp.size(), 2u);
    trace({wp[0], {wp[0].x + 0.05f, wp[0].y + 0.6f}});
    ASSERT_FALSE(level()->isWin);
    GameObject* ghost = fading();
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(world().FindObjectOfType<platform::EdgeCollider2D>(), nullptr)
        << "the stroke itself is gone";
    std::vector<platform::Collider2D*> colliders;
    ghost->GetComponentsInChildren(colliders);
    EXPECT_TRUE(colliders.empty()) << "the fading look must not meet waypoints or walls";
    auto* lr = ghost->GetComponent<platform::LineRenderer>();
    ASSERT_NE(lr, nullptr);
    float before = lr->colorGradient.alphaKeys.front().second;
    step(5);
    ASSERT_EQ(fading(), ghost);
    EXPECT_LT(lr->colorGradient.alphaKeys.front().second, before);
    stepSeconds(0.3f);
    EXPECT_EQ(fading(), nullptr);

    trace(waypoints());
    ASSERT_TRUE(level()->isWin);
    EXPECT_EQ(fading(), nullptr) << "the win shows its picture, not a fading stroke";
}

TEST_F(Look, ConfettiBurstsIntoTheLevelsAreaThenDrifts) {
    launch();
    ConfettiArea* area = level()->gameObject()->GetComponentInChildren<ConfettiArea>(true);
    ASSERT_NE(area, nullptr) << "every level names its confetti area";
    winLevel();
    auto* burst = gp().fxWin->GetComponent<ConfettiBurst>();
    ASSERT_NE(burst, nullptr);
    ASSERT_EQ(burst->bits.size(), 10u);
    const float ppu = platform::kCanvasPixelsPerUnit;
    Vec2 c = area->gameObject()->position().xy() * ppu;
    platform::Vec3 s = area->gameObject()->lossyScale();
    Vec2 half{area->size.x * s.x * ppu / 2, area->size.y * s.y * ppu / 2};
    std::vector<Vec3> settled;
    for (auto& bit : burst->bits) {
        Vec3 p = bit->localPosition();
        EXPECT_LE(std::abs(p.x - c.x), half.x + 20);
        EXPECT_LE(std::abs(p.y - c.y), half.y + 40);  // the drift carries it a little lower
        settled.push_back(p);
    }
    stepSeconds(0.5f);
    int moved = 0;
    for (size_t i = 0; i < settled.size(); ++i)
        moved += burst->bits[i]->localPosition() != settled[i];
    EXPECT_EQ(moved, 10) << "the confetti keeps drifting while the win shows";
}

}  // namespace
}  // namespace scenario
