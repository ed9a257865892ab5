// The play screen's popups: quit, rate-us, no-internet, closing the level list.
#include "app/GameManager.h"
#include "app/UserDataManager.h"
#include "screens/EscapeManager.h"
#include "screens/GamePlayManager.h"

namespace {
void playButton() {
    GameManager::Instance()->PLaySoundButton();
}
}  // namespace

void GamePlayManager::OpenPopupQuit() {
    // A popup that is already active is left alone, so repeated requests don't restart its
    // animation.
    if (!popupQuit || popupQuit->activeSelf()) return;
    CancelInvoke("HideQuit");
    popupQuit->SetActive(true);
    if (contentPopQuit)
        AnimationPopup::Instance()->ShowPopup(contentPopQuit.get(), TypePopup::Scale, 0.25f);
}

void GamePlayManager::ClosePopupQuit() {
    playButton();
    if (contentPopQuit)
        AnimationPopup::Instance()->HidePopup(contentPopQuit.get(), TypePopup::Scale, 0.25f);
    // The delay equals the length of the closing animation, since switching the object off sooner
    // would cut it short.
    Invoke("HideQuit", 0.25f, [this] { HideQuit(); });
}

void GamePlayManager::HideQuit() {
    if (popupQuit) popupQuit->SetActive(false);
}

void GamePlayManager::QuitGame() {
    playButton();
    world().device().Quit();
}

void GamePlayManager::ShowPopRateUs() {
    EscapeManager::Instance()->currentPopup = CurrentPopup::PopupRate;
    // Clears what an earlier closing left behind. Without the cancel, a popup reopened within 0.3
    // s would be switched off by the old HideRate.
    closeRate = false;
    CancelInvoke("HideRate");
    if (popupRate) popupRate->SetActive(true);
    if (contentPopRate)
        AnimationPopup::Instance()->ShowPopup(contentPopRate.get(), TypePopup::Scale, 0.25f);
    // The same objects serve every showing, so the form returns, the thanks are hidden and the
    // stars go dark.
    if (Rate) Rate->SetActive(true);
    if (Rate_success) Rate_success->SetActive(false);
    for (auto& star : _Star)
        if (star) star->sprite = starOff;
}

void GamePlayManager::Rate_Star(int index) {
    playButton();
    UserDataManager::Instance().GetService()->StarRateGame = index;
    // The index counts stars from 1: a 3 lights the images at 0, 1 and 2 and darkens the rest.
    // Only a rating above 4 opens the store page.
    for (size_t i = 0; i < _Star.size(); ++i)
        if (_Star[i]) _Star[i]->sprite = static_cast<int>(i) < index ? starOn : starOff;
    if (index > 4)
        world().device().OpenURL("market://details?id=" + world().device().packageIdentifier());
    StartCoroutine(ShowRateSuccess());
}

// Leaves the chosen stars in view for a second, shows the thanks for half a second, then closes
// the popup.
platform::Co GamePlayManager::ShowRateSuccess() {
    co_await platform::wait(1.0f);
    if (Rate) Rate->SetActive(false);
    if (Rate_success) Rate_success->SetActive(true);
    co_await platform::wait(0.5f);
    // The player may have closed the popup during the waits; the flag prevents a second closing
    // with its sound and animation.
    if (!closeRate) ClosePopRate();
}

void GamePlayManager::ClosePopRate() {
    playButton();
    EscapeManager::Instance()->currentPopup = CurrentPopup::None;
    closeRate = true;
    if (contentPopRate)
        AnimationPopup::Instance()->HidePopup(contentPopRate.get(), TypePopup::Scale, 0.25f);
    // Slightly longer than the 0.25 s animation, so the popup is switched off after it has
    // finished.
    Invoke("HideRate", 0.3f, [this] { HideRate(); });
}

void GamePlayManager::HideRate() {
    if (popupRate) popupRate->SetActive(false);
}

void GamePlayManager::ClickButtonCloseSelectLevel() {
    playButton();
    EscapeManager::Instance()->currentPopup = CurrentPopup::None;
    if (levelController) levelController->SetActive(false);
}

void GamePlayManager::ClickNoInernet() {
    // The notice goes away first, then the level list is requested again through its normal route.
    if (popupNotIternet) popupNotIternet->SetActive(false);
    ClickButtonSelectLevel();
}
