/*
 * Adds the ways to earn gems to a play canvas that is already partly built. It turns the gem
 * counter into a button, puts extra buttons on the pen shop and settings panels, and builds the
 * free-gem popup with its ladder of offers. The offer cards go into the manager's listItemAdsGems
 * in id order, and FreeGemPopup reads that list by ladder position to label the watch button. Taps
 * go to the manager, except on an offer card, which calls its own itemAdsGem.
 */
#include "screens/GemOfferScreens.h"

#include <array>
#include <string>

#include "screens/EscapeManager.h"
#include "screens/GamePlayManager.h"
#include "screens/GemOffers.h"
#include "screens/UiBuild.h"

using namespace ui;
using platform::GameObject;
using platform::Ref;

namespace {

GamePlayManager* gp() {
    return GamePlayManager::Instance();
}

platform::Image* stretchedImage(GameObject* parent, const std::string& name,
                                const std::string& sprite, Vec2 pos, Vec2 size) {
    platform::Image* img = image(parent, name, sprite, pos, size);
    img->preserveAspect = false;
    return img;
}

// What each offer pays, first to seventh: a whole ladder buys two pens.
constexpr std::array<int, itemAdsGem::kOffers> kCountGem{10, 15, 20, 25, 30, 40, 60};

// Ids 0 and 1 get the single gem, 2 and 3 the few, 4 and 5 the many. The last offer doesn't come
// here, as buildOffer gives it the chest.
const char* offerPicture(int id) {
    if (id < 2) return "art/ui/gems_one.svg";
    if (id < 4) return "art/ui/gems_few.svg";
    return "art/ui/gems_many.svg";
}

// While the popup shows, the back key closes it and then goes back to what was open under it
// (the pen shop, or nothing); its panel pops in.
class FreeGemPopup : public platform::Component {
  public:
    Ref<GameObject> content;
    Ref<platform::Text> watchLabel;

    void OnEnable() override {
        EscapeManager* esc = EscapeManager::Instance();
        // Remembers what was open underneath, unless this popup is already the current one;
        // storing itself would make closing lead back to the popup.
        if (esc->currentPopup != CurrentPopup::PopupFreeGem) under_ = esc->currentPopup;
        esc->ChangeCurrentPopup(CurrentPopup::PopupFreeGem);
        if (content) AnimationPopup::Instance()->ShowPopup(content.get(), TypePopup::Scale, 0.25f);
        // Sets the label at once instead of waiting for the next LateUpdate, so the popup doesn't
        // open with an old amount.
        LateUpdate();
    }
    void OnDisable() override {
        // Uses Existing() and copes with null, so that being disabled without an EscapeManager
        // does no harm. The earlier popup is put back only while this one is still current; if
        // another has taken over, its entry is left alone.
        EscapeManager* esc = EscapeManager::Existing();
        if (esc && esc->currentPopup == CurrentPopup::PopupFreeGem) esc->ChangeCurrentPopup(under_);
    }
    // The watch button names what the next video pays.
    void LateUpdate() override {
        GamePlayManager* m = GamePlayManager::Existing();
        if (!watchLabel || !m) return;
        auto i = static_cast<size_t>(itemAdsGem::LadderPosition());
        // A position outside the list leaves the label as it was. A negative one is caught as
        // well, since the cast turns it into a huge index.
        if (i >= m->listItemAdsGems.size() || !m->listItemAdsGems[i]) return;
        // At ladder position 2 this gives "WATCH  +20".
        std::string label = "WATCH  +" + std::to_string(m->listItemAdsGems[i]->countGem);
        if (watchLabel->text != label) watchLabel->text = label;
    }

