// text/BitmapFont.h: one of the display's four fonts: a glyph sheet kept open,
// the glyphs read from it so far, and the glyph cache of its pixel size. The
// display opens its fonts each time it opens; closing the display leaves them
// open (their sheets and kept glyphs stay) until the next opening or teardown.
#pragma once

#include <cstdint>
#include <string>

#include "text/FontTable.h"
#include "text/GlyphReader.h"
#include "text/TextTables.h"

struct FontRenderer {
    int32_t style = -1;              // -1 after a failed opening
    GlyphCache* cache = nullptr;     // the cache of pixelSize, not owned
    GlyphReader reader;
    std::string path;
    int32_t pixelSize = 0;           // the layout reads it
    const CharsetRange* charset = nullptr;
    int32_t atlasWidth = 0;          // for texture coordinates (512)
    int32_t atlasHeight = 0;
};

// No copies: a font owns its sheet file and glyph blocks (about 512 KB of table).
struct BitmapFont {
    int32_t style = -1;    // -1 while not open
    int32_t atlasSize = 0; // 0 while not open
    FontRenderer renderer;

    BitmapFont() = default;
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;
};

// 0 on success, 1 when the sheet cannot be opened (or the row's pixel size is
// not 1..32, which the glyph buffer cannot hold): the font is then closed.
int32_t OpenFont(BitmapFont& font, int32_t style, int32_t atlasSize, const FontTableEntry& entry);

// Leaves the font as it is: still open, its sheet open, its glyphs kept.
void CloseFont(BitmapFont& font);

// Draws one line at (x, y) scaled from the font's pixel size. 1 when the font is
// not open, else 0.
int32_t DrawGlyphs(BitmapFont& font, float x, float y, const char* text, uint32_t color, float scale);
