// custom_font: text from a font sheet of our own. The build made res/GBK16.bmp from
// blocky.bdf with the fontsheet tool (see examples/CMakeLists.txt), in place of the
// regular 16-pixel sheet; run it from the folder that holds that res/. Every 16-pixel
// text in style 0 now comes from it. Writes custom_font.png.
#include <d3ddisplay/IDisplay.h>
#include <softdx/host.h>

#include <cstdio>

int main() {
    softdx::ResetPlatform();
    HWND window = softdx::CreateHostWindow(0, 0, 640, 480);
    IDisplay* display = CreateDisplayDXD3D();
    HRESULT result = display->OpenWindowed(window, 0);  // opens res/GBK12.bmp ... res/GBK16Y.bmp here
    if (result != 0) return std::fprintf(stderr, "custom_font: cannot open: %s\n", D3DResultName(result)), 1;

    display->Clear(0xFF000000);
    if (display->BeginScreen() == 0) {
        if (display->DrawText(10, 10, "Hi!\xD6\xD0", 0xFFFFFFFF, 16) != 0)  // "Hi!中" in GBK; 1: the sheet did not open
            std::fputs("custom_font: res/GBK16.bmp did not open\n", stderr);
        display->EndScreen();
    }
    softdx::Frame frame = softdx::CaptureWindow(window);
    softdx::SavePng(frame, "custom_font.png");
    display->Close();
    DestroyDisplayDXD3D(display);

    // The 'H' of blocky.bdf: two posts joined in rows 6 and 7, its left half cell at (10, 10).
    int wrong = 0;
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 8; ++col) {
            const bool ink = row >= 1 && row <= 12 && (col < 2 || col >= 6 || row == 6 || row == 7);
            wrong += (frame.at(10 + col, 10 + row) == 0xFFFFFFFF) != ink;
        }
    std::printf("custom_font: %s, wrote custom_font.png\n",
                wrong ? "the H differs from blocky.bdf's" : "the H is blocky.bdf's");
    return wrong ? 1 : 0;
}
