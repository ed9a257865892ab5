#pragma once
// Whole-file reads and crash-safe whole-file writes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace save {

// A save file is a few hundred bytes; anything past this is not one of ours.
inline constexpr std::size_t kMaxSaveFileSize = 1 << 20;

// Reads the whole file. Throws FileError (missing, unreadable, not a regular file, too large);
// PermissionError when this user may not read it. Only a regular file is read: a FIFO or a
// device is refused without waiting on it.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// Throws PermissionError when the file exists but this user may not open it (or may not look
// at it); anything else, including no file at all, is left to the load.
void CheckReadable(const std::string& path);

// Replaces the file's content so that a crash at any moment leaves either the old content or
// the new one: writes "<path>.tmp" in the same folder, flushes it, renames it over the file and
// flushes the folder. On failure the old file is untouched, the temporary file is removed and
// FileError is thrown. A temporary file left by a crash is overwritten by the next save.
void WriteFileDurably(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace save
