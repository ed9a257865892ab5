#pragma once
// The seven remote settings that pace ads and gate play, cached in stored settings.
#include "platform/Component.h"
#include "platform/Object.h"

class RemoteConfigControl : public platform::Component {
  public:
    static inline platform::Ref<RemoteConfigControl> instance;

    int fullads_enable = 1;
    int banner_enable = 0;
    int startapp_enable = 0;
    int ads_interval = 30;
    int time_load_startapp = 6;
    int level_turn_on_wifi = 200;
    int first_10_level = 5;
    bool isFirebaseInitialized = false;
    bool isDataFetched = false;

    void Awake() override;
    void LoadData();
    void SaveData();
};
