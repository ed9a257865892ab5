/*
 * Takes an exclusive, non-blocking flock on one file in the data folder and hands the open
 * descriptor to the returned object, whose destructor closes it. Each failure path returns nullptr
 * with a message and leaves no descriptor open; only contention is reported as Busy.
 */
#include "platform/desktop/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::desktop {

std::unique_ptr<DataFolderLock> DataFolderLock::Acquire(const std::filesystem::path& folder,
                                                        Outcome& outcome, std::string& error) {
    const std::string file = (folder / kFileName).string();
    // Preset so that the early returns report Failed; only the contention and success paths
    // overwrite it.
    outcome = Outcome::Failed;
    // No link is followed and nothing waits on a FIFO: only a plain file of ours is locked.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        error = "cannot open the lock file " + file + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "the lock file " + file + " is not a regular file";
        return nullptr;
    }
    int rc;
    // A signal can interrupt the call, so EINTR retries instead of counting as a failure.
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved first because close may overwrite errno.
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            outcome = Outcome::Busy;
            error = "Quillora is already running on the data folder " + folder.string();
        } else {
            error = "cannot lock " + file + ": " + std::strerror(err);
        }
        return nullptr;
    }
    outcome = Outcome::Locked;
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

DataFolderLock::~DataFolderLock() {
    ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace platform::desktop
