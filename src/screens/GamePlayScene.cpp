/*
 * Builds the play scene once, in code: first the objects that live in world units (level area,
 * tutorial hand, pen, stroke), then a canvas measured in pixels with the controls and popups on
 * it. The canvas carries the GamePlayManager, and each widget it needs to reach later is stored in
 * one of its public fields as it is made. Taps travel the other way, from a button's lambda
 * through gp() to a manager method. Two small components, ShowWhileHidden and MakeRoomForBanner,
 * adjust visibility and height in LateUpdate. The pen shop and the settings screen must be built
 * before the gem offers, which add buttons to both.
 */
#include "screens/GamePlayScene.h"

#include <cmath>

#include "ads/AdsManager.h"
#include "app/GameManager.h"
#include "level/DrawLine.h"
#include "level/StrokeLook.h"
#include "platform/Animator.h"
#include "platform/render/Renderers.h"
#include "platform/ui/HorizontalLayout.h"
#include "platform/ui/ScrollList.h"
#include "screens/ConfettiBurst.h"
#include "screens/EffectUpScore.h"
#include "screens/EscapeManager.h"
#include "screens/GamePlayManager.h"
#include "screens/GemOfferScreens.h"
#include "screens/LoginScreens.h"
#include "screens/SceneLevelScenes.h"
#include "screens/Shining.h"
#include "screens/UILevelController.h"
#include "screens/UIPenColtroller.h"
#include "screens/UISettingController.h"
#include "screens/UiBuild.h"

using namespace ui;
using platform::GameObject;
using platform::Ref;

