// What the renderer draws where: fallbacks for bad pictures, drawable textures re-uploaded,
// draw order, stroke gradients, clipping of scroll lists.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "ReferencePicture.h"
#include "RenderHarness.h"
#include "platform/Log.h"
#include "platform/render/DrawableTexture.h"
#include "platform/render/Renderers.h"
#include "platform/sdl/SdlFrame.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/UI.h"

using platform::Color;
using platform::GameObject;
using platform::render::DrawableTexture;
using platform::render::Rgba8;

namespace {

bool near(SDL_Color c, Rgba8 want, int tol = 12) {
    return std::abs(c.r - want.r) <= tol && std::abs(c.g - want.g) <= tol &&
           std::abs(c.b - want.b) <= tol;
}
std::string str(SDL_Color c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}
const Rgba8 kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255};
const Rgba8 kPaper{0xFF, 0xF6, 0xE6, 255};

// A world sprite of one colour, `size` world units, at `pos`; the screen is 540 x 960 so one
// world unit is 96 pixels and the origin is at (270, 480).
platform::SpriteRenderer* block(platform::World& w, std::shared_ptr<DrawableTexture>& keep,
                                Rgba8 colour, platform::Vec2 pos, int order) {
    keep = DrawableTexture::Create(4, 4, colour);
    GameObject* go = w.CreateGameObject("Block");
    go->setLocalPosition({pos.x, pos.y, 0});
    auto* sr = go->AddComponent<platform::SpriteRenderer>();
    sr->sprite = keep->spriteName();
    sr->size = {1, 1};
    sr->sortingOrder = order;
    return sr;
}

class RendererTest : public testing::Test {
  protected:
    render_test::Harness h;
    platform::World& w = *h.world;
};

TEST_F(RendererTest, SortingOrderDecidesThenHierarchyOrder) {
    std::shared_ptr<DrawableTexture> a, b, c;
    block(w, a, kRed, {0, 0}, 5);
    block(w, b, kBlue, {0, 0}, 1);  // later in the hierarchy but lower order: below red
    block(w, c, kGreen, {2, 0}, 0);
    block(w, b, kBlue, {2, 0}, 0);  // same order, later: on top of green
    h.frame();
    EXPECT_TRUE(near(h.pixel(270, 480), kRed)) << str(h.pixel(270, 480));
    EXPECT_TRUE(near(h.pixel(270 + 192, 480), kBlue)) << str(h.pixel(462, 480));
}

// The frame that ends by building a scene is not drawn: the old picture stays up until the
// new scene has run its first frame.
TEST_F(RendererTest, TheFrameThatBuildsASceneIsNotDrawn) {
    std::shared_ptr<DrawableTexture> red, blue;
    w.RegisterScene("Red", [&](platform::World& world) { block(world, red, kRed, {0, 0}, 0); });
    w.RegisterScene("Blue", [&](platform::World& world) { block(world, blue, kBlue, {0, 0}, 0); });
    const platform::sdl::FrameParts parts{*h.frontEnd, *h.device, h.input, w, *h.renderer, h.clock};
    auto frame = [&] {
        h.clock.advance(1.0 / 50.0);
        const bool drawn = platform::sdl::TickAndDraw(parts);
        if (drawn) h.frontEnd->present();
        return drawn;
    };
    w.LoadScene("Red");
    EXPECT_FALSE(frame()) << "Red is built at the end of this frame";
    EXPECT_TRUE(frame());
    EXPECT_TRUE(near(h.pixel(270, 480), kRed)) << str(h.pixel(270, 480));
    w.LoadScene("Blue");
    EXPECT_FALSE(frame());
    EXPECT_TRUE(near(h.pixel(270, 480), kRed)) << "the new scene is not shown before its frame";
    EXPECT_TRUE(frame());
    EXPECT_TRUE(near(h.pixel(270, 480), kBlue)) << str(h.pixel(270, 480));
    EXPECT_TRUE(frame());
}

// Sprites that stay put are kept in a layer with the paper; whatever changes about one (or
// about a sprite under it) shows on the very next frame.
TEST_F(RendererTest, SettledSpritesRedrawOnTheFrameTheyChange) {
    std::shared_ptr<DrawableTexture> a, b;
    auto* low = block(w, a, kRed, {0, 0}, 0);
    auto* high = block(w, b, kBlue, {1.5f, 0}, 1);
    const Rgba8 kDark{0, 0, 0, 255};
    h.frames(30);
    EXPECT_TRUE(near(h.pixel(270, 480), kRed)) << str(h.pixel(270, 480));
    const struct {
        std::function<void()> change;
        int x;
        Rgba8 want;
    } steps[] = {
        {[&] {
             low->color = Color{0, 0.5f, 0, 1};
         },
         270, kDark},  // a tint times red
        {[&] {
             low->gameObject()->setLocalPosition({-1.5f, 0, 0});
         },
         270, kPaper},
        {[&] {
             high->gameObject()->setLocalPosition({0, 0, 0});
         },
         270, kBlue},
        {[&] { high->gameObject()->SetActive(false); }, 270, kPaper},
        {[&] { low->sortingOrder = 2; }, 270 - 144, kDark},
    };
    int n = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(n++);
        h.frames(20);  // settled again
        step.change();
        h.frame();
        EXPECT_TRUE(near(h.pixel(step.x, 480), step.want)) << str(h.pixel(step.x, 480));
    }
}

