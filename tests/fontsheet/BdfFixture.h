// Tiny bitmap fonts written by the tests in BDF, which FreeType reads, so that the
// tool's tests need no installed font. Glyph rows are drawn as text: '.' is empty,
// '#' is full ink, and in a 4-bit font a hex digit is that coverage.
#pragma once

#include <string>
#include <vector>

struct BdfGlyph {
    char32_t character = 0;
    int advance = 0;
    int xOffset = 0;                // from the pen to the bitmap's left column
    int yOffset = 0;                // from the baseline up to the bitmap's bottom row (negative below)
    std::vector<std::string> rows;  // top row first, all of one width
};

struct BdfFont {
    int pixelSize = 12;
    int ascent = 10;
    int descent = 2;
    int bitsPerPixel = 1;  // 1 or 4
    std::vector<BdfGlyph> glyphs;
};

bool WriteBdf(const std::string& path, const BdfFont& font);
