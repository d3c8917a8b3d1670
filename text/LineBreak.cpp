// text/LineBreak.cpp: line breaking into LineList, and measuring.
#include "text/LineBreak.h"

#include <algorithm>
#include <new>

#include "text/TextTables.h"

namespace {

int32_t ClampToInt32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The next line of LineList, empty, reusing a string from an earlier wrap.
std::string& NewLine() {
    if (LineList.count == LineList.lines.size()) LineList.lines.emplace_back();
    std::string& line = LineList.lines[LineList.count++];
    line.clear();
    return line;
}

// Fills LineList; false, leaving it as it was, when a line holds fewer than two
// bytes.
bool BreakLines(const char* text, int32_t width, int32_t size) {
    if (size < 2) return false;
    const int32_t maxChars = width / (size / 2);
    if (maxChars < 2) return false;

    try {
        LineList.count = 0;
        const auto* p = reinterpret_cast<const uint8_t*>(text ? text : "");
        std::string* line = &NewLine();
        while (*p) {
            if (*p == 0x0A) {
                line = &NewLine();
                ++p;
                continue;
            }
            const size_t length = (*p >= 0x80 && p[1] != 0) ? 2 : 1;
            if (line->size() + length > size_t(maxChars)) line = &NewLine();
            line->append(reinterpret_cast<const char*>(p), length);
            p += length;
        }
        // The line that ends the text counts only if something is in it.
        if (line->empty()) --LineList.count;
    } catch (const std::bad_alloc&) {
        LineList.count = 0;
        return false;
    }
    return true;
}

}  // namespace

int32_t WrapText(const char* text, int32_t width, int32_t size, int32_t spacing) {
    if (!BreakLines(text, width, size)) return 0;
    const int64_t n = int64_t(LineList.count);
    return ClampToInt32(n * size + (n - 1) * spacing);
}

int32_t MeasureText(const char* text, int32_t size, int32_t spacing, int32_t* width, int32_t* height) {
    int32_t h = 0;
    size_t longest = 0;
    if (BreakLines(text, 9999, size)) {
        const int64_t n = int64_t(LineList.count);
        h = ClampToInt32(n * size + (n - 1) * spacing);
        for (size_t i = 0; i < LineList.count; ++i) longest = std::max(longest, LineList.lines[i].size());
    }
    const int32_t w = ClampToInt32(int64_t(longest) * size / 2);
    if (width) *width = w;
    if (height) *height = h;
    return w;
}
