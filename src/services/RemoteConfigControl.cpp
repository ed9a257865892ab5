/*
 * Carries start-up from the cached settings to the play scene. When the services are ready,
 * InitializeFirebase loads the cache, starts a fetch, and Update pumps the service until
 * FetchComplete runs. On success the fetched values go into the fields and back to the cache; a
 * failed fetch leaves the cached ones in use. Either way the launch is counted and the scene is
 * loaded, directly or through loadStartAds. StartWithoutServices takes a shorter road with no
 * fetch at all.
 */
#include "services/RemoteConfigControl.h"

#include <cmath>
#include <ctime>
#include <limits>
#include <utility>
#include <vector>

#include "app/GameManager.h"
#include "app/UserDataManager.h"
#include "base/GlobalConstants.h"
#include "platform/Log.h"
#include "platform/StoredSettings.h"
#include "platform/World.h"
#include "services/Tracker.h"

using platform::Log;

void RemoteConfigControl::Awake() {
    // The first instance stays the shared one; a later one returns before it is kept across scene
    // loads.
    if (instance) return;
    instance = this;
    world().DontDestroyOnLoad(gameObject());
}

void RemoteConfigControl::Update() {
    if (fetching_ && service) service->pump();
}

void RemoteConfigControl::InitializeFirebase() {
    LoadData();
    // Built after LoadData, so the service falls back to the cached values: with an empty cache
    // ads_interval goes out as 20, not as the field's initial 30.
    std::vector<std::pair<std::string, int>> defaults = {
        {"fullads_enable", fullads_enable},         {"banner_enable", banner_enable},
        {"startapp_enable", startapp_enable},       {"ads_interval", ads_interval},
        {"time_load_startapp", time_load_startapp}, {"first_10_level", first_10_level},
        {"level_turn_on_wifi", level_turn_on_wifi}};
    if (service) service->setDefaults(defaults);
    Log::write("RemoteConfig configured and ready!");
    isFirebaseInitialized = true;
    FetchDataAsync();
}

void RemoteConfigControl::StartWithoutServices(const std::string& reason) {
    Log::write("Services unavailable (" + reason +
               "): no remote settings this run, playing on the cached ones");
    LoadData();
    if (UserData* profile = UserDataManager::Instance().GetService()) {
        // Counted here because FetchComplete, which counts the other launches, does not run on
        // this road.
        profile->Count_Play_Game += 1;
        UserDataManager::Instance().Save();
    }
    LoadScene();
}

void RemoteConfigControl::LoadData() {
    platform::StoredSettings& s = world().settings();
    fullads_enable = s.GetInt("fullads_enable", 1);
    banner_enable = s.GetInt("banner_enable", 0);
    startapp_enable = s.GetInt("startapp_enable", 0);
    ads_interval = s.GetInt("ads_interval", 20);
    time_load_startapp = s.GetInt("time_load_startapp", 6);
    first_10_level = s.GetInt("first_10_level", 0);
    level_turn_on_wifi = s.GetInt("level_turn_on_wifi", 200);
}

void RemoteConfigControl::SaveData() {
    platform::StoredSettings& s = world().settings();
    s.SetInt("fullads_enable", fullads_enable);
    s.SetInt("banner_enable", banner_enable);
    s.SetInt("startapp_enable", startapp_enable);
    s.SetInt("ads_interval", ads_interval);
    s.SetInt("time_load_startapp", time_load_startapp);
    s.SetInt("first_10_level", first_10_level);
    s.SetInt("level_turn_on_wifi", level_turn_on_wifi);
}

void RemoteConfigControl::FetchDataAsync() {
    Log::write("Fetching data...");
    // Raised before the fetch is started, so a completion that comes at once can clear it and is
    // not overwritten afterwards.
    fetching_ = true;
    if (!service) {
        FetchComplete(platform::FetchTaskState::Faulted);
        return;
    }
    // The callback holds a Ref and tests it, so an answer that comes after this object is
    // destroyed is ignored.
    platform::Ref<RemoteConfigControl> self(this);
    service->fetch(0, [self](platform::FetchTaskState task) {
        if (self) self->FetchComplete(task);
    });
}