TEST_F(RendererTest, InactiveObjectsAndDisabledComponentsAreNotDrawn) {
    std::shared_ptr<DrawableTexture> a, b;
    block(w, a, kRed, {-1, 0}, 0)->gameObject()->SetActive(false);
    block(w, b, kBlue, {1, 0}, 0)->setEnabled(false);
    h.frame();
    EXPECT_TRUE(near(h.pixel(270 - 96, 480), kPaper, 20)) << str(h.pixel(174, 480));
    EXPECT_TRUE(near(h.pixel(270 + 96, 480), kPaper, 20)) << str(h.pixel(366, 480));
}

TEST_F(RendererTest, DrawableTexturePixelsAreUploadedAgainAfterApply) {
    std::shared_ptr<DrawableTexture> t;
    block(w, t, kRed, {0, 0}, 0);
    h.frame();
    ASSERT_TRUE(near(h.pixel(270, 480), kRed));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) t->SetPixel(x, y, kBlue);
    EXPECT_EQ(t->GetPixel(1, 1), kBlue);
    h.frame();
    EXPECT_TRUE(near(h.pixel(270, 480), kRed)) << "not published before Apply";
    t->Apply();
    h.frame();
    EXPECT_TRUE(near(h.pixel(270, 480), kBlue)) << str(h.pixel(270, 480));
}

TEST_F(RendererTest, DrawableTextureCopiesAPicturesPixels) {
    auto t = DrawableTexture::FromPicture(h.resources, "art/ui/red_dot.svg", 40, 40);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 40);
    EXPECT_EQ(t->height(), 40);
    EXPECT_EQ(t->GetPixel(0, 0).a, 0) << "outside the dot is transparent";
    Rgba8 centre = t->GetPixel(20, 20);
    EXPECT_EQ(centre.a, 255);
    EXPECT_GT(centre.r, 200);
    EXPECT_LT(centre.g, 140);
    platform::LogCapture log;
    EXPECT_EQ(DrawableTexture::FromPicture(h.resources, "art/ui/none.svg"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("art/ui/none.svg"), std::string::npos);
}

TEST_F(RendererTest, StrokeRunsItsGradientFromFirstPointToLast) {
    auto* lr = w.CreateGameObject("Stroke")->AddComponent<platform::LineRenderer>();
    lr->positions = {{-2, 0}, {0, 0.001f}, {2, 0}};
    lr->colorGradient.colorKeys = {{0.f, Color{1, 0, 0, 1}}, {1.f, Color{0, 0, 1, 1}}};
    lr->width = 0.3f;
    h.frame();
    EXPECT_TRUE(near(h.pixel(270 - 190, 480), kRed, 20)) << str(h.pixel(80, 480));
    EXPECT_TRUE(near(h.pixel(270 + 190, 480), kBlue, 20)) << str(h.pixel(460, 480));
    // Round caps reach past the end points by half the width.
    EXPECT_FALSE(near(h.pixel(270 + 192 + 10, 480), kPaper, 20));
    EXPECT_TRUE(near(h.pixel(270 + 192 + 20, 480), kPaper, 20));
}

TEST_F(RendererTest, SharpTurnsLeaveNoCracksOnScreen) {
    // Zig-zags with sharp and gentle joins and both caps, drawn by the real rasterizer at
    // several sub-pixel offsets: every pixel whose centre is well inside the band must be
    // stroke-coloured (the software rasterizer puts vertices on whole pixels, which moves
    // edges by up to half a pixel each way).
    auto* lr = w.CreateGameObject("ZigZag")->AddComponent<platform::LineRenderer>();
    lr->colorGradient.colorKeys = {{0.f, Color{0, 0, 0, 1}}, {1.f, Color{0, 0, 0, 1}}};
    int cracks = 0;
    for (int shift = 0; shift < 12; ++shift) {
        const float off = 0.0137f * static_cast<float>(shift);
        std::vector<platform::Vec3> pts;
        for (int i = 0; i <= 8; ++i)
            pts.push_back({-2.45f + 0.55f * i + off,
                           (i % 2 ? -0.25f : 0.25f) + off + (i == 5 ? 0.6f : 0.0f)});
        lr->positions = pts;
        lr->width = shift % 2 ? 30.0f / 192 : 0.2f;
        h.frame();
        SDL_Surface* frame = h.frontEnd->readFrame();
        const float hw = lr->width * 96 / 2;
        for (int y = 400; y < 560; ++y)
            for (int x = 20; x < 520; ++x) {
                platform::Vec2 q{x + 0.5f, y + 0.5f};
                float best = 1e9f;
                for (size_t i = 0; i + 1 < pts.size(); ++i) {
                    platform::Vec2 a{270 + pts[i].x * 96, 480 - pts[i].y * 96};
                    platform::Vec2 b{270 + pts[i + 1].x * 96, 480 - pts[i + 1].y * 96};
                    platform::Vec2 ab = b - a;
                    float t = std::clamp(
                        ((q.x - a.x) * ab.x + (q.y - a.y) * ab.y) / (ab.x * ab.x + ab.y * ab.y),
                        0.0f, 1.0f);
                    best = std::min(best, platform::Vec2::distance(a + ab * t, q));
                }
                auto* px = static_cast<Uint8*>(frame->pixels) + y * frame->pitch + x * 4;
                if (best < hw - 1 && px[0] > 40) {
                    if (cracks < 5) ADD_FAILURE() << "crack at " << x << "," << y;
                    ++cracks;
                }
            }
        SDL_FreeSurface(frame);
    }
    EXPECT_EQ(cracks, 0);
}

