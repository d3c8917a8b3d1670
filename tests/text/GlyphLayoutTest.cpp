// A line laid out into codes and quads: sizes and scales of the two fonts, the
// unscaled 12-pixel font at sizes 13 and 14, pen advances, texture coordinates
// of the cells, and cutting after 256 characters. The runs are arrays of the
// test's own: the layout works on whatever records it is handed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "text/BitmapFont.h"
#include "text/GlyphCache.h"
#include "text/GlyphLayout.h"
#include "text/TextTables.h"

namespace {

// A glyph run in arrays of its own.
struct LocalRun {
    uint32_t codes[kGlyphStringMax + 1] = {};
    int32_t count = -1;
    GlyphCell* cells[kGlyphStringMax] = {};
    GlyphQuad quads[kGlyphStringMax] = {};
    GlyphRun run{codes, count, cells, quads};

    std::vector<uint32_t> Codes() const { return {codes, codes + count}; }
};

TEST(TextToCodes, SingleAndDoubleBytesAndALoneLeadByte) {
    const struct {
        const char* label;
        std::string text;
        std::vector<uint32_t> codes;
    } cases[] = {
        {"ASCII", "AB", {0x41, 0x42}},
        {"double-byte", "\xB0\xA1x", {0xB0A1, 'x'}},
        {"a lone lead byte at the end is '#'", "A\xB0", {0x41, 0x23}},
        {"0x80 is a byte of its own here",
         "\x80"
         "A",
         {0x80, 0x41}},
        {"0x81 leads", "\x81\x40", {0x8140}},
        {"empty", "", {}},
    };
    auto local = std::make_unique<LocalRun>();
    for (const auto& c : cases) {
        TextToCodes(local->run, c.text.c_str());
        EXPECT_EQ(local->Codes(), c.codes) << c.label;
        EXPECT_EQ(local->codes[local->count], 0u) << c.label;
    }
    TextToCodes(local->run, nullptr);
    EXPECT_EQ(local->count, 0);
}

TEST(TextToCodes, ALongTextIsCutAfter256Characters) {
    TextToCodes(ScratchGlyphs(), std::string(300, 'a').c_str());
    EXPECT_EQ(TextRecord.glyphCount, 256);
    EXPECT_EQ(TextRecord.glyphCodes[256], 0u);
    std::string han;
    for (int i = 0; i < 300; ++i) han += "\xB0\xA1";
    TextToCodes(ScratchGlyphs(), ("x" + han).c_str());
    EXPECT_EQ(TextRecord.glyphCount, 256);
    EXPECT_EQ(TextRecord.glyphCodes[255], 0xB0A1u);
}

struct LayoutCase {
    const char* label;
    int32_t pixelSize;
    float scale;
    float quadSize;   // width and height of every quad
    float topOffset;  // quad top minus y
    float penDouble;  // advance after a double-byte character
};

TEST(LayoutGlyphs, QuadSizesAndPenAdvances) {
    const LayoutCase cases[] = {
        {"size 12: unscaled", 12, 12 * 0.083333336f, 12, 0, 12},
        {"size 13: 12-pixel glyphs one lower", 12, 13 * 0.083333336f, 12, 1, 13},
        {"size 14: 12-pixel glyphs one lower", 12, 14 * 0.083333336f, 12, 1, 14},
        {"size 15: scaled", 12, 15 * 0.083333336f, 15, 0, 15},
        {"size 10: scaled down", 12, 10 * 0.083333336f, 10, 0, 10},
        {"size 16: unscaled large font", 16, 1.0f, 16, 0, 16},
        {"size 24: large font scaled", 16, 1.5f, 24, 0, 24},
        {"size 20: large font scaled", 16, 1.25f, 20, 0, 20},
    };
    for (const auto& c : cases) {
        auto renderer = std::make_unique<FontRenderer>();
        renderer->pixelSize = c.pixelSize;
        renderer->reader.pixelSize = c.pixelSize;
        renderer->reader.charset = &GBKRange;
        renderer->style = 0;
        renderer->cache = SelectGlyphCache(c.pixelSize, renderer->atlasWidth, renderer->atlasHeight);
        ASSERT_NE(renderer->cache, nullptr);

        auto local = std::make_unique<LocalRun>();
        LayoutGlyphs(*renderer, local->run, 10.0f, 20.0f,
                     "A\xB0\xA1"
                     "B",
                     c.scale);
        ASSERT_EQ(local->count, 3) << c.label;
        const float x[3] = {10.0f, 10.0f + c.penDouble / 2, 10.0f + c.penDouble * 1.5f};
        for (int i = 0; i < 3; ++i) {
            const GlyphQuad& q = local->quads[i];
            EXPECT_NEAR(q.left, x[i], 1e-4) << c.label << " glyph " << i;
            EXPECT_NEAR(q.top, 20.0f + c.topOffset, 1e-4) << c.label;
            EXPECT_FLOAT_EQ(q.right - q.left, c.quadSize) << c.label;
            EXPECT_FLOAT_EQ(q.bottom - q.top, c.quadSize) << c.label;
            // The cell's rectangle in the atlas, as fractions of 512.
            const GlyphCell* cell = local->cells[i];
            ASSERT_NE(cell, nullptr);
            EXPECT_FLOAT_EQ(q.uLeft * 512, float(cell->x));
            EXPECT_FLOAT_EQ(q.vTop * 512, float(cell->y));
            EXPECT_FLOAT_EQ(q.uRight * 512, float(cell->x + c.pixelSize));
            EXPECT_FLOAT_EQ(q.vBottom * 512, float(cell->y + c.pixelSize));
        }
        ReleaseGlyphCaches();
    }
}

}  // namespace
