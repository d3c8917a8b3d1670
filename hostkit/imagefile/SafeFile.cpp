// hostkit/imagefile/SafeFile.cpp: regular files only for reading, and saves that rename a
// complete new file over the old one, on POSIX systems and on Windows alike.
#include "SafeFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace hostkit {

namespace {

#if defined(_WIN32)
using Stat = struct _stat64;
// The Windows and POSIX halves define the same helper names with the same results (0 or a
// descriptor on success, errno on failure for the stat and open calls), so the code after them is
// shared.
int StatPath(const std::string& path, Stat* st) {
    return _stat64(path.c_str(), st);
}
int StatFile(int fd, Stat* st) {
    return _fstat64(fd, st);
}
bool IsRegular(const Stat& st) {
    return (st.st_mode & _S_IFMT) == _S_IFREG;
}
bool IsFolder(const Stat& st) {
    return (st.st_mode & _S_IFMT) == _S_IFDIR;
}
// Without _O_BINARY the runtime would turn CR LF into LF and stop at a 0x1A byte, and both occur
// in a PNG's signature.
int OpenForReading(const std::string& path) {
    return _open(path.c_str(), _O_RDONLY | _O_BINARY);
}
// _O_EXCL makes an existing name fail with EEXIST instead of opening that file;
// FileReplacement::Open relies on this to move on to another name.
int CreateNew(const std::string& path) {
    return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
int ProcessId() {
    return _getpid();
}
void CloseFd(int fd) {
    _close(fd);
}
// Nothing is synced here; on Windows the write-through flag is given to the move in RenameOver
// instead.
bool MakeDurable(std::FILE*) {
    return true;
}
bool RenameOver(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
#else
using Stat = struct stat;
int StatPath(const std::string& path, Stat* st) {
    return stat(path.c_str(), st);
}
int StatFile(int fd, Stat* st) {
    return fstat(fd, st);
}
bool IsRegular(const Stat& st) {
    return S_ISREG(st.st_mode);
}
bool IsFolder(const Stat& st) {
    return S_ISDIR(st.st_mode);
}
// Non-blocking, so that a FIFO with no writer is opened (and refused) at once rather
// than waited on; the flag is taken off again before any read.
int OpenForReading(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}
// 0666 is cut down by the process's umask. That is the final mode for a new target; for an
// existing one Open sets the old mode afterwards.
int CreateNew(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
int ProcessId() {
    return int(getpid());
}
void CloseFd(int fd) {
    close(fd);
}
// On disk before the rename, so that a crash just after it cannot leave an empty file.
bool MakeDurable(std::FILE* file) {
    // fsync sees only what has left the stdio buffer, so Commit must call fflush first.
    return fsync(fileno(file)) == 0;
}
bool RenameOver(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}
#endif

std::string NotRegular(const Stat& st) {
    return IsFolder(st) ? "it is a folder, not a regular file" : "not a regular file";
}

}  // namespace

// The type is checked on the open descriptor, not on the path, so the file checked is the file
// read even if the path is renamed meanwhile.
std::FILE* OpenRegularFile(const std::string& path, int64_t* bytes, std::string& error) {
    const int fd = OpenForReading(path);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    Stat st;
    std::string why;
    if (StatFile(fd, &st) != 0) why = std::strerror(errno);
    else if (!IsRegular(st)) why = NotRegular(st);
    // An empty why means nothing has refused the file yet. Once fdopen succeeds the stream owns
    // fd; until then fd must be closed by hand.
    std::FILE* file = why.empty() ? fdopen(fd, "rb") : nullptr;
    if (!file) {
        // Read before CloseFd, which may change errno.
        if (why.empty()) why = std::strerror(errno);
        CloseFd(fd);
        error = why;
        return nullptr;
    }
    if (bytes) *bytes = int64_t(st.st_size);
    return file;
}

bool ReadRegularFile(const std::string& path, int64_t maxBytes, std::vector<uint8_t>& bytes, std::string& error) {
    int64_t size = 0;
    std::FILE* file = OpenRegularFile(path, &size, error);
    if (!file) return false;
    // Checked before the buffer is sized, so a huge file costs no memory.
    if (size > maxBytes) {
        std::fclose(file);
        error = std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) + " it may have";
        return false;
    }
    bytes.resize(size_t(size));
    const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    const bool failed = std::ferror(file) != 0;
    const int err = errno;
    std::fclose(file);
    // bytes has already been resized here, so its contents mean nothing after this failure.
    if (failed) {
        error = std::strerror(err);
        return false;
    }
    bytes.resize(got);  // a file that shrank while it was read gives what it still had
    return true;
}

FileReplacement::~FileReplacement() {
    Abandon();
}

// Harmless to repeat: after a successful Commit both members are empty and nothing is removed. The
// stream is closed first because Windows does not normally remove an open file.
void FileReplacement::Abandon() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) std::remove(temporary_.c_str());  // the save's own file, never the target
    temporary_.clear();
}

bool FileReplacement::Open(const std::string& path, std::string& error) {
    Abandon();
    target_ = path;
    Stat st;
    // A path that cannot be examined counts as absent; if its folder is missing, CreateNew fails
    // below and supplies the reason.
    const bool exists = StatPath(path, &st) == 0;
    if (exists && !IsRegular(st)) {
        error = NotRegular(st);
        return false;
    }
    // Beside the target, so that the rename stays within one file system.
    static std::atomic<unsigned> serial{0};
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // For example ship.png.part-4711-0, then -1. The process id separates processes, the
        // shared atomic counter separates threads and saves within one.
        temporary_ = path + ".part-" + std::to_string(ProcessId()) + "-" + std::to_string(serial++);
        fd = CreateNew(temporary_);
        // Only a name already taken is worth another try; any other error would come back each
        // time.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = std::strerror(errno);
        // No file was created under this name, so it is forgotten before Abandon could delete
        // someone else's.
        temporary_.clear();
        return false;
    }
#if !defined(_WIN32)
    // The mask drops the file type bits: 0100640 becomes 0640.
    if (exists) fchmod(fd, st.st_mode & 07777);  // the replacement keeps the permissions it replaces
#endif
    file_ = fdopen(fd, "wb");
    if (!file_) {
        error = std::strerror(errno);
        CloseFd(fd);
        Abandon();
        return false;
    }
    return true;
}

// err keeps the first failure, and later steps are skipped once it is set, except fclose, which
// must run regardless. A second Commit fails, as file_ is null by then.
bool FileReplacement::Commit(std::string& error) {
    if (!file_) {
        error = "the file was not opened";
        return false;
    }
    int err = 0;
    // Catches an earlier short write even if the caller ignored it. EIO stands in when errno is 0,
    // so the failure cannot pass for success.
    if (std::ferror(file_)) err = errno ? errno : EIO;
    if (!err && std::fflush(file_) != 0) err = errno;
    if (!err && !MakeDurable(file_)) err = errno;
    if (std::fclose(file_) != 0 && !err) err = errno;
    // Cleared at once, so that Abandon does not close the stream a second time if the rename
    // fails.
    file_ = nullptr;
    if (!err && !RenameOver(temporary_, target_)) err = errno ? errno : EIO;
    if (err) {
        Abandon();
        error = std::strerror(err);
        return false;
    }
    // The new file now bears the target's name; with this cleared, the destructor has nothing to
    // remove.
    temporary_.clear();
    return true;
}

bool ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    FileReplacement out;
    if (!out.Open(path, error)) return false;
    // The result is not tested here because Commit finds a failed write through ferror. Empty
    // bytes still replace the target, with an empty file.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out.file());
    return out.Commit(error);
}

}  // namespace hostkit
