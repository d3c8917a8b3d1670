// text/GlyphSheet.h: a BMP glyph sheet read straight from its file. Only four
// header fields are used; pixel rows are stored bottom-up, rowBytes apart with
// no padding, at 1 bit (MSB = leftmost, set = ink) or 4 bits (high nibble =
// leftmost, the value is coverage 0..15) per pixel. Nothing but the header is
// kept in memory.
//
// The header is data from outside: a sheet whose fields cannot describe a pixel
// array inside the file (no width or height, a depth of 0 or above 30, a row too
// long for 32 bits) reads as empty, and no pixel is ever fetched from outside
// the image or past the end of the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct GlyphSheet {
    int32_t colorCount = 0;  // 1 << bits per pixel: 2 for 1-bit, 16 for 4-bit sheets
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;    // width x bits per pixel / 8, toward zero
    int32_t dataOffset = 0;  // file offset of the first stored (bottom) row
    std::FILE* file = nullptr;
    std::string path;       // where the file was found, empty while none is open
    int64_t fileBytes = 0;  // the file's length: reads end there
    bool readable = false;  // the header describes an image

    GlyphSheet() = default;
    GlyphSheet(const GlyphSheet&) = delete;
    GlyphSheet& operator=(const GlyphSheet&) = delete;
    ~GlyphSheet();
};

constexpr int kSheetHeaderBytes = 62;

// Closes what the sheet holds, then finds and opens path (see SheetFile.h) and
// reads the header. 0 on success, 1 when the file cannot be opened.
int32_t OpenSheet(GlyphSheet& sheet, const char* path);
void CloseSheet(GlyphSheet& sheet);

// Whether the header describes a 1- or 4-bit image of at least width x height pixels
// whose stored rows all lie inside the file: a sheet a font can draw from. A truncated
// or garbage file opens (its reads stay bounded) but holds no font's layout.
bool SheetHolds(const GlyphSheet& sheet, int32_t width, int32_t height);

// The value of pixel (x, y), y counted from the top of the image: 0 or 1 in a
// 1-bit sheet, 0..15 otherwise. 0 outside the image or the file.
int32_t ReadSheetPixel(GlyphSheet& sheet, int32_t x, int32_t y);

// Pixels x .. x + count - 1 of image row y into out (count at most 32), with one
// seek and one read for the whole span; the same values as ReadSheetPixel.
void ReadSheetSpan(GlyphSheet& sheet, int32_t x, int32_t y, int32_t count, uint8_t* out);

// The size x size square at (x, y) into out, row by row (size at most 32): the
// same values as ReadSheetPixel, but the stored rows of a cell lie next to each
// other, so one seek and one read fetch them all.
void ReadSheetCell(GlyphSheet& sheet, int32_t x, int32_t y, int32_t size, uint8_t* out);
