// text/GlyphLayout.cpp: codes, lookups and quads of one line.
#include "text/GlyphLayout.h"

#include <cmath>

#include "text/GlyphCache.h"

void TextToCodes(const GlyphRun& run, const char* text) {
    int32_t count = 0;
    uint32_t* const codes = run.codes.data();
    const auto* p = reinterpret_cast<const uint8_t*>(text ? text : "");
    // The count first: a text cut after its last drawn character need not be
    // readable beyond it.
    while (count < kGlyphStringMax && *p) {
        if (*p < kGbkLeadByteMin) {
            codes[count++] = *p++;
        } else if (p[1] == 0) {
            codes[count++] = '#';
            break;
        } else {
            codes[count++] = uint32_t(p[0]) << 8 | p[1];
            p += 2;
        }
    }
    codes[count] = 0;
    run.count = count;
}

void LayoutGlyphs(FontRenderer& renderer, const GlyphRun& run, float x, float y, const char* text, float scale) {
    const float advance = float(renderer.pixelSize) * scale;
    // Rounded size of a glyph; kept within int range however large the scale.
    const float rounded = std::floor(advance + 0.5f);
    const int32_t r = rounded >= 2147483520.0f    ? 2147483520
                      : rounded <= -2147483520.0f ? -2147483520
                                                  : int32_t(rounded);
    float size = float(r);
    if (renderer.pixelSize == 12 && r >= 12 && r <= 14) {
        size = 12.0f;
        if (r > 12) y += 1.0f;
    }

    TextToCodes(run, text);
    // The run's arrays held here: the stores below could otherwise be taken to move them.
    const int32_t count = run.count;
    const uint32_t* const codes = run.codes.data();
    GlyphCell** const cells = run.cells.data();
    GlyphQuad* const quads = run.quads.data();
    if (GlyphCache* cache = renderer.cache) {
        const int32_t style = renderer.style;
        FindGlyphs(*cache, renderer.reader, codes, count, style, cells);
    } else {
        for (int32_t i = 0; i < count; ++i) cells[i] = nullptr;
    }

    const float atlasWidth = float(renderer.atlasWidth > 0 ? renderer.atlasWidth : 1);
    const float atlasHeight = float(renderer.atlasHeight > 0 ? renderer.atlasHeight : 1);
    float pen = x;
    const float bottom = y + size;
    for (int32_t i = 0; i < count; ++i) {
        const GlyphCell* cell = cells[i];
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        if (cell) {
            u0 = float(cell->x) / atlasWidth;
            u1 = u0 + float(cell->width) / atlasWidth;
            v0 = float(cell->y) / atlasHeight;
            v1 = v0 + float(cell->height) / atlasHeight;
        }
        GlyphQuad& quad = quads[i];
        quad = {pen, y, pen + size, bottom, u0, v0, u1, v1};
        pen += codes[i] > 0xFF ? advance : advance * 0.5f;
    }
}
