// Glyph sheets: where a code's cell lies, how 1- and 4-bit pixels are read from
// the bottom-up rows, glyph records and their keeping, opening fonts, and sheets
// whose headers hold nonsense.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/text/SheetFixture.h"
#include "text/BitmapFont.h"
#include "text/GlyphCache.h"
#include "text/GlyphReader.h"
#include "text/GlyphSheet.h"

namespace {

// One code and the cell expected for it, counted in whole cells so that the same row serves every
// glyph size.
struct CellCase {
    const char* label;
    const CharsetRange* charset;
    uint32_t code;
    int row, column;
};

TEST(GlyphCellOrigin, RowAndColumnOfEachKindOfCode) {
    // Single-byte codes run on through the top rows: 0xC1 is 193, and a GBK row has 191 cells, so
    // it lands in row 1, column 2. Double-byte codes take their row from the lead byte and their
    // column from the trail byte: 0xB0A1 gives row 0xB0 - 0x81 + 3 = 50 and column 0xA1 - 0x40 =
    // 97. GB2312 rows have 94 cells, so 0xFF is 2 x 94 + 67.
    const CellCase cases[] = {
        {"GBK 'A'", &GBKRange, 0x41, 0, 65},
        {"GBK 0xC1 wraps to row 1", &GBKRange, 0xC1, 1, 2},
        {"GBK 0xFF", &GBKRange, 0xFF, 1, 64},
        {"GBK first lead after the empty row", &GBKRange, 0x8140, 3, 0},
        {"GBK 0xB0A1", &GBKRange, 0xB0A1, 50, 97},
        {"GBK last code", &GBKRange, 0xFEFE, 128, 190},
        {"GB2312 'A'", &GB2312Range, 0x41, 0, 65},
        {"GB2312 0xFF in row 2", &GB2312Range, 0xFF, 2, 67},
        {"GB2312 first code", &GB2312Range, 0xA1A1, 4, 0},
        {"GB2312 0xB0A1", &GB2312Range, 0xB0A1, 19, 0},
        {"GB2312 last code", &GB2312Range, 0xFEFE, 97, 93},
    };
    for (const auto& c : cases) {
        // Size 1 yields the bare column and row; 12 and 16 show that both are scaled to pixels, as
        // in 97 x 12 = 1164 for the x of GBK 0xB0A1.
        for (int size : {1, 12, 16}) {
            const CellOrigin at = GlyphCellOrigin(*c.charset, c.code, size);
            EXPECT_EQ(at.x, c.column * size) << c.label << " size " << size;
            EXPECT_EQ(at.y, c.row * size) << c.label << " size " << size;
        }
    }
}

// Raw stored rows, bottom row first; each case reads one pixel.
struct PixelCase {
    const char* label;
    int bits;
    int x, y;
    int expected;
};

TEST(ReadSheetPixel, BitAndNibbleOrderAndBottomUpRows) {
    fixture::TempDir dir;
    // 16 x 3 pixels. Stored rows: bottom (y = 2), middle (y = 1), top (y = 0).
    auto oneBit = fixture::Header(62, 16, 3, 1);
    // The leftmost pixel is the high bit of its byte. In the top row, x = 7 is 0x01 of the first
    // byte, and x = 9 is 0x80 >> 1 = 0x40 of the second.
    for (uint8_t b : {0x00, 0x00, /*y=1*/ 0x80, 0x01, /*y=0*/ 0x01, 0x40}) oneBit.push_back(b);
    // 4 x 3 pixels, two bytes a row.
    auto fourBit = fixture::Header(62, 4, 3, 4);
    // The top row 0x12 0x3C reads 1, 2, 3, 12 from left to right. The values differ, so swapped
    // nibbles or swapped bytes would show.
    for (uint8_t b : {0x00, 0x0F, /*y=1*/ 0xA0, 0x00, /*y=0*/ 0x12, 0x3C}) fourBit.push_back(b);
    ASSERT_TRUE(fixture::Write(dir.File("one.bmp"), oneBit));
    ASSERT_TRUE(fixture::Write(dir.File("four.bmp"), fourBit));

    const PixelCase cases[] = {
        {"1-bit x=9 is bit 0x40 of the second byte", 1, 9, 0, 1},
        {"1-bit x=8 is clear", 1, 8, 0, 0},
        {"1-bit x=7 is the first byte's lowest bit", 1, 7, 0, 1},
        {"1-bit top row is the last stored row", 1, 0, 0, 0},
        {"1-bit middle row, leftmost pixel is the high bit", 1, 0, 1, 1},
        {"1-bit middle row, last pixel", 1, 15, 1, 1},
        {"1-bit bottom row is the first stored row", 1, 15, 2, 0},
        {"4-bit x=0 is the high nibble", 4, 0, 0, 1},
        {"4-bit x=1 is the low nibble", 4, 1, 0, 2},
        {"4-bit x=3 is the second byte's low nibble", 4, 3, 0, 12},
        {"4-bit x=2", 4, 2, 0, 3},
        {"4-bit middle row", 4, 0, 1, 10},
        {"4-bit bottom row, full coverage", 4, 3, 2, 15},
        {"outside on the left", 4, -1, 0, 0},
        {"outside on the right", 4, 4, 0, 0},
        {"above the image", 1, 0, -1, 0},
        {"below the image", 1, 0, 3, 0},
    };
    for (const auto& c : cases) {
        GlyphSheet sheet;
        ASSERT_EQ(OpenSheet(sheet, dir.File(c.bits == 1 ? "one.bmp" : "four.bmp").c_str()), 0);
        // The colour count follows from the depth: 2 for 1 bit, 16 for 4 bits.
        EXPECT_EQ(sheet.colorCount, c.bits == 1 ? 2 : 16) << c.label;
        EXPECT_EQ(ReadSheetPixel(sheet, c.x, c.y), c.expected) << c.label;
    }
}

// Single-pixel reads, pinned to hand-written bytes in the test above, serve here as the reference
// for the span and cell readers, including positions partly or wholly off the sheet.
TEST(ReadSheetSpanAndCell, AgreeWithSinglePixelReadsAcrossEdges) {
    fixture::TempDir dir;
    // 7 and 16 share no factor, so any 16 neighbouring pixels of a 4-bit row all differ. Reduced
    // to one bit the pattern is a checkerboard, where a slip of one column or one row inverts
    // every pixel.
    auto pattern = [](int x, int y) { return (x * 7 + y * 3) % 16; };
    for (int bits : {1, 4}) {
        const auto path = dir.File("span" + std::to_string(bits) + ".bmp");
        ASSERT_TRUE(fixture::Write(path, fixture::Sheet(40, 5, bits, [&](int x, int y) {
                                       return bits == 1 ? pattern(x, y) % 2 : pattern(x, y);
                                   })));
        GlyphSheet sheet;
        ASSERT_EQ(OpenSheet(sheet, path.c_str()), 0);
        // Rows -1 and 5 lie just above and just below the five rows of the sheet.
        for (int y = -1; y <= 5; ++y) {
            // The first span covers x = -33 to -2, wholly left of the sheet; the last starts at
            // 39, with only its first pixel inside. A step of 3 shares no factor with 8, so the
            // starts pass through every bit position of a byte and both nibbles.
            for (int x = -33; x <= 40; x += 3) {
                uint8_t span[32];
                ReadSheetSpan(sheet, x, y, 32, span);
                for (int i = 0; i < 32; ++i)
                    ASSERT_EQ(span[i], ReadSheetPixel(sheet, x + i, y)) << bits << "-bit x " << x + i << " y " << y;
            }
        }
        // Starting at -size puts the first cells wholly outside the sheet, and y = 5 puts the last
        // ones wholly below it.
        for (int size : {1, 3, 12, 32})
            for (int y = -size; y <= 5; ++y)
                for (int x = -size; x <= 40; x += 5) {
                    // Room for the largest size. Smaller cells are packed at the front with size
                    // bytes to a row, hence the index i * size + j below.
                    uint8_t cell[32 * 32];
                    ReadSheetCell(sheet, x, y, size, cell);
                    for (int i = 0; i < size; ++i)
                        for (int j = 0; j < size; ++j)
                            ASSERT_EQ(cell[i * size + j], ReadSheetPixel(sheet, x + j, y + i))
                                << bits << "-bit cell " << size << " at " << x << ", " << y;
                }
    }
}

// A 4-bit GBK sheet of 4-pixel cells in which every cell spells out its own row
// and column, and an orientation mark in its second row.
std::vector<uint8_t> SelfDescribingSheet() {
    return fixture::Sheet(191 * 4, 129 * 4, 4, [](int x, int y) {
        const int row = y / 4, column = x / 4, i = y % 4, j = x % 4;
        if (i == 0) {
            // A 4-bit pixel holds at most 15, while columns reach 190 and rows 128, so each number
            // takes two pixels, high half first. Cell (row 50, column 97) is 0x32 and 0x61, and
            // its first row reads 6, 1, 3, 2.
            const int nibbles[4] = {column >> 4, column & 15, row >> 4, row & 15};
            return nibbles[j];
        }
        // The second row reads 1, 2, 3, 4, which a mirrored read would turn round; the two rows
        // below stay empty.
        return i == 1 ? j + 1 : 0;
    });
}

// Sets up a GBK reader directly on a sheet, without the layout checks of OpenFont, so that tests
// can also read sheets a font would refuse. Returns null only if the file does not open.
std::unique_ptr<GlyphReader> Reader(const std::string& path, int32_t pixelSize) {
    auto reader = std::make_unique<GlyphReader>();
    reader->path = path;
    reader->pixelSize = pixelSize;
    reader->charset = &GBKRange;
    if (OpenSheet(reader->sheet, path.c_str()) != 0) return nullptr;
    return reader;
}

TEST(GetGlyph, ReadsTheCodesOwnCellTopRowFirst) {
    fixture::TempDir dir;
    const auto path = dir.File("cells.bmp");
    ASSERT_TRUE(fixture::Write(path, SelfDescribingSheet()));
    auto reader = Reader(path, 4);
    ASSERT_TRUE(reader);
    const struct {
        uint32_t code;
        int row, column;
    } cases[] = {{0x41, 0, 65}, {0xC1, 1, 2}, {0x8140, 3, 0}, {0xB0A1, 50, 97}, {0xFEFE, 128, 190}};
    for (const auto& c : cases) {
        const GlyphBitmap& g = GetGlyph(*reader, c.code);
        ASSERT_EQ(g.width, 4);
        const uint8_t* p = g.pixels;
        // Joins the two nibbles again: for 0xB0A1, 6 << 4 | 1 = 97. A wrong cell therefore reports
        // which cell was read instead.
        EXPECT_EQ(p[0] << 4 | p[1], c.column) << std::hex << c.code;
        EXPECT_EQ(p[2] << 4 | p[3], c.row) << std::hex << c.code;
        EXPECT_EQ((std::vector<int>{p[4], p[5], p[6], p[7]}), (std::vector<int>{1, 2, 3, 4})) << std::hex << c.code;
    }
}

TEST(GetGlyph, RecordFieldsForSingleAndDoubleByteCodes) {
    fixture::TempDir dir;
    for (int size : {12, 16}) {
        const auto path = dir.File("blank" + std::to_string(size) + ".bmp");
        // Only the record's fields are checked, so the sheet needs the right dimensions but no
        // ink.
        ASSERT_TRUE(fixture::Write(path, fixture::Sheet(191 * size, 129 * size, 1, [](int, int) { return 0; })));
        auto reader = Reader(path, size);
        ASSERT_TRUE(reader);
        const struct {
            uint32_t code;
            int advance;
        } cases[] = {{0x41, size / 2}, {0xFF, size / 2}, {0x100, size}, {0xB0A1, size}};
        for (const auto& c : cases) {
            const GlyphBitmap& g = GetGlyph(*reader, c.code);
            EXPECT_EQ(g.code, c.code);
            EXPECT_EQ(g.colorCount, 2);
            EXPECT_EQ(g.width, size);
            EXPECT_EQ(g.height, size);
            EXPECT_EQ(g.advance, c.advance) << "size " << size << " code " << std::hex << c.code;
            EXPECT_EQ(g.shiftX, 0);
            EXPECT_EQ(g.shiftY, 0);
            // The pixels of every glyph are handed out in the reader's one buffer, so they must be
            // used or copied before the next glyph is asked for.
            EXPECT_EQ(g.pixels, reader->glyphBuffer);
        }
    }
}

TEST(GetGlyph, AKeptGlyphDoesNotTouchTheFileAgain) {
    fixture::TempDir dir;
    const auto path = dir.File("ink.bmp");
    ASSERT_TRUE(fixture::Write(path, fixture::Sheet(191 * 12, 129 * 12, 1, [](int, int) { return 1; })));
    auto reader = Reader(path, 12);
    ASSERT_TRUE(reader);
    // This first call reads the glyph from the sheet and keeps it; the rest of the test depends on
    // it coming before the sheet is closed.
    EXPECT_EQ(GetGlyph(*reader, 0xB0A1).pixels[0], 1);
    // Without its file the reader still has the glyph it read, and no other.
    CloseSheet(reader->sheet);
    const GlyphBitmap& again = GetGlyph(*reader, 0xB0A1);
    // All 12 x 12 pixels are checked before the next GetGlyph, which reuses the buffer.
    for (int i = 0; i < 144; ++i) ASSERT_EQ(again.pixels[i], 1) << i;
    // This code was not read while the sheet was open. Its pixel must be 0 even though the buffer
    // held ink a moment ago, so a failed read has to clear it.
    EXPECT_EQ(GetGlyph(*reader, 0xB0A2).pixels[0], 0);
}

// The whole content of a file, header included.
struct HeaderCase {
    const char* label;
    std::vector<uint8_t> bytes;
};

// The low-level reader opens these files without complaint and must then give empty pixels;
// refusing a bad layout is left to OpenFont.
TEST(GlyphSheet, AbsurdHeadersReadAsEmptyGlyphs) {
    // Fills the space after the header with 0xFF, so that any pixel wrongly taken from the file
    // shows up as ink.
    auto withPixels = [](std::vector<uint8_t> header, size_t extra) {
        header.resize(header.size() + extra, 0xFF);
        return header;
    };
    // Each header spoils a field or two; 2292 x 1548 is the proper size of a 12-pixel GBK sheet
    // (191 x 12 by 129 x 12). An offset of 62 + 4096 is exactly the file's length, the first
    // position with no byte. With the huge width at 4 bits a row is over a billion bytes, so row
    // offsets do not fit in 32 bits.
    const HeaderCase cases[] = {
        {"huge width", withPixels(fixture::Header(62, 0x7FFFFFFF, 2000, 4), 4096)},
        {"huge width and height", withPixels(fixture::Header(62, 0x7FFFFFFF, 0x7FFFFFFF, 1), 4096)},
        {"negative height", withPixels(fixture::Header(62, 2292, uint32_t(-1548), 1), 4096)},
        {"zero height", withPixels(fixture::Header(62, 2292, 0, 1), 4096)},
        {"negative width", withPixels(fixture::Header(62, uint32_t(-64), 1548, 1), 4096)},
        {"offset past the end", withPixels(fixture::Header(0xFFFFFFF0, 2292, 1548, 1), 4096)},
        {"offset just past the end", withPixels(fixture::Header(62 + 4096, 2292, 1548, 1), 4096)},
        {"zero bits", withPixels(fixture::Header(62, 2292, 1548, 0), 4096)},
        {"65535 bits", withPixels(fixture::Header(62, 2292, 1548, 0xFFFF), 4096)},
        {"short file", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}},
        {"empty file", {}},
    };
    fixture::TempDir dir;
    for (const auto& c : cases) {
        const auto path = dir.File("bad.bmp");
        ASSERT_TRUE(fixture::Write(path, c.bytes));
        // A new reader for each case, so no glyph kept from the previous file can answer for this
        // one.
        auto reader = Reader(path, 12);
        ASSERT_TRUE(reader) << c.label << ": the file itself opens";
        // The codes include 0x0100 and 0xFFFF, which lie outside the double-byte range, so the
        // cell they lead to need not be on the sheet.
        for (uint32_t code : {0x20u, 0x41u, 0x8140u, 0xB0A1u, 0xFEFEu, 0xFFFFu, 0x0100u}) {
            const GlyphBitmap& g = GetGlyph(*reader, code);
            // Pixels are unsigned, so the sum is 0 only if every one of them is 0.
            int ink = 0;
            for (int i = 0; i < 144; ++i) ink += g.pixels[i];
            EXPECT_EQ(ink, 0) << c.label << " code " << std::hex << code;
        }
        // 0x7FFFFFF0 is inside a claimed width of 0x7FFFFFFF, so comparing x with the width does
        // not reject it; the end of the file has to.
        for (int32_t x : {0, 1000, 0x7FFFFFF0, -5})
            for (int32_t y : {0, 1000, 0x7FFFFFF0, -5}) EXPECT_EQ(ReadSheetPixel(reader->sheet, x, y), 0) << c.label;
    }
}

