// text/TextStyle.h: the display's ten text colours and its font style, which
// selects the first or second font of each size. Out-of-range indices and
// styles other than 0 and 1 are ignored: the table has ten entries and there are
// two fonts per size.
#pragma once

#include <cstdint>

constexpr int32_t kTextColorCount = 10;

struct ColorTable {
    uint32_t colors[kTextColorCount] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                        0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
};

inline bool IsTextColorIndex(int32_t index) {
    return index >= 0 && index < kTextColorCount;
}
inline bool IsFontStyle(int32_t style) {
    return style == 0 || style == 1;
}

// The colour held before (0 for an index outside 0..9, which stores nothing).
uint32_t SetTextColor(ColorTable& table, int32_t index, uint32_t color);
// The colour at index; 0 outside 0..9.
uint32_t GetTextColor(const ColorTable& table, int32_t index);
// The style held before; only 0 and 1 are stored.
int32_t SetFontStyle(int32_t& fontStyle, int32_t style);
