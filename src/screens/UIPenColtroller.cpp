/*
 * Draws the pen shop from the catalogue and the user's profile, and holds the play screen's
 * handlers that open it, close it and change the pen in use. The cards are built when the shop is
 * enabled with an empty list. A tap on a card then selects an owned pen, buys a locked one or,
 * when gems are short, leads to the free-gem screen. Selecting and buying both change the profile
 * first and then redraw the cards and the preview from it.
 */
#include "screens/UIPenColtroller.h"

#include "app/GameManager.h"
#include "app/UserDataManager.h"
#include "platform/render/Renderers.h"
#include "screens/EscapeManager.h"
#include "screens/GamePlayManager.h"

namespace {
UserData& profile() {
    return *UserDataManager::Instance().GetService();
}
bool hasProfile() {
    return UserDataManager::Instance().GetService() != nullptr;
}
// A missing unlock list, a negative id and an id past the end of the list all count as not owned.
bool owned(const UserData& u, int id) {
    return u.UnlockPen && id >= 0 && static_cast<size_t>(id) < u.UnlockPen->size() &&
           (*u.UnlockPen)[static_cast<size_t>(id)];
}
// All cards are redrawn, not just the tapped one, because the selection marker must also leave the
// card that had it before.
void refreshShop() {
    auto* gp = GamePlayManager::Instance();
    UIPenColtroller* shop =
        gp && gp->penColtroller ? gp->penColtroller->GetComponent<UIPenColtroller>() : nullptr;
    if (!shop) return;
    for (auto& row : shop->listItemPen)
        if (row) row->Init();
    shop->ShowPreview();
}
}  // namespace

void ItemPen::Init() {
    const auto& pens = GameManager::Instance()->ListBasePen;
    if (id >= 0 && static_cast<size_t>(id) < pens.size()) {
        if (imgIcon) imgIcon->sprite = pens[static_cast<size_t>(id)].sprPen;
        if (txtName) txtName->text = pens[static_cast<size_t>(id)].name;
    }
    const UserData& u = profile();
    bool mine = owned(u, id);
    if (imgKhung) imgKhung->sprite = mine ? sprKhungUnlock : sprKhungLock;
    if (txtPrice) txtPrice->SetActive(!mine);
    if (txtName) txtName->gameObject()->SetActive(mine);
    if (imgSelectd) imgSelectd->SetActive(mine && id == u.PenSelected);
}

void ItemPen::ClickSelected() {
    UserData& u = profile();
    GamePlayManager* gp = GamePlayManager::Instance();
    if (owned(u, id)) {
        // Kept in memory: the next save moment writes the choice.
        u.PenSelected = id;
        gp->ChangePen(id);
        refreshShop();
        return;
    }
    if (u.Gem < kPrice) {
        // Closing comes first: it resets currentPopup to None, which would overwrite a value set
        // by the screen opened after it.
        gp->CloseShopPen();
        gp->ShowFreeGem();
        return;
    }
    (*u.UnlockPen)[static_cast<size_t>(id)] = true;
    u.PenSelected = id;
    u.Gem -= kPrice;
    gp->ChangePen(id);
    refreshShop();
    // A purchase is saved at once, after the pen, the selection and the gem balance have all
    // changed, so one save covers the three.
    UserDataManager::Instance().Save();
    if (gp->txtGem) gp->txtGem->text = std::to_string(u.Gem);
}

// Three columns centred on x = 0, with rows going down: card 0 is at (-285, 0), card 4 at (0,
// -305), card 5 at (285, -305).
platform::Vec2 UIPenColtroller::CardPosition(int i) {
    return {static_cast<float>((i % 3 - 1) * 285), static_cast<float>(-(i / 3) * 305)};
}

void UIPenColtroller::OnEnable() {
    if (!hasProfile()) return;
    if (listItemPen.empty() && rowTemplate && content) {
        const auto& pens = GameManager::Instance()->ListBasePen;
        for (size_t i = 0; i < pens.size(); ++i) {
            ItemPen* row = rowTemplate(content.get());
            // The id must be set before Init, which looks up the picture, name and ownership by
            // it.
            row->id = static_cast<int>(i);
            platform::Vec2 p = CardPosition(static_cast<int>(i));
            row->gameObject()->setLocalPosition({p.x, p.y, 0});
            row->Init();
            listItemPen.emplace_back(row);
        }
    }
    ShowPreview();
}

void UIPenColtroller::ShowPreview() {
    const auto& pens = GameManager::Instance()->ListBasePen;
    if (pens.empty() || !hasProfile()) return;
    int sel = profile().PenSelected;
    // A saved selection outside the catalogue falls back to the first pen.
    const BasePen& pen =
        pens[sel >= 0 && static_cast<size_t>(sel) < pens.size() ? static_cast<size_t>(sel) : 0];
    size_t n = previewDabs.size();
    // Five dabs sample the gradient at 0, 0.25, 0.5, 0.75 and 1; a single dab takes 0, which
    // avoids dividing by zero.
    for (size_t i = 0; i < n; ++i)
        if (previewDabs[i])
            previewDabs[i]->color =
                pen.color.Evaluate(n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0);
    if (previewName) previewName->text = pen.name;
}

void GamePlayManager::ClickShopPen() {
    GameManager::Instance()->PLaySoundButton();
    if (notiRed) notiRed->SetActive(false);
    EscapeManager::Instance()->currentPopup = CurrentPopup::PopupSelectPen;
    if (penColtroller) penColtroller->SetActive(true);
}

void GamePlayManager::CloseShopPen() {
    GameManager::Instance()->PLaySoundButton();
    EscapeManager::Instance()->currentPopup = CurrentPopup::None;
    if (penColtroller) penColtroller->SetActive(false);
}

void GamePlayManager::ChangePen(int index) {
    const auto& pens = GameManager::Instance()->ListBasePen;
    // An index outside the catalogue leaves the current pictures as they are.
    if (index < 0 || static_cast<size_t>(index) >= pens.size()) return;
    const std::string& spr = pens[static_cast<size_t>(index)].sprPen;
    if (imgIconPencil) {
        imgIconPencil->sprite = spr;
        imgIconPencil->SetNativeSize();
    }
    if (sprPen)
        if (auto* sr = sprPen->GetComponentInChildren<platform::SpriteRenderer>(true))
            sr->sprite = spr;
}
