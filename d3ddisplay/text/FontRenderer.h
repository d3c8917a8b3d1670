// text/FontRenderer.h: what a font lays its lines out with: the glyph reader of
// its sheet, the glyph cache of its pixel size and the atlas size for texture
// coordinates. BitmapFont holds one; the layout (GlyphLayout.h) works on it.
#pragma once

#include <cstdint>
#include <string>

#include "text/FontTable.h"
#include "text/GlyphReader.h"
#include "text/TextTables.h"

struct GlyphCache;

struct FontRenderer {
    int32_t style = -1;           // -1 after a failed opening
    GlyphCache* cache = nullptr;  // the cache of pixelSize, not owned
    GlyphReader reader;
    std::string path;
    int32_t pixelSize = 0;  // the layout reads it
    const CharsetRange* charset = nullptr;
    int32_t atlasWidth = 0;  // for texture coordinates (512)
    int32_t atlasHeight = 0;
};
