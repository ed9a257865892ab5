#pragma once
// A random identifier made once per data folder (the file "installation-id"), so the user id
// stays the same across runs without reading anything of the machine. The desktop and the
// browser (whose data folder lives in IndexedDB) share it.
#include <filesystem>
#include <string>

namespace platform {

std::string InstallationId(const std::filesystem::path& folder);

}  // namespace platform
