// text/SheetFile.h: opening a font sheet by the path the font table gives. The
// table writes paths with '\'; where the system's separator is '/', the
// backslash is read as a separator, so "res\GBK12.bmp" opens res/GBK12.bmp.
#pragma once

#include <cstdio>

// The file opened for binary reading, or null. Only a regular file is opened:
// a FIFO, device or folder of that name reads as no file, at once.
std::FILE* OpenSheetFile(const char* path);
