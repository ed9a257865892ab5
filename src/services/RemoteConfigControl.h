#pragma once
// The seven remote settings that pace ads and gate play, with their cache in stored settings.
//
// Play-scene code reads them straight from `instance`, so the object is kept across scene loads:
// the record must stay readable for the whole run.
#include <cstdint>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/WorldLocal.h"

class RemoteConfigControl : public platform::Component {
  public:
    static inline platform::WorldLocal<platform::Ref<RemoteConfigControl>, RemoteConfigControl>
        instance;

    // Each field name is also its stored-settings key and its key on the service. These are the
    // values until the cache is first read; the cache defaults differ for two of them.
    int32_t fullads_enable = 1;        // 0 turns interstitials off
    int32_t banner_enable = 0;         // the banner needs 1 or more
    int32_t startapp_enable = 0;       // 0 turns the start-of-app interstitial off
    int32_t ads_interval = 30;         // real seconds between paced interstitials
    int32_t time_load_startapp = 6;    // game seconds before the start-of-app ad; negative is 6
    int32_t level_turn_on_wifi = 200;  // level from which play needs a connection; 0 is never
    int32_t first_10_level = 5;        // variant folder of the first level templates

    bool isFirebaseInitialized = false;
    bool isDataFetched = false;

    void Awake() override;

    // Reads the cache, with the defaults of a first launch.
    void LoadData();
    // Writes all seven fields to the cache.
    void SaveData();
};
