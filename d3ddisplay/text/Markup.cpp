// text/Markup.cpp: the one-pass markup parse and the controls it records.
#include "text/Markup.h"

#include <cstdint>

#include "text/TextStyle.h"
#include "text/TextTables.h"

namespace {}  // namespace

void StripMarkup(const char* text, char* out, size_t outBytes) {
    TextRecord.controls.controlCount = 0;
    TextRecord.markupColorIndex = 0;
    if (!out || outBytes == 0) {
        TextRecord.controls.positions[0] = -1;
        return;
    }
    const char* p = text ? text : "";
    size_t n = 0;
    const size_t limit = outBytes - 1;
    while (*p) {
        if (p[0] == '~' && (p[1] == 'C' || p[1] == 'F')) {
            if (p[2] == 0) break;  // the value byte is missing: no control
            if (TextRecord.controls.controlCount < kControlSlots - 1) {
                const int32_t kind = p[1] == 'C' ? kControlColor : kControlStyle;
                const int32_t value = int32_t(static_cast<signed char>(p[2]) - '0');
                TextRecord.controls.codes[TextRecord.controls.controlCount] = (kind << 8) | value;
                // The plain text is at most its own length, far below 2^31 for any
                // position a control table entry can be reached at.
                TextRecord.controls.positions[TextRecord.controls.controlCount] =
                    n > INT32_MAX ? INT32_MAX : int32_t(n);
                ++TextRecord.controls.controlCount;
            }
            p += 3;
            continue;
        }
        // A double-byte character goes over whole, so a second byte of '~' stays
        // part of it; one that no longer fits is not split.
        if (static_cast<uint8_t>(p[0]) >= kGbkLeadByteMin && p[1] != 0) {
            if (limit - n < 2) break;
            out[n++] = *p++;
            out[n++] = *p++;
            continue;
        }
        if (n == limit) break;
        out[n++] = *p;
        p += (p[0] == '~' && p[1] == '~') ? 2 : 1;
    }
    out[n] = 0;
    TextRecord.controls.positions[TextRecord.controls.controlCount] = -1;
}

void ParseMarkup(const char* text, char* out) {
    StripMarkup(text, out, SIZE_MAX);
}

void ApplyControl(int32_t i, int32_t& fontStyle) {
    if (i < 0 || i >= TextRecord.controls.controlCount) return;
    const int32_t code = TextRecord.controls.codes[i];
    const int32_t kind = code >> 8;
    const int32_t value = code & 0xFF;
    if (kind == kControlColor) {
        if (IsTextColorIndex(value)) TextRecord.markupColorIndex = value;
    } else if (kind == kControlStyle) {
        SetFontStyle(fontStyle, value);
    }
}