  private:
    CurrentPopup under_ = CurrentPopup::None;
};

// Lays out ids 0 to 5 as two rows of three and the last one as a wide card below. Id 4 is column
// 1, row 1, so it lands at (0, -30). Raising kOffers needs a new layout: id 6 would then fall at y
// -340, onto the wide card, and kCountGem would pay 0 for the added offer until it gets a value.
itemAdsGem* buildOffer(GameObject* parent, int id) {
    const bool wide = id == itemAdsGem::kOffers - 1;
    const Vec2 size = wide ? Vec2{840, 210} : Vec2{260, 290};
    const Vec2 pos = wide ? Vec2{0, -300}
                          : Vec2{static_cast<float>((id % 3 - 1) * 290),
                                 static_cast<float>(280 - (id / 3) * 310)};
    const std::string sfx = wide ? "_wide.svg" : ".svg";
    GameObject* card =
        button(parent, "offer" + std::to_string(id), "art/ui/offer_card" + sfx, pos, size, nullptr);
    card->GetComponent<platform::Image>()->preserveAspect = false;
    auto* offer = card->AddComponent<itemAdsGem>();
    offer->id = id;
    offer->countGem = kCountGem[static_cast<size_t>(id)];
    std::string amount = "+";  // appended: GCC 12 -O3 warns (-Wrestrict) on "+" + string
    amount += std::to_string(offer->countGem);
    if (wide) {
        offer->imgIconGem =
            image(card, "gem", "art/ui/gems_chest.svg", {-230, 8}, {220, 180})->gameObject();
        text(card, "amount", amount, {70, 30}, 80, kInk, {360, 110});
        text(card, "label", "the big chest", {70, -44}, 38, kMuted, {360, 60});
        image(card, "video", "art/ui/icon_video.svg", {350, 56}, {76, 60});
    } else {
        offer->imgIconGem = image(card, "gem", offerPicture(id), {0, 34}, {140, 130})->gameObject();
        text(card, "amount", amount, {0, -82}, 56, kInk, {240, 80});
        image(card, "video", "art/ui/icon_video.svg", {84, 106}, {76, 60});
    }
    // The veil and the ring have the card's own size and sit in separate nodes, so claimed and
    // selected can be switched independently.
    GameObject* claimed = node(card, "claimed");
    stretchedImage(claimed, "veil", "art/ui/offer_done" + sfx, {0, 0}, size);
    image(claimed, "check", "art/ui/check.svg", wide ? Vec2{-230, 14} : Vec2{0, 20}, {120, 120});
    offer->imgClaimed = claimed;
    GameObject* selected = node(card, "selected");
    stretchedImage(selected, "ring", "art/ui/offer_ring" + sfx, {0, 0}, size);
    offer->imgSelected = selected;
    Ref<itemAdsGem> ref = offer;
    card->GetComponent<platform::Button>()->onClick = [ref] {
        if (ref) ref->ClickAds();
    };
    return offer;
}

void buildFreeGemPopup(GameObject* canvas, GamePlayManager& m) {
    GameObject* root = node(canvas, "popupFreeGem");
    panel(root, "dim", Color::rgb(kInk, 0.45f), {0, 0}, {1080, 1920});
    const Vec2 size{960, 1240};
    auto* panelImg = image(root, "panel", "art/ui/popup_panel.svg", {0, -20}, size, true);
    panelImg->preserveAspect = false;
    GameObject* p = panelImg->gameObject();
    p->AddComponent<platform::DrawnAsLayer>();
    GameObject* head =
        image(p, "title", "art/ui/title_pill.svg", {0, size.y / 2 - 10}, {500, 104})->gameObject();
    text(head, "label", "FREE GEMS", {0, 6}, 60, kWhite, {460, 90});
    button(p, "btnClose", "art/ui/btn_close_round.svg", {size.x / 2 - 30, size.y / 2 - 20},
           {130, 136}, [] { gp()->CloseFreeGem(); });
    text(p, "hint", "Watch a video, collect the gems", {0, 480}, 42, kMuted, {800, 70});
    GameObject* offers = node(p, "offers");
    // Appended in id order, because the list is indexed by id. A second call on the same manager
    // would add another set behind the first.
    for (int id = 0; id < itemAdsGem::kOffers; ++id)
        m.listItemAdsGems.emplace_back(buildOffer(offers, id));
    GameObject* watch = button(p, "btnWatch", "art/ui/btn_watch.svg", {0, -530}, {640, 136},
                               [] { gp()->ViewAdsFreeGem(); });
    watch->GetComponent<platform::Image>()->preserveAspect = false;
    image(watch, "video", "art/ui/icon_video.svg", {-220, 8}, {76, 60});
    // Added before its content and label are set, which is why its methods test both for null.
    auto* popup = root->AddComponent<FreeGemPopup>();
    popup->content = p;
    popup->watchLabel = text(watch, "label", "WATCH", {40, 8}, 56, kWhite, {440, 90});
    root->SetActive(false);
    m.popupFreeGem = root;
}

}  // namespace

void BuildGemOfferScreens(GameObject* canvas, GamePlayManager& m) {
    // The gem counter opens the offers: it is where a player looks when gems run short.
    if (m.btnGem) {
        // The counter was built as a plain picture, so it is made a raycast target for the new
        // Button to receive taps.
        auto* pill = m.btnGem->GetComponent<platform::Image>();
        if (pill) pill->raycastTarget = true;
        m.btnGem->AddComponent<platform::Button>()->onClick = [] { gp()->OpenFreeGem(); };
        image(m.btnGem.get(), "more", "art/ui/icon_plus.svg", {172, 2}, {60, 64});
    }
    // The pen shop's corner: one video now, straight into the ladder.
    if (m.penColtroller)
        if (GameObject* shop = m.penColtroller->find("panel")) {
            // Mirrors the shop's close button, which bigPopup puts at (450, 760) on a panel of
            // this size. If the shop is resized, the close button moves by itself and this one has
            // to be moved by hand.
            GameObject* b = button(shop, "btnFreeGem", "art/ui/btn_round_teal.svg", {-450, 760},
                                   {130, 138}, [] { gp()->ClickBtnFreeGem(); });
            image(b, "video", "art/ui/icon_video.svg", {-8, 16}, {76, 60});
            image(b, "gem", "art/ui/icon_gem.svg", {26, -22}, {50, 50});
        }
    // The settings screen's way to the maker's page.
    if (m.settingController)
        if (GameObject* settings = m.settingController->find("panel")) {
            // One row step below the last switch at y -120, still above the panel's lower edge at
            // -430.
            GameObject* b = button(settings, "btnFanPage", "art/ui/btn_x2.svg", {0, -290},
                                   {480, 110}, [] { gp()->LikeFanPage(); });
            b->GetComponent<platform::Image>()->preserveAspect = false;
            image(b, "icon", "art/ui/icon_fanpage.svg", {-160, 6}, {80, 80});
            text(b, "label", "FOLLOW US", {36, 6}, 46, kInk, {300, 80});
        }
    buildFreeGemPopup(canvas, m);
}
