#pragma once
// A hook after every write that must outlive the program (the save file, a stored setting).
// On the desktop such a write is already on disk when it returns and nobody listens. The
// browser keeps the data folder in memory: its front end listens here and copies the folder to
// IndexedDB, so a closed tab or a reload keeps what was written.
#include <filesystem>
#include <functional>

namespace platform {

// One listener for the whole program (the front end's); an empty function removes it.
void SetDurableWriteListener(std::function<void(const std::filesystem::path& file)> listener);
// Called by the writers once a durable write has completed.
void NotifyDurableWrite(const std::filesystem::path& file);

}  // namespace platform
