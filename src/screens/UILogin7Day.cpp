#include "screens/UILogin7Day.h"

#include <stdexcept>

#include "app/GameManager.h"
#include "app/UserDataManager.h"
#include "base/GlobalConstants.h"
#include "level/LevelManager.h"
#include "platform/Log.h"
#include "screens/EscapeManager.h"
#include "screens/GamePlayManager.h"
#include "services/FireBaseController.h"

namespace {
UserData& profile() {
    return *UserDataManager::Instance().GetService();
}
bool hasProfile() {
    return UserDataManager::Instance().GetService() != nullptr;
}
// The milestone is reported once per installation: the stored flag remembers it.
void milestoneOnce(const char* key, ML_EVENT_TYPE milestone) {
    auto& settings = platform::World::current().settings();
    if (settings.GetInt(key, 0) != 0) return;
    settings.SetInt(key, 1);
    if (FireBaseController::instance) FireBaseController::instance->LogEventCPA(milestone);
}
}  // namespace

void ItemLoginDay::Init(int today, bool claimed) {
    bool taken = id < today || (id == today && claimed);
    if (imgKhung) imgKhung->sprite = taken ? sprClaimed : id == today ? sprToday : sprOpen;
    if (imgClaimed) imgClaimed->SetActive(taken);
    if (txtDay) txtDay->text = std::string("DAY ").append(std::to_string(id + 1));
    if (txtCount) txtCount->text = std::string("x").append(std::to_string(countGem));
}

void UILogin7Day::Awake() {
    if (!instance) instance = this;
}

void UILogin7Day::Start() {
    SetCountLogin();
    Refresh();
}

void UILogin7Day::SetCountLogin() {
    if (!hasProfile()) return;
    try {
        CheckLogin();
    } catch (const std::exception& e) {
        // An unreadable last login: nothing counts this time and the stored text stays.
        platform::Log::write(std::string("Login day not counted: ") + e.what());
        return;
    }
    countLogin = profile().Count_Login_Day;
    if (countLogin == 3)
        milestoneOnce(GlobalConstants::FB_EVENT_DAY3, ML_EVENT_TYPE::Feature_selected_Login_Day_3);
    if (countLogin == 5)
        milestoneOnce(GlobalConstants::FB_EVENT_DAY5, ML_EVENT_TYPE::Feature_selected_Login_Day_5);
}

bool UILogin7Day::CheckLogin() {
    UserData& u = profile();
    platform::DateTime now = platform::World::current().device().utcNow();
    if (u.dayLogin && !u.dayLogin->empty()) {
        platform::DateTime last = UserDataManager::ConvertTime(*u.dayLogin);
        // Only the day of the month: the 14th of a later month counts nothing, by design.
        if (last.day == now.day) return false;
    }
    u.Count_Login_Day = UserDataManager::AddSaturated(u.Count_Login_Day, 1);
    u.dayLogin = UserDataManager::TimeToString(now);
    UserDataManager::Instance().Save("login day");
    return true;
}

int UILogin7Day::TodayIndex() {
    int day = hasProfile() ? profile().Count_Login_Day : 0;
    return day > 0 ? (day - 1) % static_cast<int>(kCountGem.size()) : 0;
}

bool UILogin7Day::GiftWaiting() {
    if (!hasProfile()) return false;
    const UserData& u = profile();
    return u.Count_Login_Day > 0 && u.Count_Claim_Login_Day != u.Count_Login_Day;
}

void UILogin7Day::MarkGiftTaken() {
    UserData& u = profile();
    u.Count_Claim_Login_Day = u.Count_Login_Day;
    if (instance) instance->Refresh();
}

void UILogin7Day::Refresh() {
    if (!hasProfile()) return;
    int today = TodayIndex();
    bool waiting = GiftWaiting();
    for (auto& item : listItemDay)
        if (item) item->Init(today, !waiting);
    if (btnClaimDay) btnClaimDay->SetActive(waiting);
    if (txtInfo) txtInfo->gameObject()->SetActive(!waiting);
    if (auto* gp = GamePlayManager::Existing())
        if (gp->notiGift) gp->notiGift->SetActive(waiting);
}

void UILogin7Day::Update() {
    // Today's gift opens by itself once a launch, when the play screen is calm: past the first
    // three levels (their tutorials come first), at a level's start before any stroke, with
    // nothing else open. Missed, it waits behind the gift control's dot.
    if (autoOpened_ || !hasProfile() || !GiftWaiting()) return;
    GamePlayManager* gp = GamePlayManager::Existing();
    if (!gp || profile().Level_Unlock <= 3 || gp->show_win) return;
    if (EscapeManager::Instance()->currentPopup != CurrentPopup::None) return;
    for (const auto& p : {gp->popupRate, gp->popupQuit, gp->popupNotIternet, gp->popupLogin7Day,
                          gp->popupGiftBox, gp->tutorial})
        if (p && p->activeInHierarchy()) return;
    float sinceStart = world().time().time - gp->time_start_level;
    if (sinceStart < 0.3f || sinceStart > 3.0f || world().input().GetMouseButton()) return;
    if (LevelManager* lm = LevelManager::Current(); lm && lm->isWin) return;
    autoOpened_ = true;
    gp->ShowLogin7Day();
}
