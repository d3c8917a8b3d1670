// tests/win/ImageFileHost.cpp: the image-file library as a Windows game meets it, built against the release
// zip alone (its headers and import libraries) and run beside its DLLs. It runs the table of round trips,
// conversions and refusals every build is held to, then saves a picture as PNG, loads it back (and a mirrored
// copy), draws both through the display, reads the window back, and checks the drawn pixels and a PNG of the
// frame read back. Prints one line a row; exits 0 only when every check passes.
//   imagefile_host.exe <out dir>
#include "Win32Window.h"  // first: windows.h before the display's headers

#include <d3ddisplay/IDisplay.h>
#include <d3ddisplay/ImageFile.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hostkit/ImageFileTable.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;            // mode 0
constexpr int kSpriteWidth = 64, kSpriteHeight = 48;  // drawn 1:1 at (100, 100) and, mirrored, at (300, 100)

// Colours whose channels are 0 or 255, so that any desktop depth shows them unchanged; blocks of 8 x 8 in an
// order that is not the same mirrored.
uint32_t SpritePixel(int x, int y) {
    const int c = (x / 8 + 3 * (y / 8)) % 7 + 1;
    return 0xFF000000u | (c & 4 ? 0xFF0000u : 0) | (c & 2 ? 0xFF00u : 0) | (c & 1 ? 0xFFu : 0);
}

uint32_t At(const Image* image, int x, int y) {
    uint32_t v;
    std::memcpy(&v, image->pixels() + size_t(y) * image->pitch + size_t(x) * 4, 4);
    return v;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcA(window, message, wParam, lParam);
}

int failures = 0;
void Report(bool ok, const std::string& name, const std::string& detail = "") {
    const std::string why = ok || detail.empty() ? "" : ": " + detail;
    std::printf("%s %s%s\n", ok ? "ok  " : "FAIL", name.c_str(), why.c_str());
    failures += !ok;
}

// Where the drawn frame differs from the sprite (mirrored or not) at (left, top); -1 when nowhere.
int FirstDifference(const std::vector<uint32_t>& frame, const Image* sprite, int left, int top, bool mirrored) {
    for (int y = 0; y < kSpriteHeight; ++y)
        for (int x = 0; x < kSpriteWidth; ++x) {
            const uint32_t want = At(sprite, mirrored ? kSpriteWidth - 1 - x : x, y) & 0xFFFFFF;
            if ((frame[size_t(top + y) * kWidth + size_t(left + x)] & 0xFFFFFF) != want) return y * kSpriteWidth + x;
        }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return std::fprintf(stderr, "usage: imagefile_host <out dir>\n"), 2;
    const std::string out = argv[1];
    CreateDirectoryA(out.c_str(), nullptr);

    for (const ImageFileRow& row : RunImageFileTable(out)) Report(row.passed, row.name, row.detail);

    // A picture through a PNG file and back, as a game loads its sprites.
    Image* sprite = CreateImage(kSpriteWidth, kSpriteHeight, IMAGE_ARGB8888);
    for (int y = 0; y < kSpriteHeight; ++y)
        for (int x = 0; x < kSpriteWidth; ++x) {
            const uint32_t v = SpritePixel(x, y);
            std::memcpy(sprite->pixels() + size_t(y) * sprite->pitch + size_t(x) * 4, &v, 4);
        }
    const std::string spritePath = out + "\\sprite.png";
    const bool spriteSaved = SaveImagePng(sprite, spritePath.c_str());
    Report(spriteSaved, "sprite.png saved", ImageFileError());
    Image* loaded = LoadImagePng(spritePath.c_str(), IMAGE_ARGB8888);
    Image* mirrored = LoadImagePng(spritePath.c_str(), IMAGE_ARGB8888);
    Report(loaded && mirrored, "sprite.png loaded", ImageFileError());
    if (!loaded || !mirrored) return 1;
    MirrorImage(mirrored, MIRROR_HORIZONTAL);

    HWND window = OpenShownWindow(WindowProc, "d3ddisplay_imagefile_host", "d3ddisplay image files", WS_POPUP, 0, 0,
                                  kWidth, kHeight);
    IDisplay* display = CreateDisplayDXD3D();
    const HRESULT opened = window ? display->OpenWindowed(window, 0) : E_FAIL;
    Report(opened == 0, "display opened", D3DResultName(opened));
    if (opened != 0) return 1;
    const int32_t picture = display->CreatePicture(loaded), flipped = display->CreatePicture(mirrored);

    // A present may show some time after EndScreen (under Wine, once X has drawn it), and the first ones after
    // the window is mapped can be lost: present and look again until the sprites show, for a few seconds.
    std::vector<uint32_t> frame;
    int wrong = 0, wrongMirrored = 0;
    const DWORD start = GetTickCount();
    do {
        display->Clear(0xFF202020);
        if (display->BeginScreen() == 0) {
            display->DrawPicture(100, 100, picture, DRAW_OPAQUE, 0xFFFFFFFF);
            display->DrawPicture(300, 100, flipped, DRAW_OPAQUE, 0xFFFFFFFF);
            display->EndScreen();
        }
        Sleep(20);
        PumpMessages();
        HDC dc = GetDC(window);
        CopyPixels(dc, 0, 0, kWidth, kHeight, frame);
        ReleaseDC(window, dc);
        wrong = FirstDifference(frame, loaded, 100, 100, false);
        wrongMirrored = FirstDifference(frame, loaded, 300, 100, true);
    } while ((wrong >= 0 || wrongMirrored >= 0) && GetTickCount() - start < 5000);
    Report(wrong < 0, "the loaded PNG drawn 1:1 shows its pixels",
           "first wrong pixel " + std::to_string(wrong) + " of the sprite");
    Report(wrongMirrored < 0, "the mirrored copy drawn shows them mirrored",
           "first wrong pixel " + std::to_string(wrongMirrored) + " of the sprite");

    // The frame read back, saved as PNG and loaded again: the same pixels.
    Image* shot = CreateImage(kWidth, kHeight, IMAGE_ARGB8888);
    for (size_t i = 0; i < frame.size(); ++i) {
        const uint32_t v = frame[i] | 0xFF000000u;
        std::memcpy(shot->pixels() + i * 4, &v, 4);
    }
    const std::string framePath = out + "\\frame.png";
    const bool frameSaved = SaveImagePng(shot, framePath.c_str());
    Report(frameSaved, "frame.png saved", ImageFileError());
    Image* again = LoadImagePng(framePath.c_str(), IMAGE_ARGB8888);
    Report(again && std::memcmp(again->pixels(), shot->pixels(), size_t(kWidth) * kHeight * 4) == 0,
           "frame.png loads as the frame it saved", again ? "the pixels differ" : ImageFileError());

    DestroyImage(&again);
    DestroyImage(&shot);
    DestroyImage(&mirrored);
    DestroyImage(&loaded);
    DestroyImage(&sprite);
    display->Close();
    DestroyDisplayDXD3D(display);
    DestroyWindow(window);
    PumpMessages();
    std::printf("%s\n", failures == 0 ? "imagefile_host: passed" : "imagefile_host: FAILED");
    return failures == 0 ? 0 : 1;
}
