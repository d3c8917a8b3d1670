// screenshot: draws a frame with no screen at all and writes it as a PNG, the way a
// test or a server renders: softdx's capture of the window, turned into a display
// Image and saved with the image-file library, then read back to check it.
//   screenshot [OUT.png]   (default screenshot.png)
#include <d3ddisplay/IDisplay.h>
#include <d3ddisplay/ImageFile.h>
#include <softdx/host.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const char* out = argc > 1 ? argv[1] : "screenshot.png";
    softdx::ResetPlatform();
    HWND window = softdx::CreateHostWindow(0, 0, 320, 240);
    IDisplay* display = CreateDisplayDXD3D();
    HRESULT result = display->OpenWindowed(window, 320);  // mode 320: 320 x 320, the window shows 320 x 240 of it
    if (result != 0) return std::fprintf(stderr, "screenshot: cannot open: %s\n", D3DResultName(result)), 1;

    display->Clear(0xFF000000);
    if (display->BeginScreen() == 0) {
        for (int i = 0; i < 8; ++i) display->FillRect(i * 40, 0, 40, 200, 0xFF000000 | (0x1F << (i % 3 * 8)) * (i + 1));
        FloatPoint star[5] = {{160, 60}, {190, 150}, {110, 95}, {210, 95}, {130, 150}};
        display->FillPolygon(5, star, 0xC0FFFFFF);
        display->DrawText(8, 210, "softdx draws without a screen", 0xFFFFFFFF, 16);
        display->EndScreen();
    }
    softdx::Frame frame = softdx::CaptureWindow(window);
    display->Close();
    DestroyDisplayDXD3D(display);

    // A Frame holds 0xAARRGGBB words, the layout of IMAGE_ARGB8888.
    Image* image = CreateImage(frame.width, frame.height, IMAGE_ARGB8888);
    std::memcpy(image->pixels(), frame.pixels.data(), frame.pixels.size() * 4);
    if (!SaveImagePng(image, out)) return std::fprintf(stderr, "screenshot: %s\n", ImageFileError()), 1;
    Image* back = LoadImagePng(out, IMAGE_ARGB8888);
    if (!back) return std::fprintf(stderr, "screenshot: %s\n", ImageFileError()), 1;
    const bool same = std::memcmp(back->pixels(), image->pixels(), size_t(image->pitch) * image->height) == 0;
    DestroyImage(&back);
    DestroyImage(&image);
    std::printf("screenshot: wrote %s (%d x %d)%s\n", out, frame.width, frame.height,
                same ? "" : ", which reads back different");
    return same ? 0 : 1;
}
