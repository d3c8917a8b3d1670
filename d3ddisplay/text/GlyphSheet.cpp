// text/GlyphSheet.cpp: header reading and bounded pixel reads of a glyph sheet.
#include "text/GlyphSheet.h"

#include <algorithm>
#include <cstring>

#include "text/SheetFile.h"

namespace {

// Opens a glyph sheet, decodes its little-endian header into the sheet's fields and turns pixel
// coordinates into file offsets for bounded reads. OpenSheet has to run first: the readers depend
// on the fields it sets and give zeros while readable is false. ReadSheetPixel goes through
// ReadSheetSpan, and ReadSheetCell falls back on it when one block cannot hold the cell's rows.
// The readers share one file position, so each seeks before it reads.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint32_t Le16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

bool OneBit(const GlyphSheet& sheet) {
    return sheet.colorCount == 2;
}

// Index within its stored row of the byte that holds pixel x. Any depth other
// than 1 bit is read with the 4-bit rule.
int64_t ByteInRow(const GlyphSheet& sheet, int32_t x) {
    return OneBit(sheet) ? x / 8 : x / 2;
}

// byte must be the one ByteInRow picks for the same x. At 1 bit, x = 10 lies in byte 1 and is
// shifted down by 7 - 2 = 5; at 4 bits, x = 5 is the low nibble of byte 2.
int32_t PixelFromByte(const GlyphSheet& sheet, uint8_t byte, int32_t x) {
    if (OneBit(sheet)) return (byte >> (7 - x % 8)) & 1;
    return (x % 2 == 0) ? byte >> 4 : byte & 0x0F;
}

}  // namespace

GlyphSheet::~GlyphSheet() {
    CloseSheet(*this);
}

// The null handle keeps a second call, such as the destructor's, from closing the file twice. The
// header fields keep their old values, so readable must be checked before they are used.
void CloseSheet(GlyphSheet& sheet) {
    if (sheet.file) std::fclose(sheet.file);
    sheet.file = nullptr;
    sheet.path.clear();
    sheet.readable = false;
    sheet.fileBytes = 0;
}

int32_t OpenSheet(GlyphSheet& sheet, const char* path) {
    CloseSheet(sheet);
    sheet.file = OpenSheetFile(path, &sheet.path);
    if (!sheet.file) return 1;

    // A short file leaves the rest of the header zero, which reads as no image.
    uint8_t header[kSheetHeaderBytes] = {};
    const size_t got = std::fread(header, 1, sizeof header, sheet.file);
    (void)got;
    long length = 0;
    // If the seek or ftell fails, fileBytes ends up 0; no offset is below that, so the sheet is
    // not readable.
    if (std::fseek(sheet.file, 0, SEEK_END) == 0) length = std::ftell(sheet.file);
    sheet.fileBytes = length > 0 ? int64_t(length) : 0;

    const uint32_t offset = Le32(header + 10);
    sheet.width = int32_t(Le32(header + 18));
    sheet.height = int32_t(Le32(header + 22));
    // An offset of 2^31 or more turns negative here; users cast it back through uint32_t.
    sheet.dataOffset = int32_t(offset);
    const uint32_t bits = Le16(header + 28);
    // 30 is the largest depth whose 1 << bits still fits an int32_t.
    const bool depthOk = bits >= 1 && bits <= 30;
    sheet.colorCount = depthOk ? int32_t(1u << bits) : 0;
    const int64_t rowBytes = depthOk && sheet.width > 0 ? int64_t(sheet.width) * bits / 8 : 0;
    const bool rowOk = rowBytes <= INT32_MAX;
    sheet.rowBytes = rowOk ? int32_t(rowBytes) : 0;
    sheet.readable = depthOk && rowOk && sheet.width > 0 && sheet.height > 0 && int64_t(offset) < sheet.fileBytes;
    // 0 says only that the file opened; a header that describes no image shows in readable.
    return 0;
}

bool SheetHolds(const GlyphSheet& sheet, int32_t width, int32_t height) {
    if (!sheet.readable || (sheet.colorCount != 2 && sheet.colorCount != 16)) return false;
    if (sheet.width < width || sheet.height < height) return false;
    const int64_t end = int64_t(uint32_t(sheet.dataOffset)) + int64_t(sheet.rowBytes) * sheet.height;
    return end <= sheet.fileBytes;
}

