#pragma once
// The long-lived app object: pen catalogue, level count, screen scale, sounds, scene switching.
#include <string>
#include <vector>

#include "app/Singleton.h"
#include "base/BasePen.h"
#include "platform/AudioSource.h"

class GameManager : public Singleton<GameManager> {
  public:
    static constexpr const char* kClassName = "GameManager";

    int maxLevel = 0;
    platform::Ref<platform::AudioSource> audioBG, audioButton, audioWin, audioOutLevel,
        audioAchieved;
    float ratioScale = 1.0f;
    bool loadRemoveConfigSuccess = false;
    std::vector<BasePen> ListBasePen;

    void Awake() override;
    void Start() override;

    void SetupMusic();
    void SetupSound();
    void CheckScreen();
    void LoadScene(const std::string& name);
    void PlaySoundWin();
    void PLaySoundButton();
    void PlaySoundOutLevel();
    void PlaySoundAchieved();
    void ShowMessage(const std::string& msg);

    // The screen rule: width / height in single precision, at least 0.56 gives 1.0, else 0.9.
    static float RatioForScreen(float width, float height);
};
