// text/GlyphReader.cpp: cell arithmetic and the per-code glyph store.
#include "text/GlyphReader.h"

#include <cstring>
#include <new>

// For GB2312, perRow is 94 and 256 / 94 + 2 is 4, so code 0xB0A1 falls in row 176 - 161 + 4 = 19,
// column 0, which at 16 pixels is (0, 304).
CellOrigin GlyphCellOrigin(const CharsetRange& charset, uint32_t code, int32_t pixelSize) {
    const int32_t perRow = int32_t(charset.trailMax) - int32_t(charset.trailMin) + 1;
    // Guards the divisions below against an empty or reversed trail range.
    if (perRow <= 0) return {};
    int32_t row, column;
    if (code <= 0xFF) {
        row = int32_t(code) / perRow;
        column = int32_t(code) % perRow;
    } else {
        const int32_t lead = int32_t((code >> 8) & 0xFF), trail = int32_t(code & 0xFF);
        row = lead - int32_t(charset.leadMin) + 256 / perRow + 2;
        column = trail - int32_t(charset.trailMin);
    }
    return {column * pixelSize, row * pixelSize};
}

int32_t SheetWidthNeeded(const CharsetRange& charset, int32_t pixelSize) {
    return (int32_t(charset.trailMax) - int32_t(charset.trailMin) + 1) * pixelSize;
}
// The bottom edge of the last lead's row: GB2312 at 16 pixels ends at row 97, so 1552 + 16 = 1568.
int32_t SheetHeightNeeded(const CharsetRange& charset, int32_t pixelSize) {
    return GlyphCellOrigin(charset, uint32_t(charset.leadMax) << 8 | charset.trailMax, pixelSize).y + pixelSize;
}

// Must run before pixelSize changes: kept blocks carry no size, and GetGlyph copies as many bytes
// as the current size needs.
void DiscardGlyphs(GlyphReader& reader) {
    for (auto& block : reader.bitmaps) block.reset();
}

// Leaves buffer untouched when the size or charset is unusable, so GetGlyph clears it first.
void ExtractGlyph(GlyphReader& reader, uint32_t code, uint8_t* buffer) {
    const int32_t size = reader.pixelSize;
    if (size <= 0 || size > kGlyphMaxPixels || !reader.charset) return;
    const CellOrigin cell = GlyphCellOrigin(*reader.charset, code, size);
    ReadSheetCell(reader.sheet, cell.x, cell.y, size, buffer);
}

const GlyphBitmap& GetGlyph(GlyphReader& reader, uint32_t code) {
    code &= 0xFFFF;
    GlyphBitmap& glyph = reader.glyph;
    glyph = GlyphBitmap{};
    glyph.colorCount = reader.sheet.colorCount;
    // An unusable size becomes 0, giving an empty glyph that is never kept.
    const int32_t size = (reader.pixelSize > 0 && reader.pixelSize <= kGlyphMaxPixels) ? reader.pixelSize : 0;
    const size_t bytes = size_t(size) * size_t(size);

    if (reader.bitmaps[code]) {
        std::memcpy(reader.glyphBuffer, reader.bitmaps[code].get(), bytes);
    } else {
        std::memset(reader.glyphBuffer, 0, bytes);
        ExtractGlyph(reader, code, reader.glyphBuffer);
        // Without memory the glyph is simply read again next time.
        if (bytes) {
            reader.bitmaps[code].reset(new (std::nothrow) uint8_t[bytes]);
            if (reader.bitmaps[code]) std::memcpy(reader.bitmaps[code].get(), reader.glyphBuffer, bytes);
        }
    }

    glyph.code = code;
    glyph.width = glyph.height = size;
    glyph.advance = code > 0xFF ? size : size / 2;
    // Points at the shared buffer, not the kept block, so the glyph is usable even if that
    // allocation failed.
    glyph.pixels = reader.glyphBuffer;
    return glyph;
}