// A long stroke is kept in layers and only its new end is drawn each frame; grown point by point
// it must look as the same stroke drawn whole at once, and cost far fewer triangles a frame.
TEST(RendererStroke, LongStrokeGrownPointByPointLooksAsDrawnWhole) {
    std::vector<platform::Vec3> spiral;
    for (int i = 0; i < 1300; ++i) {
        float t = static_cast<float>(i) * 0.02f;
        float r = 0.6f + 1.6f * static_cast<float>(i) / 1300;
        spiral.push_back({r * std::cos(t), 1.5f * r * std::sin(t), 0});
    }
    const platform::Gradient rainbow{{{0.f, Color{1, 0.4f, 0.3f, 1}},
                                      {0.5f, Color{0.3f, 0.8f, 0.5f, 1}},
                                      {1.f, Color{0.6f, 0.4f, 0.9f, 1}}},
                                     {{0.f, 1.f}, {1.f, 1.f}}};
    // Plain, and with an ink rim: the pieces drawn frame by frame must not show their joints.
    for (float rim : {0.0f, 0.026f}) {
        SCOPED_TRACE(rim);
        auto draw = [&](int from) {
            render_test::Harness h;
            auto* lr = h.world->CreateGameObject("Stroke")->AddComponent<platform::LineRenderer>();
            lr->colorGradient = rainbow;
            lr->outlineWidth = rim;
            lr->outlineColor = Color{0.14f, 0.19f, 0.29f, 1};
            for (int n = from; n <= static_cast<int>(spiral.size()); ++n) {
                lr->positions.assign(spiral.begin(), spiral.begin() + n);
                h.frame();
            }
            return std::make_pair(h.frontEnd->readFrame(), h.renderer->stats().lineVertices);
        };
        auto [whole, wholeVertices] = draw(static_cast<int>(spiral.size()));
        auto [grown, grownVertices] = draw(300);
        render_test::Diff d = render_test::compare(grown, whole, 8);
        EXPECT_LT(d.differing, 200) << "worst " << d.worst;
        EXPECT_LT(grownVertices * 2, wholeVertices);
        SDL_FreeSurface(whole);
        SDL_FreeSurface(grown);
    }
}

// A painted level makes a new drawable texture each time it is played; the renderer's copy
// of one goes when it ends, or every play would keep its own.
TEST(RendererPictures, AnEndedDrawableTextureLeavesNothingBehind) {
    render_test::Harness h;
    auto& pictures = h.renderer->pictures();
    const size_t before = pictures.rasterCount();
    for (int play = 0; play < 3; ++play) {
        auto tex = DrawableTexture::Create(64, 32, {255, 0, 0, 255});
        platform::sdl::SdlPictures::Picture drawn;
        ASSERT_TRUE(pictures.get(tex->spriteName(), 64, 32, false, drawn));
        pictures.endFrame();
        EXPECT_EQ(pictures.rasterCount(), before + 1) << "play " << play;
        const std::string name = tex->spriteName();
        tex.reset();
        pictures.endFrame();
        EXPECT_EQ(pictures.rasterCount(), before) << "play " << play;
        EXPECT_FALSE(pictures.get(name, 64, 32, false, drawn)) << "an ended texture draws nothing";
        pictures.endFrame();
    }
}

// Turning a finished picture into a texture costs a busy frame too much: it waits for a frame
// with room, a few frames at most, and one drawn before then is taken as it is, not made again.
TEST(RendererPictures, ABusyFrameLeavesFinishedPicturesToALaterOne) {
    render_test::Harness h;
    auto& pictures = h.renderer->pictures();
    pictures.setPrefetching(true);
    const std::string a = "art/ui/btn_next.svg", b = "art/ui/check.svg", c = "art/ui/btn_x2.svg";
    const size_t before = pictures.rasterCount();
    pictures.prefetch(a, 123, 45);
    pictures.prefetch(b, 60, 61);
    pictures.prefetch(c, 70, 30);
    auto allReady = [&] {
        return pictures.ready(a, 123, 45) && pictures.ready(b, 60, 61) && pictures.ready(c, 70, 30);
    };
    for (int i = 0; i < 500 && !allReady(); ++i) SDL_Delay(2);
    ASSERT_TRUE(allReady());

    pictures.endFrame(0);  // busy
    EXPECT_EQ(pictures.rasterCount(), before) << "left to a later frame";
    platform::sdl::SdlPictures::Picture drawn;
    ASSERT_TRUE(pictures.get(a, 123, 45, false, drawn));
    EXPECT_EQ(drawn.w, 123);
    EXPECT_EQ(pictures.rasterCount(), before + 1) << "taken as it is";

    pictures.endFrame(60 * 61 * 4 + 100);  // room for one of the two
    EXPECT_EQ(pictures.rasterCount(), before + 2);
    int frames = 0;
    while (pictures.rasterCount() < before + 3 && frames < 30) {
        pictures.endFrame(0);
        ++frames;
    }
    EXPECT_EQ(pictures.rasterCount(), before + 3) << "never taken while frames stay busy";
    EXPECT_GT(frames, 1) << "taken in a busy frame";
    for (int i = 0; i < 5; ++i) pictures.endFrame();
    EXPECT_EQ(pictures.rasterCount(), before + 3) << "a picture taken twice";
}

