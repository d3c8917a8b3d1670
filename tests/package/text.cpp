// Text from the installed font sheets in both styles and at both sheet sizes.
#include <d3ddisplay/IDisplay.h>
#include <softdx/host.h>

#include <cstdio>

// Draws one line per style, then reads the window back and counts pixels that differ from the
// clear colour, so a draw that reports 0 but leaves no ink still fails.
bool DrawsInstalledText(IDisplay* display, HWND window) {
    display->Clear(0xFF000000);
    if (display->BeginScreen() != 0) return std::puts("text: BeginScreen failed"), false;
    int32_t regular = display->DrawText(10, 10, "Package \xD6\xD0\xCE\xC4", 0xFFFFFFFF, 16);  // "Package 中文"
    display->SetFontStyle(1);
    int32_t second = display->DrawText(10, 40, "Package \xD6\xD0\xCE\xC4", 0xFFFFFFFF, 12);
    // Back to style 0, since the display belongs to the caller.
    display->SetFontStyle(0);
    display->EndScreen();
    if (regular != 0 || second != 0) return std::printf("text: the installed sheets did not open\n"), false;
    softdx::Frame frame = softdx::CaptureWindow(window);
    int ink16 = 0, ink12 = 0;
    // The string is 12 GBK bytes at 8 pixels each: a 96 by 16 box.
    for (int y = 10; y < 26; ++y)
        for (int x = 10; x < 10 + 12 * 8; ++x) ink16 += frame.at(x, y) != 0xFF000000;
    for (int y = 40; y < 52; ++y)
        for (int x = 10; x < 10 + 12 * 6; ++x) ink12 += frame.at(x, y) != 0xFF000000;
    if (ink16 < 50 || ink12 < 50) return std::printf("text: only %d and %d pixels of ink\n", ink16, ink12), false;
    return true;
}
