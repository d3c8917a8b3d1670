// text/SheetFile.cpp: the file layer under the glyph sheets: where a sheet is
// looked for, and opening only regular files.
#include "text/SheetFile.h"

#include <cstdlib>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <sys/stat.h>
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The sheet folder relative to the folder the installed library lies in; the
// build gives it from its install layout.
#ifndef D3D_SHEETS_FROM_LIBRARY
#define D3D_SHEETS_FROM_LIBRARY "../share/d3ddisplay/res"
#endif

namespace {

#if defined(_WIN32)
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// An address inside the module: asking the system which loaded file holds it
// names the module's own file, also when a host loaded it from elsewhere.
const char kModuleAnchor = 0;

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

// The folder of the loaded file (shared library, DLL or program) that holds
// this module; empty when the system cannot say.
std::string ModuleFolder() {
    std::string file;
#if defined(_WIN32)
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            &kModuleAnchor, &module))
        return {};
    // A name that fills the buffer may have been cut: grow until it fits.
    for (DWORD size = MAX_PATH; size <= 32768 && file.empty(); size *= 2) {
        std::string name(size, '\0');
        const DWORD length = GetModuleFileNameA(module, name.data(), size);
        if (length == 0) return {};
        if (length < size) file.assign(name.data(), length);
    }
    const size_t cut = file.find_last_of("\\/");
#else
    Dl_info info{};
    if (!dladdr(&kModuleAnchor, &info) || !info.dli_fname || !*info.dli_fname) return {};
    // The loader may have been given a relative name: made absolute now, at load.
    if (char* real = realpath(info.dli_fname, nullptr)) {
        file = real;
        std::free(real);
    } else {
        file = info.dli_fname;
    }
    const size_t cut = file.rfind('/');
#endif
    if (cut == std::string::npos) return {};
    return file.substr(0, cut);
}

std::string FindModuleSheetFolder() {
    const std::string folder = ModuleFolder();
    if (folder.empty()) return {};
#if defined(_WIN32)
    return folder + "\\res";
#else
    std::string sheets = folder + "/" + D3D_SHEETS_FROM_LIBRARY;
    // Without the "lib/.." where the folder exists, so that the paths reported read plainly.
    if (char* real = realpath(sheets.c_str(), nullptr)) {
        sheets = real;
        std::free(real);
    }
    return sheets;
#endif
}

bool IsRelative(const std::string& path) {
#if defined(_WIN32)
    return !(path[0] == '\\' || path[0] == '/' || (path.size() > 1 && path[1] == ':'));
#else
    return path[0] != '/';
#endif
}

}  // namespace

const std::string& ModuleSheetFolder() {
    static const std::string folder = FindModuleSheetFolder();
    return folder;
}

namespace {
// Found while the module loads, before a host can change the current folder.
[[maybe_unused]] const bool sheetFolderFoundAtLoad = !ModuleSheetFolder().empty();
}  // namespace

std::FILE* OpenSheetFile(const char* path, std::string* opened) {
    if (opened) opened->clear();
    if (!path || !*path) return nullptr;
    std::string local(path);
#if !defined(_WIN32)
    for (char& c : local)
        if (c == '\\') c = '/';
#endif
    std::FILE* file = OpenRegularFile(local);
    const std::string& folder = ModuleSheetFolder();
    if (!file && IsRelative(local) && !folder.empty()) {
        // The sheet of the same name in the module's folder.
        const size_t cut = local.find_last_of(kSeparator == '/' ? "/" : "\\/");
        local = folder + kSeparator + (cut == std::string::npos ? local : local.substr(cut + 1));
        file = OpenRegularFile(local);
    }
    if (file && opened) *opened = local;
    return file;
}
