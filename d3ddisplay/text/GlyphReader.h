// text/GlyphReader.h: glyphs of one font, read from its sheet the first time a
// code is asked for and kept in memory from then on, one block per code.
//
// Every cell is pixelSize x pixelSize, single-byte codes too (their glyph sits
// in the left half). With perRow = trailMax - trailMin + 1 cells per sheet row:
//   single byte c:        row c / perRow, column c % perRow
//   lead * 256 + trail:   row lead - leadMin + 256 / perRow + 2, column trail - trailMin
// so GBK puts single bytes in rows 0-1, leaves row 2 empty and lead 0x81 in row 3.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "text/FontTable.h"
#include "text/GlyphSheet.h"

constexpr int32_t kGlyphMaxPixels = 32;  // the glyph buffer holds 32 x 32
constexpr int32_t kGlyphCodes = 65536;

// The record handed to the glyph cache; valid until the next GetGlyph of the
// same reader.
struct GlyphBitmap {
    uint32_t code = 0;
    int32_t colorCount = 0;           // 2: values 0/1; 16: coverage 0..15
    const uint8_t* pixels = nullptr;  // height rows of width bytes, top row first
    int32_t width = 0;
    int32_t height = 0;
    int32_t advance = 0;  // pixelSize above 0xFF, pixelSize / 2 below
    int32_t shiftX = 0;
    int32_t shiftY = 0;
};

struct GlyphReader {
    std::string path;
    int32_t pixelSize = 0;
    const CharsetRange* charset = nullptr;
    GlyphSheet sheet;
    GlyphBitmap glyph;
    uint8_t glyphBuffer[kGlyphMaxPixels * kGlyphMaxPixels] = {};
    std::unique_ptr<uint8_t[]> bitmaps[kGlyphCodes];  // per code, once read
};

// Top-left pixel of a code's cell in image coordinates (y from the top).
struct CellOrigin {
    int32_t x = 0;
    int32_t y = 0;
};
CellOrigin GlyphCellOrigin(const CharsetRange& charset, uint32_t code, int32_t pixelSize);

// The extent of a sheet's cells for the charset: every cell of a code lies inside it.
int32_t SheetWidthNeeded(const CharsetRange& charset, int32_t pixelSize);
int32_t SheetHeightNeeded(const CharsetRange& charset, int32_t pixelSize);

// Frees every kept glyph.
void DiscardGlyphs(GlyphReader& reader);

// The cell of code into buffer (pixelSize x pixelSize bytes), read from the
// sheet; pixels outside the image or the file read as 0.
void ExtractGlyph(GlyphReader& reader, uint32_t code, uint8_t* buffer);

// The filled glyph record of code (taken modulo 0x10000).
const GlyphBitmap& GetGlyph(GlyphReader& reader, uint32_t code);
