// text/BitmapFont.h: one of the display's four fonts: a glyph sheet kept open,
// the glyphs read from it so far, and the glyph cache of its pixel size. The
// display opens its fonts each time it opens; closing the display leaves them
// open (their sheets and kept glyphs stay) until the next opening or teardown.
#pragma once

#include <cstdint>
#include <string>

#include "text/FontRenderer.h"
#include "text/FontTable.h"
#include "text/TextTables.h"

// No copies: a font owns its sheet file and glyph blocks (about 512 KB of table).
struct BitmapFont {
    int32_t style = -1;     // -1 while not open
    int32_t atlasSize = 0;  // 0 while not open
    FontRenderer renderer;

    BitmapFont() = default;
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;
};

// 0 on success, 1 when the sheet cannot be opened (or the row's pixel size is
// not 1..32, which the glyph buffer cannot hold): the font is then closed.
int32_t OpenFont(BitmapFont& font, int32_t style, int32_t atlasSize, const FontTableEntry& entry);

// Where the open font's sheet was found (see SheetFile.h); empty while the font
// is not open.
const std::string& FontSheetPath(const BitmapFont& font);

// Draws one line at (x, y) scaled from the font's pixel size, laid out in run.
// 1 when the font is not open, else 0.
int32_t DrawGlyphs(BitmapFont& font, const GlyphRun& run, float x, float y, const char* text, uint32_t color,
                   float scale);
