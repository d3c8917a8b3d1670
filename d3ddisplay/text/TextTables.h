// text/TextTables.h: the text subsystem's module-wide records, one set per
// loaded module: the three glyph caches, the markup control table, the lines of
// the last wrap, and the scratch arrays of the string being drawn. Drawing is
// not re-entrant because of them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// ---- glyph caches ------------------------------------------------------------------
// One atlas cell. key = code | style << 16, 0 for a cell never filled.
struct GlyphCell {
    uint32_t key = 0;
    int32_t x = 0, y = 0;             // top-left texel in the atlas
    int32_t width = 0, height = 0;    // of the glyph uploaded, 0 until filled
    GlyphCell* next = nullptr;        // less recently used, or head after the last
    GlyphCell* prev = nullptr;        // more recently used, or head before the first
    GlyphCell* sameBucket = nullptr;  // next filled cell in its bucket of the key index
};

// A square atlas of cellSize cells with a circular recency list: head.next is
// the most recently used cell, head.prev the least.
struct GlyphCache {
    int32_t handle = 0;  // TextureTable handle of the atlas, 0 until made
    int32_t cellSize = 0;
    int32_t atlasSize = 0;
    GlyphCell* head = nullptr;  // sentinel, null until the cells exist
    // Filled cells by key, so that a hit on a glyph drawn long ago does not walk
    // the recency list (a screen of distinct glyphs would cost cells x glyphs).
    // Null if it could not be allocated: lookups then walk the list.
    GlyphCell** buckets = nullptr;
    uint32_t bucketMask = 0;
};

constexpr int kGlyphCacheCount = 3;  // 12, 16 and 24 pixels, in that order
extern GlyphCache GlyphCaches[kGlyphCacheCount];

// ---- markup ------------------------------------------------------------------------
constexpr int32_t CONTROL_COLOR = 0;  // ~C: value is a ColorTable index
constexpr int32_t CONTROL_STYLE = 1;  // ~F: value is a font style
constexpr int kControlSlots = 100;    // 99 controls and the -1 end marker

struct ControlTableRecord {
    int32_t codes[kControlSlots] = {};      // kind << 8 | value (sign-extended)
    int32_t positions[kControlSlots] = {};  // plain-text index; -1 after the last
    int32_t controlCount = 0;
};
extern ControlTableRecord ControlTable;
extern int32_t MarkupColorIndex;  // ColorTable index of marked-up text drawn now

constexpr int kMarkupBufferBytes = 1000;  // 999 bytes of plain text and the zero
extern char MarkupBuffer[kMarkupBufferBytes];

// ---- lines of the last wrap --------------------------------------------------------
// The first count strings are the lines, top first, without their line feeds.
// The strings beyond count keep their storage for the next wrap.
struct TextLineList {
    std::vector<std::string> lines;
    size_t count = 0;
};
extern TextLineList LineList;

// ---- the string being drawn ---------------------------------------------------------
// The lowest lead byte of a double-byte character, where markup and layout
// alike read it (0x80 draws as a byte of its own).
constexpr uint8_t kGbkLeadByteMin = 0x81;

constexpr int kGlyphStringMax = 256;  // characters one DrawText draws

struct GlyphCorner {
    float x, y, z;  // screen pixels, z = 0
    float u, v;     // fractions of the atlas
};
struct GlyphQuad {
    GlyphCorner corners[4];  // top-left, top-right, bottom-right, bottom-left
};

extern uint32_t GlyphCodes[kGlyphStringMax + 1];  // the codes, then 0
extern int32_t GlyphCount;
extern GlyphCell* GlyphCells[kGlyphStringMax];  // null where a glyph has no cell
extern GlyphQuad GlyphQuads[kGlyphStringMax];

// The arrays one line is laid out in, as the functions that lay out and draw a
// line take them: the caller names the records, the callee fills or reads them.
struct GlyphRun {
    std::span<uint32_t, kGlyphStringMax + 1> codes;
    int32_t& count;
    std::span<GlyphCell*, kGlyphStringMax> cells;
    std::span<GlyphQuad, kGlyphStringMax> quads;
};

// The module-wide arrays above as a run.
inline GlyphRun ScratchGlyphs() {
    return {GlyphCodes, GlyphCount, GlyphCells, GlyphQuads};
}
