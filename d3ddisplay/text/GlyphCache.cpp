// text/GlyphCache.cpp: the atlas caches, their recency lists and glyph upload.
#include "text/GlyphCache.h"

#include <cstring>
#include <new>

#include "device/dx.h"  // E_FAIL
#include "image/HandleTable.h"
#include "image/Texture.h"
#include "text/TextTables.h"

namespace {

void InsertAfter(GlyphCell* where, GlyphCell* cell) {
    cell->prev = where;
    cell->next = where->next;
    where->next->prev = cell;
    where->next = cell;
}

// The key index's bucket of a key.
GlyphCell*& Bucket(const GlyphCache& cache, uint32_t key) {
    return cache.buckets[(key * 2654435761u >> 16) & cache.bucketMask];
}

// The cell keyed key through the key index, or null.
GlyphCell* FindIndexedGlyph(const GlyphCache& cache, uint32_t key) {
    for (GlyphCell* cell = Bucket(cache, key); cell; cell = cell->sameBucket)
        if (cell->key == key) return cell;
    return nullptr;
}

// Moves a cell to the front of the recency list.
void MakeMostRecent(GlyphCache& cache, GlyphCell* cell) {
    GlyphCell* head = cache.head;
    if (head->next == cell) return;
    cell->prev->next = cell->next;
    cell->next->prev = cell->prev;
    cell->prev = head;
    cell->next = head->next;
    head->next->prev = cell;
    head->next = cell;
}

void Unindex(const GlyphCache& cache, GlyphCell* cell) {
    for (GlyphCell** link = &Bucket(cache, cell->key); *link; link = &(*link)->sameBucket)
        if (*link == cell) {
            *link = cell->sameBucket;
            cell->sameBucket = nullptr;
            return;
        }
}

void Index(const GlyphCache& cache, GlyphCell* cell) {
    GlyphCell*& bucket = Bucket(cache, cell->key);
    cell->sameBucket = bucket;
    bucket = cell;
}

// Buckets for about two per cell: a power of two at least twice the cells.
void CreateIndex(GlyphCache& cache, int32_t cells) {
    uint32_t count = 16;
    while (count < uint32_t(cells) * 2 && count < (1u << 20)) count <<= 1;
    cache.buckets = new (std::nothrow) GlyphCell*[count]();
    cache.bucketMask = cache.buckets ? count - 1 : 0;
}

// Uploads the glyph's texels into the atlas at (x, y): 1-bit ink as white, 4-bit
// coverage v as (v << 12) | 0x0FFF, empty as 0. False when the atlas exists but
// did not surely receive the glyph (no memory for the texels, or its lock or
// unlock refused); true also for a handle with no texture, where there is
// nothing to fill and nothing is drawn from.
bool RenderGlyph(int32_t handle, int32_t x, int32_t y, const GlyphBitmap& glyph) {
    Texture* atlas = TextureTable.Find(handle);
    if (!atlas) return true;  // nothing to fill, and nothing is drawn from it
    Image* image = CreateImage(glyph.width, glyph.height, IMAGE_ARGB4444);
    if (!image) return false;
    const int64_t texels = int64_t(image->width) * image->height;
    auto* out = image->pixels();
    for (int32_t i = 0; i < glyph.height; ++i) {
        for (int32_t j = 0; j < glyph.width; ++j) {
            const uint8_t v = glyph.pixels[i * glyph.width + j];
            uint16_t texel;
            if (glyph.colorCount == 2) texel = v ? 0xFFFF : 0;
            else texel = v ? uint16_t((v << 12) | 0x0FFF) : 0;
            const int64_t at = int64_t(i - glyph.shiftY) * glyph.width - glyph.shiftX + j;
            if (at >= 0 && at < texels) std::memcpy(out + at * 2, &texel, 2);
        }
    }
    const bool uploaded = UploadTexture(*atlas, x, y, image->width, image->height, *image, 0, 0);
    DestroyImage(&image);
    return uploaded;
}

}  // namespace