namespace {

// Looks the manager up at the moment of the call. The button lambdas go through it instead of
// capturing a pointer, so they hold nothing of the manager between taps.
GamePlayManager* gp() {
    return GamePlayManager::Instance();
}

// A panel drawn to its whole box (popup panels stretch to the screen they frame).
platform::Image* stretched(platform::Image* img) {
    img->preserveAspect = false;
    return img;
}

// A pill button drawn to its whole box.
GameObject* pill(GameObject* parent, const std::string& name, const std::string& sprite, Vec2 pos,
                 Vec2 size, std::function<void()> onClick) {
    // The Image that button() puts on the object is used without a null check here and in the
    // other builders, so button() must go on adding one even when it is given an empty sprite
    // name.
    GameObject* b = button(parent, name, sprite, pos, size, std::move(onClick));
    b->GetComponent<platform::Image>()->preserveAspect = false;
    return b;
}

// Shows `target` only while `other` is hidden: the play prompt and the bottom controls make way
// for the win message and the Next button.
class ShowWhileHidden : public platform::Component {
  public:
    Ref<GameObject> other, target;
    void LateUpdate() override {
        // The target's active flag is rewritten at each LateUpdate from the other's own flag, so a
        // SetActive on the target from elsewhere lasts until the next pass. To hide the target,
        // show the other object.
        if (target && other) target->SetActive(!other->activeSelf());
    }
};

// The component goes on a host apart from the target, because it has to keep running after it has
// hidden the target. Both uses pass the canvas as host.
void showWhileHidden(GameObject* host, GameObject* target, GameObject* other) {
    auto* c = host->AddComponent<ShowWhileHidden>();
    c->target = target;
    c->other = other;
}

// Lifts the bottom controls above the banner while one shows, so it never covers them.
class MakeRoomForBanner : public platform::Component {
  public:
    std::vector<std::pair<Ref<GameObject>, float>> targets;  // object, its y without a banner
    void LateUpdate() override {
        // With no AdsManager the lift is 0 and the controls rest at their stored heights.
        float lift = AdsManager::instance ? AdsManager::instance->BannerHeight() : 0.0f;
        for (auto& [go, y] : targets)
            if (go) {
                // The height is worked out from the stored y and not from the current one, so the
                // lift doesn't add up frame after frame. With a stored y of -560 and a banner 150
                // high the object sits at -410, and it returns to -560 when the banner goes. Code
                // that moves a target's y must change the stored value too; x and z are left as
                // they are.
                platform::Vec3 p = go->localPosition();
                go->setLocalPosition({p.x, y + lift, p.z});
            }
    }
};

// A round control with an icon and a label under it.
GameObject* roundButton(GameObject* parent, const std::string& name, const std::string& disc,
                        const std::string& icon, const std::string& label, Vec2 pos,
                        std::function<void()> onClick, platform::Image** iconOut = nullptr) {
    // The disc is 202 high, so its lower edge is at -101. The label box, 60 high and centred on
    // -138, starts at -108 and so clears the disc.
    GameObject* b = button(parent, name, disc, pos, {190, 202}, std::move(onClick));
    auto* ic = image(b, "icon", icon, {0, 6}, {110, 110});
    // A caller that has to reach the icon later passes iconOut, as the pen button does to fill
    // imgIconPencil; others leave it null.
    if (iconOut) *iconOut = ic;
    text(b, "label", label, {0, -138}, 40, kInk, {260, 60});
    return b;
}

// The common base of the popups: an empty root with a 45% ink panel over the full 1080 by 1920
// canvas. Callers hang their own panel on the root and switch the root on or off, so the shade
// comes and goes with the popup.
GameObject* dim(GameObject* parent, const std::string& name) {
    GameObject* root = node(parent, name);
    panel(root, "dim", Color::rgb(kInk, 0.45f), {0, 0}, {1080, 1920});
    return root;
}

// Adds a looping scale animation that goes from 1 to amount at half the length and back to 1. The
// first and last keys are equal, so the loop has no jump: the hand, with length 0.8 and amount
// 0.92, is smallest at 0.4 and full size again at 0.8. The state is also the default one.
platform::Animator* pulse(GameObject* go, const std::string& state, float length, float amount) {
    auto* a = go->AddComponent<platform::Animator>();
    platform::AnimationState st;
    st.length = length;
    st.loop = true;
    platform::AnimationTrack tr;
    tr.property = platform::AnimationTrack::Property::Scale;
    tr.keys = {{0, {1, 1, 1}, 0, {}, false},
               {length / 2, {amount, amount, 1}, 0, {}, false},
               {length, {1, 1, 1}, 0, {}, false}};
    st.tracks.push_back(tr);
    a->states[state] = st;
    a->defaultState = state;
    return a;
}

// A large popup: dim, white panel, coral title pill on its top edge, round close in its corner.
GameObject* bigPopup(GameObject* canvas, const std::string& name, const std::string& title,
                     Vec2 pos, Vec2 size, std::function<void()> onClose, GameObject** panelOut) {
    // The root is returned for showing and hiding, while panelOut receives the panel that the
    // content belongs on. The panel must keep the name "panel", since BuildGemOfferScreens finds
    // it by that name to add its buttons.
    GameObject* root = dim(canvas, name);
    GameObject* p =
        stretched(image(root, "panel", "art/ui/popup_panel.svg", pos, size, true))->gameObject();
    // Title and close button are placed from the panel's size, so they follow its edges. For the
    // 960 by 1560 pen shop the title is centred at y 770 and the close button at (450, 760).
    GameObject* head =
        image(p, "title", "art/ui/title_pill.svg", {0, size.y / 2 - 10}, {500, 104})->gameObject();
    text(head, "label", title, {0, 6}, 60, kWhite, {460, 90});
    button(p, "btnClose", "art/ui/btn_close_round.svg", {size.x / 2 - 30, size.y / 2 - 20},
           {130, 136}, std::move(onClose));
    p->AddComponent<platform::DrawnAsLayer>();
    *panelOut = p;
    return root;
}

// Builds the pen shop hidden, with its stroke sample and a factory for pen cards. The factory is
// stored here and not run; the cards come into being when it is called.
void BuildPenShop(GameObject* canvas, GamePlayManager& m) {
    GameObject* p = nullptr;
    GameObject* root = bigPopup(
        canvas, "penColtroller", "PENS", {0, -90}, {960, 1560}, [] { gp()->CloseShopPen(); }, &p);
    auto* shop = root->AddComponent<UIPenColtroller>();
    // The stroke sample: a gentle wave of dabs in the pen's own colours.
    GameObject* preview = node(p, "preview", {0, 610});
    constexpr int kDabs = 48;
    for (int i = 0; i < kDabs; ++i) {
        // Dividing by kDabs - 1 makes the last dab land exactly on t = 1, so the wave runs the
        // full way from x -340 to 340. Neighbours are about 14.5 pixels apart and 40 wide, so they
        // overlap into one stroke.
        float t = static_cast<float>(i) / (kDabs - 1);
        float x = -340 + 680 * t;
        // One full sine period, shifted by half a turn: the wave starts at 0, reaches -26 at a
        // quarter of the way, 26 at three quarters, and ends at 0 again.
        float y = 26 * std::sin(t * 6.2832f + 3.1416f);
        auto* dab =
            image(preview, "dab" + std::to_string(i), "art/ui/dot_white.svg", {x, y}, {40, 40});
        shop->previewDabs.emplace_back(dab);
    }
    shop->previewName = text(p, "penName", "", {0, 525}, 42, kMuted, {600, 60});
    shop->content = node(p, "content", {0, 330});
    shop->rowTemplate = [](GameObject* parent) {
        // The click handler is left null for now because it needs the ItemPen, which is added to
        // this same card just below.
        GameObject* card =
            button(parent, "pen", "art/ui/pen_card_locked.svg", {0, 0}, {260, 280}, nullptr);
        auto* item = card->AddComponent<ItemPen>();
        item->imgKhung = card->GetComponent<platform::Image>();
        item->sprKhungLock = "art/ui/pen_card_locked.svg";
        item->sprKhungUnlock = "art/ui/pen_card_open.svg";
        item->imgIcon = image(card, "icon", "", {0, 30}, {160, 160});
        item->txtName = text(card, "name", "", {0, -86}, 40, kInk, {240, 60});
        // The price pill sits at y -88, practically where the name is at -86, so the two would
        // cover each other if shown together. txtPrice refers to the whole pill, which lets one
        // SetActive hide the gem and the amount at once.
        GameObject* price =
            image(card, "price", "art/ui/price_pill.svg", {0, -88}, {200, 70})->gameObject();
        image(price, "gem", "art/ui/icon_gem.svg", {-56, 4}, {46, 46});
        text(price, "amount", std::to_string(ItemPen::kPrice), {22, 4}, 40, kInk, {110, 56});
        item->txtPrice = price;
        // Ring and check share one parent node, so the selected mark is switched as a unit through
        // imgSelectd.
        GameObject* sel = node(card, "selected");
        image(sel, "ring", "art/ui/pen_card_current.svg", {0, 0}, {260, 280});
        image(sel, "check", "art/ui/check.svg", {104, 116}, {84, 84});
        item->imgSelectd = sel;
        // The handler keeps a Ref and tests it before the call, so a tap does nothing when the Ref
        // is empty.
        Ref<ItemPen> ref = item;
        card->GetComponent<platform::Button>()->onClick = [ref] {
            if (ref) ref->ClickSelected();
        };
        return item;
    };
    root->SetActive(false);
    m.penColtroller = root;
}

// Builds the settings screen hidden. The three switches come from a table of member pointers, so
// another setting means one more row in the table and enough room for it on the panel.
void BuildSettings(GameObject* canvas, GamePlayManager& m) {
    GameObject* p = nullptr;
    GameObject* root = bigPopup(
        canvas, "settingController", "SETTINGS", {0, 0}, {900, 860},
        [] { gp()->ClickButtonCloseSetting(); }, &p);
    auto* ctl = root->AddComponent<UISettingController>();
    Ref<UISettingController> ref = ctl;
    // Ties a row's look to the controller: the two picture fields to fill and the method that a
    // tap runs.
    struct Row {
        const char* name;
        const char* icon;
        const char* label;
        Ref<GameObject> UISettingController::*on;
        Ref<GameObject> UISettingController::*off;
        void (UISettingController::*toggle)();
    };
    const Row rows[] = {
        {"music", "art/ui/icon_music.svg", "Music", &UISettingController::musicOn,
         &UISettingController::musicOff, &UISettingController::ButtonMusic},
        {"sound", "art/ui/icon_sound.svg", "Sound", &UISettingController::soundOn,
         &UISettingController::soundOff, &UISettingController::ButtonSound},
        {"vibrate", "art/ui/icon_vibrate.svg", "Vibration", &UISettingController::vibrateOn,
         &UISettingController::vibrateOff, &UISettingController::ButtonVibrate},
    };
    // The rows land at y 220, 50 and -120. One more step of 170 gives -290, where
    // BuildGemOfferScreens puts the fan page button, so a fourth row would collide with it.
    float y = 220;  // three rows, and room under them for the maker's page
    for (const Row& r : rows) {
        GameObject* row = node(p, r.name, {0, y});
        image(row, "icon", r.icon, {-300, 0}, {110, 110});
        platform::Text* label = text(row, "label", r.label, {-30, 4}, 52, kInk, {360, 80});
        label->alignment = platform::Text::Align::Left;
        // Copied out of the row because the lambda outlives this function while the rows array
        // doesn't; capturing r by reference would leave it dangling.
        auto toggle = r.toggle;
        GameObject* sw = button(row, "toggle", "", {270, 0}, {180, 104}, [ref, toggle] {
            if (ref) ((*ref).*toggle)();
        });
        // The button has no sprite of its own and is made fully transparent, so it serves as the
        // touch area and what shows is the pair of pictures laid on it.
        sw->GetComponent<platform::Image>()->color = Color::rgb(kWhite, 0.0f);
        ctl->*r.on = image(sw, "on", "art/ui/toggle_off.svg", {0, 0}, {180, 104})->gameObject();
        ctl->*r.off = image(sw, "off", "art/ui/toggle_on.svg", {0, 0}, {180, 104})->gameObject();
        y -= 170;
    }
    root->SetActive(false);
    m.settingController = root;
}

}  // namespace

