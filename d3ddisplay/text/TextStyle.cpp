// text/TextStyle.cpp: text colours and font style of the display.
#include "text/TextStyle.h"

// Reads and replaces text colours and the font style in storage the caller passes in; both setters
// return the earlier value, which lets a caller restore it.
uint32_t SetTextColor(ColorTable& table, int32_t index, uint32_t color) {
    if (!IsTextColorIndex(index)) return 0;
    const uint32_t previous = table.colors[index];
    table.colors[index] = color;
    return previous;
}

uint32_t GetTextColor(const ColorTable& table, int32_t index) {
    return IsTextColorIndex(index) ? table.colors[index] : 0;
}

int32_t SetFontStyle(int32_t& fontStyle, int32_t style) {
    const int32_t previous = fontStyle;
    // A refused style still returns the current one.
    if (IsFontStyle(style)) fontStyle = style;
    return previous;
}
