/*
 * Pays gem offers in return for rewarded videos, one step of a ladder at a time. The ladder
 * position is a single number in the profile, and an offer draws its marks by comparing its own id
 * with it. Three entry points start a video, and their reward callbacks all end in payOffer, which
 * credits the gems and then steps the ladder, redrawing the offers. The reward may arrive after
 * the screen has gone, so the callbacks check their objects again before they pay.
 */
#include "screens/GemOffers.h"

#include "ads/AdsManager.h"
#include "app/UserDataManager.h"
#include "base/GlobalConstants.h"
#include "screens/GamePlayManager.h"
#include "services/FireBaseController.h"

namespace {
UserData& profile() {
    return *UserDataManager::Instance().GetService();
}
void show(const platform::Ref<platform::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
// Pays an offer: balance, counter count-up, fly-in from its gem, then the ladder step.
void payOffer(GamePlayManager& gp, const itemAdsGem& offer) {
    UserData& u = profile();
    // Read before the balance changes, because the counter runs from this number up to the new
    // one.
    int old = u.Gem;
    u.Gem = UserDataManager::AddSaturated(u.Gem, offer.countGem);
    gp.AnimateNum(old, u.Gem, gp.txtGem.get(), 0.5f);
    if (offer.imgIconGem) gp.CreatFlyGem(offer.imgIconGem->position());
    gp.StepFreeGemLadder();
}
// The offer the ladder points at, when the popup has it.
itemAdsGem* nextOffer(GamePlayManager& gp) {
    auto i = static_cast<size_t>(itemAdsGem::LadderPosition());
    // The position is 0 to 6, but the popup may hold fewer offers, hence the check against the
    // list. An empty entry also gives null, and callers then pay nothing.
    return i < gp.listItemAdsGems.size() ? gp.listItemAdsGems[i].get() : nullptr;
}
}  // namespace

int itemAdsGem::LadderPosition() {
    int c = profile().Count_Ads_Gem;
    // A stored 6 stays 6, while 7 or -1 becomes 0.
    return c >= 0 && c < kOffers ? c : 0;
}

void itemAdsGem::Init() {
    int c = LadderPosition();
    // At position 3, offers 0 to 2 show as claimed, offer 3 is highlighted and 4 to 6 show neither
    // mark.
    show(imgClaimed, id < c);
    show(imgSelected, id == c);
}

void itemAdsGem::ClickAds() {
    if (!AdsManager::instance) return;
    platform::Ref<itemAdsGem> self(this);
    AdsManager::instance->ShowRewardVideo(
        [self] {
            GamePlayManager* gp = GamePlayManager::Existing();
            if (!self || !gp) return;
            payOffer(*gp, *self);
            UserDataManager::Instance().Save("free gems");
        },
        GlobalConstants::REWARD_GEM);
}

void GamePlayManager::StepFreeGemLadder() {
    UserData& u = profile();
    int c = itemAdsGem::LadderPosition();
    // Position 5 moves to 6, and 6 wraps to 0, where the loop below clears every claimed mark.
    u.Count_Ads_Gem = c < itemAdsGem::kOffers - 1 ? c + 1 : 0;
    for (auto& offer : listItemAdsGems)
        if (offer) offer->Init();
    // Position 0 after a step means the last offer was just paid. The stored flag limits the event
    // to the first full lap.
    if (u.Count_Ads_Gem != 0) return;
    platform::StoredSettings& settings = world().settings();
    if (settings.GetInt(GlobalConstants::FB_EVENT_END_7_ADS, 0) != 0) return;
    settings.SetInt(GlobalConstants::FB_EVENT_END_7_ADS, 1);
    if (FireBaseController::instance)
        FireBaseController::instance->LogEventCPA(ML_EVENT_TYPE::Feature_selected_End_7_Ads_Gem);
}

void GamePlayManager::ShowFreeGem() {
    show(popupFreeGem, true);
    for (auto& offer : listItemAdsGems)
        if (offer) offer->Init();
}

void GamePlayManager::OpenFreeGem() {
    for (auto& offer : listItemAdsGems)
        if (offer) offer->Init();
    show(popupFreeGem, true);
}

void GamePlayManager::CloseFreeGem() {
    show(popupFreeGem, false);
}

void GamePlayManager::ViewAdsFreeGem() {
    if (!AdsManager::instance) return;
    platform::Ref<GamePlayManager> self(this);
    AdsManager::instance->ShowRewardVideo(
        [self] {
            if (!self) return;
            // The offer is looked up when the reward arrives, not at the press, so the ladder
            // position of that moment decides the amount.
            itemAdsGem* offer = nextOffer(*self);
            if (!offer) return;
            payOffer(*self, *offer);
            UserDataManager::Instance().Save("free gems");
        },
        GlobalConstants::REWARD_GEM);
}

void GamePlayManager::ClickBtnFreeGem() {
    if (!AdsManager::instance) return;
    platform::Ref<GamePlayManager> self(this);
    AdsManager::instance->ShowRewardVideo(
        [self] {
            if (!self) return;
            // The popup opens before the payment and also when there is no offer to pay.
            show(self->popupFreeGem, true);
            itemAdsGem* offer = nextOffer(*self);
            if (!offer) return;
            // Not saved here: the next save of the profile writes the balance and the ladder.
            payOffer(*self, *offer);
        },
        GlobalConstants::REWARD_GEM);
}
