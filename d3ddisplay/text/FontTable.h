// text/FontTable.h: the code ranges a glyph sheet is laid out for and the
// built-in table of font sheets. The display opens four of the ten rows.
#pragma once

#include <cstdint>

// The double-byte code range of a sheet. Only leadMin, trailMin and trailMax
// place cells; charsetId and leadMax describe the range.
struct CharsetRange {
    int32_t charsetId;
    uint8_t leadMin;
    uint8_t leadMax;
    uint8_t trailMin;
    uint8_t trailMax;
};
static_assert(sizeof(CharsetRange) == 8);

constexpr int32_t kGb2312CharsetId = 134;
extern const CharsetRange GB2312Range;  // leads 0xA1..0xFE, trails 0xA1..0xFE
extern const CharsetRange GBKRange;     // leads 0x81..0xFE, trails 0x40..0xFE

struct FontTableEntry {
    const char* path;  // relative to the current directory, '\' as separator
    int32_t pixelSize;
    const CharsetRange* charset;
};

constexpr int kFontTableRows = 10;
extern const FontTableEntry FontTable[kFontTableRows];

// The rows the display opens (indices into FontTable).
constexpr int kFontRowGbk12 = 0;
constexpr int kFontRowGbk16 = 1;
constexpr int kFontRowGbk12Y = 3;
constexpr int kFontRowGbk16Y = 4;
