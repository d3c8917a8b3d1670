// text/GlyphCache.h: glyphs kept in a texture atlas per pixel size. A lookup
// that misses reads the glyph from its font, turns it into white texels whose
// alpha is the glyph's coverage (so the text colour tints it) and uploads it
// into the least recently used cell. A fresh atlas fills left to right, top to
// bottom. Both styles of a size share its cache; the style is part of the key.
//
// The atlases are textures of the device that was open when they were made, so
// Close gives them back (ReleaseGlyphCaches) and the next opening starts fresh
// caches on its own device.
//
// The layout reads a cell's place and size; everything else of a cache is this
// file's and GlyphCache.cpp's.
#pragma once

#include <cstdint>

#include "text/GlyphReader.h"

constexpr int32_t kGlyphAtlasSize = 512;

// One atlas cell. key = code | style << 16, 0 for a cell never filled.
struct GlyphCell {
    uint32_t key = 0;
    int32_t x = 0, y = 0;             // top-left texel in the atlas
    int32_t width = 0, height = 0;    // of the glyph uploaded, 0 until filled
    GlyphCell* next = nullptr;        // less recently used, or head after the last
    GlyphCell* prev = nullptr;        // more recently used, or head before the first
    GlyphCell* sameBucket = nullptr;  // next filled cell in its bucket of the key index
};

// A square atlas of cellSize cells with a circular recency list: head.next is
// the most recently used cell, head.prev the least.
struct GlyphCache {
    int32_t handle = 0;  // TextureTable handle of the atlas, 0 until made
    int32_t cellSize = 0;
    int32_t atlasSize = 0;
    GlyphCell* head = nullptr;  // sentinel, null until the cells exist
    // Filled cells by key, so that a hit on a glyph drawn long ago does not walk
    // the recency list (a screen of distinct glyphs would cost cells x glyphs).
    // Null if it could not be allocated: lookups then walk the list.
    GlyphCell** buckets = nullptr;
    uint32_t bucketMask = 0;
};

// The module's caches, TextRecord.glyphCaches (text/TextTables.h): 12, 16 and 24
// pixels, in that order.
constexpr int kGlyphCacheCount = 3;

// The cache for 12, 16 or 24 pixels, initialised on first use; null for any other
// size. Sets the atlas size used for texture coordinates (512) in every case.
GlyphCache* SelectGlyphCache(int32_t pixelSize, int32_t& atlasWidth, int32_t& atlasHeight);

// The cell holding code in style, now the most recently used; on a miss the
// glyph is read and uploaded into the least recently used cell. Null when the
// cache has no cells, or when the glyph could not be uploaded: that cell is then
// left empty and least recently used, so the next lookup that misses tries again.
GlyphCell* FindGlyph(GlyphCache& cache, GlyphReader& reader, uint32_t code, int32_t style);
// FindGlyph for each of count codes in turn, into cells: a line's glyphs in one
// call, so that the hits, which most glyphs are, cost no call each.
void FindGlyphs(GlyphCache& cache, GlyphReader& reader, const uint32_t* codes, int32_t count, int32_t style,
                GlyphCell** cells);

// Releases each cache's atlas texture (removing it from TextureTable) and its
// cells: the caches are as at module load.
void ReleaseGlyphCaches();

// For a cache of one's own (the module's are set up by SelectGlyphCache):
// InitCache creates the atlas texture and the cells (0 also when already done;
// E_FAIL when a cell cannot be allocated; a cache whose texture could not be
// made is tried again next time, with its cells built anew); FreeCells frees the
// cells and the sentinel and leaves the texture alone.
int32_t InitCache(GlyphCache& cache, int32_t atlasSize, int32_t cellSize);
void FreeCells(GlyphCache& cache);
