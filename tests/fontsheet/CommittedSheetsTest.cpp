// The four sheets in res/, read with the display's rules: the header each one must
// have, ink in the cell of every valid GBK code but the few no font has, no ink where
// the display never looks (other single bytes, right halves of single-byte cells, the
// unused row, codes GBK leaves undefined, the padding), and ASCII on its baseline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "fontsheet/SheetFile.h"

namespace {

struct Sheet {
    const char* path;
    int pixelSize;
    int bitsPerPixel;                  // style 0 is monochrome, style 1 anti-aliased
    int32_t width;                     // 191 cells, widened until rows end on 32 bits
    int asciiBottomRow;                // lowest ink row of 'A': the rows above the single-byte baseline, less one
    std::vector<uint32_t> emptyCodes;  // valid codes no font drew (A1A1 is the ideographic space)
};

const Sheet kSheets[] = {
    {"res/GBK12.bmp", 12, 1, 2304, 9, {0xA1A1, 0xA966, 0xA967, 0xFE4A, 0xFE4D, 0xFE4E, 0xFE4F}},
    {"res/GBK16.bmp", 16, 1, 3072, 13, {0xA1A1}},
    {"res/GBK12Y.bmp", 12, 4, 2296, 9, {0xA1A1, 0xA850}},
    {"res/GBK16Y.bmp", 16, 4, 3056, 12, {0xA1A1, 0xA850}},
};

void PrintTo(const Sheet& sheet, std::ostream* out) {
    *out << sheet.path;
}

std::string Hex(uint32_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", code);
    return text;
}

class CommittedSheet : public ::testing::TestWithParam<Sheet> {};

TEST_P(CommittedSheet, HasTheHeaderTheDisplayReads) {
    const Sheet& c = GetParam();
    SheetFile s;
    ASSERT_TRUE(s.Load(c.path)) << c.path;
    EXPECT_EQ(s.bytes[0], 'B');
    EXPECT_EQ(s.bytes[1], 'M');
    EXPECT_EQ(s.bitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, 129 * c.pixelSize);
    EXPECT_EQ(s.U32(30), 0u);  // uncompressed
    EXPECT_EQ(s.dataOffset, 14u + 40u + 4u * (1u << c.bitsPerPixel));
    EXPECT_EQ(s.dataOffset + static_cast<size_t>(s.rowBytes) * s.height, s.bytes.size());
}

TEST_P(CommittedSheet, HasInkExactlyWhereTheDisplayLooks) {
    const Sheet& c = GetParam();
    SheetFile s;
    ASSERT_TRUE(s.Load(c.path)) << c.path;
    const int size = c.pixelSize;
    std::vector<uint8_t> expected(static_cast<size_t>(s.width) * s.height, 0);
    auto mark = [&](uint32_t code, int cellWidth) {
        int x0, y0;
        SheetFile::CellOrigin(code, size, x0, y0);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < cellWidth; ++x) expected[static_cast<size_t>(y0 + y) * s.width + x0 + x] = 1;
    };

    for (uint32_t code = 0x21; code <= 0x7E; ++code) {
        mark(code, size / 2);
        EXPECT_GT(s.CellInk(code, size, size / 2), 0) << "single byte " << Hex(code);
    }
    const std::vector<uint32_t> valid = ValidGbkCodes();
    ASSERT_EQ(valid.size(), 21791u);
    std::vector<uint32_t> empty;
    for (uint32_t code : valid) {
        mark(code, size);
        if (s.CellInk(code, size, size) == 0) empty.push_back(code);
    }
    EXPECT_EQ(empty, c.emptyCodes);

    long stray = 0, partial = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const int v = s.Pixel(x, y);
            stray += v != 0 && !expected[static_cast<size_t>(y) * s.width + x];
            partial += v > 0 && v < 15;
        }
    EXPECT_EQ(stray, 0) << "ink outside the cells of printable ASCII and valid double-byte codes";
    if (c.bitsPerPixel == 4) {
        EXPECT_GT(partial, 0) << "an anti-aliased sheet has partial coverage";
    }
}

TEST_P(CommittedSheet, SetsAsciiOnItsBaseline) {
    const Sheet& c = GetParam();
    SheetFile s;
    ASSERT_TRUE(s.Load(c.path)) << c.path;
    auto bottomRow = [&](uint32_t code) {
        int bottom = -1;
        for (int y = 0; y < c.pixelSize; ++y)
            for (int x = 0; x < c.pixelSize / 2; ++x)
                if (s.CellPixel(code, c.pixelSize, x, y) >= (c.bitsPerPixel == 1 ? 1 : 8)) bottom = y;
        return bottom;
    };
    EXPECT_EQ(bottomRow('A'), c.asciiBottomRow);
    EXPECT_EQ(bottomRow('x'), c.asciiBottomRow);
    EXPECT_GT(bottomRow('g'), c.asciiBottomRow) << "descenders go below the baseline";
    EXPECT_GT(bottomRow('p'), c.asciiBottomRow);
}

INSTANTIATE_TEST_SUITE_P(Res, CommittedSheet, ::testing::ValuesIn(kSheets),
                         [](const ::testing::TestParamInfo<Sheet>& info) {
                             std::string name = info.param.path + 4;  // past "res/"
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
