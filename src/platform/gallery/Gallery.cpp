/*
 * Builds a demonstration scene in code: line strokes and sprites in world units, then a canvas of
 * texts, images, buttons and a scroll list in reference pixels. RegisterGallery() hands build() to
 * the world as the scene's builder. The small helpers create an object with its component and
 * return the component, so build() can adjust it afterwards. Motion comes from an Animator for the
 * star and from ShineSweep for the button's shine, while GalleryRow fills the list's rows as they
 * are asked for.
 */
#include "platform/gallery/Gallery.h"

#include <cmath>
#include <numbers>
#include <string>

#include "platform/Animator.h"
#include "platform/World.h"
#include "platform/render/DrawLook.h"
#include "platform/render/Renderers.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/UI.h"

namespace platform::gallery {
namespace {

constexpr uint32_t kInk = 0x24304A, kCoral = 0xFF6B5A, kTeal = 0x2BB3A6, kSunflower = 0xFFC83D,
                   kSky = 0xBFE8F5, kMuted = 0x7A8499;
constexpr float kPi = std::numbers::pi_v<float>;

// The position is relative to the parent, in reference pixels under the canvas. The layer is set
// here on each object, so UI made through the helpers shares the canvas's layer.
GameObject* uiObject(World& w, GameObject* parent, const char* name, Vec2 pos) {
    GameObject* go = w.CreateGameObject(name, parent);
    go->layer = GameObject::kUILayer;
    go->setLocalPosition({pos.x, pos.y, 0});
    return go;
}

Image* image(World& w, GameObject* parent, const char* name, Vec2 pos, const std::string& sprite,
             Vec2 size) {
    auto* img = uiObject(w, parent, name, pos)->AddComponent<Image>();
    img->sprite = sprite;
    img->size = size;
    return img;
}

// The box is the text's area, which alignment works against; the default of 900 by 120 suits a
// centred single line.
Text* label(World& w, GameObject* parent, const char* name, Vec2 pos, const std::string& text,
            float fontSize, uint32_t colour = kInk, Vec2 box = {900, 120}) {
    auto* t = uiObject(w, parent, name, pos)->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = Color::rgb(colour);
    t->size = box;
    return t;
}

// Two keys, at 0 and 1, blend from the first colour at the line's start to the second at its end.
Gradient gradient(uint32_t from, uint32_t to) {
    Gradient g;
    g.colorKeys = {{0.0f, Color::rgb(from)}, {1.0f, Color::rgb(to)}};
    return g;
}

LineRenderer* stroke(World& w, const char* name, std::vector<Vec3> points, Gradient g) {
    auto* lr = w.CreateGameObject(name)->AddComponent<LineRenderer>();
    lr->positions = std::move(points);
    lr->colorGradient = std::move(g);
    // Strokes live outside the canvas, so a width of 30 reference pixels is converted to world
    // units here.
    lr->width = 30.0f / kCanvasPixelsPerUnit;
    return lr;
}

// A round button with its icon and a label under it, as at the bottom of the play screen.
Button* roundButton(World& w, GameObject* parent, const char* name, Vec2 pos,
                    const std::string& disc, const std::string& icon, const std::string& caption) {
    GameObject* go = uiObject(w, parent, name, pos);
    auto* bg = go->AddComponent<Image>();
    bg->sprite = disc;
    bg->size = {190, 202};
    auto* b = go->AddComponent<Button>();
    image(w, go, "Icon", {0, 6}, icon, {100, 100});
    label(w, go, "Label", {0, -140}, caption, 40, kInk, {260, 60});
    return b;
}

// The star's looping state, as data: a turn with a breathing scale and a wink of alpha.
constexpr const char* kStarStates = R"({
  "Spin": {"length": 1.6, "loop": true,
    "tracks": [
      {"property": "rotation", "keys": [[0, 0], [0.8, -30], [1.6, 0]]},
      {"property": "scale", "keys": [[0, [1, 1]], [0.4, [1.15, 1.15]], [0.8, [1, 1]],
                                     [1.2, [0.9, 0.9]], [1.6, [1, 1]]]},
      {"property": "alpha", "keys": [[0, 1], [1.2, 1], [1.4, 0.6], [1.6, 1]]}
    ]}
})";

// Sweeps the shine band across its picture every 1.6 seconds.
class ShineSweep : public Component {
  public:
    void Update() override {
        if (auto* img = GetComponent<Image>()) {
            // Turns the running time into a phase from 0 up to but not including 1: at 2.0 seconds
            // the remainder is 0.4, which gives 0.25.
            float t = std::fmod(world().time().time, 1.6f) / 1.6f;
            img->material.SetFloat("_TimeController", t);
        }
    }
};

