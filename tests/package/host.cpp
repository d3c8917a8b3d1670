// The smallest real host: open a window's display, draw one frame, check it; then
// text in both styles and the hostkit libraries.
// It runs from a fresh folder with no res/ in it, as an installed game would:
// the display finds the font sheets installed beside the library.
//   package_host SCRATCH.png   (an absolute path the hostkit check may write)
#include <d3ddisplay/IDisplay.h>
#include <d3ddisplay/Image.h>
#include <softdx/host.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

// The package asks its hosts for C++17 and no more (the headers need 17).
static_assert(__cplusplus == 201703L, "the package's targets raised the host's C++ standard");

namespace {

// Pixels of the rectangle that are not the background.
int InkIn(const softdx::Frame& frame, int left, int top, int right, int bottom, uint32_t background) {
    int ink = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) ink += frame.at(x, y) != background;
    return ink;
}

}  // namespace

bool DrawsInstalledText(IDisplay* display, HWND window);  // text.cpp
bool HostkitWorks(const char* scratchPng);                // hostkit.cpp
bool HeaderOnlyCompiles();                                // header_only.cpp

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] != '/') return std::puts("usage: package_host /ABSOLUTE/SCRATCH.png"), 2;
    char folder[] = "/tmp/package-host-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) return std::puts("no folder to run from"), 1;

    softdx::ResetPlatform();
    HWND window = softdx::CreateHostWindow(100, 100, 640, 480);
    IDisplay* display = CreateDisplayDXD3D();
    if (!display || display->OpenWindowed(window, 0) != 0) return std::puts("open failed"), 1;
    display->Clear(0xFF2040A0);
    display->BeginScreen();
    const int32_t drawn = display->DrawText(20, 20, "Hello \xD6\xD0\xCE\xC4", 0xFFFFFF00, 16);
    display->EndScreen();
    const softdx::Frame frame = softdx::CaptureWindow(window);
    uint32_t shown = frame.at(320, 240);
    const int ink = InkIn(frame, 20, 20, 20 + 10 * 8, 36, 0xFF2040A0);

    int failures = 0;
    for (int32_t index = 0; index < 4; ++index) {
        char path[4096];
        const int32_t length = GetFontSheetPath(display, index, path, sizeof path);
        std::printf("font sheet %d: %s\n", index, length > 0 ? path : "(not found)");
        if (length <= 0 || std::string(path).find("/share/d3ddisplay/res/") == std::string::npos) ++failures;
    }
    if (GetFontSheetPath(display, 4, nullptr, 0) != -1) ++failures;

    Image* image = CreateImage(4, 4, IMAGE_ARGB8888);
    DestroyImage(&image);
    bool text = DrawsInstalledText(display, window);
    bool hostkit = HostkitWorks(argv[1]) && HeaderOnlyCompiles();
    display->Close();
    DestroyDisplayDXD3D(display);
    if (chdir("/") != 0 || rmdir(folder) != 0) return std::printf("cannot remove %s\n", folder), 1;
    if (shown != 0xFF2040A0) return std::printf("window shows %08x\n", shown), 1;
    if (drawn != 0 || ink < 30) return std::printf("text not drawn (result %d, %d ink pixels)\n", drawn, ink), 1;
    if (failures) return std::puts("font sheets not reported from the installed package"), 1;
    if (!text || !hostkit) return 1;
    std::puts("package host: ok");
    return 0;
}
