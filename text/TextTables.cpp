// text/TextTables.cpp: the module-wide text records and their teardown at unload.
#include "text/TextTables.h"

#include "text/GlyphCache.h"

GlyphCache GlyphCaches[GLYPH_CACHE_COUNT];
ControlTableRecord ControlTable;
int32_t MarkupColorIndex = 0;
char MarkupBuffer[MARKUP_BUFFER_BYTES];
TextLineList LineList;
uint32_t GlyphCodes[GLYPH_STRING_MAX + 1];
int32_t GlyphCount = 0;
GlyphCell* GlyphCells[GLYPH_STRING_MAX];
GlyphQuad GlyphQuads[GLYPH_STRING_MAX];

namespace {

// At unload the caches give back their cells, largest size first. Their atlas
// textures are the texture table's (Close releases them while a device exists).
struct CacheCellsAtUnload {
    ~CacheCellsAtUnload() {
        for (int i = GLYPH_CACHE_COUNT - 1; i >= 0; --i) FreeCells(GlyphCaches[i]);
    }
} cacheCellsAtUnload;

}  // namespace
