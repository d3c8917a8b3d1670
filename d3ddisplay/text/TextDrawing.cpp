// text/TextDrawing.cpp: DrawText and the two text boxes.
#include "text/TextDrawing.h"

#include <algorithm>
#include <cstring>

#include <d3ddisplay/DisplayTypes.h>

#include "text/LineBreak.h"
#include "text/Markup.h"
#include "text/TextTables.h"

namespace {

int32_t ClampToInt32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Where the wrapped lines of a box go: count lines, step apart, the first at
// offset from the box's top.
struct BoxLines {
    int64_t step = 0;
    int64_t count = 0;
    int64_t offset = 0;
};

BoxLines PlaceLines(const TextLineList& lines, int32_t height, int32_t size, int32_t spacing, uint32_t flags) {
    BoxLines box;
    box.step = int64_t(size) + spacing;
    const int64_t fit = (int64_t(height) + spacing) / box.step;
    const auto count = int64_t(lines.count);
    // A negative fit counts as very large: every line is placed.
    box.count = fit < 0 ? count : std::min(fit, count);
    const int64_t spare = int64_t(height) + spacing - box.count * box.step;
    if (flags & ALIGN_VCENTER) box.offset = spare / 2;
    else if (flags & ALIGN_BOTTOM) box.offset = spare;
    return box;
}

// A line is drawn only where it lies wholly inside the box's height.
bool LineInBox(int64_t top, int32_t size, int32_t height) {
    return top >= 0 && top + size <= height;
}

int64_t LineIndent(int32_t width, size_t bytes, int32_t size, uint32_t flags) {
    const int64_t spare = int64_t(width) - int64_t(bytes) * (size / 2);
    if (flags & ALIGN_HCENTER) return spare / 2;
    if (flags & ALIGN_RIGHT) return spare;
    return 0;
}

bool Drawable(int32_t size, int32_t spacing) {
    return size >= 2 && int64_t(size) + spacing > 0;
}

}  // namespace

int32_t DrawText(const DisplayText& display, const GlyphRun& glyphs, int32_t x, int32_t y, const char* text,
                 uint32_t color, int32_t size) {
    if (size < 2) return 0;
    const int32_t style = IsFontStyle(*display.fontStyle) ? *display.fontStyle : 0;
    const bool large = size >= 16;
    BitmapFont& font = large ? display.largeFonts[style] : display.smallFonts[style];
    // 1/12 as the float 0x3DAAAAAB, so that sizes 12 and 24 land on whole scales.
    const float scale = float(size) * (large ? 0.0625f : 0.083333336f);
    return DrawGlyphs(font, glyphs, float(x), float(y), text, color, scale);
}

int32_t DrawTextBox(const DisplayText& display, const GlyphRun& glyphs, TextLineList& lines, int32_t x, int32_t y,
                    int32_t width, int32_t height, const char* text, int32_t size, int32_t spacing, uint32_t color,
                    uint32_t flags) {
    if (!Drawable(size, spacing) || WrapText(lines, text, width, size, spacing) == 0) return 0;
    const BoxLines box = PlaceLines(lines, height, size, spacing, flags);
    for (int64_t i = 0; i < box.count; ++i) {
        const int64_t top = box.offset + i * box.step;
        if (!LineInBox(top, size, height)) continue;
        const std::string& line = lines.lines[size_t(i)];
        DrawText(display, glyphs, ClampToInt32(x + LineIndent(width, line.size(), size, flags)), ClampToInt32(y + top),
                 line.c_str(), color, size);
    }
    return ClampToInt32(box.offset + box.count * box.step);
}

int32_t DrawMarkedTextBox(const DisplayText& display, const GlyphRun& glyphs, TextLineList& lines, int32_t x, int32_t y,
                          int32_t width, int32_t height, const char* text, int32_t size, int32_t spacing,
                          uint32_t flags) {
    if (!Drawable(size, spacing)) return 0;
    StripMarkup(text, TextRecord.markupBuffer, sizeof TextRecord.markupBuffer);
    if (WrapText(lines, TextRecord.markupBuffer, width, size, spacing) == 0) return 0;
    const int32_t styleBefore = *display.fontStyle;
    const BoxLines box = PlaceLines(lines, height, size, spacing, flags);
    const size_t plainBytes = std::strlen(TextRecord.markupBuffer);

    char pending[kMarkupBufferBytes];
    size_t cursor = 0;  // in TextRecord.markupBuffer
    int32_t next = 0;   // the next control to apply
    for (int64_t i = 0; i < box.count; ++i) {
        const int64_t top = box.offset + i * box.step;
        const bool drawn = LineInBox(top, size, height);
        const size_t lineBytes = lines.lines[size_t(i)].size();
        const int64_t indent = LineIndent(width, lineBytes, size, flags);
        size_t done = 0, waiting = 0;
        auto flush = [&] {
            if (drawn && waiting) {
                pending[waiting] = 0;
                const uint32_t color =
                    display.colors
                        ->colors[IsTextColorIndex(TextRecord.markupColorIndex) ? TextRecord.markupColorIndex : 0];
                DrawText(display, glyphs, ClampToInt32(x + indent + int64_t(size / 2) * int64_t(done)),
                         ClampToInt32(y + top), pending, color, size);
            }
            done += waiting;
            waiting = 0;
        };
        // The wrap swallows a line feed that follows a lead byte into the line, so
        // a line can claim a byte the walk skips: the end of the text stops it.
        while (done + waiting < lineBytes && cursor < plainBytes) {
            if (next < TextRecord.controls.controlCount && int64_t(cursor) == TextRecord.controls.positions[next]) {
                flush();
                ApplyControl(next, *display.fontStyle);
                ++next;  // the cursor stays: several controls at one place apply in order
            } else if (TextRecord.markupBuffer[cursor] == '\n') {
                ++cursor;
            } else {
                pending[waiting++] = TextRecord.markupBuffer[cursor++];
            }
        }
        flush();
    }
    *display.fontStyle = styleBefore;
    return ClampToInt32(box.offset + box.count * box.step);
}