void RemoteConfigControl::FetchComplete(platform::FetchTaskState task) {
    fetching_ = false;
    // The task state is only logged. Whether the settings change depends on the fetch status read
    // further down.
    switch (task) {
        case platform::FetchTaskState::Canceled:
            Log::write("Fetch canceled.");
            break;
        case platform::FetchTaskState::Faulted:
            Log::write("Fetch encountered an error.");
            break;
        case platform::FetchTaskState::Completed:
            Log::write("Fetch completed successfully!");
            break;
    }
    if (service) service->activate();

    platform::ConfigInfo info;
    if (service) {
        info = service->info();
    } else {
        // A missing service is described as a failed fetch, so the launch is still counted and
        // play still starts.
        info.lastFetchStatus = platform::LastFetchStatus::Failure;
        info.lastFetchFailureReason = platform::FetchFailureReason::Error;
        info.failureText = "no remote configuration service";
    }
    switch (info.lastFetchStatus) {
        case platform::LastFetchStatus::Success:
            service->activate();
            Log::write("Remote data loaded and ready (last fetch time " + TimeText(info.fetchTime) +
                       ").");
            // Reads through service without a null test. That holds because Success can only come
            // from the service's own info; the branch without a service sets Failure.
            RefrectProperties();
            break;
        case platform::LastFetchStatus::Failure:
            switch (info.lastFetchFailureReason) {
                case platform::FetchFailureReason::Throttled:
                    Log::write("Fetch throttled until " + TimeText(info.throttledEndTime));
                    break;
                case platform::FetchFailureReason::Error:
                    Log::write("Fetch failed for unknown reason");
                    break;
                case platform::FetchFailureReason::Invalid:
                    break;
            }
            // Say why, so a player on defaults can be told from one on fetched values.
            if (!info.failureText.empty()) Log::write("Remote settings: " + info.failureText);
            break;
        case platform::LastFetchStatus::Pending:
            Log::write("Latest Fetch call still pending.");
            break;
    }

    UserData* profile = UserDataManager::Instance().GetService();
    // Keeps the count from before this launch, so 0 means the first one. A missing profile also
    // gives 0 and is treated the same way.
    int32_t count = profile ? profile->Count_Play_Game : 0;
    if (profile) profile->Count_Play_Game = count + 1;
    auto property = [](USER_PROPERTIES_TYPE type, std::string value) {
        USER_PROPERTIES record;
        record.user_properties = type;
        record.value = std::move(value);
        Tracker::SetUserProperties(record);
    };
    // A first launch sets the starting user properties and goes straight to the scene, without the
    // start-of-app ad.
    if (count <= 0) {
        property(USER_PROPERTIES_TYPE::time_play, "0");
        property(USER_PROPERTIES_TYPE::hard_currency_current, "0");
        property(USER_PROPERTIES_TYPE::unlock_level, "0");
        property(USER_PROPERTIES_TYPE::durable_count_hint, "0");
        property(USER_PROPERTIES_TYPE::last_force_ads, "none");
        LoadScene();
    } else {
        // A count above 0 can only have come from a profile, so the pointer is not null here.
        property(USER_PROPERTIES_TYPE::unlock_level, std::to_string(profile->Level_Unlock));
        StartCoroutine(loadStartAds());
    }
    UserDataManager::Instance().Save();
    if (OnFetchDone) OnFetchDone();
}

void RemoteConfigControl::Reflect(const char* key, int32_t& field) {
    double v = service->getDouble(key);
    // NaN compares false with both bounds below, so unless it is caught here it would reach the
    // cast.
    if (std::isnan(v)) {
        Log::write(std::string("Remote setting ") + key + " is not a number; kept " +
                   std::to_string(field));
        return;
    }
    double t = std::trunc(v);
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    // Tested before the cast, because converting a double that does not fit in 32 bits is
    // undefined. For example 20.9 becomes 20, -3.7 becomes -3 and 3000000000 becomes 2147483647;
    // an infinity saturates too.
    if (t < lo || t > hi) {
        field = t < lo ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
        Log::write(std::string("Remote setting ") + key + " is outside the 32-bit range; now " +
                   std::to_string(field));
        return;
    }
    field = static_cast<int32_t>(t);
}

void RemoteConfigControl::RefrectProperties() {
    Reflect("fullads_enable", fullads_enable);
    Reflect("ads_interval", ads_interval);
    Reflect("banner_enable", banner_enable);
    Reflect("startapp_enable", startapp_enable);
    Reflect("time_load_startapp", time_load_startapp);
    Reflect("first_10_level", first_10_level);
    Reflect("level_turn_on_wifi", level_turn_on_wifi);
    // Set before FetchComplete starts loadStartAds, which skips the ad while this flag is off.
    GameManager::Instance()->loadRemoveConfigSuccess = true;
    // Saved once all seven fields are updated, so the next start falls back to this fetched set.
    SaveData();
    Log::write("OnRemoteDone " + std::to_string(fullads_enable) + " --");
    isDataFetched = true;
}

platform::Co RemoteConfigControl::loadStartAds() {
    if (!GameManager::Instance()->loadRemoveConfigSuccess || startapp_enable == 0) {
        LoadScene();
        co_return;
    }
    co_await platform::wait(time_load_startapp < 0 ? 6.0f : static_cast<float>(time_load_startapp));
    platform::Ref<RemoteConfigControl> self(this);
    // The ad layer may run this long after the coroutine has ended, so it holds its own Ref and
    // loads the scene only if the object still exists.
    auto done = [self] {
        if (self) self->LoadScene();
    };
    if (showStartAds)
        showStartAds(done, GlobalConstants::Ads_Startapp);
    else
        done();
}

void RemoteConfigControl::LoadScene() {
    GameManager::Instance()->LoadScene("GamePlay");
}

std::string RemoteConfigControl::TimeText(int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    // Fills the local struct, so calls from different threads share no static buffer.
    gmtime_r(&t, &tm);
    // A four-digit year gives 19 characters, as in 01/01/1970 00:00:00 for 0, which fits with its
    // terminator.
    char buf[32];
    std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &tm);
    return buf;
}
