/*
 * Builds the scenes of a chain of star-joining levels in code: a loader, the numbered levels and a
 * closing screen. A level scene combines a template loaded by number with the sky, the drawing
 * tools and a canvas of buttons. The template's checker is the link between them: it supplies the
 * hint and receives the buttons that change places at the win. If the template can't be loaded,
 * the scene is still built, so the player keeps a way back.
 */
#include "screens/SceneLevelScenes.h"

#include "app/GameManager.h"
#include "app/UserDataManager.h"
#include "level/DrawLine.h"
#include "level/SceneLevels.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/render/Renderers.h"
#include "screens/UiBuild.h"

using namespace ui;
using platform::GameObject;

namespace scenelevels {

namespace {

constexpr const char* kTemplateFolder = "SceneLevels/Level";

GameObject* canvasOf(platform::World& w) {
    GameObject* canvas = w.CreateGameObject("Canvas");
    canvas->layer = GameObject::kUILayer;
    // Children are laid out in canvas pixels, and this scale turns them into world units. Depth
    // stays at 1.
    canvas->setLocalScale(
        {1 / platform::kCanvasPixelsPerUnit, 1 / platform::kCanvasPixelsPerUnit, 1});
    canvas->AddComponent<platform::Canvas>();
    return canvas;
}

// The night sky behind every scene of the chain.
void sky(platform::World& w) {
    auto* sr = w.CreateGameObject("sky")->AddComponent<platform::SpriteRenderer>();
    sr->sprite = "art/scenes/sky.svg";
    sr->size = {12, 12};
    // Far below the pen's 30, so the sky stays behind it.
    sr->sortingOrder = -10;
}

// A wide pill with a label.
GameObject* pillButton(GameObject* parent, const std::string& name, const std::string& label,
                       Vec2 pos, Vec2 size, std::function<void()> onClick, uint32_t color = kInk) {
    GameObject* b = button(parent, name, "art/ui/pill.svg", pos, size, std::move(onClick));
    b->GetComponent<platform::Image>()->preserveAspect = false;
    // The font follows the height of the pill: 100 gives 42 and 140 gives 58.8. The text box is 40
    // narrower and 20 lower than the pill, which keeps the label off its rim.
    text(b, "label", label, {0, 4}, size.y * 0.42f, color, {size.x - 40, size.y - 20});
    return b;
}

void homeButton(GameObject* canvas) {
    pillButton(canvas, "btnHome", "BACK", {-380, 830}, {240, 100},
               [] { platform::World::current().LoadScene("GamePlay"); });
}

// The stroke, drawn with the player's pen as in the main game.
void stroke(platform::World& w) {
    // The main game's owners of the pens and the profile may not be up when the chain is the
    // first thing a run opens.
    GameManager::Instance();
    UserDataManager& users = UserDataManager::Instance();
    // Loads only when there is no profile yet. Loading over one already in use could drop changes
    // that haven't been saved.
    if (!users.GetService()) users.Load();
    GameObject* pen = w.CreateGameObject("sprPen");
    GameObject* penArt = w.CreateGameObject("art", pen);
    // The picture is a child moved up and to the right, so the pen object's own position marks a
    // point at its lower left rather than its middle.
    penArt->setLocalPosition({0.3f, 0.3f, 0});
    auto* penSr = penArt->AddComponent<platform::SpriteRenderer>();
    penSr->size = {0.75f, 0.75f};
    penSr->sortingOrder = 30;
    // Hidden from the start; DrawLine gets the reference below and controls the pen from there.
    pen->SetActive(false);
    auto* draw = w.CreateGameObject("DrawLine")->AddComponent<DrawLine>();
    draw->lineTemplate = w.resources().LoadPrefab("Prefabs/Line");
    draw->Pen = pen;
}

}  // namespace

std::string LevelSceneName(int n) {
    return "SceneLevel" + std::to_string(n);
}

int CountLevels(platform::World& w) {
    // Counts up from 1 and stops at the first missing number: templates 1, 2 and 4 give 2. Level
    // files must therefore be numbered without gaps.
    int n = 0;
    while (w.resources().exists("templates/" + std::string(kTemplateFolder) + std::to_string(n + 1) + ".json")) ++n;
    return n;
}

void BuildLevelScene(platform::World& w, int n) {
    sky(w);
    stroke(w);
    GameObject* level = nullptr;
    try {
        level = w.Instantiate(*w.resources().LoadPrefab(kTemplateFolder + std::to_string(n)));
    } catch (const std::exception& e) {
        // A template that fails to load is only logged, and level stays null for the checks below.
        platform::Log::write(std::string("Scene level ") + std::to_string(n) + ": " + e.what());
    }
    GameObject* canvas = canvasOf(w);
    homeButton(canvas);
    auto* label = text(canvas, "levelnumber", "", {0, 830}, 64, kWhite);
    label->gameObject()->AddComponent<levelnumber>();
    text(canvas, "prompt", "Join the stars. Keep off the planets.", {0, 720}, 40, 0xC9D3F0);
    // Stays null when the level failed to load or has no checker, so every use below tests it
    // first.
    checker* judge = nullptr;
    if (level)
        if (GameObject* c = level->find("checker")) judge = c->GetComponent<checker>();
    // Created before the buttons because the retry and next handlers capture this pointer.
    auto* nav = canvas->AddComponent<NEXTlevel>();
    // Hint and retry share a row that makes way for Next at the win.
    GameObject* controls = node(canvas, "controls", {0, -560});
    pillButton(controls, "btnHint", "HINT", {-220, 0}, {320, 120}, [judge] {
        if (judge)
            if (auto* h = judge->GetComponent<hint>()) h->hinton();
    });
    pillButton(controls, "btnRestart", "RETRY", {220, 0}, {320, 120}, [nav] { nav->restart(); });
    // Has the same height on screen as the hint and retry row, so only one of the two should be
    // visible at a time.
    GameObject* next = pillButton(canvas, "btnNext", "NEXT", {0, -560}, {520, 140},
                                  [nav] { nav->nextlevel(); }, kTeal);
    if (judge) {
        // The checker gets both the row and the next button, so it can swap them when the level is
        // won.
        judge->hintbutton = controls;
        judge->nextlevelbutton = next;
    } else {
        // Without a checker nothing can report a win, so the next button is put away and hint does
        // nothing, while retry and back still work.
        next->SetActive(false);
    }
}

void BuildDoneScene(platform::World& w) {
    sky(w);
    GameObject* canvas = canvasOf(w);
    homeButton(canvas);
    text(canvas, "title", "Every constellation found!", {0, 300}, 72, kWhite, {980, 200});
    text(canvas, "sub", "The night sky is complete.", {0, 160}, 44, 0xC9D3F0);
    pillButton(canvas, "btnAgain", "PLAY AGAIN", {0, -300}, {560, 140}, [] {
        auto& world = platform::World::current();
        // The stored level goes back to 1 before the scene is loaded, so the new run doesn't start
        // from the old progress.
        world.settings().SetInt("level", 1);
        world.LoadScene(1);
    }, kTeal);
    pillButton(canvas, "btnMain", "BACK TO THE GAME", {0, -500}, {640, 140},
               [] { platform::World::current().LoadScene("GamePlay"); });
}

void BuildLoaderScene(platform::World& w) {
    sky(w);
    // No canvas is made here: the scene holds just the sky and this component, which takes over
    // from there.
    w.CreateGameObject("levelloadder")->AddComponent<levelloadder>();
}

}  // namespace scenelevels
