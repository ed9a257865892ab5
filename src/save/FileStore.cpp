/*
 * Reads whole save files and replaces them so that a crash leaves either the old or the new
 * content under the name. Writing goes through a temporary file, a flush, a rename and a flush of
 * the folder, and that order is what gives the guarantee. Failures are thrown as FileError, or as
 * PermissionError where a read is denied.
 */
#include "save/FileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/DurableWrite.h"
#include "save/SaveErrors.h"

namespace save {
namespace {

[[noreturn]] void fileError(const std::string& what, const std::string& path, int err) {
    throw FileError(what + " " + path + ": " + std::strerror(err));
}

// Owns one descriptor and closes it on every exit, exceptions included. A negative value stands
// for a failed open and is not closed; copying is barred because two owners would close the same
// number twice.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closing can report a late write error, so it is checked.
    int close() {
        int rc = ::close(fd_);
        // Forgotten even when close fails, so the destructor does not close a number the system
        // may have given out again.
        fd_ = -1;
        return rc;
    }

  private:
    int fd_;
};

// "a.dat" gives ".", "/a.dat" gives "/" and "/d/a.dat" gives "/d".
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

// Throws only when access is denied. A missing file passes, and so do other errors, which are left
// for the actual read to report.
void CheckReadable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return;
        if (errno == EACCES || errno == EPERM)
            throw PermissionError(path + ": " + std::strerror(errno));
        return;
    }
    if (!S_ISREG(st.st_mode)) return;  // never opened: the load sets it aside
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0 && (errno == EACCES || errno == EPERM))
        throw PermissionError(path + ": " + std::strerror(errno));
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    // Non-blocking, so a FIFO under the name is refused below instead of waited on.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0 && (errno == EACCES || errno == EPERM))
        throw PermissionError("cannot open " + path + ": " + std::strerror(errno));
    if (fd.get() < 0) fileError("cannot open", path, errno);
    struct stat st {};
    // Asks the open descriptor, not the path, so the checks apply to the very file that is read
    // even if the name is replaced meanwhile.
    if (::fstat(fd.get(), &st) != 0) fileError("cannot read", path, errno);
    if (!S_ISREG(st.st_mode)) throw FileError("cannot read " + path + ": not a regular file");
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (static_cast<std::uint64_t>(st.st_size) > kMaxSaveFileSize)
        throw FileError("cannot read " + path + ": " + std::to_string(st.st_size) +
                        " bytes is too large for a save file");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fileError("cannot read", path, errno);
        if (n == 0) break;  // shrank while we read
        // A read may return less than asked: after 4096 of 10000 bytes the next one starts at
        // offset 4096.
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

void WriteFileDurably(const std::string& path, std::span<const std::uint8_t> bytes) {
    // Sits beside the target because rename cannot cross file systems. O_TRUNC empties a leftover
    // from an interrupted save.
    const std::string temp = path + ".tmp";
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) fileError("cannot create", temp, errno);

    auto failAndClean = [&](const std::string& what, int err) {
        ::unlink(temp.c_str());
        // err was passed in before unlink ran, since unlink can overwrite errno.
        fileError(what, path, err);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failAndClean("cannot write", errno);
        done += static_cast<std::size_t>(n);
    }
    // Must come before the rename; otherwise a power cut could leave the final name on data that
    // never reached the disk.
    if (::fsync(fd.get()) != 0) failAndClean("cannot flush", errno);
    if (fd.close() != 0) failAndClean("cannot write", errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) failAndClean("cannot replace", errno);

    // The rename is only durable once the folder entry is on disk too.
    const std::string folder = folderOf(path);
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The new file already has its final name here, so nothing is removed; the error says only
    // that the rename may not survive a power cut.
    if (dir.get() < 0) fileError("saved but cannot open the folder of", path, errno);
    if (::fsync(dir.get()) != 0) fileError("saved but cannot flush the folder of", path, errno);
    // Reached only after every step has succeeded, so listeners never hear of a failed write.
    platform::NotifyDurableWrite(path);
}

}  // namespace save
