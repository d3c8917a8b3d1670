// text/SheetFile.cpp: the file layer under the glyph sheets.
#include "text/SheetFile.h"

#include <string>

#if defined(_WIN32)
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The file at path if it is a regular file, opened for binary reading. Anything
// else (a FIFO, a device, a folder) is no sheet, and opening it must not wait.
std::FILE* OpenRegularFile(const std::string& path) {
#if defined(_WIN32)
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    struct _stat64 status;
    if (_fstat64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
        std::fclose(file);
        return nullptr;
    }
    return file;
#else
    // Without O_NONBLOCK, opening a FIFO for reading waits for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (!file) close(fd);
    return file;
#endif
}

}  // namespace

std::FILE* OpenSheetFile(const char* path) {
    if (!path || !*path) return nullptr;
    std::string local(path);
#if !defined(_WIN32)
    for (char& c : local)
        if (c == '\\') c = '/';
#endif
    return OpenRegularFile(local);
}
