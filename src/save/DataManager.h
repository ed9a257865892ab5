#pragma once
// A self-contained entry point to the save file, keyed with the build's key string. The
// game's screens use FileIOHelper through the profile owner instead.
#include <optional>
#include <string>

#include "base/UserData.h"
#include "save/DesEncryption.h"
#include "save/NrbfWriter.h"

namespace save {

class DataManager {
  public:
    static DataManager& Instance();

    // The platform layer owns the persistent data folder; until it is set, Load and Save
    // throw FileError rather than guess a location.
    void SetDataFolder(const std::string& folder);
    const std::string& DataFilePath() const { return dataFilePath; }

    // Nothing when there is no save file yet.
    std::optional<UserData> Load();
    void Save(const UserData& instance);

  private:
    DataManager();
    void requireFolder() const;

    std::string dataFilePath;
    DesEncryption desEncrypt;
    NrbfWriter form;
};

}  // namespace save

// The game names these classes without the namespace, as it names UserData.
using save::DataManager;
