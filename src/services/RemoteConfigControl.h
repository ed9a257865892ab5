#pragma once
// The seven remote settings that pace ads and gate play, with their cache in stored settings,
// and the road from the first scene into "GamePlay": defaults to the service, one fetch, the
// launch counted, then the play scene (after the start-of-app interstitial when asked for).
//
// Play-scene code reads the settings straight from `instance`, so the object is kept across
// scene loads: the record must stay readable for the whole run.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Component.h"
#include "platform/Coroutine.h"
#include "platform/Object.h"
#include "platform/RemoteConfig.h"
#include "platform/WorldLocal.h"

class RemoteConfigControl : public platform::Component {
  public:
    static inline platform::WorldLocal<platform::Ref<RemoteConfigControl>, RemoteConfigControl>
        instance;
    // The remote configuration service; none means every fetch fails at once.
    static inline platform::WorldLocal<platform::RemoteConfig*, RemoteConfigControl, 1> service;
    // Asks the ad layer for the start-of-app interstitial; the action runs once on every path.
    // Empty until the composition root wires the ads in: then nothing is ever ready and the
    // action runs at once.
    using StartAds = std::function<void(std::function<void()> actionDone, const std::string&)>;
    static inline platform::WorldLocal<StartAds, RemoteConfigControl, 2> showStartAds;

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
    // Runs at the very end of each fetch completion when set.
    std::function<void()> OnFetchDone;

    void Awake() override;
    void Update() override;

    // The services are ready: cache in, defaults to the service, fetch.
    void InitializeFirebase();
    // The services answered anything but available: no fetch this run. The cached settings
    // are read, the launch is counted and play starts as after a failed fetch.
    void StartWithoutServices(const std::string& reason);
    // Reads the cache, with the defaults of a first launch.
    void LoadData();
    // Writes all seven fields to the cache.
    void SaveData();
    void FetchDataAsync();
    void FetchComplete(platform::FetchTaskState task);
    void RefrectProperties();
    platform::Co loadStartAds();
    void LoadScene();

    // Unix seconds as "MM/dd/yyyy HH:mm:ss" (UTC), the text form of logged fetch times.
    static std::string TimeText(int64_t unixSeconds);

  private:
    // A fetched number as a setting: truncated toward zero, saturated to 32 bits; NaN keeps
    // the current value. Out-of-range values are logged with their key.
    void Reflect(const char* key, int32_t& field);
    bool fetching_ = false;
};