// Pictures hinted or hidden are made on the worker; the frame that first draws them finds
// them made instead of making them again.
TEST(RendererPictures, PicturesMadeAheadAreFoundWhenDrawn) {
    render_test::Harness h;
    auto& pictures = h.renderer->pictures();
    const std::string art = "art/ui/btn_next.svg";
    pictures.setPrefetching(true);
    const size_t before = pictures.rasterCount();
    pictures.prefetch(art, 123, 45);
    pictures.prefetch(art, 123, 45);  // once only
    for (int i = 0; i < 500 && pictures.rasterCount() == before; ++i) {
        SDL_Delay(2);
        pictures.endFrame();
    }
    ASSERT_EQ(pictures.rasterCount(), before + 1);
    platform::sdl::SdlPictures::Picture ahead, spot;
    ASSERT_TRUE(pictures.get(art, 123, 45, false, ahead));
    EXPECT_EQ(pictures.rasterCount(), before + 1);  // found, not made again
    ASSERT_TRUE(pictures.get(art, 124, 45, false, spot));
    EXPECT_EQ(ahead.w, 123);
    EXPECT_EQ(ahead.h, 45);

    // A level's template names its art and sizes: a hint per sprite with an explicit size,
    // scaled by the copy's scale and every scale on the way down.
    auto prefab = platform::Resources::ParsePrefab(
        nlohmann::json::parse(R"({"name": "L", "scale": [9, 9, 1], "components": [], "children": [
            {"name": "a", "components": [{"type": "SpriteRenderer", "sprite": "art/a.svg", "size": [2, 1]}]},
            {"name": "b", "scale": [0.5, -2, 1], "active": false, "children": [
                {"name": "c", "components": [{"type": "SpriteRenderer", "sprite": "art/c.svg", "size": [1, 1]}]}]},
            {"name": "d", "components": [{"type": "SpriteRenderer", "sprite": "art/d.svg"}]}]})"),
        "L.json", "L");
    h.resources.HintPictures(*prefab, 1.5f);
    auto hints = h.resources.TakePictureHints();
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_EQ(hints[0].sprite, "art/a.svg");
    EXPECT_EQ(hints[0].size, (platform::Vec2{3, 1.5f}));
    EXPECT_EQ(hints[1].sprite, "art/c.svg");
    EXPECT_EQ(hints[1].size, (platform::Vec2{0.75f, 3}));
    EXPECT_TRUE(h.resources.TakePictureHints().empty());
}

// A picture growing frame by frame (a panel scaling in) is drawn from a size made before, never
// stretched up much, instead of being rasterized at every size; a size held for a frame is
// made exactly. A
// picture drawn at two sizes every frame (one button art, two buttons) is exact at both.
TEST(RendererPictures, ChangingSizeIsScaledUntilItHolds) {
    render_test::Harness h;
    auto& pictures = h.renderer->pictures();
    pictures.setPrefetching(false);
    const std::string art = "art/ui/pill.svg";
    platform::sdl::SdlPictures::Picture pic;
    ASSERT_TRUE(pictures.get(art, 100, 40, false, pic));
    pictures.endFrame();
    const size_t made = pictures.rasterCount();
    for (int w = 110; w <= 200; w += 10) {
        ASSERT_TRUE(pictures.get(art, w, w * 2 / 5, false, pic));
        EXPECT_GE(pic.w * 5, w * 4) << "stretched up at " << w;
        EXPECT_NE(pic.w, w);
        pictures.endFrame();
    }
    // One size with room to grow made, not ten.
    EXPECT_LE(pictures.rasterCount(), made + 1);
    ASSERT_TRUE(pictures.get(art, 200, 80, false, pic));
    EXPECT_EQ(pic.w, 200);
    EXPECT_EQ(pic.h, 80);
    pictures.endFrame();

    for (int frame = 0; frame < 3; ++frame) {
        for (int w : {150, 250}) {
            ASSERT_TRUE(pictures.get(art, w, 60, false, pic));
            if (frame > 0) {
                EXPECT_EQ(pic.w, w) << "frame " << frame;
            }
        }
        pictures.endFrame();
    }
}

// Without threads (the browser) pictures asked for ahead wait for makeAhead, which the program
// calls after a frame; the frame that first draws them then finds them made.
TEST(RendererPictures, BetweenFramesPicturesAreMadeOnlyByMakeAhead) {
    render_test::Harness h;
    auto& pictures = h.renderer->pictures();
    using Mode = platform::sdl::SdlPictures::MakeAhead;
    const std::string next = "art/ui/btn_next.svg", hint = "art/ui/btn_round.svg";
    EXPECT_EQ(pictures.makeAhead(50), 0) << "only between frames";
    pictures.setMakeAhead(Mode::BetweenFrames);
    const size_t before = pictures.rasterCount();
    pictures.prefetch(next, 123, 45);
    pictures.prefetch(hint, 60, 61);
    pictures.endFrame();
    SDL_Delay(20);
    pictures.endFrame();
    EXPECT_EQ(pictures.rasterCount(), before) << "made by no one until asked";
    EXPECT_EQ(pictures.makeAhead(0), 0) << "no time, nothing made";
    EXPECT_EQ(pictures.makeAhead(1e-6), 1) << "the first is made whatever its cost";
    EXPECT_EQ(pictures.rasterCount(), before + 1);
    EXPECT_EQ(pictures.makeAhead(1000), 1);
    EXPECT_EQ(pictures.makeAhead(1000), 0);
    EXPECT_EQ(pictures.rasterCount(), before + 2);
    platform::sdl::SdlPictures::Picture p;
    ASSERT_TRUE(pictures.get(next, 123, 45, false, p));
    ASSERT_TRUE(pictures.get(hint, 60, 61, false, p));
    EXPECT_EQ(pictures.rasterCount(), before + 2) << "found, not made again";
    EXPECT_EQ(p.w, 60);
}

