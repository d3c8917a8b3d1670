// text/TextTables.h: the text subsystem's module-wide records, one set per
// loaded module: the markup control table, the lines of the last wrap, and the
// scratch arrays of the string being drawn (the glyph caches are GlyphCache.h's).
// Drawing is not re-entrant because of them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct GlyphCell;

// ---- markup ------------------------------------------------------------------------
constexpr int32_t kControlColor = 0;  // ~C: value is a ColorTable index
constexpr int32_t kControlStyle = 1;  // ~F: value is a font style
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

// Where one glyph goes: its rectangle on the screen and in the atlas.
struct GlyphQuad {
    float left, top, right, bottom;      // screen pixels
    float uLeft, vTop, uRight, vBottom;  // fractions of the atlas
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
