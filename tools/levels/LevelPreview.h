#pragma once
// Draws one level as the player would see it after a hint, with the stroke the validator's
// proof traces, into a PNG: a quick look at a level without starting the game.
#include <filesystem>
#include <string>

namespace levels {

// Returns the process exit status; problems are written to `error`.
int RunPreview(const std::filesystem::path& contentRoot, const std::string& levelPath,
               const std::filesystem::path& out, std::string& error);

}  // namespace levels