TEST_F(RendererTest, CanvasDrawsOverTheWorldAndClipsScrollLists) {
    std::shared_ptr<DrawableTexture> t;
    block(w, t, kRed, {0, 0}, 1000);
    GameObject* canvas = w.CreateGameObject("Canvas");
    canvas->AddComponent<platform::Canvas>();
    canvas->setLocalScale({1 / 192.f, 1 / 192.f, 1});
    GameObject* listGo = w.CreateGameObject("List", canvas);
    auto* list = listGo->AddComponent<platform::ScrollList>();
    list->viewportSize = {400, 400};
    list->rowHeight = 100;
    list->rowFactory = [this](GameObject* parent) {
        GameObject* row = w.CreateGameObject("Row", parent);
        auto* img = row->AddComponent<platform::Image>();
        img->size = {300, 90};
        img->color = Color{0, 0, 1, 1};
        return row;
    };
    list->SetRowCount(10);
    h.frame();
    // 400 canvas pixels are 200 screen pixels: the list spans y 380..580.
    EXPECT_TRUE(near(h.pixel(270, 455), kBlue)) << "the canvas is drawn after the world";
    EXPECT_TRUE(near(h.pixel(270, 385), kBlue)) << str(h.pixel(270, 385));
    // The fifth row (partly below the box) must be cut at the box's edge.
    EXPECT_TRUE(near(h.pixel(270, 590), kPaper, 20)) << str(h.pixel(270, 590));
}

TEST_F(RendererTest, MissingFontIsNamedAndTextFallsBackToTheSystemFont) {
    platform::LogCapture log;
    GameObject* canvas = w.CreateGameObject("Canvas");
    canvas->AddComponent<platform::Canvas>();
    canvas->setLocalScale({1 / 192.f, 1 / 192.f, 1});
    auto* text = w.CreateGameObject("Label", canvas)->AddComponent<platform::Text>();
    text->text = "MMMM";
    text->font = "fonts/missing.ttf";
    text->fontSize = 120;
    text->size = {800, 200};
    h.frames(2);
    int named = 0;
    for (const auto& line : log.lines())
        named += line.find("fonts/missing.ttf") != std::string::npos;
    EXPECT_EQ(named, 1);
    // Ink where the letters are: the text is still drawn.
    int inked = 0;
    for (int x = 200; x < 340; x += 2) inked += h.pixel(x, 480).r < 120;
    EXPECT_GT(inked, 5);
}

TEST_F(RendererTest, SetNativeSizeTakesThePicturesOwnSize) {
    auto* img = w.CreateGameObject("Icon")->AddComponent<platform::Image>();
    img->sprite = "art/ui/btn_round.svg";  // 190 x 202
    img->SetNativeSize();
    EXPECT_EQ(img->size.x, 190);
    EXPECT_EQ(img->size.y, 202);
    platform::LogCapture log;
    img->sprite = "art/ui/none.svg";
    img->SetNativeSize();
    EXPECT_EQ(img->size.x, 190) << "an unreadable picture keeps the old size";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("art/ui/none.svg"), std::string::npos);
}

TEST(RendererPictures, BadPicturesNameTheFileAndDrawTheFallback) {
    auto dir = std::filesystem::temp_directory_path() / "quillora-render-bad-pictures";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "corrupt.png") << "not a png at all";
    std::ofstream(dir / "corrupt.svg") << "<html>nope</html>";
    render_test::Harness h(540, 960, dir);
    platform::LogCapture log;
    const char* names[] = {"missing.png", "corrupt.png", "corrupt.svg"};
    float x = -1.5f;
    for (const char* n : names) {
        GameObject* go = h.world->CreateGameObject(n);
        go->setLocalPosition({x, 0, 0});
        auto* sr = go->AddComponent<platform::SpriteRenderer>();
        sr->sprite = n;
        sr->size = {1, 1};
        x += 1.5f;
    }
    h.frames(3);
    for (int i = 0; i < 3; ++i) {
        int count = 0;
        for (const auto& line : log.lines()) count += line.find(names[i]) != std::string::npos;
        EXPECT_EQ(count, 1) << names[i] << " is named once, not every frame";
        // The checker is magenta and white: the green channel is 0 or 255, red is 255.
        SDL_Color c = h.pixel(270 + static_cast<int>((-1.5f + 1.5f * i) * 96) - 30, 480 - 30);
        EXPECT_EQ(c.r, 255) << names[i] << " " << str(c);
        EXPECT_EQ(c.b, 255) << names[i] << " " << str(c);
        EXPECT_TRUE(c.g == 0 || c.g == 255) << names[i] << " " << str(c);
    }
    std::filesystem::remove_all(dir);
}

