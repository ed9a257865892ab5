#pragma once
// The save-file reader and writer the game's profile owner calls. Every failure is a
// save::SaveError except calling SaveFile or ReadFile before InitDesEnc, which is a bug in the
// caller (std::logic_error), not a sign of a bad file.
#include <optional>
#include <string>

#include "base/UserData.h"
#include "save/DesEncryption.h"

namespace save {

class FileIOHelper {
  public:
    static FileIOHelper& Instance();

    // A later call replaces the cipher; on KeyError the previous one stays.
    void InitDesEnc(const std::string& key);

    // Record, cipher, then a crash-safe replacement of the file (see WriteFileDurably).
    void SaveFile(const std::string& filePath, const UserData& userData);
    // Never changes the file, whatever it holds.
    UserData ReadFile(const std::string& filePath);

  private:
    FileIOHelper() = default;
    const DesEncryption& cipher() const;

    std::optional<DesEncryption> desEncrypt;
};

}  // namespace save

// The game names these classes without the namespace, as it names UserData.
using save::FileIOHelper;
