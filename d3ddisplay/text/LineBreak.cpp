// text/LineBreak.cpp: line breaking into a line list, and measuring.
#include "text/LineBreak.h"

#include <algorithm>
#include <new>

#include "text/TextTables.h"

namespace {

int32_t ClampToInt32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The next line of the list, empty, reusing a string from an earlier wrap.
std::string& NewLine(TextLineList& lines) {
    if (lines.count == lines.lines.size()) lines.lines.emplace_back();
    std::string& line = lines.lines[lines.count++];
    line.clear();
    return line;
}

// Fills lines; false, leaving them as they were, when a line holds fewer than
// two bytes.
bool BreakLines(TextLineList& lines, const char* text, int32_t width, int32_t size) {
    if (size < 2) return false;
    const int32_t maxChars = width / (size / 2);
    if (maxChars < 2) return false;

    try {
        lines.count = 0;
        const auto* p = reinterpret_cast<const uint8_t*>(text ? text : "");
        std::string* line = &NewLine(lines);
        while (*p) {
            if (*p == 0x0A) {
                line = &NewLine(lines);
                ++p;
                continue;
            }
            const size_t length = (*p >= 0x80 && p[1] != 0) ? 2 : 1;
            if (line->size() + length > size_t(maxChars)) line = &NewLine(lines);
            line->append(reinterpret_cast<const char*>(p), length);
            p += length;
        }
        // The line that ends the text counts only if something is in it.
        if (line->empty()) --lines.count;
    } catch (const std::bad_alloc&) {
        lines.count = 0;
        return false;
    }
    return true;
}

}  // namespace

int32_t WrapText(TextLineList& lines, const char* text, int32_t width, int32_t size, int32_t spacing) {
    if (!BreakLines(lines, text, width, size)) return 0;
    const int64_t n = int64_t(lines.count);
    return ClampToInt32(n * size + (n - 1) * spacing);
}

int32_t MeasureText(TextLineList& lines, const char* text, int32_t size, int32_t spacing, int32_t* width,
                    int32_t* height) {
    int32_t h = 0;
    size_t longest = 0;
    if (BreakLines(lines, text, 9999, size)) {
        const int64_t n = int64_t(lines.count);
        h = ClampToInt32(n * size + (n - 1) * spacing);
        for (size_t i = 0; i < lines.count; ++i) longest = std::max(longest, lines.lines[i].size());
    }
    const int32_t w = ClampToInt32(int64_t(longest) * size / 2);
    if (width) *width = w;
    if (height) *height = h;
    return w;
}