// Strings no longer drawn (a level's number, a counter) are let go beyond the cache's budget,
// counted with what each costs besides its pixels, while the one drawn every frame stays.
TEST(RendererText, IdleStringsStayWithinTheBudget) {
    render_test::Harness h;
    auto& text = h.renderer->text();
    using Align = platform::sdl::SdlText::Align;
    const std::string font = "fonts/Quicksand-Bold.ttf";
    const SDL_Color ink{40, 40, 40, 255};
    const auto* title = text.get(font, 40, "Level complete", 0, Align::Center, ink);
    ASSERT_TRUE(title);
    size_t most = 0;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(text.get(font, 40, "Level complete", 0, Align::Center, ink), title);
        ASSERT_TRUE(text.get(font, 24, "Level " + std::to_string(i), 0, Align::Left, ink));
        text.endFrame();
        most = std::max(most, text.heldBytes());
    }
    EXPECT_LT(text.cachedCount(), 1000u);
    // On top of the budget: the strings drawn in the last two frames (the title and two
    // numbers, under 100 KiB), which are not idle yet.
    EXPECT_LE(most, platform::sdl::SdlText::kKeepBytes + 128 * 1024);
    EXPECT_GT(most, platform::sdl::SdlText::kKeepBytes / 2) << "let go long before the budget";
}

// A string growing frame by frame (a popup scaling in) is drawn scaled from a size rendered
// before, never stretched up much, instead of being rendered at every size; once its size holds it
// is rendered exactly, and two labels of one string at two sizes each frame are both exact.
TEST(RendererText, ChangingSizeIsScaledUntilItHolds) {
    render_test::Harness h;
    auto& text = h.renderer->text();
    using Align = platform::sdl::SdlText::Align;
    const std::string font = "fonts/Quicksand-Bold.ttf", words = "Are you leaving?";
    const SDL_Color ink{40, 40, 40, 255};
    float scale = 0;
    const auto* first = text.getSizing(font, 20, words, 0, Align::Center, ink, scale);
    ASSERT_TRUE(first);
    EXPECT_EQ(scale, 1);
    text.endFrame();
    const size_t cached = text.cachedCount();
    for (int px = 22; px <= 40; px += 2) {
        const auto* r = text.getSizing(font, px, words, 0, Align::Center, ink, scale);
        ASSERT_TRUE(r);
        EXPECT_LE(scale, 1.25f) << "stretched up at " << px;
        EXPECT_GT(scale, 0.2f) << px;
        text.endFrame();
    }
    // One size with room to grow rendered, not ten.
    EXPECT_LE(text.cachedCount(), cached + 1);

    const auto* held = text.getSizing(font, 40, words, 0, Align::Center, ink, scale);
    text.endFrame();
    ASSERT_TRUE(held);
    EXPECT_EQ(scale, 1);
    const auto* exact = text.get(font, 40, words, 0, Align::Center, ink);
    EXPECT_EQ(held, exact);
    EXPECT_GT(exact->h, first->h * 3 / 2);

    // Sizes not rendered yet: new in the first frame, held from the second.
    for (int frame = 0; frame < 3; ++frame) {
        for (int px : {30, 50}) {
            ASSERT_TRUE(text.getSizing(font, px, words, 0, Align::Center, ink, scale));
            if (frame > 0) {
                EXPECT_EQ(scale, 1) << "frame " << frame << " at " << px;
            }
        }
        text.endFrame();
    }
}

// Texts of many sizes in one frame keep a font open per size; one closed to make room for
// others opens again, and every size draws the pixels of a font that only ever had that size.
TEST(RendererText, ManySizesDrawAsAFontOfThatSizeAlone) {
    render_test::Harness h;
    using Align = platform::sdl::SdlText::Align;
    const std::string font = "fonts/Quicksand-Bold.ttf", words = "Level 12 won!";
    const SDL_Color ink{40, 40, 40, 255};
    SDL_Renderer* sdl = h.frontEnd->renderer();
    auto drawn = [&](const platform::sdl::SdlText::Rendered* r) {
        std::vector<Uint8> px;
        if (!r) return px;
        SDL_SetRenderDrawColor(sdl, 255, 255, 255, 255);
        SDL_RenderClear(sdl);
        SDL_Rect dst{0, 0, r->w, r->h};
        SDL_RenderCopy(sdl, r->texture, nullptr, &dst);
        SDL_Surface* s = h.frontEnd->readFrame();
        for (int y = 0; y < r->h; ++y) {
            auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
            px.insert(px.end(), row, row + r->w * 4);
        }
        SDL_FreeSurface(s);
        return px;
    };
    auto& shared = h.renderer->text();
    std::vector<int> sizes;
    for (int px = 12; px <= 72; px += 3) sizes.push_back(px);  // more than are kept open
    for (int round = 0; round < 2; ++round)
        for (int px : sizes) {
            // A new string each time, so every one is rendered, not found in the cache.
            const std::string text = words + " " + std::to_string(round);
            const auto got = drawn(shared.get(font, px, text, 0, Align::Left, ink));
            platform::sdl::SdlText alone(sdl, h.resources);
            const auto want = drawn(alone.get(font, px, text, 0, Align::Left, ink));
            ASSERT_FALSE(want.empty()) << px;
            EXPECT_TRUE(got == want) << "round " << round << " at " << px << " px";
        }
}

}  // namespace

