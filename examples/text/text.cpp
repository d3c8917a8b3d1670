// text: lines, boxes and markup. Text reaches the display in GBK, converted here from
// UTF-8; markup switches colours (~C0 to ~C9, from the display's ten text colours)
// and styles (~F0 regular, ~F1 the anti-aliased sheets), and ~~ is a '~'. Writes text.png.
#include <d3ddisplay/IDisplay.h>
#include <d3ddisplay/Utf8.h>
#include <softdx/host.h>

#include <cstdio>

namespace {

// The display's text calls take GBK; 4 bytes of UTF-8 never need more than 4 of GBK.
struct Gbk {
    explicit Gbk(const char* utf8) { Utf8ToGbk(utf8, text, sizeof text); }
    char text[512];
};

}  // namespace

int main() {
    softdx::ResetPlatform();
    HWND window = softdx::CreateHostWindow(0, 0, 640, 480);
    IDisplay* display = CreateDisplayDXD3D();
    HRESULT result = display->OpenWindowed(window, 0);
    if (result != 0) return std::fprintf(stderr, "text: cannot open: %s\n", D3DResultName(result)), 1;

    display->SetTextColor(1, 0xFFFF5050);  // the colours ~C1 and ~C2 choose
    display->SetTextColor(2, 0xFF60FF60);

    Gbk title("\xE6\x96\x87\xE5\xAD\x97 Text");  // "文字 Text"
    Gbk story(
        "The ~C1red key~C0 opens the ~C2green door~C0. Lines break at the edge of the box, "
        "between any two characters, and at line feeds.\n~F1This line uses the second style.~F0 A tilde: ~~.\n"
        "\xE6\x8D\xA2\xE8\xA1\x8C\xE5\x90\x8E\xE7\xBB\xA7\xE7\xBB\xAD\xE3\x80\x82");  // "换行后继续。"
    int32_t width = 0, height = 0;
    display->MeasureText(title.text, 16, 0, &width, &height);

    display->Clear(0xFF101828);
    if (display->BeginScreen() == 0) {
        display->DrawText((640 - width) / 2, 20, title.text, 0xFFFFFFFF, 16);  // one line, centred by measuring
        display->DrawRect(40, 60, 560, 130, 0xFF506070);
        // Wrapped in the box at size 12 with 4 pixels between lines; markup applied.
        int32_t used = display->DrawMarkedTextBox(48, 68, 544, 114, story.text, 12, 4, 0);
        display->DrawRect(40, 210, 270, 60, 0xFF506070);
        display->DrawTextBox(40, 210, 270, 60, Gbk("Centred in its box, both ways").text, 16, 2, 0xFFFFD040,
                             ALIGN_HCENTER | ALIGN_VCENTER);
        display->DrawRect(330, 210, 270, 60, 0xFF506070);
        display->DrawTextBox(330, 210, 270, 60, Gbk("Right and bottom").text, 12, 0, 0xFFA0C0FF,
                             ALIGN_RIGHT | ALIGN_BOTTOM);
        char plain[512];
        display->ParseMarkup(story.text, plain);  // the same text without its markup: as long as the input
        display->DrawText(40, 290, "ParseMarkup keeps the plain text:", 0xFF808080, 12);
        display->DrawTextBox(40, 306, 560, 100, plain, 12, 2, 0xFFC0C0C0, 0);
        display->EndScreen();
        std::printf("text: the marked box used %d of 114 pixels of height\n", used);
    }

    softdx::Frame frame = softdx::CaptureWindow(window);
    softdx::SavePng(frame, "text.png");
    display->Close();
    DestroyDisplayDXD3D(display);

    // The red and green runs are on the screen in their colours.
    int red = 0, green = 0;
    for (int y = 60; y < 190; ++y)
        for (int x = 40; x < 600; ++x) red += frame.at(x, y) == 0xFFFF5050, green += frame.at(x, y) == 0xFF60FF60;
    std::printf("text: %d red and %d green pixels in the box, wrote text.png\n", red, green);
    return red > 20 && green > 20 ? 0 : 1;
}
