// text/SheetFile.h: finding and opening a font sheet by the path the font table
// gives. The table writes paths with '\'; where the system's separator is '/',
// the backslash is read as a separator, so "res\GBK12.bmp" opens res/GBK12.bmp.
//
// A relative path is looked for first where it points from the current folder,
// then in the module's own sheet folder, found from where the loaded module
// lies, so that a host run from any folder still finds the sheets installed
// with the module:
//   Linux:   <prefix>/share/d3ddisplay/res beside <prefix>/lib/libd3ddisplay.so
//   Windows: res\ in the folder of d3ddisplay.dll
// Only regular files are opened: a FIFO, device or folder of a sheet's name
// reads as no file, at once.
#pragma once

#include <cstdio>
#include <string>

// The file opened for binary reading, or null; opened (when given) receives
// the path it was opened by, or is cleared.
std::FILE* OpenSheetFile(const char* path, std::string* opened = nullptr);

// The module's own sheet folder, without a trailing separator; empty when the
// module cannot tell where it lies.
const std::string& ModuleSheetFolder();
