// Erase-to-reveal, the running character and the scene-level scripts, in a headless world.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "level/DrawLines.h"
#include "level/ImposterControl.h"
#include "level/SceneLevels.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/physics/Collider2D.h"
#include "services/ServiceTestWorld.h"

namespace {

using platform::Vec2;
using platform::Vec3;
using Pixel = DrawLines::Pixel;

// ---------------------------------------------------------------------------------------------
// Erase: the brush on a 200 x 100 picture shown over bounds of 2 x 1 world units at the origin.

class Erase : public ServiceTestWorld {
  protected:
    DrawLines* d = nullptr;
    // The fixture's bounds are 2 x 1 units, so 200 x 100 gives 100 pixels per unit on both axes.
    // BrushAt divides by that same 100, and a change to one needs a change to the other.
    static constexpr int W = 200, H = 100;
    static constexpr Pixel kOpaque{10, 20, 30, 255};

    // The fields are filled by hand with one opaque colour, so no picture has to be loaded and a
    // pixel with alpha 0 can only come from the brush.
    void SetUp() override {
        auto* go = world->CreateGameObject("fog");
        d = go->AddComponent<DrawLines>();
        d->spriteRend = go->AddComponent<platform::SpriteRenderer>();
        d->m_Texture = platform::render::DrawableTexture::Create(W, H, kOpaque);
        d->m_ColorDefault.assign(W * H, kOpaque);
        d->m_Colors = d->m_ColorDefault;
        d->erSize = 5;
    }
    // Brush at a pixel: the hit point is the pixel's corner inside bounds (0,0)-(2,1).
    void BrushAt(float px, float py) {
        platform::physics::Hit h;
        h.bounds = {{0, 0}, {2, 1}};
        h.point = {px / 100.0f, py / 100.0f};
        d->hit = h;
        d->UpdateTexture();
        // Set after the update, so a further call runs as a drag that joins on to the last point.
        // Tests clear it to end the stroke.
        d->Drawing = true;
    }
    int Erased() const {
        int n = 0;
        for (auto& p : d->m_Colors) n += p.a == 0;
        return n;
    }
    // The buffer is row-major: pixel (95, 50) is entry 95 + 50 * 200 = 10095.
    bool ErasedAt(int x, int y) const { return d->m_Colors[static_cast<size_t>(x + y * W)].a == 0; }
};

TEST_F(Erase, APressErasesOneDiscAndRestingErasesNothingMore) {
    BrushAt(100, 50);
    int disc = Erased();
    // Pixels within 5 of (100, 50) in the visited box, which stops short of C + r: 81 - 2.
    EXPECT_EQ(disc, 79);
    // A distance of exactly 5 counts as inside, so 95 is erased. On the far side 105 is left out
    // by the box, which makes 104 the last erased column.
    EXPECT_TRUE(ErasedAt(95, 50));
    EXPECT_TRUE(ErasedAt(104, 50));
    EXPECT_FALSE(ErasedAt(94, 50));
    EXPECT_FALSE(ErasedAt(104, 54));  // 4^2 + 4^2 = 32 > 25
    BrushAt(100.4f, 50.4f);           // the same pixel: nothing new
    EXPECT_EQ(Erased(), disc);
}

TEST_F(Erase, AQuickDragErasesAContinuousBand) {
    BrushAt(20, 50);
    // The two points are 160 pixels apart and a disc reaches only 5, so two separate discs would
    // leave the middle opaque.
    BrushAt(180, 50);  // one frame across most of the picture
    for (int x = 20; x <= 180; ++x) EXPECT_TRUE(ErasedAt(x, 50)) << x;
    for (int x = 20; x <= 180; x += 7) {
        // The band has the same uneven rim as a single disc: from row 50 - 5 = 45 up to row 54,
        // with 55 already outside.
        EXPECT_TRUE(ErasedAt(x, 54)) << x;
        EXPECT_TRUE(ErasedAt(x, 45)) << x;
    }
    EXPECT_FALSE(ErasedAt(100, 55));
    EXPECT_FALSE(ErasedAt(100, 44));
}

TEST_F(Erase, TheReleaseRestoresEveryPixelAndTheNextPressStartsAFreshDisc) {
    BrushAt(40, 40);
    BrushAt(160, 60);
    d->Drawing = false;
    d->BackDefault();
    EXPECT_EQ(Erased(), 0);
    // The picture is held twice, in m_Colors and in the texture. Erased() reads only the first, so
    // the texture is compared separately.
    EXPECT_EQ(d->m_Texture->pixels(), d->m_ColorDefault);
    BrushAt(100, 20);
    EXPECT_EQ(Erased(), 79) << "a disc, not a band from the last drag";
}

TEST_F(Erase, PixelsMapFromTheBoundsAndStayInsideTheTexture) {
    EXPECT_EQ(DrawLines::PixelAt({0.5f, 0.25f}, {{0, 0}, {2, 1}}, 200, 100), (Vector2Int{50, 25}));
    // The same offset of (0.5, 0.25) from a corner that is not the origin must give the same
    // pixel, so the bounds' minimum has to be subtracted first.
    EXPECT_EQ(DrawLines::PixelAt({-0.5f, 1.25f}, {{-1, 1}, {1, 2}}, 200, 100),
              (Vector2Int{50, 25}));
    BrushAt(0, 0);  // a corner: only the quarter inside is erased, nothing outside is written
    // Columns 0 to 3 lose rows 0 to 4 and column 4 loses rows 0 to 3, since 4^2 + 4^2 is over 25:
    // 4 * 5 + 4 = 24.
    EXPECT_EQ(Erased(), 24);
    EXPECT_EQ(d->m_Colors.size(), static_cast<size_t>(W * H));
    BrushAt(199.9f, 99.9f);
    EXPECT_TRUE(ErasedAt(199, 99));
}

TEST_F(Erase, TheTextureShowsRowsFromTheTop) {
    BrushAt(100, 5);  // near the bottom row of the picture
    d->Drawing = false;
    // Row 5 of the buffer appears in the texture as row 100 - 1 - 5 = 94, while texture row 5
    // stays opaque. Comparing buffer and texture row by row without this flip would fail.
    EXPECT_EQ(d->m_Texture->GetPixel(100, H - 1 - 5).a, 0);
    EXPECT_EQ(d->m_Texture->GetPixel(100, 5).a, 255);
}

// ---------------------------------------------------------------------------------------------
// The character.

class Character : public ServiceTestWorld {
  protected:
    ImposterControl* c = nullptr;
    void SetUp() override {
        auto* go = world->CreateGameObject("astronaut");
        go->tag = "Imposter";
        c = go->AddComponent<ImposterControl>();
        c->speed = 0.1f;
        Step(0.04);  // Start has hidden it, as the content expects
        // This has to follow the step above: Start hides the object, so showing it before Start
        // has run would be undone.
        go->SetActive(true);
    }
    // Puts the character straight into a run, without the random wait between crossings. A run to
    // the left begins at x = 4 and one to the right at x = -4, so both head for the middle.
    void Crossing(stateImposter direction) {
        c->isHand = false;
        c->state = direction;
        c->gameObject()->setPosition(
            {direction == stateImposter::RunLeft ? 4.0f : -4.0f, -4.2f, 0});
    }
};

TEST_F(Character, PathHeightFollowsTheScreenShape) {
    // The width stays at 1080, so only the shape changes: 16:9, 18:9 and 19.5:9. The taller the
    // screen, the lower the path.
    struct Case {
        float w, h, y;
    } cases[] = {{1080, 1920, -4.2f}, {1080, 2160, -4.25f}, {1080, 2340, -4.34f}};
    for (auto& k : cases) EXPECT_FLOAT_EQ(ImposterControl::PathHeight(k.w, k.h), k.y) << k.h;
}

TEST_F(Character, ARunStopsOnceInTheMiddleThenRunsOffAndWaits) {
    Crossing(stateImposter::RunRight);
    // From -4, 41 steps of 0.1 reach 0.1. The one step beyond 40 keeps float rounding from leaving
    // the character just short of the middle.
    Step(0.02 * 41);  // 41 frames of 0.1: past x = 0
    EXPECT_EQ(c->state, stateImposter::Hand);
    float stopX = c->gameObject()->position().x;
    Step(2.9);
    EXPECT_EQ(c->state, stateImposter::Hand);
    EXPECT_FLOAT_EQ(c->gameObject()->position().x, stopX);
    Step(0.2);  // EndHand at 3 s
    EXPECT_EQ(c->state, stateImposter::RunRight);
    // 52 frames cover up to 5.2 units, enough to get from the middle to beyond x = 5.
    Step(0.02 * 52);  // on past x = 5 without a second stop
    EXPECT_EQ(c->state, stateImposter::Idle);
    EXPECT_GT(c->gameObject()->position().x, 5);
    Step(9.9);
    EXPECT_EQ(c->state, stateImposter::Idle) << "the next crossing waits 10 to 14 s";
    // Together with the 9.9 s above this makes 14.1 s, longer than the longest wait, so a run must
    // have begun whichever wait was drawn.
    Step(4.2);
    EXPECT_TRUE(c->state == stateImposter::RunLeft || c->state == stateImposter::RunRight);
    // Either direction is allowed, so the distance from the middle is checked rather than the
    // signed position.
    float x = std::abs(c->gameObject()->position().x);
    EXPECT_TRUE(x > 2.5f && x < 4) << "a new crossing starts at x = +/-4: " << x;
}

TEST_F(Character, ATapFellsItOnceAndItComesBack) {
    Crossing(stateImposter::RunLeft);
    Step(0.1);
    c->ClickImposter();
    EXPECT_EQ(c->state, stateImposter::Die);
    Step(1);
    c->ClickImposter();  // while falling: nothing, and no second Die call
    // Now 3.1 s after the first tap. The fall is over and the character has been put back at x =
    // 4, where this crossing began.
    Step(2.1);
    EXPECT_EQ(c->state, stateImposter::Idle);
    EXPECT_FLOAT_EQ(c->gameObject()->position().x, 4);
    // This reaches 4.3 s after the first tap. A second fall begun by the tap at 1 s would have
    // ended at about 4 s, so its effect would fall inside this step.
    Step(1.2);
    EXPECT_EQ(c->state, stateImposter::Idle) << "a second Die would have restarted the wait";
    // 12.3 s after the tap: a fall of about 3 s plus the longest wait of 9 s ends before that, but
    // a wait restarted at 4 s could last until 13 s.
    Step(8);
    EXPECT_NE(c->state, stateImposter::Idle) << "back within 5 to 9 s";
}

TEST_F(Character, OnlyATapOnTheTaggedColliderFellsIt) {
    platform::ScriptedInput input;
    world->setInputSource(&input);
    Make<RaycastClick>("tapper");
    auto* rock = world->CreateGameObject("rock");
    rock->AddComponent<platform::BoxCollider2D>()->setSize({1, 1});
    rock->setPosition({-2, 0, 0});
    c->gameObject()->AddComponent<platform::BoxCollider2D>()->setSize({1, 1});
    // Idle keeps the character from running off, so the taps can aim at a fixed place.
    c->state = stateImposter::Idle;
    c->gameObject()->setPosition({2, 0, 0});
    platform::LogCapture log;
    Step(0.04);
    // Scripted input takes screen positions, while the test places its objects in world units.
    auto screenOf = [&](Vec3 p) { return world->camera().WorldToScreenPoint(p); };
    input.press(screenOf({-2, 0, 0})).release(screenOf({-2, 0, 0}));
    Step(0.06);
    // The logged hit shows that the tap did reach a collider. The missing click after it is
    // therefore due to the tag and not to a tap that went astray.
    EXPECT_TRUE(log.contains("Hit rock"));
    EXPECT_FALSE(log.contains("Click Imposter"));
    EXPECT_EQ(c->state, stateImposter::Idle);
    input.press(screenOf({2, 0, 0})).release(screenOf({2, 0, 0}));
    Step(0.06);
    EXPECT_TRUE(log.contains("Click Imposter"));
    EXPECT_EQ(c->state, stateImposter::Die);
}

// ---------------------------------------------------------------------------------------------
// Scene levels.

class SceneLevel : public ServiceTestWorld {
  protected:
    checker* judge = nullptr;
    platform::ScriptedInput input;
    std::vector<platform::GameObject*> stars;
    platform::GameObject* planet = nullptr;

