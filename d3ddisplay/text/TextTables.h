// text/TextTables.h: the text layer's record, one per loaded module: the glyph
// caches, the markup control table, the lines of the last wrap, and the scratch
// arrays of the string being drawn. Drawing is not re-entrant because of them.
// Defined with the other layers' records in display/ModuleState.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "text/GlyphCache.h"

// ---- markup ------------------------------------------------------------------------
constexpr int32_t kControlColor = 0;  // ~C: value is a ColorTable index
constexpr int32_t kControlStyle = 1;  // ~F: value is a font style
constexpr int kControlSlots = 100;    // 99 controls and the -1 end marker

struct ControlTableRecord {
    int32_t codes[kControlSlots] = {};      // kind << 8 | value (sign-extended)
    int32_t positions[kControlSlots] = {};  // plain-text index; -1 after the last
    int32_t controlCount = 0;
};

constexpr int kMarkupBufferBytes = 1000;  // 999 bytes of plain text and the zero

// ---- lines of the last wrap --------------------------------------------------------
// The first count strings are the lines, top first, without their line feeds.
// The strings beyond count keep their storage for the next wrap.
struct TextLineList {
    std::vector<std::string> lines;
    size_t count = 0;
};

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

struct TextRecords {
    GlyphCache glyphCaches[kGlyphCacheCount];  // 12, 16 and 24 pixels (GlyphCache.cpp)
    ControlTableRecord controls;
    int32_t markupColorIndex = 0;  // ColorTable index of marked-up text drawn now
    char markupBuffer[kMarkupBufferBytes] = {};
    TextLineList lines;
    // The string being drawn.
    uint32_t glyphCodes[kGlyphStringMax + 1] = {};  // the codes, then 0
    int32_t glyphCount = 0;
    GlyphCell* glyphCells[kGlyphStringMax] = {};  // null where a glyph has no cell
    GlyphQuad glyphQuads[kGlyphStringMax] = {};

    TextRecords() = default;
    TextRecords(const TextRecords&) = delete;
    TextRecords& operator=(const TextRecords&) = delete;
    // At unload the caches give back their cells, largest size first. Their atlas
    // textures are the texture table's (Close releases them while a device exists).
    ~TextRecords();
};
extern TextRecords TextRecord;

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
    return {TextRecord.glyphCodes, TextRecord.glyphCount, TextRecord.glyphCells, TextRecord.glyphQuads};
}
