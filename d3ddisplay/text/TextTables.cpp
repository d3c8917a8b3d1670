// text/TextTables.cpp: the text record's unload.
#include "text/TextTables.h"

TextRecords::~TextRecords() {
    for (int i = kGlyphCacheCount - 1; i >= 0; --i) FreeCells(glyphCaches[i]);
}
