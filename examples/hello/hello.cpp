// hello: a whole host in one page. It opens a display on a softdx window, draws a
// picture and a line of text, and checks and saves what the window shows.
#include <d3ddisplay/IDisplay.h>
#include <d3ddisplay/Utf8.h>
#include <softdx/host.h>  // Linux: the machine softdx simulates

#include <cstdio>

int main() {
    softdx::ResetPlatform();  // a 1024 x 768 x 32 desktop, no windows
    HWND window = softdx::CreateHostWindow(100, 100, 640, 480);
    IDisplay* display = CreateDisplayDXD3D();
    HRESULT result = display->OpenWindowed(window, 0);  // mode 0: 640 x 480, fits the window
    if (result != 0) return std::fprintf(stderr, "hello: cannot open: %s\n", D3DResultName(result)), 1;

    // A 64 x 64 picture, opaque orange with a transparent hole; the display keeps its own copy.
    Image* image = CreateImage(64, 64, IMAGE_ARGB8888);
    auto* pixels = reinterpret_cast<uint32_t*>(image->pixels());
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pixels[y * 64 + x] = (x - 32) * (x - 32) + (y - 32) * (y - 32) < 100 ? 0 : 0xFFFF8000;
    int32_t picture = display->CreatePicture(image);
    DestroyImage(&image);

    char text[64];
    Utf8ToGbk("Hello, \xE4\xB8\x96\xE7\x95\x8C", text, sizeof text);  // "Hello, 世界": the display draws GBK

    display->Clear(0xFF000040);  // every frame: Clear, BeginScreen, draw, EndScreen
    if (display->BeginScreen() == 0) {
        display->DrawPicture(100, 100, picture, 0, 0xFFFFFFFF);  // flags 0: alpha blending
        display->DrawText(20, 20, text, 0xFFFFFF00, 16);
        display->EndScreen();  // presents the frame into the window
    }

    softdx::Frame frame = softdx::CaptureWindow(window);
    bool ok = frame.at(110, 110) == 0xFFFF8000 && frame.at(132, 132) == 0xFF000040;
    softdx::SavePng(frame, "hello.png");
    display->Close();  // releases the pictures and the device
    DestroyDisplayDXD3D(display);
    std::printf("hello: %s, wrote hello.png\n", ok ? "the window shows the frame" : "unexpected pixels");
    return ok ? 0 : 1;
}
