// Where a character code's cell lies in a GBK glyph sheet, and how big the sheet is.
// The display reads sheets with exactly this arithmetic: 191 cells per row (trail bytes
// 0x40..0xFE), single-byte codes in rows 0 and 1, row 2 unused, lead 0x81 in row 3.
#pragma once

#include <cstdint>

namespace fontsheet {

inline constexpr int kLeadMin = 0x81;
inline constexpr int kLeadMax = 0xFE;
inline constexpr int kTrailMin = 0x40;
inline constexpr int kTrailMax = 0xFE;
inline constexpr int kCellsPerRow = kTrailMax - kTrailMin + 1;             // 191
inline constexpr int kFirstLeadRow = 256 / kCellsPerRow + 2;               // 3
inline constexpr int kCellRows = kLeadMax - kLeadMin + kFirstLeadRow + 1;  // 129
inline constexpr int kMinPixelSize = 2;
inline constexpr int kMaxPixelSize = 32;  // the display's glyph buffer holds 32 x 32

struct CellOrigin {
    int x = 0;
    int y = 0;  // counted from the top of the image
};

// code is a single byte (0..0xFF) or lead * 256 + trail.
constexpr CellOrigin CellOf(uint32_t code, int pixelSize) {
    int row, column;
    if (code <= 0xFF) {
        row = static_cast<int>(code) / kCellsPerRow;
        column = static_cast<int>(code) % kCellsPerRow;
    } else {
        row = static_cast<int>(code >> 8) - kLeadMin + kFirstLeadRow;
        column = static_cast<int>(code & 0xFF) - kTrailMin;
    }
    return {column * pixelSize, row * pixelSize};
}

// The display computes a row's length as width * bits / 8 with no padding, so the
// width itself is rounded up until rows end on a 32-bit boundary; the sheet then is
// also a standard BMP file.
constexpr int SheetWidth(int pixelSize, int bitsPerPixel) {
    const int pixelsPer32Bits = 32 / bitsPerPixel;
    const int cells = kCellsPerRow * pixelSize;
    return (cells + pixelsPer32Bits - 1) / pixelsPer32Bits * pixelsPer32Bits;
}
constexpr int SheetHeight(int pixelSize) {
    return kCellRows * pixelSize;
}

// Single-byte glyphs take the left half of their cell, and text advances by half a cell.
constexpr int CellWidth(uint32_t code, int pixelSize) {
    return code <= 0xFF ? pixelSize / 2 : pixelSize;
}

// The largest sheet there is: 32-pixel cells. A file read as a sheet is refused beyond
// these bounds before anything else of it is read.
inline constexpr int64_t kMaxSheetPixels = int64_t(SheetWidth(kMaxPixelSize, 1)) * SheetHeight(kMaxPixelSize);
inline constexpr int64_t kMaxSheetFileBytes = 14 + 40 + 16 * 4 + kMaxSheetPixels / 2;

static_assert(CellOf(0x41, 12).x == 65 * 12 && CellOf(0x41, 12).y == 0);
static_assert(CellOf(0xC1, 12).x == 2 * 12 && CellOf(0xC1, 12).y == 12);
static_assert(CellOf(0xB0A1, 1).x == 97 && CellOf(0xB0A1, 1).y == 50);
static_assert(kCellRows == 129 && CellOf(0xFEFE, 1).y == 128);

}  // namespace fontsheet