TEST(GlyphSheet, PixelsPastTheEndOfAShortPixelArrayAreEmpty) {
    fixture::TempDir dir;
    // Claims 24 rows of 2 bytes; only the bottom 4 stored rows are in the file.
    auto bytes = fixture::Header(62, 16, 24, 1);
    // Eight bytes fill stored rows 0 to 3, which are y = 23 down to 20.
    for (int i = 0; i < 8; ++i) bytes.push_back(0xFF);
    const auto path = dir.File("short.bmp");
    ASSERT_TRUE(fixture::Write(path, bytes));
    GlyphSheet sheet;
    ASSERT_EQ(OpenSheet(sheet, path.c_str()), 0);
    EXPECT_EQ(ReadSheetPixel(sheet, 3, 23), 1) << "bottom row is in the file";
    EXPECT_EQ(ReadSheetPixel(sheet, 3, 20), 1);
    // Stored row 4 would begin at 62 + 4 x 2 = 70, exactly the file's length.
    EXPECT_EQ(ReadSheetPixel(sheet, 3, 19), 0) << "fifth stored row is past the end";
    EXPECT_EQ(ReadSheetPixel(sheet, 3, 0), 0);
}

TEST(OpenFont, MissingSheetThenPresentAndBackslashPaths) {
    fixture::TempDir dir;
    // The table's style of path: '\' between the folder and the file.
    const std::string tablePath = dir.path() + "\\res\\GBK12.bmp";
    const FontTableEntry entry{tablePath.c_str(), 12, &GBKRange};
    auto font = std::make_unique<BitmapFont>();

    // A failed open returns 1 and leaves the font marked closed: style -1 and sizes 0, in the font
    // and in its renderer alike.
    EXPECT_EQ(OpenFont(*font, 0, 512, entry), 1);
    EXPECT_EQ(font->style, -1);
    EXPECT_EQ(font->atlasSize, 0);
    EXPECT_EQ(font->renderer.style, -1);
    EXPECT_EQ(font->renderer.pixelSize, 0);
    EXPECT_EQ(DrawGlyphs(*font, ScratchGlyphs(), 0, 0, "A", 0xFFFFFFFF, 1.0f), 1) << "a closed font draws nothing";

    // Written with '/', while the table's path has '\'; the font must find the file all the same.
    // Odd columns carry ink.
    ASSERT_TRUE(fixture::Write(dir.File("res/GBK12.bmp"),
                               fixture::Sheet(191 * 12, 129 * 12, 1, [](int x, int) { return x % 2; })));
    EXPECT_EQ(OpenFont(*font, 1, 512, entry), 0);
    EXPECT_EQ(font->style, 1);
    EXPECT_EQ(font->atlasSize, 512);
    EXPECT_EQ(font->renderer.style, 1);
    EXPECT_EQ(font->renderer.pixelSize, 12);
    EXPECT_EQ(font->renderer.charset, &GBKRange);
    // The renderer keeps the path as the table spells it.
    EXPECT_EQ(font->renderer.path, tablePath);
    EXPECT_EQ(font->renderer.atlasWidth, 512);
    EXPECT_EQ(font->renderer.atlasHeight, 512);
    // The cache goes with the pixel size, not the style: this font has style 1 and still uses
    // cache 0, the one for 12-pixel glyphs.
    EXPECT_EQ(font->renderer.cache, &TextRecord.glyphCaches[0]);
    // The cell of 0x41 starts at x = 65 x 12 = 780, so its pixel 1 is column 781, an odd one with
    // ink.
    EXPECT_EQ(GetGlyph(font->renderer.reader, 0x41).pixels[1], 1);
}

