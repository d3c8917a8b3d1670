// text/GlyphCache.h: glyphs kept in a texture atlas per pixel size. A lookup
// that misses reads the glyph from its font, turns it into white texels whose
// alpha is the glyph's coverage (so the text colour tints it) and uploads it
// into the least recently used cell. A fresh atlas fills left to right, top to
// bottom. Both styles of a size share its cache; the style is part of the key.
//
// The atlases are textures of the device that was open when they were made, so
// Close gives them back (ReleaseGlyphCaches) and the next opening starts fresh
// caches on its own device.
#pragma once

#include <cstdint>

#include "text/GlyphReader.h"
#include "text/TextTables.h"

constexpr int32_t kGlyphAtlasSize = 512;

// The cache for 12, 16 or 24 pixels, initialised on first use; null for any other
// size. Sets the atlas size used for texture coordinates (512) in every case.
GlyphCache* SelectGlyphCache(int32_t pixelSize, int32_t& atlasWidth, int32_t& atlasHeight);

// Creates the atlas texture and the cells. 0 also when already done; E_FAIL when
// a cell cannot be allocated. A cache whose texture could not be made is tried
// again next time, with its cells built anew.
int32_t InitCache(GlyphCache& cache, int32_t atlasSize, int32_t cellSize);

// The cell holding code in style (now the most recently used), filling the least
// recently used cell on a miss. Null when the cache has no cells, or when the
// glyph could not be uploaded: that cell is then left empty and least recently
// used, so the next lookup that misses tries again.
GlyphCell* LookupGlyph(GlyphCache& cache, GlyphReader& reader, uint32_t code, int32_t style);

// The key index's bucket of a key.
inline GlyphCell*& GlyphBucket(const GlyphCache& cache, uint32_t key) {
    return cache.buckets[(key * 2654435761u >> 16) & cache.bucketMask];
}

// The cell keyed key through the key index, or null.
inline GlyphCell* FindIndexedGlyph(const GlyphCache& cache, uint32_t key) {
    for (GlyphCell* cell = GlyphBucket(cache, key); cell; cell = cell->sameBucket)
        if (cell->key == key) return cell;
    return nullptr;
}

// Moves a cell to the front of the recency list.
inline void MakeMostRecent(GlyphCache& cache, GlyphCell* cell) {
    GlyphCell* head = cache.head;
    if (head->next == cell) return;
    cell->prev->next = cell->next;
    cell->next->prev = cell->prev;
    cell->prev = head;
    cell->next = head->next;
    head->next->prev = cell;
    head->next = cell;
}

// LookupGlyph's common case inline: a hit through the key index, the cell made
// the most recently used. Anything else (a miss, no index) goes to LookupGlyph.
// Every glyph of every line comes this way.
inline GlyphCell* FindGlyph(GlyphCache& cache, GlyphReader& reader, uint32_t code, int32_t style) {
    const uint32_t key = code | (uint32_t(style) << 16);
    if (cache.buckets && key) {
        if (GlyphCell* cell = FindIndexedGlyph(cache, key)) {
            MakeMostRecent(cache, cell);
            return cell;
        }
    }
    return LookupGlyph(cache, reader, code, style);
}

// Uploads the glyph's texels into the atlas at (x, y): 1-bit ink as inkColor,
// 4-bit coverage v as (v << 12) | 0x0FFF, empty as 0. False when the atlas
// exists but did not surely receive the glyph (no memory for the texels, or its
// lock or unlock refused); true also for a handle with no texture, where there
// is nothing to fill and nothing is drawn from.
bool RenderGlyph(int32_t handle, int32_t x, int32_t y, uint16_t inkColor, const GlyphBitmap& glyph);

// Frees the cells and the sentinel; the texture is left alone.
void FreeCells(GlyphCache& cache);

// Releases each cache's atlas texture (removing it from TextureTable) and its
// cells: the caches are as at module load.
void ReleaseGlyphCaches();