// One visible row of the list. The row factory must set both pointers before the first reload,
// which uses them unchecked.
class GalleryRow : public Component, public ScrollRow {
  public:
    Text* caption = nullptr;
    Image* dot = nullptr;
    // A row object may be given another index later, so whatever depends on the index is set anew
    // here. Index 4 reads "Row 5" and takes the teal dot, as 4 % 3 is 1.
    void ReloadRow(ScrollList&, int rowIndex) override {
        caption->text = "Row " + std::to_string(rowIndex + 1);
        static const char* const dots[] = {"art/ui/confetti_dot_coral.svg",
                                           "art/ui/confetti_dot_teal.svg",
                                           "art/ui/confetti_dot_sunflower.svg"};
        dot->sprite = dots[rowIndex % 3];
    }
};

void build(World& w) {
    // Strokes: a short one, a long wavy one of 1,000 points and a sharp zig-zag.
    stroke(w, "ShortStroke", {{1.15f, 2.05f}, {1.75f, 2.4f}, {2.45f, 2.3f}},
           gradient(kCoral, kSunflower));
    std::vector<Vec3> wave;
    for (int i = 0; i < 1000; ++i) {
        // Dividing by 999 rather than 1000 makes the last of the 1,000 points land exactly on u =
        // 1.
        float u = static_cast<float>(i) / 999.0f;
        // x runs from -2.45 to 2.15, and y swings 0.22 around 3.0 through two and a half periods,
        // since 5 pi is 2.5 full turns.
        wave.push_back({-2.45f + 4.6f * u, 3.0f + 0.22f * std::sin(u * 5 * kPi)});
    }
    Gradient rainbow;
    rainbow.colorKeys = {
        {0.0f, Color::rgb(kTeal)}, {0.5f, Color::rgb(kSky)}, {1.0f, Color::rgb(kCoral)}};
    stroke(w, "WavyStroke", wave, rainbow);
    std::vector<Vec3> zig;
    // Seven points make six straight legs: x goes from -2.45 to 0.85 while y alternates between
    // 2.5 and 2.0.
    for (int i = 0; i <= 6; ++i)
        zig.push_back({-2.45f + 0.55f * static_cast<float>(i), i % 2 ? 2.0f : 2.5f});
    stroke(w, "ZigZagStroke", zig, gradient(kInk, 0x5B6FA8));

    // Sprites in the world: a pen at the wave's end, tilted as it follows the finger.
    auto* pen = w.CreateGameObject("Pen");
    pen->setLocalPosition({2.42f, 3.28f, 0});
    pen->setLocalRotation(-10);
    auto* penSprite = pen->AddComponent<SpriteRenderer>();
    penSprite->sprite = "art/pens/pen0.svg";
    penSprite->sortingOrder = 20;
    auto* star = w.CreateGameObject("SpinningStar");
    star->setLocalPosition({1.6f, -1.93f, 0});
    star->AddComponent<SpriteRenderer>()->sprite = "art/ui/star_on.svg";
    auto* animator = star->AddComponent<Animator>();
    animator->states = Animator::parseStates(nlohmann::json::parse(kStarStates));
    // The name must match a key of the parsed states, here the one state in kStarStates.
    animator->defaultState = "Spin";

    // The canvas: children in reference pixels.
    GameObject* canvas = w.CreateGameObject("Canvas");
    canvas->layer = GameObject::kUILayer;
    canvas->AddComponent<Canvas>();
    // Scaling the canvas by this factor lets its children use pixels: a child at x = 290 sits 290
    // / kCanvasPixelsPerUnit world units from the canvas's centre line.
    const float px = 1.0f / kCanvasPixelsPerUnit;
    canvas->setLocalScale({px, px, 1});

    // Top bar: the title pill and the gem counter.
    image(w, canvas, "TitlePill", {-290, 810}, "art/ui/pill.svg", {320, 102});
    label(w, canvas, "Title", {-290, 816}, "GALLERY", 52, kInk, {300, 90});
    image(w, canvas, "GemPill", {290, 810}, "art/ui/pill_wide.svg", {320, 102});
    image(w, canvas, "Gem", {200, 816}, "art/ui/icon_gem.svg", {64, 64});
    label(w, canvas, "Gems", {310, 816}, "120", 52, kInk, {160, 90});
    label(w, canvas, "Subtitle", {0, 690}, "Every control and renderer feature", 40, kMuted);

    // Text sizes.
    const float sizes[] = {88, 64, 48, 36, 28};
    // Kept in the same order and length as the sizes above, because the loop walks the two lists
    // in step.
    const char* const names[] = {"Title", "Heading", "Body", "Caption", "Small"};
    int nameIndex = 0;
    float y = 230;
    for (float s : sizes) {
        auto* t = label(w, canvas, "TextSample", {-250, y},
                        std::string(names[nameIndex++]) + " " + std::to_string(static_cast<int>(s)),
                        s, kInk, {560, s * 1.4f});
        t->alignment = Text::Align::Left;
        // The step down grows with the font size: 88 moves y by 124, from 230 to 106, and 64 then
        // moves it by 94, to 12. After the last size y is -170, where the right-aligned sample
        // follows.
        y -= s * 1.25f + 14;
    }
    auto* right = label(w, canvas, "RightAligned", {-250, y - 6}, "muted, right aligned", 32,
                        kMuted, {560, 50});
    // The box is 560 wide and centred at the same x as the samples above, so the text ends at that
    // column's right edge.
    right->alignment = Text::Align::Right;

    // The shine sweep over the wide Next button.
    auto* next = image(w, canvas, "ShinyNext", {-250, -370}, "art/ui/btn_next.svg", {520, 120});
    next->material.shader = "Shine";
    next->material.SetFloat("_Width", 0.22f);
    // The sweep looks for the Image on its own object, so it has to be attached to the button
    // picture itself.
    next->gameObject()->AddComponent<ShineSweep>();
    label(w, canvas, "NextLabel", {-250, -364}, "NEXT +10", 56, 0xFFFFFF, {500, 90});

    // A recycling scroll list.
    GameObject* listGo = uiObject(w, canvas, "ScrollList", {290, 0});
    auto* frame = listGo->AddComponent<Image>();
    frame->sprite = "art/ui/popup_panel_small.svg";
    frame->size = {440, 560};
    // The panel picture is stretched to 440 by 560 instead of keeping its own proportions.
    frame->preserveAspect = false;
    auto* list = listGo->AddComponent<ScrollList>();
    list->viewportSize = {400, 500};
    list->rowHeight = 110;
    // Makes one row object with its parts but no content; ReloadRow() supplies the text and the
    // dot. The lambda holds the world by reference because the list may call it after build() has
    // returned.
    list->rowFactory = [&w](GameObject* parent) {
        GameObject* row = uiObject(w, parent, "Row", {0, 0});
        auto* bg = row->AddComponent<Image>();
        bg->sprite = "art/ui/pill_wide.svg";
        // At 96 high in a row height of 110, the pill leaves 14 pixels between neighbouring rows.
        bg->size = {360, 96};
        bg->preserveAspect = false;
        auto* r = row->AddComponent<GalleryRow>();
        // The empty sprite is a placeholder until the row gets its index.
        r->dot = image(w, row, "Dot", {-120, 4}, "", {26, 26});
        r->caption = label(w, row, "Caption", {30, 4}, "", 40, kInk, {220, 70});
        r->caption->alignment = Text::Align::Left;
        return row;
    };
    list->SetRowCount(40);
    // 55 is half of the row height, so the list is shown scrolled by half a row, with a row cut at
    // its edge.
    list->SetScrollOffset(55);

    // Buttons in each state, at the bottom.
    roundButton(w, canvas, "NormalButton", {-390, -740}, "art/ui/btn_round_yellow.svg",
                "art/ui/icon_hint.svg", "NORMAL");
    auto* pressed = roundButton(w, canvas, "PressedButton", {-130, -740}, "art/ui/btn_round.svg",
                                "art/ui/icon_pen.svg", "PRESSED");
    // Shows the pressed look in a still scene, without a pointer held on the button.
    pressed->gameObject()->AddComponent<render::PressedLookPreview>();
    roundButton(w, canvas, "TealButton", {130, -740}, "art/ui/btn_round.svg",
                "art/ui/icon_levels.svg", "LEVELS");
    auto* disabled = roundButton(w, canvas, "DisabledButton", {390, -740}, "art/ui/btn_round.svg",
                                 "art/ui/icon_settings.svg", "DISABLED");
    disabled->interactable = false;
    // A child of the pressed button, so its position counts from that button's centre and it moves
    // along with it.
    image(w, pressed->gameObject(), "RedDot", {66, 70}, "art/ui/red_dot.svg", {40, 40});

    // Part of the scene's construction, so the toast appears again whenever the scene is built.
    w.device().showToast(kToastMessage);
}

}  // namespace

// Only registers the builder under the scene's name; no object is created until the world builds
// that scene.
void RegisterGallery(World& world) {
    world.RegisterScene(kSceneName, build);
}

}  // namespace platform::gallery
