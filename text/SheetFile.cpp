// text/SheetFile.cpp: the file layer under the glyph sheets.
#include "text/SheetFile.h"

#include <string>

std::FILE* OpenSheetFile(const char* path) {
    if (!path || !*path) return nullptr;
#if defined(_WIN32)
    return std::fopen(path, "rb");
#else
    std::string local(path);
    for (char& c : local)
        if (c == '\\') c = '/';
    return std::fopen(local.c_str(), "rb");
#endif
}