// A popup's panel drawn through its own layer: each frame, as drawn with the layer, is compared
// with the same frame drawn directly (the marker switched off for one frame).
class PopupLayerTest : public testing::Test {
  protected:
    render_test::Harness h;
    platform::World& w = *h.world;
    GameObject* panel = nullptr;
    platform::DrawnAsLayer* marker = nullptr;
    platform::Image *card = nullptr, *rays = nullptr, *gem = nullptr;
    platform::Text* count = nullptr;
    GameObject* check = nullptr;

    platform::Image* image(GameObject* parent, const std::string& sprite, platform::Vec2 pos,
                           platform::Vec2 size) {
        GameObject* go = w.CreateGameObject(sprite, parent);
        go->setLocalPosition({pos.x, pos.y, 0});
        auto* img = go->AddComponent<platform::Image>();
        img->sprite = sprite;
        img->size = size;
        img->preserveAspect = false;
        img->color = Color{1, 1, 1, 1};
        return img;
    }

    void SetUp() override {
        // What a layer draws, whatever the build's speed.
        h.renderer->setLayerTimeLeft(1e9);
        GameObject* canvas = w.CreateGameObject("Canvas");
        canvas->AddComponent<platform::Canvas>();
        canvas->setLocalScale({1 / 192.f, 1 / 192.f, 1});
        // A dim under the panel, so its soft edges are laid over something that is not white.
        image(canvas, "", {0, 0}, {1080, 1920})->color = Color{0.14f, 0.19f, 0.29f, 0.45f};
        panel = image(canvas, "art/ui/popup_panel.svg", {0, -40}, {860, 1000})->gameObject();
        marker = panel->AddComponent<platform::DrawnAsLayer>();
        rays = image(panel, "art/ui/gift_rays.svg", {0, 120}, {600, 600});
        GameObject* title = w.CreateGameObject("title", panel);
        title->setLocalPosition({0, 420, 0});
        auto* t = title->AddComponent<platform::Text>();
        t->text = "FREE GEMS";
        t->fontSize = 60;
        t->size = {700, 100};
        card = image(panel, "art/ui/login_day_open.svg", {-200, -250}, {220, 260});
        GameObject* c = w.CreateGameObject("count", card->gameObject());
        c->setLocalPosition({0, -78, 0});
        count = c->AddComponent<platform::Text>();
        count->text = "x10";
        count->fontSize = 44;
        count->size = {200, 60};
        check = image(card->gameObject(), "art/ui/check.svg", {86, 106}, {72, 72})->gameObject();
        check->SetActive(false);
        gem = image(panel, "art/ui/icon_gem.svg", {220, -250}, {140, 140});
    }

    // The frame just drawn against the same scene drawn directly, channels within `tolerance`.
    render_test::Diff againstDirect(int tolerance = 2) {
        SDL_Surface* layered = h.frontEnd->readFrame();
        marker->setEnabled(false);
        h.frame();
        SDL_Surface* direct = h.frontEnd->readFrame();
        marker->setEnabled(true);
        render_test::Diff d = render_test::compare(layered, direct, tolerance);
        SDL_FreeSurface(layered);
        SDL_FreeSurface(direct);
        return d;
    }
};

TEST_F(PopupLayerTest, SettledPanelIsCopiedAndDrawsTheSamePixels) {
    h.frames(5);
    // Copied from its layer: none of its pictures or strings is drawn again.
    h.frame();
    EXPECT_EQ(h.renderer->stats().images, 1) << "only the dim is drawn";
    EXPECT_EQ(h.renderer->stats().texts, 0);
    // Over its opaque panel the same bytes; its soft edges over the dim a step apart at most.
    render_test::Diff d = againstDirect();
    EXPECT_EQ(d.differing, 0) << "worst " << d.worst;
    EXPECT_EQ(h.renderer->stats().images, 5) << "the direct frame drew every part";
}

TEST_F(PopupLayerTest, WhatChangesShowsOnTheFrameItChanges) {
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"a string", [&] { count->text = "x250"; }},
        {"a picture", [&] { card->sprite = "art/ui/login_day_claimed.svg"; }},
        {"a child shown", [&] { check->SetActive(true); }},
        {"a colour",
         [&] {
             gem->color = Color{1, 0.4f, 0.4f, 1};
         }},
        {"an alpha", [&] { gem->color.a = 0.5f; }},
        {"a child moved",
         [&] {
             gem->gameObject()->setLocalPosition({150, -300, 0});
         }},
        {"a child hidden", [&] { card->gameObject()->SetActive(false); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        h.frames(10);  // settled in its layer again
        ASSERT_EQ(h.renderer->stats().images, 1) << "drawn from its layer";
        step.change();
        h.frame();
        render_test::Diff d = againstDirect();
        EXPECT_EQ(d.differing, 0) << "worst " << d.worst;
    }
}

TEST_F(PopupLayerTest, ALayerMadeOverSeveralFramesDrawsWhatItDrawsMadeWhole) {
    h.frames(5);
    ASSERT_EQ(h.renderer->stats().images, 1) << "drawn from its layer";
    // No frame has time to spare: a layer is made a third of its parts a frame.
    h.renderer->setLayerTimeLeft(-1e9);
    count->text = "x250";
    bool sliced = false;
    for (int i = 0; i < 20; ++i) {
        h.frame();
        const int parts = h.renderer->stats().layerParts;
        sliced = sliced || (parts > 0 && parts < 6);
        render_test::Diff d = againstDirect();
        EXPECT_EQ(d.differing, 0) << "frame " << i << ", worst " << d.worst;
    }
    EXPECT_TRUE(sliced) << "made whole in one frame";
    h.frame();
    EXPECT_EQ(h.renderer->stats().images, 1) << "in its layer again";
    render_test::Diff d = againstDirect();
    EXPECT_EQ(d.differing, 0) << "worst " << d.worst;
}

