#pragma once
// The settings screen: music, sound effects and vibration, each an on/off pair of pictures.
#include "platform/Component.h"
#include "platform/GameObject.h"

class UISettingController : public platform::Component {
  public:
    // Each "On" object is the picture shown while the setting is off (it offers to turn it on).
    platform::Ref<platform::GameObject> musicOn, musicOff, soundOn, soundOff, vibrateOn, vibrateOff;

    void OnEnable() override;
    void SetupMusicSetting();
    void SetupSoundSetting();
    void SetupVibrateSetting();
    void ButtonMusic();
    void ButtonSound();
    void ButtonVibrate();
};
