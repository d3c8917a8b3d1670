// demo/TextScene.cpp: one screen of text. The strings are GBK bytes (the
// display's encoding), written as escapes; each carries its meaning above it.
#include "TextScene.h"

#include <cstdint>
#include <cstdio>

namespace {

// "Text: GBK Chinese and ASCII"
const char kTitle[] =
    "\xCE\xC4"
    "\xD7\xD6"
    " Text: GBK \xD6\xD0"
    "\xCE\xC4"
    "\xD3\xEB"
    " ASCII";

// "Regular font (style 0, 12 px): Chinese and English mixed, wrapped by itself.
//  Red, gold and back to white. One two three ... ten.
//  (line feed) Second paragraph: a line feed starts a new line; smooth in mid-line and back."
const char kRegularBox[] =
    "~C1\xB3\xA3"
    "\xB9\xE6"
    "\xD7\xD6"
    "\xCC\xE5"
    "~C0 (style 0, 12 px): \xD6\xD0"
    "\xCE\xC4"
    "\xBA\xCD"
    " English \xBB\xEC"
    "\xC5\xC5"
    "\xA3\xAC"
    "\xD7\xD4"
    "\xB6\xAF"
    "\xBB\xBB"
    "\xD0\xD0"
    "\xA1\xA3"
    "~C2\xBA\xEC"
    "\xC9\xAB"
    "~C0\xA1\xA2"
    "~C3\xBD\xF0"
    "\xC9\xAB"
    "~C0 and back to white. \xD2\xBB"
    "\xB6\xFE"
    "\xC8\xFD"
    "\xCB\xC4"
    "\xCE\xE5"
    "\xC1\xF9"
    "\xC6\xDF"
    "\xB0\xCB"
    "\xBE\xC5"
    "\xCA\xAE"
    "\xA1\xA3"
    "\n~C4\xB5\xDA"
    "\xB6\xFE"
    "\xB6\xCE"
    "~C0: a line feed starts a new line; ~F1\xC6\xBD"
    "\xBB\xAC"
    " (smooth)~F0 in mid-line and back.";

// "Smooth font (style 1, 16 px), centred: anti-aliased glyph edges. Anti-aliased."
const char kSmoothBox[] =
    "~F1~C4\xC6\xBD"
    "\xBB\xAC"
    "\xD7\xD6"
    "\xCC\xE5"
    "~C0 (style 1, 16 px) \xBE\xD3"
    "\xD6\xD0"
    "\xB6\xD4"
    "\xC6\xEB"
    "\xA3\xBA"
    "\xBF\xB9"
    "\xBE\xE2"
    "\xB3\xDD"
    "\xB5\xC4"
    "\xD7\xD6"
    "\xD0\xCE"
    "\xB1\xDF"
    "\xD4\xB5"
    "\xA1\xA3"
    "~C3Anti-aliased~C0.";

// "Right-bottom aligned: right and bottom, smooth and regular in one line. 20 px"
const char kCornerBox[] =
    "~C5\xD3\xD2"
    "\xCF\xC2"
    "\xB6\xD4"
    "\xC6\xEB"
    "~C0 right and bottom, ~F1\xC6\xBD"
    "\xBB\xAC"
    "~F0 \xD3\xEB"
    " \xB3\xA3"
    "\xB9\xE6"
    " in one line. 20 px";

// "Size"
const char kSize[] =
    "\xD7\xD6"
    "\xBA\xC5";

// "Scrolling text -- welcome, hello"
const char kMarquee[] =
    "\xB9\xF6"
    "\xB6\xAF"
    "\xCE\xC4"
    "\xD7\xD6"
    " scrolling text \xA1\xAA"
    " \xBB\xB6"
    "\xD3\xAD"
    " welcome \xC4\xE3"
    "\xBA\xC3"
    " hello";

// "Plain box, centred"
const char kPlainBox[] =
    "DrawTextBox: plain text in one colour, centred / \xBE\xD3"
    "\xD6\xD0";

constexpr uint32_t kFrameColour = 0xFF6080C0;

}  // namespace

void TextScene::Create(IDisplay* display) const {
    display->SetTextColor(0, 0xFFFFFFFF);
    display->SetTextColor(1, 0xFF60D0FF);  // sky
    display->SetTextColor(2, 0xFFFF5050);  // red
    display->SetTextColor(3, 0xFFFFD040);  // gold
    display->SetTextColor(4, 0xFF80FF80);  // green
    display->SetTextColor(5, 0xFFFF90E0);  // pink
}

void TextScene::Draw(IDisplay* display, int frame, int /*frames*/) const {
    display->SetFontStyle(0);
    display->DrawText(16, 12, kTitle, 0xFFFFFFFF, 24);

    display->DrawRect(16, 50, 300, 150, kFrameColour);
    display->DrawMarkedTextBox(20, 54, 292, 142, kRegularBox, 12, 3, 0);

    display->DrawRect(324, 50, 300, 150, kFrameColour);
    display->DrawMarkedTextBox(328, 54, 292, 142, kSmoothBox, 16, 4, ALIGN_HCENTER | ALIGN_VCENTER);

    // Every size from 12 to 24 in steps, the two styles taking turns.
    const int sizes[] = {12, 13, 14, 15, 16, 18, 20, 24};
    int y = 210;
    for (int i = 0; i < 8; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%s size %d", kSize, sizes[i]);
        display->SetFontStyle(i % 2);
        display->DrawText(20, y, line, i % 2 ? 0xFFFFD040 : 0xFFFFFFFF, sizes[i]);
        y += sizes[i] + 4;
    }
    display->SetFontStyle(0);

    display->DrawRect(324, 210, 300, 160, kFrameColour);
    display->DrawMarkedTextBox(328, 214, 292, 152, kCornerBox, 20, 2, ALIGN_RIGHT | ALIGN_BOTTOM);

    // A line that scrolls through a clip rectangle, in the smooth style.
    int32_t width = 0, height = 0;
    display->MeasureText(kMarquee, 16, 0, &width, &height);
    const int x = 624 - (frame * 6) % (608 + width);
    display->DrawRect(15, 395, 610, 26, kFrameColour);
    display->SetClipRect(16, 396, 608, 24);
    display->EnableClip(true);
    display->SetFontStyle(1);
    display->DrawText(x, 400, kMarquee, 0xFF80FF80, 16);
    display->SetFontStyle(0);
    display->EnableClip(false);

    display->DrawTextBox(16, 432, 608, 40, kPlainBox, 14, 2, 0xFFC0C0C0, ALIGN_HCENTER);
}
