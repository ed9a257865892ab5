#pragma once
// Owner of the one player profile: load or create, bring up to date, save.
#include <cstdint>
#include <optional>
#include <string>

#include "base/UserData.h"
#include "platform/Device.h"

class UserDataManager {
  public:
    // One per world: a new world starts with no profile loaded.
    static UserDataManager& Instance();
    ~UserDataManager();

    std::string dataFilePath;

    UserData* GetService() { return userData ? &*userData : nullptr; }
    void InitDesEncrypt(const std::string& key);
    void Load();
    void Init();
    void CheckUpdateNewData();
    // Writes the whole profile; `moment` names the save moment in the log. A failed write is
    // logged and never thrown: the profile stays in memory and the next save writes it whole.
    // The first failure of a run also tells the player (kSaveFailedMessage).
    // Returns whether the file was written.
    bool Save(const char* moment = "profile");
    static constexpr const char* kSaveFailedMessage = "Progress could not be saved";

    // value + add, held at the 32-bit limits instead of overflowing.
    static int32_t AddSaturated(int32_t value, int32_t add);
    // Brings values the game cannot show into range (levels at least 1, counts not negative)
    // and logs each change. Memory only.
    static void ClampToShowable(UserData& u);

    static std::string TimeToString(const platform::DateTime& t);
    static platform::DateTime ConvertTime(const std::string& text);

    // Where the last unreadable save file was moved aside, if any.
    const std::string& setAsidePath() const { return setAside_; }

  private:
    UserDataManager();
    std::optional<UserData> userData;
    std::string setAside_;
    bool saveFailureShown_ = false;
};
