// The play screen's side of the daily login and the gift box: opening, claiming, closing.
#include <utility>

#include "ads/AdsManager.h"
#include "app/GameManager.h"
#include "base/GlobalConstants.h"
#include "screens/EscapeManager.h"
#include "screens/GamePlayManager.h"
#include "screens/OpenBox.h"
#include "screens/UILogin7Day.h"

namespace {
// Null when the popup is not set or carries no OpenBox; each caller tests for that before using
// the box.
OpenBox* giftBox(GamePlayManager& gp) {
    return gp.popupGiftBox ? gp.popupGiftBox->GetComponent<OpenBox>() : nullptr;
}
void playButton() {
    GameManager::Instance()->PLaySoundButton();
}
}  // namespace

void GamePlayManager::ClickButtonGift() {
    playButton();
    ShowLogin7Day();
}

// Cancels the hide that a recent close may still have pending, which would otherwise switch off
// the ladder just reopened. Setting currentPopup makes the back key close this screen.
void GamePlayManager::ShowLogin7Day() {
    if (!popupLogin7Day) return;
    CancelInvoke("HideLogin7Day");
    EscapeManager::Instance()->currentPopup = CurrentPopup::PopupLogin7Day;
    if (UILogin7Day::instance) UILogin7Day::instance->Refresh();
    popupLogin7Day->SetActive(true);
    if (contentLogin7Day)
        AnimationPopup::Instance()->ShowPopup(contentLogin7Day.get(), TypePopup::Scale, 0.25f);
}

// Leaves the popup active for 0.3 seconds so its content can animate out; HideLogin7Day then
// switches it off.
void GamePlayManager::CloseLogin7Day() {
    if (!popupLogin7Day || !popupLogin7Day->activeSelf()) return;
    playButton();
    EscapeManager::Instance()->currentPopup = CurrentPopup::None;
    if (contentLogin7Day)
        AnimationPopup::Instance()->HidePopup(contentLogin7Day.get(), TypePopup::Scale, 0.25f);
    Invoke("HideLogin7Day", 0.3f, [this] { HideLogin7Day(); });
}

void GamePlayManager::HideLogin7Day() {
    if (popupLogin7Day) popupLogin7Day->SetActive(false);
}

// Opens the box on today's gift but pays nothing: the gems come from the claim clicks inside the
// box. An amount of 20 would be shown as "x20". giftBoxFromLogin tells CloseGiftBox to bring the
// ladder back.
void GamePlayManager::ClickClaimDay() {
    OpenBox* box = giftBox(*this);
    if (!box || !UILogin7Day::GiftWaiting()) return;
    playButton();
    EscapeManager::Instance()->currentPopup = CurrentPopup::PopupGiftBox;
    // The box takes the whole screen; the ladder comes back when it closes.
    CancelInvoke("HideLogin7Day");
    HideLogin7Day();
    giftBoxFromLogin = true;
    box->gameObject()->SetActive(true);
    int gems = UILogin7Day::kCountGem[static_cast<size_t>(UILogin7Day::TodayIndex())];
    box->InitObject(1, {GlobalConstants::Gem}, {std::string("x").append(std::to_string(gems))});
    box->PlayOpen();
}

void GamePlayManager::ClickClaimGift() {
    OpenBox* box = giftBox(*this);
    if (!box || !box->gameObject()->activeSelf() || !UILogin7Day::GiftWaiting()) return;
    playButton();
    // Has to come before ClaimReward: marked afterwards, the gift would miss that save.
    UILogin7Day::MarkGiftTaken();  // written by the claim's save
    box->ClaimReward(1);
}

// The gift is marked and doubled only in the video's callback, so a video that never reports a
// reward leaves it waiting. The callback may outlive this screen, hence the Ref instead of a plain
// this.
void GamePlayManager::ClickClaimGiftX2() {
    playButton();
    platform::Ref<GamePlayManager> self(this);
    if (AdsManager::instance)
        AdsManager::instance->ShowRewardVideo(
            [self] {
                if (!self) return;
                OpenBox* box = giftBox(*self);
                // The box may have been closed, or the gift taken, while the video played.
                if (!box || !box->gameObject()->activeSelf() || !UILogin7Day::GiftWaiting()) return;
                UILogin7Day::MarkGiftTaken();
                box->ClaimReward(2);
            },
            GlobalConstants::REWARD_x2GEM);
}

// The order matters: ShowLogin7Day sets currentPopup to the ladder, so clearing it afterwards
// would make the back key offer to quit with the ladder open. The exchange resets the flag, so one
// claim brings the ladder back once.
void GamePlayManager::CloseGiftBox() {
    if (OpenBox* box = giftBox(*this)) box->Restart();
    EscapeManager::Instance()->currentPopup = CurrentPopup::None;
    if (std::exchange(giftBoxFromLogin, false)) ShowLogin7Day();
}
