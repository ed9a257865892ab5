#pragma once
// Whole-file reads and crash-safe whole-file writes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace save {

// A save file is a few hundred bytes; anything past this is not one of ours.
inline constexpr std::size_t kMaxSaveFileSize = 1 << 20;

// Reads the whole file. Throws FileError (missing, unreadable, not a regular file, too large).
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// Replaces the file's content so that a crash at any moment leaves either the old content or
// the new one: writes "<path>.tmp" in the same folder, flushes it, renames it over the file and
// flushes the folder. On failure the old file is untouched, the temporary file is removed and
// FileError is thrown. A temporary file left by a crash is overwritten by the next save.
void WriteFileDurably(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace save
