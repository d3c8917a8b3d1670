// text/GlyphLayout.h: a line of text turned into character codes, cache cells
// and quads in a glyph run (TextTables.h).
//
// A double-byte character is pixelSize x scale wide on screen and a single-byte
// one half that. The 12-pixel font is drawn unscaled (one pixel lower) where
// scaling would round to 13 or 14 pixels, since a 12-pixel glyph stretched by
// one or two pixels looks broken; the pen still advances by the scaled width.
#pragma once

#include <cstdint>

#include "text/FontRenderer.h"
#include "text/TextTables.h"

// Bytes to codes: below 0x81 a byte is a code; 0x81 and above it leads a
// two-byte code; a lead byte at the end gives '#'. At most kGlyphStringMax
// codes: the rest of a longer text is cut, and not a byte of it is read. Fills
// the run's codes and count.
void TextToCodes(const GlyphRun& run, const char* text);

// Looks every code up in the renderer's cache (all before any quad is built, so
// no glyph of the line is evicted by a later one) and lays the run's quads out
// from pen position (x, y). Every quad of the run has the same top and bottom.
void LayoutGlyphs(FontRenderer& renderer, const GlyphRun& run, float x, float y, const char* text, float scale);
