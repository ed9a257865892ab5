/*
 * Draws the state of HouseAds as a tree of UI nodes. build() creates the full-screen card, the
 * MREC and the banner once, all hidden; after that each Update() passes the time to HouseAds,
 * which fires its events, and sync() copies the resulting state into the nodes. Presses go the
 * other way, through clickCard() and Close(). The view keeps no ad state of its own, so sync() can
 * run at any moment after build().
 */
#include "platform/desktop/HouseAdsView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Device.h"
#include "platform/World.h"

namespace platform::desktop {

namespace {

constexpr uint32_t kInk = 0x24304A, kMuted = 0x7A8499, kWhite = 0xFFFFFF;

// Positions are relative to the parent and in canvas pixels; the scale on the root node turns them
// into world units.
GameObject* node(GameObject* parent, const std::string& name, Vec2 pos) {
    GameObject* go = parent->world().CreateGameObject(name, parent);
    go->layer = GameObject::kUILayer;
    go->setLocalPosition({pos.x, pos.y, 0});
    return go;
}

// Takes no presses unless asked to; only backgrounds and buttons pass true.
Image* image(GameObject* parent, const std::string& name, const std::string& sprite, Vec2 pos,
             Vec2 size, bool raycast = false) {
    auto* img = node(parent, name, pos)->AddComponent<Image>();
    img->sprite = sprite;
    img->size = size;
    img->raycastTarget = raycast;
    return img;
}

Text* text(GameObject* parent, const std::string& name, Vec2 pos, float fontSize, uint32_t color,
           Vec2 box, Text::Align align = Text::Align::Center) {
    auto* t = node(parent, name, pos)->AddComponent<Text>();
    t->fontSize = fontSize;
    t->color = Color::rgb(color);
    t->size = box;
    t->alignment = align;
    return t;
}

// A press anywhere on the ad belongs to the ad: a button that selects itself keeps the game's
// stroke from drawing under it.
Button* takePresses(GameObject* go, std::function<void()> onClick) {
    // A null onClick is used for plain backgrounds, which take the press and do nothing with it.
    auto* b = go->AddComponent<Button>();
    b->onClick = std::move(onClick);
    return b;
}

// sync() calls this every frame, so SetActive runs only when the state really changes.
void show(const Ref<GameObject>& go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}

}  // namespace

HouseAdsView* InstallHouseAdsView(World& world, HouseAds& ads) {
    GameObject* go = world.CreateGameObject("HouseAds");
    go->layer = GameObject::kUILayer;
    go->setLocalScale({1 / kCanvasPixelsPerUnit, 1 / kCanvasPixelsPerUnit, 1});
    go->AddComponent<Canvas>()->sortingOrder = HouseAdsView::kSortingOrder;
    auto* view = go->AddComponent<HouseAdsView>();
    // A plain pointer with no ownership: the HouseAds object must outlive the view, which itself
    // survives scene loads.
    view->ads = &ads;
    world.DontDestroyOnLoad(go);
    return view;
}

// sync() returns at once while `ads` is unset, so this order works whether or not the pointer has
// been assigned yet.
void HouseAdsView::Awake() {
    build();
    sync();
}

void HouseAdsView::build() {
    GameObject* root = gameObject();
    // The button callbacks hold this reference and test it before use, in case the view has gone
    // by the time of a press.
    Ref<HouseAdsView> self(this);
    auto click = [self] {
        if (self && self->ads) self->ads->clickCard();
    };

    // The full-screen card: the look of the house ad, top to bottom.
    card_ = node(root, "card", {0, 0});
    auto* back =
        image(card_.get(), "background", "art/ads/card_bg.svg", {0, 0}, {1080, 1920}, true);
    // Lets the picture stretch to the whole 1080 by 1920 area instead of keeping its proportions.
    back->preserveAspect = false;
    takePresses(back->gameObject(), nullptr);
    GameObject* adPill =
        image(card_.get(), "adMark", "art/ads/ad_pill.svg", {-405, 835}, {150, 70})->gameObject();
    text(adPill, "label", {0, 2}, 36, kWhite, {140, 60})->text = "AD";
    title_ = text(card_.get(), "title", {0, 530}, 84, kInk, {1000, 120});
    line_ = text(card_.get(), "line", {0, 415}, 48, kMuted, {1000, 80});
    art_ = image(card_.get(), "art", "", {0, -10}, {520, 520})->gameObject();
    GameObject* cta =
        image(card_.get(), "action", "art/ads/cta.svg", {0, -556}, {660, 152}, true)->gameObject();
    // Only the call to action reports a click; presses elsewhere on the card end at the
    // background.
    takePresses(cta, click);
    action_ = text(cta, "label", {0, 8}, 60, kWhite, {620, 100});
    rewardLine_ = image(card_.get(), "rewardLine", "art/ads/reward_line.svg", {0, -750}, {640, 100})
                      ->gameObject();
    rewardText_ = text(rewardLine_.get(), "label", {0, 2}, 44, kInk, {600, 80});
    forfeitNote_ = text(card_.get(), "forfeit", {0, -845}, 34, kMuted, {900, 60})->gameObject();
    forfeitNote_->GetComponent<Text>()->text = "Closing before the end forfeits the reward";
    ringImage_ = image(card_.get(), "ring", "art/ads/ring_8.svg", {420, 830}, {140, 140}, true);
    ring_ = ringImage_->gameObject();
    // The ring can be pressed during the countdown too. closeCard() decides: it refuses an
    // interstitial that is still counting and lets a rewarded card go.
    ringButton_ = takePresses(ring_.get(), [self] {
        if (self) self->Close();
    });
    ringNumber_ = text(ring_.get(), "number", {0, 2}, 56, kInk, {120, 90});

    // The MREC: a paper card at the bottom centre (above the banner when both show).
    mrec_ = image(root, "mrec", "art/ads/mrec_card.svg", {0, -585},
                  {HouseAds::kMrecWidth, HouseAds::kMrecHeight}, true)
                ->gameObject();
    takePresses(mrec_.get(), nullptr);
    mrecArt_ = image(mrec_.get(), "art", "", {0, 100}, {380, 380});
    mrecTitle_ = text(mrec_.get(), "title", {0, -170}, 58, kInk, {840, 90});
    mrecLine_ = text(mrec_.get(), "line", {0, -250}, 36, kMuted, {840, 60});
    GameObject* mrecMark =
        image(mrec_.get(), "adMark", "art/ads/ad_pill.svg", {-355, 305}, {120, 56})->gameObject();
    text(mrecMark, "label", {0, 2}, 30, kWhite, {110, 50})->text = "AD";

    // The banner: an opaque strip across the bottom with one paper card in it.
    bannerBack_ = image(root, "banner", "", {0, -960 + HouseAds::kBannerHeight / 2},
                        {1080, HouseAds::kBannerHeight}, true);
    // The strip is centred at -960 + 150 / 2 = -885, so it covers -960 to -810, the bottom of the
    // canvas.
    banner_ = bannerBack_->gameObject();
    takePresses(banner_.get(), nullptr);
    image(banner_.get(), "card", "art/ads/banner_card.svg", {0, 0}, {1040, 130})->preserveAspect =
        false;
    bannerArt_ = image(banner_.get(), "art", "", {-440, 0}, {110, 110});
    bannerTitle_ = text(banner_.get(), "title", {-40, 22}, 42, kInk, {680, 60}, Text::Align::Left);
    bannerLine_ = text(banner_.get(), "line", {-40, -28}, 30, kMuted, {680, 46}, Text::Align::Left);
    GameObject* bannerMark =
        image(banner_.get(), "adMark", "art/ads/ad_pill.svg", {440, 0}, {100, 46})->gameObject();
    text(bannerMark, "label", {0, 2}, 26, kWhite, {96, 40})->text = "AD";

    // Hidden here because sync() leaves the nodes alone while `ads` is unset.
    show(card_, false);
    show(mrec_, false);
    show(banner_, false);
}

void HouseAdsView::Close() {
    if (!ads) return;
    // False covers both a refused close and an ordinary one, so the toast appears only when a
    // reward was forfeited.
    if (ads->closeCard()) world().device().showToast(kClosedEarly);
    // Refreshes at once, so the card does not linger until the next Update().
    sync();
}

void HouseAdsView::Update() {
    if (!ads) return;
    // Events fire before sync(), so whatever their handlers change is drawn in the same frame.
    ads->update(world().time().realtimeSinceStartup);
    sync();
}

void HouseAdsView::sync() {
    if (!ads) return;
    const auto& creatives = HouseAds::Creatives();
    const HouseAds::Screen& s = ads->screen();
    bool up = s.card != HouseAds::Card::None;
    show(card_, up);
    if (up) {
        // The remainder keeps the index inside the list.
        const HouseAds::Creative& c = creatives[static_cast<size_t>(s.creative) % creatives.size()];
        bool rewarded = s.card == HouseAds::Card::Rewarded;
        title_->text = c.title;
        line_->text = c.line;
        action_->text = c.action;
        art_->GetComponent<Image>()->sprite = c.art;
        double left = ads->countdownLeft();
        double length =
            rewarded ? ads->config().rewardedSeconds : ads->config().interstitialCountdown;
        if (left > 0) {
            // Rounding up keeps a piece of the ring until time runs out: with 2.1 of 5 seconds
            // left, 2.1 / 5 * 8 = 3.36 gives ring_4, and the number below reads 3.
            int eighths = length > 0 ? static_cast<int>(std::ceil(left / length * 8)) : 0;
            ringImage_->sprite =
                "art/ads/ring_" + std::to_string(std::clamp(eighths, 0, 8)) + ".svg";
            ringNumber_->text = std::to_string(static_cast<int>(std::ceil(left)));
        } else {
            // From here the ring node serves as the close button, without a number.
            ringImage_->sprite = "art/ads/close.svg";
            ringNumber_->text.clear();
        }
        // The rewarded "video" moves: its picture sways while it plays.
        double t = ads->now() - s.shownAt;
        if (rewarded && left > 0) {
            // Swings 6 either way, one full swing in about 2.6 seconds; the scale below pulses
            // between 0.96 and 1.04 at twice that pace.
            art_->setLocalRotation(static_cast<float>(6 * std::sin(t * 2.4)));
            float k = 1 + 0.04f * static_cast<float>(std::sin(t * 4.8));
            art_->setLocalScale({k, k, 1});
        } else {
            // The same node serves every card, so a tilt left by a rewarded one must be undone.
            art_->setLocalRotation(0);
            art_->setLocalScale({1, 1, 1});
        }
        // Both nodes are switched on every pass, since the next card may be an interstitial, which
        // has neither.
        show(rewardLine_, rewarded);
        show(forfeitNote_, rewarded && left > 0);
        if (rewarded)
            rewardText_->text =
                left > 0 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s"
                         : "Reward earned!";
    }

    bool bannerUp = ads->bannerShowing();
    show(banner_, bannerUp);
    if (bannerUp) {
        AdColor bc = ads->bannerColor();
        // Copied on each pass, so a colour set while the banner is up takes effect in the next
        // frame.
        bannerBack_->color = Color{bc.r, bc.g, bc.b, bc.a};
        const HouseAds::Creative& c =
            creatives[static_cast<size_t>(ads->bannerCreative()) % creatives.size()];
        bannerArt_->sprite = c.art;
        bannerTitle_->text = c.title;
        bannerLine_->text = c.line;
    }
    bool mrecUp = ads->mrecShowing();
    show(mrec_, mrecUp);
    if (mrecUp) {
        // Leaves a gap of 10 below the card. Alone it is centred at -960 + 375 + 10 = -575, with
        // its lower edge at -950; above a banner it moves up by 150 to -425, with its edge at
        // -800, just clear of the strip's top at -810.
        mrec_->setLocalPosition(
            {0, -960 + HouseAds::kMrecHeight / 2 + (bannerUp ? HouseAds::kBannerHeight : 0) + 10,
             0});
        const HouseAds::Creative& c =
            creatives[static_cast<size_t>(ads->mrecCreative()) % creatives.size()];
        mrecArt_->sprite = c.art;
        mrecTitle_->text = c.title;
        mrecLine_->text = c.line;
    }
}

}  // namespace platform::desktop
