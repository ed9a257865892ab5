#pragma once
// Reads a profile from an MS-NRBF stream as .NET writes it (or as any conforming writer
// may): object ids in any order, references resolved by id, any library name.
//
// The stream comes from disk and is not trusted: every length is checked against the bytes
// that are left, nesting is bounded, and anything malformed throws DecodeError with the byte
// offset where it went wrong. Nothing is read past the end of the buffer.
#include <cstdint>
#include <span>

#include "base/UserData.h"

namespace save {

class NrbfReader {
  public:
    UserData Read(std::span<const std::uint8_t> bytes) const;
};

}  // namespace save
