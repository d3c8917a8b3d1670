// text/TextTables.cpp: the module-wide text records.
#include "text/TextTables.h"

// Gives the text state its storage, zeroed before any constructor runs; GlyphCodes has one element
// more than GlyphCells and GlyphQuads.
GlyphCache GlyphCaches[GLYPH_CACHE_COUNT];
ControlTableRecord ControlTable;
int32_t MarkupColorIndex = 0;
char MarkupBuffer[MARKUP_BUFFER_BYTES];
TextLineList LineList;
uint32_t GlyphCodes[GLYPH_STRING_MAX + 1];
int32_t GlyphCount = 0;
GlyphCell* GlyphCells[GLYPH_STRING_MAX];
GlyphQuad GlyphQuads[GLYPH_STRING_MAX];

