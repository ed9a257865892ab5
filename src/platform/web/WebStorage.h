#pragma once
// The data folder in the browser: an IndexedDB-backed folder (emscripten's IDBFS). Files are
// read into memory once at start-up and copied back after every durable write, so the save and
// the settings survive a reload or a closed tab.
#include <string>

namespace platform::web {

// Mounts `folder` and starts reading it from IndexedDB; DataFolderReady() turns true when done.
void MountDataFolder(const std::string& folder);
bool DataFolderReady();
// Copies the folder to IndexedDB, right after the current frame. Calls made before it starts
// or while a copy runs fold into one more copy, so the last write always gets stored.
void SyncDataFolder();
// Copies started and not yet finished (the browser test waits for 0 before a reload).
int PendingDataSyncs();

}  // namespace platform::web