void ReadSheetSpan(GlyphSheet& sheet, int32_t x, int32_t y, int32_t count, uint8_t* out) {
    count = std::clamp(count, 0, 32);
    std::memset(out, 0, size_t(count));
    if (!sheet.readable || !sheet.file || y < 0 || y >= sheet.height || count == 0) return;
    // Only the part of the span inside the image is fetched.
    const int64_t first = std::max<int64_t>(x, 0);
    // Summed in 64 bits, since x + count - 1 can pass INT32_MAX.
    const int64_t last = std::min<int64_t>(int64_t(x) + count - 1, int64_t(sheet.width) - 1);
    if (first > last) return;

    // Rows are counted from the bottom: with height 100, y = 99 starts at dataOffset and y = 0
    // lies 99 rows further on.
    const int64_t rowStart = int64_t(uint32_t(sheet.dataOffset)) + int64_t(sheet.height - 1 - y) * sheet.rowBytes;
    const int64_t begin = rowStart + ByteInRow(sheet, int32_t(first));
    const int64_t end = std::min(rowStart + ByteInRow(sheet, int32_t(last)) + 1, sheet.fileBytes);
    if (begin >= end) return;
    // 32 pixels at 4 bits from an odd x touch 17 bytes, the most a span needs.
    uint8_t bytes[20] = {};
    const size_t wanted = size_t(std::min<int64_t>(end - begin, int64_t(sizeof bytes)));
    // begin is below fileBytes, which ftell reported, so it fits a long.
    if (std::fseek(sheet.file, long(begin), SEEK_SET) != 0) return;
    const size_t got = std::fread(bytes, 1, wanted, sheet.file);
    const int64_t firstByte = ByteInRow(sheet, int32_t(first));
    for (int64_t px = first; px <= last; ++px) {
        const int64_t at = ByteInRow(sheet, int32_t(px)) - firstByte;
        // Pixels a short read did not deliver keep the 0 from the memset.
        if (at < 0 || at >= int64_t(got)) continue;
        // Indexed from x, not first: with x = -3, image pixel 0 goes to out[3].
        out[px - x] = uint8_t(PixelFromByte(sheet, bytes[at], int32_t(px)));
    }
}

int32_t ReadSheetPixel(GlyphSheet& sheet, int32_t x, int32_t y) {
    uint8_t value = 0;
    ReadSheetSpan(sheet, x, y, 1, &value);
    return value;
}

void ReadSheetCell(GlyphSheet& sheet, int32_t x, int32_t y, int32_t size, uint8_t* out) {
    size = std::clamp(size, 0, 32);
    std::memset(out, 0, size_t(size) * size_t(size));
    if (!sheet.readable || !sheet.file || size == 0) return;
    const int64_t first = std::max<int64_t>(x, 0);
    const int64_t last = std::min<int64_t>(int64_t(x) + size - 1, int64_t(sheet.width) - 1);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + size - 1, int64_t(sheet.height) - 1);
    if (first > last || top > bottom) return;

    auto rowStart = [&](int64_t imageRow) {
        return int64_t(uint32_t(sheet.dataOffset)) + (int64_t(sheet.height) - 1 - imageRow) * sheet.rowBytes;
    };
    // The bottom image row is stored first.
    const int64_t begin = rowStart(bottom) + ByteInRow(sheet, int32_t(first));
    const int64_t end = std::min(rowStart(top) + ByteInRow(sheet, int32_t(last)) + 1, sheet.fileBytes);
    // Module-wide scratch like the other text arrays: drawing is not re-entrant.
    static uint8_t block[1 << 16];
    // At 4 bits and an even x, a full 32-pixel cell spans 31 * rowBytes + 16 bytes, so it fits up
    // to a rowBytes of 2113.
    if (end - begin > int64_t(sizeof block)) {  // rows too far apart: one read each
        for (int64_t row = top; row <= bottom; ++row)
            ReadSheetSpan(sheet, x, int32_t(row), size, out + (row - y) * size);
        return;
    }
    if (begin >= end || std::fseek(sheet.file, long(begin), SEEK_SET) != 0) return;
    const int64_t got = int64_t(std::fread(block, 1, size_t(end - begin), sheet.file));
    for (int64_t row = top; row <= bottom; ++row) {
        // For the bottom row this is minus ByteInRow of first, so adding ByteInRow below gives
        // index 0 at px = first; each row above adds rowBytes.
        const int64_t start = rowStart(row) - begin;
        uint8_t* to = out + (row - y) * size;
        for (int64_t px = first; px <= last; ++px) {
            const int64_t at = start + ByteInRow(sheet, int32_t(px));
            if (at >= 0 && at < got) to[px - x] = uint8_t(PixelFromByte(sheet, block[at], int32_t(px)));
        }
    }
}