TEST_F(PopupLayerTest, APopupOpenedAgainAfterItsSurfacesWentBackIsLayeredAsBefore) {
    h.frames(5);
    ASSERT_EQ(h.renderer->stats().images, 1) << "drawn from its layer";
    // Closed long enough for the renderer to give its layer surfaces back.
    panel->SetActive(false);
    h.frames(150);
    panel->SetActive(true);
    count->text = "x20";
    h.frames(10);
    EXPECT_EQ(h.renderer->stats().images, 1) << "layered again";
    render_test::Diff d = againstDirect();
    EXPECT_EQ(d.differing, 0) << "worst " << d.worst;
}

TEST_F(PopupLayerTest, AChildTurningEveryFrameKeepsItsPlaceInTheOrder) {
    // The rays lie over the panel and under the title, the card and the gem.
    h.frames(5);
    int images = 0;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        rays->gameObject()->setLocalRotation(7.0f * static_cast<float>(i + 1));
        h.frame();
        images = h.renderer->stats().images;
        render_test::Diff d = againstDirect();
        EXPECT_EQ(d.differing, 0) << "worst " << d.worst;
    }
    // By then the parts under and over the rays are in two layers of their own.
    EXPECT_EQ(images, 2) << "the dim and the rays drawn, the rest copied";
}

// Its pictures are asked of the worker at their rest size only: made at every size the panel
// passes while it scales (none of which a frame draws), they kept the worker from the next
// level's art.
TEST_F(PopupLayerTest, ScalingPanelMakesNoPicturesAtTheSizesItPasses) {
    auto& pictures = h.renderer->pictures();
    pictures.setPrefetching(true);
    // One fitted into its box keeping its shape, as most of a popup's icons are.
    image(panel, "art/ui/item_gem.svg", {0, -420}, {200, 120})->preserveAspect = true;
    // Settled, with the hidden check mark made ahead too.
    auto settle = [&] {
        for (int i = 0; i < 100; ++i) {
            SDL_Delay(2);
            h.frame();
        }
    };
    settle();
    const size_t before = pictures.rasterCount();
    for (int i = 0; i < 12; ++i) {
        const float s = 0.35f + 0.05f * static_cast<float>(i);
        panel->setLocalScale({s, s, 1});
        h.frame();
        ASSERT_EQ(h.renderer->stats().images, 1) << "drawn from the layer at " << s;
    }
    settle();  // what the worker was given is made and taken in
    EXPECT_EQ(pictures.rasterCount(), before);
}

// While its layer waits for a frame with time, an opening popup is drawn directly: from the
// pictures and strings made at its rest size, scaled, not made again at each size it passes
// (each new size of a string cost its opening frames up to a millisecond).
TEST_F(PopupLayerTest, OpeningDrawnDirectlyMakesNothingAtTheSizesItPasses) {
    h.frames(5);  // shown at rest once: its pictures and strings made at their own sizes
    panel->SetActive(false);
    h.frames(5);
    auto& pictures = h.renderer->pictures();
    const size_t rasters = pictures.rasterCount();
    const size_t strings = h.renderer->text().cachedCount();
    h.renderer->setLayerTimeLeft(0);
    panel->SetActive(true);
    for (float s : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 1.1f}) {
        SCOPED_TRACE(s);
        panel->setLocalScale({s, s, 1});
        h.frame();
        if (s < 0.4f) {
            EXPECT_EQ(h.renderer->stats().images, 5) << "drawn directly, every part";
            EXPECT_EQ(h.renderer->stats().texts, 2);
        }
    }
    EXPECT_EQ(pictures.rasterCount(), rasters) << "a picture made at a size it passed";
    EXPECT_EQ(h.renderer->text().cachedCount(), strings) << "a string rendered at a size it passed";
    // At rest, the same pixels as ever.
    h.renderer->setLayerTimeLeft(1e9);
    panel->setLocalScale({1, 1, 1});
    h.frames(3);
    render_test::Diff d = againstDirect();
    EXPECT_EQ(d.differing, 0) << "worst " << d.worst;
}

TEST_F(PopupLayerTest, ScalingPanelIsItsLayerScaledAboutItsCentre) {
    h.frames(5);
    for (float s : {0.3f, 0.75f, 1.1f}) {
        SCOPED_TRACE(s);
        panel->setLocalScale({s, s, 1});
        h.frames(2);
        EXPECT_EQ(h.renderer->stats().images, 1) << "drawn from the layer";
        // One resampling of the whole panel in place of each picture resampled: a little
        // softer grown past its size, edges a pixel apart at most. Scaled about another point
        // (or not at all), its outline and strings would be many pixels off.
        render_test::Diff d = againstDirect(24);
        EXPECT_LT(d.differing * 40, d.total) << d.differing << " pixels, worst " << d.worst;
    }
    // Back at rest it is made again from exact sizes: the same pixels as drawn directly.
    panel->setLocalScale({1, 1, 1});
    h.frames(3);
    render_test::Diff d = againstDirect();
    EXPECT_EQ(d.differing, 0) << "worst " << d.worst;
}