TEST(OpenFont, ASheetOfAnotherLayoutOrCutShortIsRefused) {
    fixture::TempDir dir;
    const auto path = dir.File("s.bmp");
    auto font = std::make_unique<BitmapFont>();
    auto whole = fixture::Sheet(191 * 12, 129 * 12, 1, [](int, int) { return 1; });
    auto cut = whole;
    // A full sheet is 62 + 286 x 1548 = 442790 bytes; lacking even the last one is enough to be
    // refused.
    cut.resize(cut.size() - 1);
    auto eightBit = fixture::Sheet(191 * 12, 129 * 12, 4, [](int, int) { return 1; });
    // Byte 28 is the low byte of the bits-per-pixel field and byte 29 is already 0, so the header
    // now claims 8.
    eightBit[28] = 8;
    // At 2291 pixels a row still takes 286 bytes, the same as at 2292, so the narrow sheet is as
    // long as the whole one and only its width gives it away. The low GBK sheet lacks one pixel
    // row, the low GB2312 sheet a whole row of cells: 97 instead of 98.
    const struct {
        const char* label;
        std::vector<uint8_t> bytes;
        const CharsetRange* charset;
        int32_t expected;
    } cases[] = {
        {"whole GBK sheet", whole, &GBKRange, 0},
        {"one byte short", cut, &GBKRange, 1},
        {"one column too narrow", fixture::Sheet(191 * 12 - 1, 129 * 12, 1, [](int, int) { return 1; }), &GBKRange, 1},
        {"one row too low", fixture::Sheet(191 * 12, 129 * 12 - 1, 1, [](int, int) { return 1; }), &GBKRange, 1},
        {"8 bits per pixel", eightBit, &GBKRange, 1},
        {"GB2312's smaller layout", fixture::Sheet(94 * 12, 98 * 12, 1, [](int, int) { return 1; }), &GB2312Range, 0},
        {"GB2312 one row too low", fixture::Sheet(94 * 12, 97 * 12, 1, [](int, int) { return 1; }), &GB2312Range, 1},
    };
    // One font goes through all the cases, so a refusal that follows a success must also close the
    // sheet opened before it.
    for (const auto& c : cases) {
        ASSERT_TRUE(fixture::Write(path, c.bytes));
        EXPECT_EQ(OpenFont(*font, 0, 512, FontTableEntry{path.c_str(), 12, c.charset}), c.expected) << c.label;
        EXPECT_EQ(font->style, c.expected == 0 ? 0 : -1) << c.label;
        EXPECT_EQ(font->renderer.reader.sheet.file == nullptr, c.expected != 0) << c.label;
    }
}

