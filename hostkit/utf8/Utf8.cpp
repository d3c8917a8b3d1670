// hostkit/utf8/Utf8.cpp: UTF-8 <-> GBK through the committed GBK table (made by
// tools/gbktable); the reverse table is built from it on first use.
#include <d3ddisplay/Utf8.h>

#include <array>
#include <cstddef>

namespace {

#include "GbkTable.inc"

// Unicode (Basic Multilingual Plane) -> GBK double-byte code, 0 where GBK has none.
// Where GBK gives one character two codes, the first in code order is taken.
// Static storage, not the heap: the first call cannot run out of memory, so nothing
// can be thrown out of the C functions below.
struct ReverseTable {
    std::array<uint16_t, 0x10000> codes{};
    ReverseTable() noexcept {
        for (int lead = kGbkLeadMax; lead >= kGbkLeadMin; --lead)
            for (int trail = kGbkTrailMax; trail >= kGbkTrailMin; --trail)
                if (uint16_t u = kGbkToUnicode[lead - kGbkLeadMin][trail - kGbkTrailMin])
                    codes[u] = uint16_t(lead << 8 | trail);
    }
};

const std::array<uint16_t, 0x10000>& UnicodeToGbk() {
    static const ReverseTable table;
    return table.codes;
}

// Decodes one UTF-8 character at s; returns its length in bytes (at least 1) and
// sets *code, or -1 as the code of a byte that starts no valid character.
int DecodeUtf8(const unsigned char* s, int32_t* code) {
    const unsigned char b = s[0];
    int length;
    int32_t c, min;
    if (b < 0x80) return *code = b, 1;
    if (b >= 0xC2 && b <= 0xDF) length = 2, c = b & 0x1F, min = 0x80;
    else if (b >= 0xE0 && b <= 0xEF) length = 3, c = b & 0x0F, min = 0x800;
    else if (b >= 0xF0 && b <= 0xF4) length = 4, c = b & 0x07, min = 0x10000;
    else return *code = -1, 1;
    for (int i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80) return *code = -1, i;  // the broken sequence ends before s[i] (even the zero)
        c = c << 6 | (s[i] & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return *code = -1, length;
    return *code = c, length;
}

int EncodeUtf8(int32_t c, char* out) {
    if (c < 0x80) return out[0] = char(c), 1;
    if (c < 0x800) return out[0] = char(0xC0 | c >> 6), out[1] = char(0x80 | (c & 0x3F)), 2;
    out[0] = char(0xE0 | c >> 12), out[1] = char(0x80 | (c >> 6 & 0x3F)), out[2] = char(0x80 | (c & 0x3F));
    return 3;  // GBK lies in the Basic Multilingual Plane
}

}  // namespace

extern "C" {

int32_t Utf8ToGbk(const char* utf8, char* gbk, int32_t gbkSize) {
    if (!gbk || gbkSize <= 0) return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
    const auto& table = UnicodeToGbk();
    int32_t n = 0;
    while (*s) {
        int32_t code;
        s += DecodeUtf8(s, &code);
        char bytes[2];
        int length = 1;
        if (code >= 0 && code < 0x80) bytes[0] = char(code);
        else if (code >= 0 && code <= 0xFFFF && table[size_t(code)]) {
            bytes[0] = char(table[size_t(code)] >> 8), bytes[1] = char(table[size_t(code)] & 0xFF), length = 2;
        } else {
            bytes[0] = '?';
        }
        if (n + length > gbkSize - 1) break;  // cut before a character that does not fit whole
        for (int i = 0; i < length; ++i) gbk[n++] = bytes[i];
    }
    gbk[n] = 0;
    return n;
}

int32_t GbkToUtf8(const char* gbk, char* utf8, int32_t utf8Size) {
    if (!utf8 || utf8Size <= 0) return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(gbk ? gbk : "");
    int32_t n = 0;
    while (*s) {
        int32_t code = 0xFFFD;
        if (*s < 0x80) {
            code = *s++;
        } else if (*s >= kGbkLeadMin && *s <= kGbkLeadMax && s[1] >= kGbkTrailMin && s[1] <= kGbkTrailMax) {
            uint16_t u = kGbkToUnicode[s[0] - kGbkLeadMin][s[1] - kGbkTrailMin];
            if (u) code = u;
            s += 2;
        } else {
            ++s;  // 0x80, 0xFF, or a lead byte without a trail byte: that byte alone
        }
        char bytes[3];
        const int length = EncodeUtf8(code, bytes);
        if (n + length > utf8Size - 1) break;
        for (int i = 0; i < length; ++i) utf8[n++] = bytes[i];
    }
    utf8[n] = 0;
    return n;
}

}  // extern "C"
