/*
 * Builds the daily login popup, the gift box popup and the gift button of the play screen, all in
 * code. The builders create the nodes, hand them to the components that run them (UILogin7Day and
 * OpenBox) and store the popup roots in the manager, which shows them later. Both roots are left
 * inactive. The gift box also gets its animation here, and its tracks and events are tied by name
 * to the nodes built below and to the handlers in OpenBox.
 */
#include "screens/LoginScreens.h"

#include "platform/Animator.h"
#include "platform/ui/HorizontalLayout.h"
#include "screens/GamePlayManager.h"
#include "screens/OpenBox.h"
#include "screens/UILogin7Day.h"
#include "screens/UiBuild.h"

using namespace ui;
using platform::AnimationState;
using platform::AnimationTrack;
using platform::GameObject;
using platform::Vec3;

namespace {

// Button handlers ask for the manager at the moment of the press, so they hold no reference from
// build time.
GamePlayManager* gp() {
    return GamePlayManager::Instance();
}

using Prop = AnimationTrack::Property;

// Turns short time and value pairs into a track. A key receives the whole vector and also its x as
// a plain number, so one helper serves positions, scales and rotations alike.
AnimationTrack track(const std::string& target, Prop p, std::vector<std::pair<float, Vec3>> keys) {
    AnimationTrack t;
    t.target = target;
    t.property = p;
    for (auto& [time, v] : keys) t.keys.push_back({time, v, v.x, {}, false});
    return t;
}
// Scaling is flat: z stays 1 even when the picture shrinks to nothing.
Vec3 s(float k) {
    return {k, k, 1};
}
Vec3 n(float v) {
    return {v, 0, 0};  // a rotation in degrees
}

// Lid positions relative to the box. The three animation states and the builder share them, so the
// lid doesn't jump when one state hands over to the next.
constexpr Vec3 kLidShut{0, 112, 0}, kLidOpen{-24, 232, 0};
constexpr float kLidTilt = 14;

// The box pops in, shakes, throws its lid open in a burst of rays ("EndAnimExplosion": the
// slots appear), then settles ("endanim": the claim controls come alive); "end" idles with
// turning rays until a claim plays "ClaimGift", which shrinks the box away and closes it.
void giftAnimation(platform::Animator& a) {
    AnimationState open;
    open.length = 1.2f;
    open.tracks = {
        track("box", Prop::Scale, {{0, s(0)}, {0.22f, s(1.12f)}, {0.32f, s(1)}}),
        track("box", Prop::Rotation,
              {{0.34f, n(0)},
               {0.42f, n(-7)},
               {0.5f, n(7)},
               {0.58f, n(-5)},
               {0.66f, n(4)},
               {0.72f, n(0)}}),
        track("box", Prop::Position, {{0, {0, 260, 0}}}),
        track("box/lid", Prop::Position, {{0.72f, kLidShut}, {0.86f, kLidOpen}}),
        track("box/lid", Prop::Rotation, {{0.72f, n(0)}, {0.86f, n(kLidTilt)}}),
        track("rays", Prop::Scale, {{0.72f, s(0)}, {0.95f, s(1)}}),
        track("rays", Prop::Rotation, {{0, n(0)}}),
    };
    // At 0.86 s the lid track reaches its open position, so the slots appear just as the box is
    // open. The second event must stay within the length of 1.2 s. OpenBox compares these strings
    // exactly, so renaming one here cuts off its handler.
    open.events = {{0.86f, "EndAnimExplosion"}, {1.15f, "endanim"}};
    AnimationState end;
    // The first keys repeat the last pose of "open" (full scale, lid open, rays out), so the
    // change of state isn't visible. The box rises from 260 to 274 and is back at 260 after 4 s,
    // which lets the loop close without a jump.
    end.length = 4;
    end.loop = true;
    end.tracks = {
        track("box", Prop::Scale, {{0, s(1)}}),
        track("box", Prop::Rotation, {{0, n(0)}}),
        track("box", Prop::Position, {{0, {0, 260, 0}}, {2, {0, 274, 0}}, {4, {0, 260, 0}}}),
        track("box/lid", Prop::Position, {{0, kLidOpen}}),
        track("box/lid", Prop::Rotation, {{0, n(kLidTilt)}}),
        track("rays", Prop::Scale, {{0, s(1)}}),
        track("rays", Prop::Rotation, {{0, n(0)}, {4, n(-45)}}),  // eight rays: seamless
    };
    AnimationState claim;
    claim.length = 0.7f;
    claim.tracks = {
        track("box", Prop::Scale, {{0, s(1)}, {0.15f, s(1.15f)}, {0.5f, s(0)}}),
        track("box/lid", Prop::Position, {{0, kLidOpen}}),
        track("rays", Prop::Scale, {{0, s(1)}, {0.45f, s(0)}}),
    };
    // The rays are gone at 0.45 s and the box at 0.5 s, so both have vanished when this event
    // closes the popup at 0.7 s.
    claim.events = {{0.7f, "Restart"}};
    a.states["open"] = open;
    a.states["end"] = end;
    a.states["ClaimGift"] = claim;
}

// The dim panel covers the whole 1080 by 1920 canvas. It is the first child, so whatever a popup
// adds afterwards lies on top of it.
GameObject* dimRoot(GameObject* canvas, const std::string& name, float alpha) {
    GameObject* root = node(canvas, name);
    panel(root, "dim", Color::rgb(kInk, alpha), {0, 0}, {1080, 1920});
    return root;
}

void buildLadder(GameObject* canvas, GamePlayManager& m) {
    // The counter lives on an object that is always active, so it counts at every launch.
    GameObject* host = node(canvas, "login7Day");
    auto* login = host->AddComponent<UILogin7Day>();
    // Only this inner root is switched off at the end; the host and its UILogin7Day stay active.
    GameObject* root = dimRoot(host, "popupLogin7Day", 0.45f);
    auto* panelImg = image(root, "panel", "art/ui/popup_panel.svg", {0, -20}, {960, 1100}, true);
    // Lets the art stretch to the given 960 by 1100 instead of keeping its own proportions.
    panelImg->preserveAspect = false;
    GameObject* p = panelImg->gameObject();
    p->AddComponent<platform::DrawnAsLayer>();
    GameObject* head =
        image(p, "title", "art/ui/title_pill.svg", {0, 540}, {560, 116})->gameObject();
    text(head, "label", "DAILY GIFT", {0, 6}, 60, kWhite, {500, 90});
    button(p, "btnClose", "art/ui/btn_close_round.svg", {450, 530}, {130, 136},
           [] { gp()->CloseLogin7Day(); });
    text(p, "subtitle", "A gift for every day you draw", {0, 410}, 42, kMuted, {860, 70});
    for (int i = 0; i < 7; ++i) {
        // Four cards go in the upper row and three in the lower, 230 apart. Cards 0 to 3 get x =
        // -345, -115, 115 and 345, and cards 4 to 6 get -230, 0 and 230, so both rows are centred.
        bool top = i < 4;
        float x = top ? -345.0f + 230.0f * static_cast<float>(i) : -230.0f + 230.0f * (i - 4);
        float y = top ? 200.0f : -90.0f;
        auto* card = image(p, "day" + std::to_string(i + 1), "art/ui/login_day_open.svg", {x, y},
                           {220, 260});
        auto* item = card->gameObject()->AddComponent<ItemLoginDay>();
        item->id = i;
        // The amount comes from the table of UILogin7Day under the same index as the id, so the
        // number of cards must not exceed that table.
        item->countGem = UILogin7Day::kCountGem[static_cast<size_t>(i)];
        item->imgKhung = card;
        item->sprOpen = "art/ui/login_day_open.svg";
        item->sprToday = "art/ui/login_day_today.svg";
        item->sprClaimed = "art/ui/login_day_claimed.svg";
        item->txtDay = text(card->gameObject(), "day", "DAY", {0, 88}, 36, kInk, {200, 56});
        image(card->gameObject(), "gem", i == 6 ? "art/ui/item_gift.svg" : "art/ui/item_gem.svg",
              {0, 8}, {100, 100});
        item->txtCount = text(card->gameObject(), "count", "x", {0, -78}, 44, kInk, {200, 60});
        item->imgClaimed =
            image(card->gameObject(), "claimed", "art/ui/check.svg", {86, 106}, {72, 72})
                ->gameObject();
        // The place in this list equals the card's id; keep the two in step when changing the
        // loop.
        login->listItemDay[static_cast<size_t>(i)] = item;
    }
    GameObject* claim = button(p, "btnClaimDay", "art/ui/btn_next.svg", {0, -390}, {620, 130},
                               [] { gp()->ClickClaimDay(); });
    claim->GetComponent<platform::Image>()->preserveAspect = false;
    text(claim, "label", "OPEN TODAY'S GIFT", {0, 8}, 52, kWhite, {580, 90});
    login->btnClaimDay = claim;
    // Sits at the same spot as the claim button, so showing both at once would lay one over the
    // other. The component holds both and can switch between them.
    login->txtInfo = text(p, "info", "Come back tomorrow for more!", {0, -390}, 44, kMuted);
    root->SetActive(false);
    m.popupLogin7Day = root;
    m.contentLogin7Day = p;
}

void buildGiftBox(GameObject* canvas, GamePlayManager& m) {
    GameObject* root = dimRoot(canvas, "popupGiftBox", 0.9f);
    // The animator sits on the root because its tracks name their targets from there: "box",
    // "box/lid" and "rays" must match the names of the nodes created below.
    auto* anim = root->AddComponent<platform::Animator>();
    giftAnimation(*anim);
    // The dim and the turning rays stay out of its layers by themselves.
    root->AddComponent<platform::DrawnAsLayer>();
    auto* box = root->AddComponent<OpenBox>();
    box->anim = anim;
    // The position in this list is the item id that InitObject looks up, so the order matters: 0
    // is the gem, 1 the hint, 2 the pencil.
    box->sprItem = {"art/ui/item_gem.svg", "art/ui/item_hint.svg", "art/ui/item_pencil.svg"};
    text(root, "title", "A GIFT FOR YOU!", {0, 700}, 72, kWhite, {1000, 110});
    // Created before the box, so the rays lie behind it, and centred on the same point so that
    // they seem to burst out of it.
    image(root, "rays", "art/ui/gift_rays.svg", {0, 260}, {900, 900});
    GameObject* boxArt = node(root, "box", {0, 260});
    image(boxArt, "base", "art/ui/gift_base.svg", {0, -40}, {340, 270});
    // Starts at the shut position that the opening animation also uses for its first lid key.
    image(boxArt, "lid", "art/ui/gift_lid.svg", {kLidShut.x, kLidShut.y}, {400, 210});
    GameObject* slots = node(root, "rewardtransform", {0, -140});
    slots->AddComponent<platform::HorizontalLayout>()->spacing = 290;
    for (int i = 0; i < 3; ++i) {
        GameObject* slot =
            image(slots, "slot" + std::to_string(i), "art/ui/gift_slot.svg", {0, 0}, {250, 270})
                ->gameObject();
        auto* item = slot->AddComponent<itemBox>();
        // No picture yet: InitObject sets the sprite and the count text for each gift.
        item->imgItem = image(slot, "item", "", {0, 30}, {130, 130});
        item->txtCount = text(slot, "count", "", {0, -80}, 52, kInk, {230, 70});
        // The order of this list is the slot number used when filling and claiming. Three slots
        // are built, so a gift can show at most three rewards.
        box->listITemBox.emplace_back(item);
    }
    box->rewardtransform = slots;
    GameObject* x2 = button(root, "btnClaimX2", "art/ui/btn_next.svg", {0, -390}, {700, 146},
                            [] { gp()->ClickClaimGiftX2(); });
    image(x2, "video", "art/ui/icon_video.svg", {-220, 8}, {90, 64});
    text(x2, "label", "CLAIM x2", {50, 8}, 64, kWhite, {460, 100});
    box->btnClaimX2 = x2;
    GameObject* plain =
        button(root, "btnClaim", "", {0, -520}, {620, 100}, [] { gp()->ClickClaimGift(); });
    // The button's own image is made fully transparent, leaving the label and the underline as all
    // the player sees, while the press area keeps its full 620 by 100.
    plain->GetComponent<platform::Image>()->color = Color::rgb(kWhite, 0.0f);
    text(plain, "label", "No thanks, just claim", {0, 6}, 48, kWhite, {620, 80});
    // Takes no presses itself, so a tap on the line still reaches the button beneath.
    panel(plain, "underline", Color::rgb(kWhite), {0, -36}, {470, 5})->raycastTarget = false;
    box->btnClaim = plain;
    root->SetActive(false);
    m.popupGiftBox = root;
}

}  // namespace

void BuildLoginScreens(GameObject* canvas, GamePlayManager& m) {
    // The play screen's gift control, under the level label; its dot says a gift waits. It hangs
    // from the label so that it draws, and takes presses, below every popup built before it.
    GameObject* label = canvas->find("levelPill");
    // The position depends on the parent: an offset from the level label when it exists, otherwise
    // a place on the canvas itself. Change both when moving the button.
    GameObject* b = button(label ? label : canvas, "btnGift", "art/ui/btn_round.svg",
                           label ? Vec2{-140, -136} : Vec2{-440, 694}, {110, 118},
                           [] { gp()->ClickButtonGift(); });
    image(b, "icon", "art/ui/icon_gift.svg", {0, 4}, {70, 70});
    m.notiGift = image(b, "notiGift", "art/ui/red_dot.svg", {38, 42}, {34, 34})->gameObject();
    // The dot starts hidden; the manager keeps the reference so that it can be shown later.
    m.notiGift->SetActive(false);
    m.btnGift = b;
    buildLadder(canvas, m);
    // Built last, so the gift box lies above the login popup when both are open.
    buildGiftBox(canvas, m);
}
