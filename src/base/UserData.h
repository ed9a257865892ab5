#pragma once
// The player profile. Field order is the order of the stored record: never reorder.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct UserData {
    int32_t Level_Unlock = 0;
    int32_t Level_Last_Play = 0;
    bool End_Tut_Level1 = false;
    bool End_Tut_Level2 = false;
    bool End_Tut_Level3 = false;
    int32_t Gem = 0;
    int32_t Count_Hint = 0;
    int32_t Count_Play_Game = 0;
    int32_t Count_Ads_Reward = 0;
    int32_t Count_Ads_Gem = 0;
    bool SoundEnabled = false;
    bool MusicEnabled = false;
    bool VibrationEnabled = false;
    std::optional<std::string> CurrentVersion;  // absent differs from empty
    int32_t StarRateGame = 0;
    std::optional<std::vector<bool>> UnlockPen;  // absent when never set
    int32_t PenSelected = 0;
    int32_t Count_Login_Day = 0;
    int32_t Count_Claim_Login_Day = 0;
    std::optional<std::string> dayLogin;

    bool operator==(const UserData&) const = default;
};