GlyphCache* SelectGlyphCache(int32_t pixelSize, int32_t& atlasWidth, int32_t& atlasHeight) {
    atlasWidth = kGlyphAtlasSize;
    atlasHeight = kGlyphAtlasSize;
    int index;
    switch (pixelSize) {
    case 12: index = 0; break;
    case 16: index = 1; break;
    case 24: index = 2; break;
    default: return nullptr;
    }
    GlyphCache& cache = TextRecord.glyphCaches[index];
    InitCache(cache, kGlyphAtlasSize, pixelSize);
    return &cache;
}

int32_t InitCache(GlyphCache& cache, int32_t atlasSize, int32_t cellSize) {
    if (cache.handle != 0) return 0;
    cache.handle = CreateTexture(atlasSize, atlasSize, IMAGE_ARGB4444);
    cache.cellSize = cellSize;
    cache.atlasSize = atlasSize;
    // Cells of an earlier run without a texture may name glyphs that were never
    // uploaded; start over.
    FreeCells(cache);
    if (cellSize <= 0 || atlasSize <= 0) return E_FAIL;

    cache.head = new (std::nothrow) GlyphCell;
    if (!cache.head) return E_FAIL;
    cache.head->next = cache.head->prev = cache.head;
    const int32_t n = atlasSize / cellSize;
    CreateIndex(cache, n * n);
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            auto* cell = new (std::nothrow) GlyphCell;
            if (!cell) return E_FAIL;
            cell->x = j * cellSize;
            cell->y = i * cellSize;
            InsertAfter(cache.head, cell);
        }
    }
    return 0;
}

GlyphCell* FindGlyph(GlyphCache& cache, GlyphReader& reader, uint32_t code, int32_t style) {
    GlyphCell* head = cache.head;
    if (!head || head->next == head) return nullptr;
    const uint32_t key = code | (uint32_t(style) << 16);

    GlyphCell* cell;
    if (cache.buckets) {
        cell = key ? FindIndexedGlyph(cache, key) : nullptr;
        if (!cell) cell = head;
    } else {
        head->key = key;  // sentinel: the walk stops at head at the latest
        cell = head->next;
        while (cell->key != key) cell = cell->next;
        head->key = 0;
    }

    if (cell == head) {
        cell = head->prev;
        const GlyphBitmap& glyph = GetGlyph(reader, key & 0xFFFF);
        const bool uploaded = RenderGlyph(cache.handle, cell->x, cell->y, glyph);
        // The cell's old glyph is gone either way: a failed upload may have
        // written part of the new one over it.
        if (cache.buckets && cell->key) Unindex(cache, cell);
        if (!uploaded) {
            // Empty, and still the least recently used: the next miss, in this
            // line or a later draw, tries again here.
            cell->key = 0;
            cell->width = cell->height = 0;
            return nullptr;
        }
        cell->width = glyph.width;
        cell->height = glyph.height;
        cell->key = key;
        if (cache.buckets && cell->key) Index(cache, cell);
    }
    MakeMostRecent(cache, cell);
    return cell;
}

void FreeCells(GlyphCache& cache) {
    GlyphCell* head = cache.head;
    if (!head) return;
    for (GlyphCell* cell = head->next; cell != head;) {
        GlyphCell* next = cell->next;
        delete cell;
        cell = next;
    }
    delete head;
    cache.head = nullptr;
    delete[] cache.buckets;
    cache.buckets = nullptr;
    cache.bucketMask = 0;
}

void ReleaseGlyphCaches() {
    for (GlyphCache& cache : TextRecord.glyphCaches) {
        if (Texture* atlas = TextureTable.Remove(cache.handle)) {
            ReleaseTexture(*atlas);
            delete atlas;
        }
        cache.handle = 0;
        FreeCells(cache);
    }
}

void FindGlyphs(GlyphCache& cache, GlyphReader& reader, const uint32_t* codes, int32_t count, int32_t style,
                GlyphCell** cells) {
    const uint32_t styleBits = uint32_t(style) << 16;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t key = codes[i] | styleBits;
        if (cache.buckets && key) {
            if (GlyphCell* cell = FindIndexedGlyph(cache, key)) {
                MakeMostRecent(cache, cell);
                cells[i] = cell;
                continue;
            }
        }
        cells[i] = FindGlyph(cache, reader, codes[i], style);
    }
}
