// The smallest real host: open a window's display, draw one frame, check it; then text
// from the installed sheets and the hostkit libraries.
//   package_host [SCRATCH.png]   run in the folder that holds the installed res/
#include <d3ddisplay/IDisplay.h>
#include <d3ddisplay/Image.h>
#include <softdx/host.h>

#include <cstdio>

bool DrawsInstalledText(IDisplay* display, HWND window);  // text.cpp
bool HostkitWorks(const char* scratchPng);                 // hostkit.cpp
bool HeaderOnlyCompiles();                                 // header_only.cpp

int main(int argc, char** argv) {
    softdx::ResetPlatform();
    HWND window = softdx::CreateHostWindow(100, 100, 640, 480);
    IDisplay* display = CreateDisplayDXD3D();
    if (!display || display->OpenWindowed(window, 0) != 0) return std::puts("open failed"), 1;
    display->Clear(0xFF2040A0);
    display->BeginScreen();
    display->EndScreen();
    uint32_t shown = softdx::CaptureWindow(window).at(320, 240);
    Image* image = CreateImage(4, 4, IMAGE_ARGB8888);
    DestroyImage(&image);
    bool text = DrawsInstalledText(display, window);
    bool hostkit = HostkitWorks(argc > 1 ? argv[1] : "package-host.png") && HeaderOnlyCompiles();
    display->Close();
    DestroyDisplayDXD3D(display);
    if (shown != 0xFF2040A0) return std::printf("window shows %08x\n", shown), 1;
    if (!text || !hostkit) return 1;
    std::puts("package host: ok");
    return 0;
}
