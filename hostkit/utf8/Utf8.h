// d3ddisplay/Utf8.h: UTF-8 to GBK and back. The display draws GBK text only: a UTF-8
// string passed to DrawText comes out as the wrong characters, with no error. Convert
// it first:
//   char gbk[256];
//   Utf8ToGbk("生命 100", gbk, sizeof gbk);
//   display->DrawText(10, 10, gbk, 0xFFFFFFFF, 16);
// A library of the package with no dependencies: link d3ddisplay::utf8 (CMake) or
// d3ddisplay-utf8 (pkg-config). The tables are built in; nothing is read at run time.
//
// Both functions return the number of bytes written, the terminating zero not counted,
// and always write the terminating zero when size is above 0 (size 0 or a null
// output writes nothing and returns 0). When the output is too small the text is cut
// after the last whole character that fits: no character is ever split. To never cut:
//   Utf8ToGbk needs at most strlen(utf8) + 1 bytes,
//   GbkToUtf8 needs at most 3 * strlen(gbk) + 1 bytes.
//
// What cannot be converted becomes a replacement, one per character (or per broken
// sequence): '?' in GBK for a character GBK lacks ("😀"; also "€", which has
// only the single byte 0x80 of code page 936, a byte the display does not draw) or for
// bytes that are not UTF-8; U+FFFD ("�") in UTF-8 for GBK bytes that
// name no character. ASCII passes through unchanged both ways.
#ifndef D3DDISPLAY_UTF8_H
#define D3DDISPLAY_UTF8_H

#include <cstdint>

#if defined(_WIN32)
#if defined(D3DDISPLAY_UTF8_BUILDING)
#define D3DDISPLAY_UTF8_API __declspec(dllexport)
#else
#define D3DDISPLAY_UTF8_API __declspec(dllimport)
#endif
#else
#define D3DDISPLAY_UTF8_API __attribute__((visibility("default")))
#endif

extern "C" {
// UTF-8 (zero-terminated) to GBK in gbk[0 .. gbkSize); a null utf8 counts as "".
D3DDISPLAY_UTF8_API int32_t Utf8ToGbk(const char* utf8, char* gbk, int32_t gbkSize);
// GBK (zero-terminated) to UTF-8 in utf8[0 .. utf8Size); a null gbk counts as "".
D3DDISPLAY_UTF8_API int32_t GbkToUtf8(const char* gbk, char* utf8, int32_t utf8Size);
}

#endif  // D3DDISPLAY_UTF8_H