    // A scene of build index `index` with three stars on a row and a planet above them.
    void Build(int index) {
        // Empty scenes take the indices in front: Build(4) registers before0 to before3 as 0 to 3,
        // so the real scene gets build index 4.
        for (int i = 0; i < index; ++i)
            world->RegisterScene("before" + std::to_string(i), [](auto&) {});
        // The body runs when the scene is loaded, not here, so judge, stars and planet can be used
        // only after LoadSceneNow below.
        world->RegisterScene("scene", [this](platform::World& w) {
            auto* c = w.CreateGameObject("checker");
            judge = c->AddComponent<checker>();
            judge->totalpoint = 3;
            judge->nextlevelbutton = w.CreateGameObject("next");
            judge->hintbutton = w.CreateGameObject("hint");
            auto* h = c->AddComponent<hint>();
            stars.clear();
            for (int i = 0; i < 3; ++i) {
                auto* s = w.CreateGameObject("star" + std::to_string(i));
                s->setPosition({static_cast<float>(i) - 1, 0, 0});
                s->AddComponent<onlineornot>();
                s->AddComponent<platform::CircleCollider2D>()->setRadius(0.2f);
                // The stars' own sprites serve as the hint, so points[i] and stars[i] belong to
                // the same object.
                h->points.emplace_back(s->AddComponent<platform::SpriteRenderer>());
                stars.push_back(s);
            }
            planet = w.CreateGameObject("planet");
            planet->setPosition({0, 1, 0});
            planet->AddComponent<wrongdrawing>();
            // The box covers y from 0.8 to 1.2, so a stroke along y = 0 meets the three stars
            // without touching the planet.
            planet->AddComponent<platform::BoxCollider2D>()->setSize({0.4f, 0.4f});
        });
        world->setInputSource(&input);
        world->LoadSceneNow("scene");
        Step(0.04);
    }
    // A stroke through the given world points, released at the last one.
    void Stroke(const std::vector<Vec3>& pts) {
        auto* line = world->CreateGameObject("stroke");
        line->tag = "line";
        // Contacts are reported only for pairs in which one side has a body. The stars and the
        // planet have none, so the stroke must bring it.
        line->AddComponent<platform::Rigidbody2D>();
        auto* edge = line->AddComponent<platform::EdgeCollider2D>();
        std::vector<Vec2> path;
        for (auto& p : pts) path.push_back(p.xy());
        edge->SetPoints(path);
        // The contacts have to be counted before the release, because the release is what judges
        // the count and clears it.
        Step(0.04);
        Vec2 at = world->camera().WorldToScreenPoint(pts.back());
        input.press(at).release(at);
        Step(0.04);
        world->Destroy(line);
        Step(0.02);
    }
};

TEST_F(SceneLevel, AForbiddenAreaSpoilsAnExactCountAndTheNextReleaseClears) {
    Build(1);
    // Over the three stars, up through the planet and back: 3 - 10.
    judge->presentcount = 0;
    // Built by hand instead of with Stroke(), which releases at once: the count would be back at 0
    // before it could be read.
    auto* line = world->CreateGameObject("stroke");
    line->tag = "line";
    line->AddComponent<platform::Rigidbody2D>();
    line->AddComponent<platform::EdgeCollider2D>()->SetPoints({{-1, 0}, {1, 0}, {0, 1}});
    Step(0.04);
    EXPECT_EQ(judge->presentcount, -7);
    input.press({0, 0}).release({0, 0});
    Step(0.04);
    EXPECT_FALSE(judge->nextlevelbutton->activeSelf());
    EXPECT_EQ(judge->presentcount, 0);
    // -1 is the fallback passed to GetInt, so getting it back means that no level was stored.
    EXPECT_EQ(settings.GetInt("level", -1), -1);
}

TEST_F(SceneLevel, AWinStoresTheNextBuildIndexAndShowsNext) {
    Build(4);
    ASSERT_EQ(world->activeScene().buildIndex, 4);
    judge->GetComponent<hint>()->turnoffagain();  // before any hinton: nothing changes
    EXPECT_FALSE(judge->GetComponent<hint>()->points[0]->enabled());
    judge->GetComponent<hint>()->hinton();
    EXPECT_TRUE(judge->GetComponent<hint>()->points[0]->enabled());
    // A straight line over all three stars brings the count to exactly totalpoint, and the release
    // then stores 4 + 1 = 5.
    Stroke({{-1, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(settings.GetInt("level", -1), 5);
    EXPECT_TRUE(judge->nextlevelbutton->activeSelf());
    EXPECT_FALSE(judge->hintbutton->activeSelf());
    EXPECT_FALSE(judge->GetComponent<hint>()->points[0]->enabled());
}

TEST_F(SceneLevel, TheLoaderOpensTheStoredSceneOrTheFirst) {
    // The settings outlive the world made in each pass, so the pass without a stored level has to
    // come first. After the pass with 3 the key would still be there.
    for (int stored : {0, 3}) {
        SCOPED_TRACE(stored);
        world = std::make_unique<platform::World>(
            platform::WorldServices{&clock, &device, &settings, &resources, &audio, nullptr});
        if (stored) settings.SetInt("level", stored);
        world->RegisterScene("loader", [](platform::World& w) {
            w.CreateGameObject("l")->AddComponent<levelloadder>();
        });
        // The loader was registered first and holds index 0, so s1 to s4 get the indices 1 to 4
        // and each name matches its build index.
        for (int i = 1; i <= 4; ++i)
            world->RegisterScene(std::string("s").append(std::to_string(i)), [](auto&) {});
        world->LoadSceneNow("loader");
        Step(0.06);
        EXPECT_EQ(world->activeScene().buildIndex, stored ? stored : 1);
    }
}

}  // namespace
