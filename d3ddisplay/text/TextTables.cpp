// text/TextTables.cpp: the module-wide text records.
#include "text/TextTables.h"

GlyphCache GlyphCaches[kGlyphCacheCount];
ControlTableRecord ControlTable;
int32_t MarkupColorIndex = 0;
char MarkupBuffer[kMarkupBufferBytes];
TextLineList LineList;
uint32_t GlyphCodes[kGlyphStringMax + 1];
int32_t GlyphCount = 0;
GlyphCell* GlyphCells[kGlyphStringMax];
GlyphQuad GlyphQuads[kGlyphStringMax];
