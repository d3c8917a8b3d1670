// Markup parsing into plain text and controls, applying the controls, and the
// display's text colours and font style.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/Markup.h"
#include "text/TextStyle.h"
#include "text/TextTables.h"

namespace {

// Checks the path from marked-up text to drawing state. StripMarkup and ParseMarkup write the
// plain text to a buffer and record the controls in TextRecord.controls, as parallel arrays of
// codes and positions; ApplyControl then applies one recorded control by its index. The colour
// index lives in TextRecord, while the font style belongs to the caller. As the records are
// shared, each parse replaces the controls of the one before, and they must be read before the
// next. The last test covers the colour table and style setter alone.
struct ParseCase {
    const char* label;
    std::string text;
    std::string plain;
    std::vector<int32_t> codes;
    // Byte offsets in the plain text, not in the marked-up source: in "Hi ~C2red~C0 back" the
    // second control is at 6, after "Hi red".
    std::vector<int32_t> positions;  // without the -1 that ends them
};

std::vector<int32_t> Codes() {
    return {TextRecord.controls.codes, TextRecord.controls.codes + TextRecord.controls.controlCount};
}
std::vector<int32_t> Positions() {
    return {TextRecord.controls.positions, TextRecord.controls.positions + TextRecord.controls.controlCount};
}

TEST(StripMarkup, PlainTextAndControls) {
    // A code is the value byte minus '0', with 0x100 added for ~F. The byte counts as signed and
    // is not checked here: '!' gives 33 - 48 = -15 (0xFFFFFFF1), 0xB0 gives -80 - 48 = -128, and
    // 'A' gives 17. A tilde that is the trail byte of a double-byte character starts no control.
    const ParseCase cases[] = {
        {"colour runs", "Hi ~C2red~C0 back", "Hi red back", {0x002, 0x000}, {3, 6}},
        {"style at the start", "~F1x", "x", {0x101}, {0}},
        {"escaped tilde", "a~~b", "a~b", {}, {}},
        {"escape before a letter", "~~C1", "~C1", {}, {}},
        {"control at the end", "abc~C3", "abc", {0x003}, {3}},
        {"empty", "", "", {}, {}},
        {"two controls at one place", "a~C1~F1b", "ab", {0x001, 0x101}, {1, 1}},
        {"value below '0' makes the code negative", "~C!x", "x", {int32_t(0xFFFFFFF1)}, {0}},
        {"value byte of 0x80 or above", "~C\xB0x", "x", {int32_t(0xFFFFFF80)}, {0}},
        {"value above 9 is kept as it is", "~CAx", "x", {0x011}, {0}},
        {"tilde before another letter is a literal", "a~Xb", "a~Xb", {}, {}},
        {"tilde at the end is a literal", "ab~", "ab~", {}, {}},
        {"~C cut off by the end is dropped", "ab~C", "ab", {}, {}},
        {"~F cut off by the end is dropped", "ab~F", "ab", {}, {}},
        {"lower-case letters are no controls", "~c1~f1", "~c1~f1", {}, {}},
        {"a trail byte 0x7E belongs to its character", "\x81~C1", "\x81~C1", {}, {}},
        {"after a 0x7E trail the next tilde starts afresh", "\x81~~C1x", "\x81~x", {0x001}, {2}},
        {"a trail byte 0x7E before an escape", "\xB0~~~", "\xB0~~", {}, {}},
        {"0x80 is a byte of its own, as drawing reads it", "\x80~C1", "\x80", {0x001}, {1}},
        {"a lead byte that ends the text stays", "a\xB0", "a\xB0", {}, {}},
        {"line feeds stay", "a\n~C1b", "a\nb", {0x001}, {2}},
    };
    for (const auto& c : cases) {
        char out[64];
        // A value other than 0, so that the check below sees the parse reset it.
        TextRecord.markupColorIndex = 7;
        StripMarkup(c.text.c_str(), out, sizeof out);
        EXPECT_EQ(std::string(out), c.plain) << c.label;
        EXPECT_EQ(Codes(), c.codes) << c.label;
        EXPECT_EQ(Positions(), c.positions) << c.label;
        // The -1 follows the last position even when there are no controls, so a reader can stop
        // there without the count.
        EXPECT_EQ(TextRecord.controls.positions[TextRecord.controls.controlCount], -1) << c.label;
        EXPECT_EQ(TextRecord.markupColorIndex, 0) << c.label;
    }
}

TEST(StripMarkup, AtMost99ControlsAreRecorded) {
    std::string text;
    for (int i = 0; i < 150; ++i) text += "~C" + std::to_string(i % 10) + "x";
    // ParseMarkup is given no buffer size, so the buffer must hold the longest possible result:
    // the whole text and its terminator.
    std::vector<char> out(text.size() + 1);
    ParseMarkup(text.c_str(), out.data());
    EXPECT_EQ(TextRecord.controls.controlCount, 99);
    // Each control is followed by one x, so control i is at position i; slot 99 is kept for the
    // -1.
    EXPECT_EQ(TextRecord.controls.positions[98], 98);
    EXPECT_EQ(TextRecord.controls.positions[99], -1);
    EXPECT_EQ(std::string(out.data()), std::string(150, 'x')) << "later controls are still markup";
}

TEST(StripMarkup, PlainTextIsCutToTheBuffer) {
    const std::string text = std::string(1500, 'a') + "~C1";
    StripMarkup(text.c_str(), TextRecord.markupBuffer, sizeof TextRecord.markupBuffer);
    EXPECT_EQ(std::string(TextRecord.markupBuffer), std::string(999, 'a'));
    char small[4];
    // Eight tildes are four escapes, so the cut counts plain bytes: three of the four fit beside
    // the terminator.
    StripMarkup("~~~~~~~~", small, sizeof small);
    EXPECT_EQ(std::string(small), "~~~");
    // The plain text "abcd" loses its last letter, but the control at 2 lies before the cut and
    // stays recorded.
    StripMarkup("ab~C1cd", small, sizeof small);
    EXPECT_EQ(std::string(small), "abc");
    EXPECT_EQ(Positions(), (std::vector<int32_t>{2}));
    StripMarkup("ab\xB0\xA1", small, sizeof small);
    EXPECT_EQ(std::string(small), "ab") << "a double-byte character is not split by the cut";
}

TEST(ApplyControl, ColourIndexAndStyleOnlyWithinRange) {
    char out[64];
    // In order: colour 5, style 1, colour 17, colour -15, style 2, style 0, colour 9. The parser
    // records them all, and ApplyControl skips the third to fifth as out of range, leaving colour
    // and style as they were.
    StripMarkup("~C5~F1~CA~C!~F2~F0~C9", out, sizeof out);
    ASSERT_EQ(TextRecord.controls.controlCount, 7);
    int32_t style = 0;
    const struct {
        int32_t colour;
        int32_t style;
    } after[] = {{5, 0}, {5, 1}, {5, 1}, {5, 1}, {5, 1}, {5, 0}, {9, 0}};
    for (int i = 0; i < 7; ++i) {
        ApplyControl(i, style);
        EXPECT_EQ(TextRecord.markupColorIndex, after[i].colour) << "after control " << i;
        EXPECT_EQ(style, after[i].style) << "after control " << i;
    }
    // 7 equals the control count, so it is the first index without a control; neither it nor -1
    // may change anything.
    ApplyControl(7, style);  // past the last: nothing
    ApplyControl(-1, style);
    EXPECT_EQ(TextRecord.markupColorIndex, 9);
}

TEST(TextStyle, ColoursAndStyleReadBackAndIgnoreOutOfRange) {
    ColorTable table;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(GetTextColor(table, i), 0xFFFFFFFFu) << i;
    // The setter returns the colour it replaces, here the opaque white that all ten entries start
    // with.
    EXPECT_EQ(SetTextColor(table, 3, 0xFF000000), 0xFFFFFFFFu);
    EXPECT_EQ(GetTextColor(table, 3), 0xFF000000u);
    EXPECT_EQ(SetTextColor(table, 3, 0x12345678), 0xFF000000u);
    for (int32_t bad : {-1, 10, 1000, INT32_MIN}) {
        // An index outside 0 to 9 gives 0 from both functions and writes nothing; the loop below
        // confirms that only entry 3 changed.
        EXPECT_EQ(SetTextColor(table, bad, 0x11111111), 0u) << bad;
        EXPECT_EQ(GetTextColor(table, bad), 0u) << bad;
    }
    for (int i = 0; i < 10; ++i) EXPECT_EQ(GetTextColor(table, i), i == 3 ? 0x12345678u : 0xFFFFFFFFu) << i;

    int32_t style = 0;
    EXPECT_EQ(SetFontStyle(style, 1), 0);
    // Only 0 and 1 are taken as styles. 2 and -1 still return the current style, 1, but do not
    // replace it.
    EXPECT_EQ(SetFontStyle(style, 2), 1);
    EXPECT_EQ(SetFontStyle(style, -1), 1);
    EXPECT_EQ(style, 1);
    EXPECT_EQ(SetFontStyle(style, 0), 1);
    EXPECT_EQ(style, 0);
}

}  // namespace
