#pragma once
// Errors of the save-file layer. Callers catch SaveError to treat a save file as unusable;
// the subclasses tell which layer refused it.
#include <cstddef>
#include <stdexcept>
#include <string>

namespace save {

class SaveError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The file system refused: missing file, no permission, full disk, failed rename.
class FileError : public SaveError {
  public:
    using SaveError::SaveError;
};

// The file is there but this user may not read it. Not a damaged file: it is never set aside.
class PermissionError : public FileError {
  public:
    using FileError::FileError;
};

// The cipher text is not a whole number of blocks, is empty, or its padding is wrong
// (most often: written with another key string).
class DecryptError : public SaveError {
  public:
    using SaveError::SaveError;
};

// The decrypted bytes are not a well-formed record of a profile.
class DecodeError : public SaveError {
  public:
    DecodeError(std::size_t offset, const std::string& detail)
        : SaveError("decoding error at byte " + std::to_string(offset) + ": " + detail),
          offset_(offset),
          detail_(detail) {}

    // Byte offset into the decrypted record where decoding failed.
    std::size_t offset() const { return offset_; }
    const std::string& detail() const { return detail_; }

  private:
    std::size_t offset_;
    std::string detail_;
};

// The key string cannot make a three-key Triple DES key. The message never quotes the key.
class KeyError : public SaveError {
  public:
    using SaveError::SaveError;
};

}  // namespace save