// Runs from the world objects to the canvas and then to the popups. The order matters where a step
// reads an earlier one: the manager has to exist before its fields are filled, and the banner
// targets before their heights are recorded.
void BuildGamePlayScene(platform::World& w) {
    auto& res = w.resources();

    // World side: the level area, the tutorial hand and the stroke.
    GameObject* parentLevel = w.CreateGameObject("parentLevel");

    GameObject* tutorial = w.CreateGameObject("tutorial");
    GameObject* hand = w.CreateGameObject("hand", tutorial);
    auto* handArt = w.CreateGameObject("art", hand);
    // The offset sits on a child, so whoever moves "hand" places the fingertip and needn't know
    // the picture's size. The pulse also scales this child and leaves the parent's transform
    // alone.
    handArt->setLocalPosition({0.11f, -0.5f, 0});  // fingertip on the hand's origin
    auto* handSr = handArt->AddComponent<platform::SpriteRenderer>();
    handSr->sprite = "art/ui/hand.svg";
    handSr->size = {0.83f, 0.94f};
    handSr->sortingOrder = 40;
    auto* mt = hand->AddComponent<MoveTutorial>();
    mt->anim = pulse(handArt, "Hand", 0.8f, 0.92f);
    tutorial->SetActive(false);

    GameObject* pen = w.CreateGameObject("sprPen");
    GameObject* penArt = w.CreateGameObject("art", pen);
    penArt->setLocalPosition({0.3f, 0.3f, 0});  // the picture's tip sits on the finger
    auto* penSr = penArt->AddComponent<platform::SpriteRenderer>();
    penSr->size = {0.75f, 0.75f};
    // Below the hand's 40, so the tutorial hand is drawn over the pen where they meet.
    penSr->sortingOrder = 30;
    pen->SetActive(false);

    GameObject* drawer = w.CreateGameObject("DrawLine");
    auto* draw = drawer->AddComponent<DrawLine>();
    draw->lineTemplate = res.LoadPrefab("Prefabs/Line");
    // The same pen object also goes to the manager as sprPen, so the stroke code and the manager
    // act on one shared object.
    draw->Pen = pen;
    drawer->AddComponent<StrokeFade>();

    // Both components are reached through their Instance() by the free-gem popup when it is
    // enabled, so they are created ahead of the canvas and its popups.
    GameObject* esc = w.CreateGameObject("EscapeManager");
    esc->AddComponent<EscapeManager>();
    esc->AddComponent<AnimationPopup>();

    // The canvas: everything below is in canvas pixels.
    GameObject* canvas = w.CreateGameObject("Canvas");
    canvas->layer = GameObject::kUILayer;
    // The scale turns canvas pixels into world units: a child 100 pixels wide covers 100 /
    // kCanvasPixelsPerUnit units. Positions and sizes below can therefore be written in pixels.
    canvas->setLocalScale(
        {1 / platform::kCanvasPixelsPerUnit, 1 / platform::kCanvasPixelsPerUnit, 1});
    canvas->AddComponent<platform::Canvas>();
    // Added before the widgets exist, so its fields are still filling up while the rest of this
    // function runs.
    auto* m = canvas->AddComponent<GamePlayManager>();
    m->parentLevel = parentLevel;
    m->tutorial = tutorial;
    m->sprPen = pen;
    m->hintObject = res.LoadPrefab("Prefabs/Point");
    m->GemFly = res.LoadPrefab("Prefabs/GemFly");

    // Top: level and gems.
    GameObject* levelPill =
        image(canvas, "levelPill", "art/ui/pill.svg", {-300, 830}, {320, 102})->gameObject();
    m->textLevel = text(levelPill, "textLevel", "LEVEL 1", {0, 6}, 54, kInk, {300, 90});
    GameObject* gemPill =
        image(canvas, "btnGem", "art/ui/pill_wide.svg", {280, 830}, {360, 102})->gameObject();
    image(gemPill, "icon", "art/ui/icon_gem.svg", {-110, 6}, {80, 80});
    m->txtGem = text(gemPill, "txtGem", "0", {30, 6}, 54, kInk, {200, 90});
    // The counter swells as awarded gems land, tinted in the gem's own teal.
    m->txtGem->gameObject()->AddComponent<EffectUpScore>()->colorEffect = Color::rgb(kTeal);
    // Only a picture at this point. BuildGemOfferScreens later makes it tappable and gives it the
    // plus sign.
    m->btnGem = gemPill;
    {
        GameObject* b = button(canvas, "btnSetting", "art/ui/btn_round.svg", {-20, 826}, {110, 118},
                               [] { gp()->ClickButtonSetting(); });
        image(b, "icon", "art/ui/icon_settings.svg", {0, 4}, {66, 66});
    }
    auto* prompt = text(canvas, "prompt", "Trace what is missing", {0, 700}, 44, kMuted);

    // Win effect and the success icon.
    GameObject* fx = node(canvas, "fxWin");
    const char* bits[] = {
        "art/ui/confetti_rect_teal.svg",      "art/ui/confetti_dot_coral.svg",
        "art/ui/confetti_star_sunflower.svg", "art/ui/confetti_tri_coral.svg",
        "art/ui/confetti_wave_teal.svg",      "art/ui/confetti_dot_sunflower.svg"};
    // Each level says where its confetti may go (ConfettiBurst places the bits at the win).
    auto* burst = fx->AddComponent<ConfettiBurst>();
    // Ten bits share six pictures, so bits 6 to 9 repeat the first four. They all start at the
    // centre because their places are set at the win.
    for (int i = 0; i < 10; ++i)
        burst->bits.emplace_back(
            image(fx, "bit" + std::to_string(i), bits[i % 6], {0, 0}, {36, 36})->gameObject());
    text(fx, "wellDone", "Well done!", {0, 700}, 48, kMuted);
    m->fxWin = fx;
    // "Well done!" lies inside fxWin at y 700, the prompt's own height, so the two lines take
    // turns in one spot instead of overprinting.
    showWhileHidden(canvas, prompt->gameObject(), fx);
    m->iconSuccess =
        image(canvas, "iconSuccess", "art/ui/check.svg", {0, 0}, {180, 180})->gameObject();
    pulse(m->iconSuccess.get(), "Pop", 1.0f, 1.08f);

    // Bottom controls.
    platform::Image* hintIcon = nullptr;
    GameObject* bottomBar = node(canvas, "bottomBar");
    // The spacing equals the distance between the buttons' own x positions of -300, 0 and 300.
    bottomBar->AddComponent<platform::HorizontalLayout>()->spacing = 300;
    m->btnHint = roundButton(
        bottomBar, "btnHint", "art/ui/btn_round_yellow.svg", "art/ui/icon_hint.svg", "HINT",
        {-300, -690}, [] { gp()->ClickButtonHint(); }, &hintIcon);
    m->animHint = pulse(m->btnHint.get(), "Attention", 0.9f, 1.08f);
    platform::Image* penIcon = nullptr;
    m->btnPen = roundButton(
        bottomBar, "btnPen", "art/ui/btn_round.svg", "art/ui/icon_pen.svg", "PENS", {0, -690},
        [] { gp()->ClickShopPen(); }, &penIcon);
    m->imgIconPencil = penIcon;
    m->notiRed =
        image(m->btnPen.get(), "notiRed", "art/ui/red_dot.svg", {66, 70}, {40, 40})->gameObject();
    m->notiRed->SetActive(false);
    roundButton(bottomBar, "btnLevels", "art/ui/btn_round.svg", "art/ui/icon_levels.svg", "LEVELS",
                {300, -690}, [] { gp()->ClickButtonSelectLevel(); });

    // Next and double gems.
    m->btnNext = button(canvas, "btnNext", "art/ui/btn_next.svg", {0, -560}, {700, 146},
                        [] { gp()->ClickButtonNext(); });
    // The amounts on this button and on the double-gem button are fixed text, so they don't follow
    // a change to what a win pays.
    text(m->btnNext.get(), "label", "NEXT  +10", {0, 8}, 64, kWhite, {600, 100});
    m->btnX2Gem = button(canvas, "btnX2Gem", "art/ui/btn_x2.svg", {0, -740}, {500, 110},
                         [] { gp()->ClickX2Gem(); });
    text(m->btnX2Gem.get(), "label", "x2 GEMS +20", {20, 6}, 44, kInk, {420, 80});
    m->btnX2Gem->GetComponent<platform::Image>()->material.shader = "Shine";
    m->btnX2Gem->AddComponent<Shining>();  // the offer worth taking catches the eye
    m->btnNext->SetActive(false);
    // The whole bar is the target, so hint, pens and levels leave together when Next appears and
    // come back when it is hidden.
    showWhileHidden(canvas, bottomBar, m->btnNext.get());
    m->btnX2Gem->SetActive(false);
    // The heights are read here, so this must come after the three objects have been placed. All
    // of them get the same lift, which keeps Next and the double-gem button 180 pixels apart.
    auto* room = canvas->AddComponent<MakeRoomForBanner>();
    for (GameObject* go : {bottomBar, m->btnNext.get(), m->btnX2Gem.get()})
        room->targets.emplace_back(go, go->localPosition().y);

    // Level-2 tutorial pieces (shown by authored content only).
    m->BGTutLevel2 =
        panel(canvas, "BGTutLevel2", Color::rgb(kInk, 0.25f), {0, 0}, {1080, 1920})->gameObject();
    m->BGTutLevel2->SetActive(false);
    m->HandTutlevel2 =
        image(canvas, "HandTutlevel2", "art/ui/hand.svg", {-300, -560}, {160, 180})->gameObject();
    m->HandTutlevel2->SetActive(false);

    // Coming soon.
    m->commingSoon =
        image(canvas, "commingSoon", "art/ui/notice_panel.svg", {0, 0}, {760, 300})->gameObject();
    text(m->commingSoon.get(), "title", "New levels are coming soon!", {0, 40}, 46, kInk,
         {700, 80});
    text(m->commingSoon.get(), "sub", "You have drawn them all.", {0, -40}, 38, kMuted, {700, 70});
    m->commingSoon->SetActive(false);

    // No internet.
    m->popupNotIternet = dim(canvas, "popupNotIternet");
    {
        GameObject* p = image(m->popupNotIternet.get(), "panel", "art/ui/popup_panel_small.svg",
                              {0, 0}, {840, 640}, true)
                            ->gameObject();
        text(p, "title", "No internet connection", {0, 170}, 56);
        text(p, "body", "This level needs the internet.", {0, 60}, 40, kMuted);
        text(p, "body2", "Pick another one for now.", {0, 5}, 40, kMuted);
        // The one button on this popup. Unlike the other popups it has no close control, so a tap
        // on the panel leads out through ClickNoInernet.
        GameObject* b = button(p, "btnLevels", "art/ui/btn_next.svg", {0, -170}, {520, 108},
                               [] { gp()->ClickNoInernet(); });
        text(b, "label", "LEVELS", {0, 6}, 50, kWhite, {400, 80});
    }
    m->popupNotIternet->SetActive(false);

    // Level list.
    GameObject* levels = dim(canvas, "levelController");
    {
        GameObject* p =
            stretched(image(levels, "panel", "art/ui/popup_panel.svg", {0, -40}, {960, 1500}, true))
                ->gameObject();
        text(p, "title", "LEVELS", {0, 640}, 72);
        button(p, "btnClose", "art/ui/icon_close.svg", {400, 640}, {110, 110},
               [] { gp()->ClickButtonCloseSelectLevel(); });
        // The night sky: the scene-level chain, a second way to play.
        button(p, "btnNightSky", "art/ui/icon_night.svg", {-400, 640}, {110, 110},
               [] { platform::World::current().LoadScene(scenelevels::kLoaderScene); });
        GameObject* listGo = node(p, "list", {0, -40});
        auto* list = listGo->AddComponent<platform::ScrollList>();
        // At 290 a row, a little over four rows fit into the 1180 high viewport.
        list->viewportSize = {880, 1180};
        list->rowHeight = 290;
        // Makes one row of three level buttons, at x -280, 0 and 280. At 240 wide they span -400
        // to 400, inside the viewport's 880.
        list->rowFactory = [](GameObject* parent) {
            GameObject* row = node(parent, "row");
            auto* ctl = row->AddComponent<UILevelController>();
            for (int i = 0; i < 3; ++i) {
                GameObject* item =
                    button(row, "item" + std::to_string(i), "art/ui/level_open.svg",
                           {static_cast<float>((i - 1) * 280), 0}, {240, 240}, nullptr);
                auto* il = item->AddComponent<ItemLevel>();
                il->imgKhung = item->GetComponent<platform::Image>();
                il->textLevel = text(item, "number", "1", {0, 4}, 80, kInk, {220, 120});
                il->imageSelect =
                    image(item, "marker", "art/ui/level_marker.svg", {84, 84}, {60, 60})
                        ->gameObject();
                il->sprKhungLock = "art/ui/level_locked.svg";
                il->sprKhungUnlock = "art/ui/level_open.svg";
                il->sprKhungSelected = "art/ui/level_current.svg";
                Ref<ItemLevel> ref = il;
                // Set after creation, as with the pen cards, because the handler needs the
                // ItemLevel that sits on the button.
                item->GetComponent<platform::Button>()->onClick = [ref] {
                    if (ref) ref->ClickLevel();
                };
                // Slot i is the i-th button from the left.
                ctl->listItemLevel[static_cast<size_t>(i)] = il;
            }
            return row;
        };
        int maxLevel = GameManager::Instance()->maxLevel;
        // Rounds up, so that a last row with one or two levels still counts: 99 levels give 33
        // rows, 100 give 34. The count is taken once, so GameManager must know maxLevel before the
        // scene is built.
        list->SetRowCount((maxLevel + 2) / 3);
        m->levelList = list;
    }
    levels->SetActive(false);
    m->levelController = levels;

    // Rate us.
    m->popupRate = dim(canvas, "popupRate");
    {
        // Sized to its title, its line and the stars.
        GameObject* c = image(m->popupRate.get(), "content", "art/ui/popup_panel_compact.svg",
                              {0, 0}, {840, 460}, true)
                            ->gameObject();
        m->contentPopRate = c;
        c->AddComponent<platform::DrawnAsLayer>();
        GameObject* rate = node(c, "Rate");
        text(rate, "title", "Enjoying Quillora?", {0, 140}, 56);
        text(rate, "body", "Tap a star to rate it.", {0, 60}, 40, kMuted);
        m->starOn = "art/ui/star_on.svg";
        m->starOff = "art/ui/star_off.svg";
        for (int i = 0; i < 5; ++i) {
            // A copy for this pass, captured by value, so that the button at index i reports i + 1
            // stars. _Star keeps the same order, with the one-star picture at index 0.
            int stars = i + 1;
            GameObject* s = button(rate, "star" + std::to_string(stars), m->starOff,
                                   {static_cast<float>((i - 2) * 140), -85}, {120, 120},
                                   [stars] { gp()->Rate_Star(stars); });
            m->_Star.emplace_back(s->GetComponent<platform::Image>());
        }
        // Placed on the content panel and not inside Rate, so it stays available when Rate gives
        // way to the thank-you text.
        button(c, "btnClose", "art/ui/icon_close.svg", {350, 160}, {90, 90},
               [] { gp()->ClosePopRate(); });
        m->Rate = rate;
        // Lies over the same panel as Rate and starts hidden; the two nodes are alternatives,
        // meant to be switched against each other.
        GameObject* thanks = node(c, "Rate_success");
        text(thanks, "title", "Thank you!", {0, 35}, 64);
        text(thanks, "body", "Happy drawing.", {0, -50}, 40, kMuted);
        thanks->SetActive(false);
        m->Rate_success = thanks;
    }
    m->popupRate->SetActive(false);

    // Quit.
    m->popupQuit = dim(canvas, "popupQuit");
    {
        // Sized to its title, its line and the two buttons.
        GameObject* c = image(m->popupQuit.get(), "content", "art/ui/popup_panel_compact.svg",
                              {0, 0}, {840, 460}, true)
                            ->gameObject();
        m->contentPopQuit = c;
        c->AddComponent<platform::DrawnAsLayer>();
        text(c, "title", "Leave Quillora?", {0, 125}, 60);
        text(c, "body", "Your drawings are saved.", {0, 45}, 40, kMuted);
        // The two pills are 360 wide and centred at -190 and 190, which leaves a gap of 20 between
        // them and a margin of 50 to the panel's sides.
        GameObject* stay = pill(c, "btnStay", "art/ui/btn_next.svg", {-190, -110}, {360, 100},
                                [] { gp()->ClosePopupQuit(); });
        text(stay, "label", "STAY", {0, 6}, 48, kWhite, {300, 80});
        GameObject* quit = pill(c, "btnQuit", "art/ui/btn_x2.svg", {190, -110}, {360, 100},
                                [] { gp()->QuitGame(); });
        text(quit, "label", "QUIT", {0, 6}, 48, kInk, {300, 80});
    }
    m->popupQuit->SetActive(false);

    // The first two calls set penColtroller and settingController, which BuildGemOfferScreens
    // looks into. If it ran before them, its null checks would skip the shop's video button and
    // the fan page button without any error.
    BuildPenShop(canvas, *m);
    BuildSettings(canvas, *m);
    BuildGemOfferScreens(canvas, *m);
    BuildLoginScreens(canvas, *m);
}
