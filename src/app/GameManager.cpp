/*
 * Applies the app-wide settings and forwards sound, message and scene requests to the platform.
 * Awake makes the object outlive scene loads; Start then sets the volumes from the profile and
 * ratioScale from the screen. The play methods skip a sound that is not assigned.
 */
#include "app/GameManager.h"

#include "app/UserDataManager.h"
#include "platform/Log.h"
#include "platform/World.h"

void GameManager::Awake() {
    world().device().setTargetFrameRate(50);
    world().DontDestroyOnLoad(gameObject());
}

void GameManager::Start() {
    SetupMusic();
    SetupSound();
    CheckScreen();
}

// While no profile is loaded both flags count as off, so the sources are muted.
static bool enabledFlag(bool UserData::*flag) {
    UserData* u = UserDataManager::Instance().GetService();
    return u && u->*flag;
}

void GameManager::SetupMusic() {
    if (audioBG) audioBG->setVolume(enabledFlag(&UserData::MusicEnabled) ? 1.0f : 0.0f);
}

void GameManager::SetupSound() {
    float v = enabledFlag(&UserData::SoundEnabled) ? 1.0f : 0.0f;
    for (auto* src : {audioButton.get(), audioWin.get(), audioOutLevel.get(), audioAchieved.get()})
        if (src) src->setVolume(v);
}

float GameManager::RatioForScreen(float width, float height) {
    float q = width / height;
    // A 1080 by 1920 screen gives 0.5625 and so 1.0; 1080 by 2400 gives 0.45 and so 0.9.
    return static_cast<double>(q) >= 0.56 ? 1.0f : 0.9f;
}

void GameManager::CheckScreen() {
    auto s = world().device().screenSize();
    ratioScale = RatioForScreen(s.x, s.y);
}

void GameManager::LoadScene(const std::string& name) {
    world().LoadScene(name);
}

void GameManager::PlaySoundWin() {
    if (audioWin) audioWin->Play();
}
void GameManager::PLaySoundButton() {
    if (audioButton) audioButton->Play();
}
void GameManager::PlaySoundOutLevel() {
    if (audioOutLevel) audioOutLevel->Play();
}
void GameManager::PlaySoundAchieved() {
    if (audioAchieved) audioAchieved->Play();
}
void GameManager::ShowMessage(const std::string& msg) {
    world().device().showToast(msg);
}
