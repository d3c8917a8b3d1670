// The glyph cache's cells without a device: fill order, hits, keys by style,
// least-recently-used eviction and caches without cells. (Uploads into a real
// atlas are in the display tests.)
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "text/GlyphCache.h"
#include "text/TextTables.h"
#include "text/GlyphReader.h"

namespace {

// Every case runs with the key index and without it (the recency-list walk that
// lookups fall back to when the index could not be allocated).
class GlyphCacheTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        reader = std::make_unique<GlyphReader>();  // no sheet: every glyph reads empty
        reader->pixelSize = 12;
        reader->charset = &GBKRange;
        ASSERT_EQ(InitCache(cache, 512, 12), 0);
        ASSERT_NE(cache.buckets, nullptr);
        if (!GetParam()) {
            delete[] cache.buckets;
            cache.buckets = nullptr;
        }
    }
    void TearDown() override { FreeCells(cache); }

    GlyphCell* Look(uint32_t code, int32_t style = 0) { return FindGlyph(cache, *reader, code, style); }

    std::vector<const GlyphCell*> RecencyOrder() const {
        std::vector<const GlyphCell*> order;
        for (const GlyphCell* c = cache.head->next; c != cache.head; c = c->next) order.push_back(c);
        return order;
    }

    GlyphCache cache;
    std::unique_ptr<GlyphReader> reader;
};

TEST_P(GlyphCacheTest, FreshAtlasFillsLeftToRightThenDown) {
    EXPECT_EQ(cache.handle, 0) << "no device: no texture";
    EXPECT_EQ(cache.cellSize, 12);
    EXPECT_EQ(cache.atlasSize, 512);
    EXPECT_EQ(RecencyOrder().size(), 42u * 42u);
    const struct {
        int nth;
        int x, y;
    } cases[] = {{1, 0, 0}, {2, 12, 0}, {42, 41 * 12, 0}, {43, 0, 12}, {44, 12, 12}, {42 * 42, 41 * 12, 41 * 12}};
    std::vector<GlyphCell*> cells;
    for (uint32_t code = 0x8140; cells.size() < 42 * 42; ++code) cells.push_back(Look(code));
    for (const auto& c : cases) {
        EXPECT_EQ(cells[c.nth - 1]->x, c.x) << "glyph " << c.nth;
        EXPECT_EQ(cells[c.nth - 1]->y, c.y) << "glyph " << c.nth;
        EXPECT_EQ(cells[c.nth - 1]->width, 12);
        EXPECT_EQ(cells[c.nth - 1]->height, 12);
    }
}

TEST_P(GlyphCacheTest, AHitReturnsTheSameCellAndMovesItToTheFront) {
    GlyphCell* a = Look('A');
    GlyphCell* b = Look('B');
    EXPECT_NE(a, b);
    EXPECT_EQ(RecencyOrder().front(), b);
    EXPECT_EQ(Look('A'), a);
    EXPECT_EQ(RecencyOrder().front(), a);
    EXPECT_EQ(RecencyOrder()[1], b);
    EXPECT_EQ(a->key, uint32_t('A'));
    EXPECT_EQ(RecencyOrder().size(), 42u * 42u) << "no cell lost or doubled";
}

TEST_P(GlyphCacheTest, TheStyleIsPartOfTheKey) {
    GlyphCell* regular = Look(0xB0A1, 0);
    GlyphCell* second = Look(0xB0A1, 1);
    EXPECT_NE(regular, second);
    EXPECT_EQ(regular->key, 0xB0A1u);
    EXPECT_EQ(second->key, 0x1B0A1u);
    EXPECT_EQ(Look(0xB0A1, 0), regular);
}

TEST_P(GlyphCacheTest, TheLeastRecentlyUsedGlyphIsReplaced) {
    const int cells = 42 * 42;
    std::vector<GlyphCell*> first;
    for (int i = 0; i < cells; ++i) first.push_back(Look(0x8140 + i));
    // Touch the oldest glyph: the second oldest is now the least recently used.
    EXPECT_EQ(Look(0x8140), first[0]);
    GlyphCell* fresh = Look(0x9000);
    EXPECT_EQ(fresh, first[1]);
    EXPECT_EQ(fresh->key, 0x9000u);
    EXPECT_EQ(Look(0x8140), first[0]) << "the glyph used in between kept its cell";
    EXPECT_EQ(Look(0x8140 + 1), first[2]) << "the evicted glyph comes back in the next oldest cell";
}

INSTANTIATE_TEST_SUITE_P(IndexedAndWalked, GlyphCacheTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Indexed" : "Walked"; });

TEST(GlyphCacheWithoutCells, LookupsGiveNothingAndSelectKnowsThreeSizes) {
    auto reader = std::make_unique<GlyphReader>();
    GlyphCache empty;
    EXPECT_EQ(FindGlyph(empty, *reader, 'A', 0), nullptr);

    int32_t w = 0, h = 0;
    EXPECT_EQ(SelectGlyphCache(20, w, h), nullptr);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 512);
    const struct {
        int32_t size;
        int index;
        size_t cells;
    } sizes[] = {{12, 0, 42 * 42}, {16, 1, 32 * 32}, {24, 2, 21 * 21}};
    for (const auto& s : sizes) {
        GlyphCache* cache = SelectGlyphCache(s.size, w, h);
        ASSERT_EQ(cache, &TextRecord.glyphCaches[s.index]);
        size_t count = 0;
        for (const GlyphCell* c = cache->head->next; c != cache->head; c = c->next) ++count;
        EXPECT_EQ(count, s.cells) << s.size;
    }
    // Without a texture the next selection builds the cells anew, forgetting
    // glyphs that never reached an atlas.
    GlyphCell* before = FindGlyph(TextRecord.glyphCaches[0], *reader, 'A', 0);
    ASSERT_NE(before, nullptr);
    SelectGlyphCache(12, w, h);
    EXPECT_EQ(TextRecord.glyphCaches[0].head->next->key, 0u);
    ReleaseGlyphCaches();
    for (const GlyphCache& cache : TextRecord.glyphCaches) {
        EXPECT_EQ(cache.head, nullptr);
        EXPECT_EQ(cache.handle, 0);
    }
}

}  // namespace
