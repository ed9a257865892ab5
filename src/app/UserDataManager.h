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
    // Writes the whole profile. A failed write is logged and thrown; memory keeps its values.
    void Save();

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
};
