// text/TextDrawing.h: text on the screen. DrawText draws one line with one of
// the display's four fonts: sizes up to 15 scale the 12-pixel font (unscaled at
// 13 and 14), sizes from 16 scale the 16-pixel font. The boxes wrap a text into
// their width and draw it line by line with alignment; the marked box switches
// colour and font style where its markup says, drawing each run of one colour
// and style with one DrawText.
//
// Whatever the arguments, nothing is read or written outside a buffer: a line
// is cut after 256 characters, a marked text after 999 plain bytes; sizes below
// 2 and a size + spacing of 0 or less draw nothing and give 0.
#pragma once

#include <cstdint>

#include "text/BitmapFont.h"
#include "text/TextStyle.h"
#include "text/TextTables.h"

// What the text code uses of the display: its members, not copies.
struct DisplayText {
    BitmapFont* smallFonts;  // two 12-pixel fonts, indexed by font style
    BitmapFont* largeFonts;  // two 16-pixel fonts
    ColorTable* colors;
    int32_t* fontStyle;
};

// Each line is laid out in glyphs; the boxes wrap into lines. The display's slots
// hand in the module-wide records (ScratchGlyphs(), TextRecord.lines).

// 0 when drawn (or nothing to draw), 1 when the chosen font is not open.
int32_t DrawText(const DisplayText& display, const GlyphRun& glyphs, int32_t x, int32_t y, const char* text,
                 uint32_t color, int32_t size);

// 0 when the wrap gives nothing; otherwise the offset from the box's top at which
// a further line would start, as DrawMarkedTextBox.
int32_t DrawTextBox(const DisplayText& display, const GlyphRun& glyphs, TextLineList& lines, int32_t x, int32_t y,
                    int32_t width, int32_t height, const char* text, int32_t size, int32_t spacing, uint32_t color,
                    uint32_t flags);

// As DrawTextBox for a text with markup, in ColorTable colours. The display's
// font style is the same afterwards as before.
int32_t DrawMarkedTextBox(const DisplayText& display, const GlyphRun& glyphs, TextLineList& lines, int32_t x, int32_t y,
                          int32_t width, int32_t height, const char* text, int32_t size, int32_t spacing,
                          uint32_t flags);
