/*
 * Holds the fixed texts and ids in one place, next to two strings that can be replaced while the
 * program runs. The const char pointers and ints are compile-time constants, and the build stops
 * at the error above the struct when no key is defined.
 */
#pragma once
// Constant texts and ids shared across the game.
#include <string>

#ifndef QUILLORA_DES_KEY
#error "QUILLORA_DES_KEY must come from the build (CMake cache variable QUILLORA_DES_KEY)"
#endif

struct GlobalConstants {
    // Settable build strings.
    static inline std::string DesKey = QUILLORA_DES_KEY;  // never log it
    // The leading slash is needed, because UserDataManager joins this to the data folder without
    // adding a separator. It reads the value once, in its constructor, so a later change does not
    // move an existing manager's file.
    static inline std::string UserDataSaveFile = "/GameData.dat";

    static constexpr const char* NOTI_NOT_ENOUGH_COIN = "Not enough coins!";
    static constexpr const char* NOTI_NO_INTERNET = "No internet connection!";
    static constexpr const char* NOTI_COMMING_SOON = "Coming Soon!";
    static constexpr const char* NOTI_SUCESSFULLY = "Sucessfully!";
    static constexpr const char* NOTI_NETWORK_ERROR = "Network Error!";

    static constexpr const char* Ads_Startapp = "start_app";
    static constexpr const char* FORCEADS_NEXT_LEVEL = "next_level";
    static constexpr const char* FORCEADS_SELECT_LEVEL = "select_level";
    static constexpr const char* REWARDADS_HINT = "ads_hint";
    static constexpr const char* REWARD_GEM = "ads_free_gem";
    static constexpr const char* REWARD_x2GEM = "ads_x2_gem";

    static constexpr const char* FB_EVENT_LEVEL90 = "Feature_selected_Completed_Level_90";
    static constexpr const char* FB_EVENT_REWARD5 = "Feature_selected_Success_Reward_5";
    static constexpr const char* FB_EVENT_REWARD8 = "Feature_selected_Success_Reward_8";
    static constexpr const char* FB_EVENT_DAY3 = "Feature_selected_Login_Day_3";
    static constexpr const char* FB_EVENT_DAY5 = "Feature_selected_Login_Day_5";
    static constexpr const char* FB_EVENT_END_7_ADS = "Feature_selected_End_7_Ads_Gem";

    // The same layout that UserDataManager::TimeToString writes.
    static constexpr const char* TypeTimeConvert = "MM/dd/yyyy HH:mm:ss";

    static constexpr int Gem = 0;
    static constexpr int Hint = 1;
    static constexpr int Pencil = 2;
};
