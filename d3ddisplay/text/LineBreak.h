// text/LineBreak.h: fitting a text into a width, and measuring it. Widths count
// bytes: one byte is half a character cell (size / 2 pixels), so a double-byte
// character (a byte of 0x80 or above and the byte after it) is size pixels wide
// and is never split. Lines end at a line feed, which belongs to no line, or
// before the character that would overflow them.
#pragma once

#include <cstdint>

#include "text/TextTables.h"

// Fills lines and returns n x size + (n - 1) x spacing for its n lines; 0,
// keeping the previous lines, when the width holds fewer than two bytes or size
// is below 2. A lone lead byte at the end is one byte.
int32_t WrapText(TextLineList& lines, const char* text, int32_t width, int32_t size, int32_t spacing);

// Wraps with a width of 9999 (so line feeds make the only breaks at any usual
// size) and returns the longest line's width in pixels; stores it and the
// block's height through the pointers that are not null. Both are 0 when the
// wrap gives nothing.
int32_t MeasureText(TextLineList& lines, const char* text, int32_t size, int32_t spacing, int32_t* width,
                    int32_t* height);
