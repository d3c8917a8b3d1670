// Line breaking into TextRecord.lines and measuring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/LineBreak.h"
#include "text/TextTables.h"

namespace {

// Checks how WrapText breaks text into the shared TextRecord.lines and how MeasureText sizes text
// with the same table. Lines() copies out the entries in use, as counted by the table, so that a
// result can be compared or kept while later calls reuse it. The table outlives each test, so
// every test first wraps or measures text of its own. A byte is half the size wide, and n lines
// are n * size + (n - 1) * spacing high.
std::vector<std::string> Lines() {
    return {TextRecord.lines.lines.begin(), TextRecord.lines.lines.begin() + TextRecord.lines.count};
}

const std::string kHan = "\xB0\xA1";  // one double-byte character

struct WrapCase {
    const char* label;
    std::string text;
    // Width is the room for a line, size the full height of a character, and spacing the gap
    // between two lines, not after the last.
    int32_t width, size, spacing;
    std::vector<std::string> lines;
    int32_t height;
};

TEST(WrapText, LinesAndHeight) {
    const std::string forty(40, 'a');
    // A line holds width / (size / 2) bytes, with both divisions rounding down: 100 / 6 is 16, and
    // size 13 in width 18 gives 18 / 6 = 3. With room for 5 bytes, "ab" and one double-byte
    // character use 4, and the next pair moves down whole. Empty text has 0 lines and so -1 gaps,
    // which gives -5 at spacing 5.
    const WrapCase cases[] = {
        {"forty bytes in 16-byte lines",
         forty,
         100,
         12,
         3,
         {forty.substr(0, 16), forty.substr(16, 16), forty.substr(32)},
         3 * 12 + 2 * 3},
        {"a double-byte character is never split",
         "ab" + kHan + kHan + kHan,
         30,
         12,
         0,
         {"ab" + kHan, kHan + kHan},
         24},
        {"double-byte characters filling lines exactly", kHan + kHan + kHan, 24, 12, 1, {kHan + kHan, kHan}, 25},
        {"empty line between two line feeds", "one\n\ntwo", 200, 12, 2, {"one", "", "two"}, 3 * 12 + 2 * 2},
        {"a trailing line feed adds no line", "one\n", 200, 12, 2, {"one"}, 12},
        {"a leading line feed makes an empty first line", "\none", 200, 12, 2, {"", "one"}, 26},
        {"a carriage return is an ordinary byte", "a\r\nb", 200, 12, 0, {"a\r", "b"}, 24},
        {"empty text: no lines, minus one spacing", "", 100, 12, 5, {}, -5},
        {"a lone lead byte at the end is one byte", "abc\xB0", 24, 12, 0, {"abc\xB0"}, 12},
        {"a lone lead byte that overflows moves down", "abcd\xB0", 24, 12, 0, {"abcd", "\xB0"}, 24},
        {"0x80 leads a double-byte character", "a\x80zb", 18, 12, 0, {"a\x80z", "b"}, 24},
        {"odd size halves toward zero", "abcdefg", 18, 13, 0, {"abc", "def", "g"}, 39},
        {"exactly two bytes a line", "abcde", 12, 12, 0, {"ab", "cd", "e"}, 36},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WrapText(TextRecord.lines, c.text.c_str(), c.width, c.size, c.spacing), c.height) << c.label;
        EXPECT_EQ(Lines(), c.lines) << c.label;
    }
}

// A line must hold at least two bytes, or a double-byte character could never fit. Width 11 at
// size 12 gives 11 / 6 = 1 and is refused: the result is 0 and the table stays as it was. Sizes
// below 2 halve to 0 or less and are refused too.
TEST(WrapText, TooNarrowOrTooSmallKeepsThePreviousLines) {
    ASSERT_EQ(WrapText(TextRecord.lines, "abc\ndef", 100, 12, 0), 24);
    const auto before = Lines();
    const struct {
        const char* label;
        int32_t width, size;
    } cases[] = {
        {"width 11 at size 12 holds one byte", 11, 12},
        {"zero width", 0, 12},
        {"negative width", -100, 12},
        {"size 1", 100, 1},
        {"size 0", 100, 0},
        {"negative size", 100, -12},
        {"most negative size", 100, INT32_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WrapText(TextRecord.lines, "xyz", c.width, c.size, 0), 0) << c.label;
        EXPECT_EQ(Lines(), before) << c.label;
    }
}

TEST(WrapText, HeightOfHugeSizesAndSpacingsDoesNotOverflow) {
    EXPECT_EQ(WrapText(TextRecord.lines, "a\nb\nc", INT32_MAX, INT32_MAX - 1, INT32_MAX), INT32_MAX);
    // 3 * 2147483646 - 2 * 2147483648 is 2147483642, which fits, although the partial sums do not
    // fit 32 bits. Clamping must therefore wait until the whole sum is known; the case above ends
    // over the limit and gives INT32_MAX.
    EXPECT_EQ(WrapText(TextRecord.lines, "a\nb\nc", INT32_MAX, INT32_MAX - 1, INT32_MIN), 2147483642);
}

TEST(MeasureText, WidthOfTheLongestLineAndHeight) {
    // Width is bytes * size / 2, halved last: 3 * 13 / 2 is 19, where WrapText's halved size would
    // give 18.
    const struct {
        const char* label;
        std::string text;
        int32_t size, spacing, width, height;
    } cases[] = {
        {"two lines at size 16", "abc\nde", 16, 2, 24, 34},
        {"odd size rounds the width toward zero", "abc", 13, 0, 19, 13},
        {"double-byte characters are two bytes", kHan + kHan + "\na", 12, 4, 24, 28},
        {"no lines", "", 12, 3, 0, -3},
        {"size below 2", "abc", 1, 0, 0, 0},
        {"size too large for the fixed width", "abc\nd", 20000, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Leaves two old lines in the table, so a refused measurement that counted them would not
        // report 0.
        WrapText(TextRecord.lines, "a stale line\nmore", 200, 12, 0);
        // Starting at -1 shows that both outputs are written, even when the answer is 0.
        int32_t w = -1, h = -1;
        EXPECT_EQ(MeasureText(TextRecord.lines, c.text.c_str(), c.size, c.spacing, &w, &h), c.width) << c.label;
        EXPECT_EQ(w, c.width) << c.label;
        EXPECT_EQ(h, c.height) << c.label;
    }
    EXPECT_EQ(MeasureText(TextRecord.lines, "abcd", 12, 0, nullptr, nullptr), 24) << "null out pointers are skipped";
}

TEST(MeasureText, OnlyLineFeedsBreakAtUsualSizes) {
    // 1666 bytes at size 12 are 9996 wide and stay on one line, while one byte more breaks, so the
    // fixed width lies between 9996 and 10001.
    const std::string longLine(1666, 'x');
    int32_t w = 0, h = 0;
    MeasureText(TextRecord.lines, (longLine + "\nab").c_str(), 12, 0, &w, &h);
    EXPECT_EQ(w, 1666 * 6);
    EXPECT_EQ(h, 24);
    MeasureText(TextRecord.lines, (longLine + "x").c_str(), 12, 0, &w, &h);
    EXPECT_EQ(h, 24) << "1667 bytes at size 12 break by width";
}

}  // namespace