TEST(OpenFont, ReopeningStartsWithNoKeptGlyphs) {
    fixture::TempDir dir;
    const auto path = dir.File("a.bmp");
    ASSERT_TRUE(fixture::Write(path, fixture::Sheet(191 * 12, 129 * 12, 1, [](int, int) { return 1; })));
    const FontTableEntry entry{path.c_str(), 12, &GBKRange};
    auto font = std::make_unique<BitmapFont>();
    ASSERT_EQ(OpenFont(*font, 0, 512, entry), 0);
    // Called for its side effect: the glyph is now kept, and would hide the new sheet if reopening
    // did not drop it.
    GetGlyph(font->renderer.reader, 0x41);
    EXPECT_TRUE(font->renderer.reader.bitmaps[0x41]);
    // The same path with all ink gone, so the pixel read at the end tells the two sheets apart.
    ASSERT_TRUE(fixture::Write(path, fixture::Sheet(191 * 12, 129 * 12, 1, [](int, int) { return 0; })));
    ASSERT_EQ(OpenFont(*font, 0, 512, entry), 0);
    EXPECT_FALSE(font->renderer.reader.bitmaps[0x41]);
    EXPECT_EQ(GetGlyph(font->renderer.reader, 0x41).pixels[0], 0) << "read from the new sheet";
}

TEST(OpenFont, PixelSizesTheGlyphBufferCannotHoldAreRefused) {
    fixture::TempDir dir;
    const auto path = dir.File("big.bmp");
    ASSERT_TRUE(fixture::Write(path, fixture::Sheet(191 * 32, 129 * 32, 1, [](int, int) { return 1; })));
    auto font = std::make_unique<BitmapFont>();
    // Zero, a negative size, the first size above the limit and one well beyond it.
    for (int32_t size : {0, -12, 33, 48}) {
        EXPECT_EQ(OpenFont(*font, 0, 512, FontTableEntry{path.c_str(), size, &GBKRange}), 1) << size;
        EXPECT_EQ(font->style, -1);
    }
    // 32 is the largest size accepted, and the same font object opens normally after the refusals.
    EXPECT_EQ(OpenFont(*font, 0, 512, FontTableEntry{path.c_str(), 32, &GBKRange}), 0);
}

}  // namespace
