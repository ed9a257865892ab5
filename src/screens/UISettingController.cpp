/*
 * Shows and flips three switches kept in the user's profile: music, sound and vibration. Each
 * button negates its flag, redraws its own pair of pictures from the new value and ends with the
 * click sound. Music and sound also have the game manager apply the change before that click. The
 * play screen's handlers that open and close the settings are here too.
 */
#include "screens/UISettingController.h"

#include "app/GameManager.h"
#include "app/UserDataManager.h"
#include "screens/EscapeManager.h"
#include "screens/GamePlayManager.h"

namespace {
// Null when there is no profile; OnEnable then leaves the pictures untouched.
UserData* profile() {
    return UserDataManager::Instance().GetService();
}
// The pair is crossed: with enabled true, the off object is shown and the on object hidden. Either
// reference may be unset.
void showPair(const platform::Ref<platform::GameObject>& on,
              const platform::Ref<platform::GameObject>& off, bool enabled) {
    if (off) off->SetActive(enabled);
    if (on) on->SetActive(!enabled);
}
}  // namespace

void UISettingController::OnEnable() {
    if (!profile()) return;
    SetupMusicSetting();
    SetupSoundSetting();
    SetupVibrateSetting();
}

void UISettingController::SetupMusicSetting() {
    showPair(musicOn, musicOff, profile()->MusicEnabled);
}

void UISettingController::SetupSoundSetting() {
    showPair(soundOn, soundOff, profile()->SoundEnabled);
}

void UISettingController::SetupVibrateSetting() {
    showPair(vibrateOn, vibrateOff, profile()->VibrationEnabled);
}

// Not saved here: the next save moment (pause, quit) writes the settings.
void UISettingController::ButtonMusic() {
    profile()->MusicEnabled = !profile()->MusicEnabled;
    SetupMusicSetting();
    GameManager::Instance()->SetupMusic();
    GameManager::Instance()->PLaySoundButton();
}

void UISettingController::ButtonSound() {
    profile()->SoundEnabled = !profile()->SoundEnabled;
    SetupSoundSetting();
    // The volumes change first, so the click that turns sound off is silent.
    GameManager::Instance()->SetupSound();
    GameManager::Instance()->PLaySoundButton();
}

void UISettingController::ButtonVibrate() {
    profile()->VibrationEnabled = !profile()->VibrationEnabled;
    SetupVibrateSetting();
    GameManager::Instance()->PLaySoundButton();
}

void GamePlayManager::ClickButtonSetting() {
    GameManager::Instance()->PLaySoundButton();
    EscapeManager::Instance()->currentPopup = CurrentPopup::Setting;
    if (settingController) settingController->SetActive(true);
}

void GamePlayManager::ClickButtonCloseSetting() {
    GameManager::Instance()->PLaySoundButton();
    // Back to whichever screen is still open under the settings, else to the level itself.
    CurrentPopup next = CurrentPopup::None;
    // The level list is tested first, so it wins if the pen shop is open as well.
    if (levelController && levelController->activeInHierarchy())
        next = CurrentPopup::SelectLevel;
    else if (penColtroller && penColtroller->activeInHierarchy())
        next = CurrentPopup::PopupSelectPen;
    EscapeManager::Instance()->currentPopup = next;
    if (settingController) settingController->SetActive(false);
}
