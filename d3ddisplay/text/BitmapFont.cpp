// text/BitmapFont.cpp: opening a font and drawing a laid-out line from its atlas.
#include "text/BitmapFont.h"

#include <cmath>

#include "image/HandleTable.h"
#include "image/Texture.h"
#include "render/DrawTextureRect.h"
#include "text/GlyphCache.h"
#include "text/GlyphLayout.h"
#include "text/TextTables.h"

namespace {

// Quads beyond this reach are far off any screen; keeping to it keeps every sum
// of positions and sizes exact in floats and within 32-bit integers.
constexpr float kGlyphReach = 16777216.0f;

bool WithinReach(float v) {
    return v >= -kGlyphReach && v <= kGlyphReach;
}

// ceil of a value within reach, exactly, by truncation and one compare (std::ceil
// costs a dozen instructions per call on the baseline x86-64 instruction set).
// No float lies strictly between -kGlyphReach - 2 and -kGlyphReach, so a value is
// within reach exactly when its ceiling is.
float CeilWithinReach(float v) {
    const int32_t t = int32_t(v);
    return float(t + int32_t(float(t) < v));
}

}  // namespace

int32_t OpenFont(BitmapFont& font, int32_t style, int32_t atlasSize, const FontTableEntry& entry) {
    FontRenderer& renderer = font.renderer;
    GlyphReader& reader = renderer.reader;
    DiscardGlyphs(reader);
    reader.path = entry.path ? entry.path : "";
    reader.pixelSize = entry.pixelSize;
    reader.charset = entry.charset;
    const bool sizeOk = entry.pixelSize >= 1 && entry.pixelSize <= kGlyphMaxPixels && entry.charset;
    const bool opened = sizeOk && OpenSheet(reader.sheet, entry.path) == 0;
    // A file that is no sheet of this font's layout (cut short, garbage) is as good as
    // missing: reported so, rather than opened to draw nothing.
    if (!opened || !SheetHolds(reader.sheet, SheetWidthNeeded(*entry.charset, entry.pixelSize),
                               SheetHeightNeeded(*entry.charset, entry.pixelSize))) {
        CloseSheet(reader.sheet);
        reader.pixelSize = 0;
        renderer.path.clear();
        renderer.pixelSize = 0;
        renderer.charset = nullptr;
        renderer.style = -1;
        font.style = -1;
        font.atlasSize = 0;
        return 1;
    }
    renderer.style = style;
    renderer.path = reader.path;
    renderer.pixelSize = entry.pixelSize;
    renderer.charset = entry.charset;
    renderer.cache = SelectGlyphCache(entry.pixelSize, renderer.atlasWidth, renderer.atlasHeight);
    font.style = style;
    font.atlasSize = atlasSize;
    return 0;
}

const std::string& FontSheetPath(const BitmapFont& font) {
    static const std::string none;
    return font.style >= 0 ? font.renderer.reader.sheet.path : none;
}

int32_t DrawGlyphs(BitmapFont& font, const GlyphRun& run, float x, float y, const char* text, uint32_t color,
                   float scale) {
    if (font.style < 0 || font.atlasSize <= 0) return 1;
    LayoutGlyphs(font.renderer, run, x, y, text, scale);
    const GlyphCache* cache = font.renderer.cache;
    const Texture* atlas = cache ? TextureTable.Find(cache->handle) : nullptr;
    if (!atlas) return 0;

    TextureRectRun rects = BeginTextureRects(*atlas, color);
    // The quads' atlas fractions are the ones the cells' texel rectangles give
    // when the layout divided by the atlas's own size (as it always does): then
    // they are taken as they are.
    const FontRenderer& renderer = font.renderer;
    const bool sameFractions = renderer.atlasWidth > 0 && renderer.atlasHeight > 0 &&
                               float(renderer.atlasWidth) == rects.width && float(renderer.atlasHeight) == rects.height;
    // Every quad of a line lies between the same top and bottom (LayoutGlyphs):
    // they are snapped once, and a line beyond reach draws nothing.
    const int32_t count = run.count;
    if (count <= 0) return 0;
    const float lineTop = run.quads[0].top, lineBottom = run.quads[0].bottom;
    if (!WithinReach(lineTop) || !WithinReach(lineBottom)) return 0;
    const float snappedTop = CeilWithinReach(lineTop);
    const int32_t top = int32_t(snappedTop), height = int32_t(CeilWithinReach(lineBottom) - snappedTop);
    const PixelEdges down = EdgesOfPixels(top, height);
    // Held here: the device calls between glyphs would otherwise have them read again.
    GlyphCell* const* const cells = run.cells.data();
    const GlyphQuad* const quads = run.quads.data();
    for (int32_t i = 0; i < count; ++i) {
        const GlyphCell* cell = cells[i];
        if (!cell) continue;
        const GlyphQuad& quad = quads[i];
        // Snapped to whole pixels: the rectangle from (ceil(x), ceil(y)) to
        // (ceil(x + w), ceil(y + h)), on either side of the origin.
        if (!WithinReach(quad.left) || !WithinReach(quad.right)) continue;
        const float left = CeilWithinReach(quad.left);
        const int32_t x = int32_t(left), width = int32_t(CeilWithinReach(quad.right) - left);
        // The source is the cell's own texel rectangle.
        const TexEdges tex = sameFractions ? TexEdges{quad.uLeft, quad.uRight, quad.vTop, quad.vBottom}
                                           : EdgesOfTexels(rects, cell->x, cell->y, cell->width, cell->height);
        DrawTextureRect(rects, PixelRect{x, top, width, height}, EdgesOfPixels(x, width), down, tex);
    }
    return 0;
}
