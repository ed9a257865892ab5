#pragma once
// Writes a profile as an MS-NRBF stream laid out as .NET's BinaryFormatter lays out the same
// object: same records, same object ids, same order. Output depends on the profile only.
#include <cstdint>
#include <vector>

#include "base/UserData.h"

namespace save {

class NrbfWriter {
  public:
    // The library that declares UserData in the .NET build of the game.
    static constexpr const char* kLibraryName =
        "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

    std::vector<std::uint8_t> Write(const UserData& userData) const;
};

}  // namespace save
