#pragma once
// One game per data folder: an advisory lock on a file in the folder, held for as long as the
// lock object lives. The kernel drops it when the process ends, however it ends, so a crash
// never leaves the folder locked.
#include <filesystem>
#include <memory>
#include <string>

namespace platform::desktop {

class DataFolderLock {
  public:
    enum class Outcome { Locked, Busy, Failed };
    static constexpr const char* kFileName = "quillora.lock";

    // Locks `folder`. On Busy (another process holds it) or Failed, returns nullptr and sets
    // `error` to one line for the player.
    static std::unique_ptr<DataFolderLock> Acquire(const std::filesystem::path& folder,
                                                   Outcome& outcome, std::string& error);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

  private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace platform::desktop
