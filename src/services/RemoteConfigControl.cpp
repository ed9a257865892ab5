#include "services/RemoteConfigControl.h"

#include "platform/StoredSettings.h"
#include "platform/World.h"

void RemoteConfigControl::Awake() {
    if (instance) return;
    instance = this;
    world().DontDestroyOnLoad(gameObject());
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
