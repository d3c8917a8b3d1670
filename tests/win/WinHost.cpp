// tests/win/WinHost.cpp: the Windows host. Loads d3ddisplay.dll as a game would
// (LoadLibrary, GetProcAddress), opens the display windowed on a real window,
// draws every conformance scene and reads each presented frame back from the
// window with GDI into a DIB section, writing it as <out>/<scene>.bmp.
//   win_host.exe <out dir> [scene ...]      (all scenes when none is named)
// Reading back goes through the window's device context by default; with
// D3D_CAPTURE=screen it copies the client area from the screen instead. With
// D3D_FULLSCREEN=1 the display opens full screen (exclusive, flip chain) and the
// frames are read from the screen's top-left corner.
// A present reaches the screen some time after EndScreen returns (under Wine, when
// X has drawn it), so the host never sleeps for a fixed time: before each scene it
// presents a marker frame that no scene draws and waits until it is shown, then
// draws the scene and waits until the marker is gone and two reads agree.
#include "Win32Window.h"  // first: windows.h before the display's headers

#include "Scenes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) return 1;  // the display owns every pixel of the client area
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND OpenWindow() {
    // A popup has no frame, so its client area is the whole window at the screen's origin.
    return OpenShownWindow(WindowProc, "d3ddisplay_win_host", "d3ddisplay conformance", WS_POPUP, 0, 0, kSceneWidth,
                           kSceneHeight);
}

// The client area as it is shown now.
bool ReadClientArea(HWND window, bool fromScreen, bool fullScreen, FramePixels& frame) {
    RECT client;
    GetClientRect(window, &client);
    int width = client.right - client.left, height = client.bottom - client.top;
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    if (fullScreen) {  // the display draws the screen size at the top-left of the flip chain
        width = kSceneWidth, height = kSceneHeight;
        origin = {0, 0};
    }
    HDC source = GetDC(fromScreen ? nullptr : window);
    std::vector<uint32_t> pixels;
    const bool ok = CopyPixels(source, fromScreen ? origin.x : 0, fromScreen ? origin.y : 0, width, height, pixels);
    ReleaseDC(fromScreen ? nullptr : window, source);
    if (!pixels.empty()) {
        frame.width = width, frame.height = height;
        frame.pixels = std::move(pixels);
        for (uint32_t& p : frame.pixels) p |= 0xFF000000u;
    }
    return ok;
}

struct Capture {
    HWND window;
    bool fromScreen, fullScreen;
    bool Read(FramePixels& frame) const {
        PumpMessages();
        return ReadClientArea(window, fromScreen, fullScreen, frame);
    }
};

// Polls the shown frame until `done` says so or `milliseconds` pass.
template <class Done>
bool WaitForFrame(const Capture& capture, DWORD milliseconds, FramePixels& frame, Done done) {
    DWORD start = GetTickCount();
    do {
        if (capture.Read(frame) && done(frame)) return true;
        Sleep(1);  // a poll, not a wait for something: give X and Wine's threads the CPU
    } while (GetTickCount() - start < milliseconds);
    return false;
}

// Presents the marker until it shows: the first presents after a window is mapped
// or a mode is set may be lost, so it is drawn again every half second.
bool ShowMarker(IDisplay& display, const Capture& capture, FramePixels& frame) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        PresentMarker(display);
        if (WaitForFrame(capture, 500, frame, IsMarker)) return true;
    }
    return false;
}

// Draws a scene and reads its frame back: the marker gone and two reads equal.
bool DrawAndRead(IDisplay& display, const ImageFunctions& images, const Scene& scene, const Capture& capture,
                 FramePixels& frame) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!ShowMarker(display, capture, frame)) return false;
        scene.draw(display, images);
        FramePixels previous;
        bool shown = WaitForFrame(capture, 2000, frame, [&](const FramePixels& now) {
            if (IsMarker(now)) return false;
            bool settled = now.pixels == previous.pixels;
            previous = now;
            return settled;
        });
        if (shown) return true;
    }
    return false;
}

template <class Function>
bool Lookup(HMODULE module, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (!function) std::fprintf(stderr, "d3ddisplay.dll exports no %s\n", name);
    return function != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: win_host <out dir> [scene ...]\n");
        return 2;
    }
    std::string out = argv[1];
    CreateDirectoryA(out.c_str(), nullptr);
    const char* captureSwitch = std::getenv("D3D_CAPTURE");
    const char* fullScreenSwitch = std::getenv("D3D_FULLSCREEN");
    bool fullScreen = fullScreenSwitch && std::strcmp(fullScreenSwitch, "1") == 0;
    bool fromScreen = fullScreen || (captureSwitch && std::strcmp(captureSwitch, "screen") == 0);

    HMODULE module = LoadLibraryA("d3ddisplay.dll");
    if (!module) {
        std::fprintf(stderr, "LoadLibrary(d3ddisplay.dll) failed: %lu\n", GetLastError());
        return 1;
    }
    IDisplay* (*createDisplay)() = nullptr;
    void (*destroyDisplay)(IDisplay*) = nullptr;
    ImageFunctions images;
    if (!Lookup(module, "CreateDisplayDXD3D", createDisplay) ||
        !Lookup(module, "DestroyDisplayDXD3D", destroyDisplay) || !Lookup(module, "CreateImage", images.create) ||
        !Lookup(module, "DestroyImage", images.destroy))
        return 1;

    HWND window = OpenWindow();
    if (!window) {
        std::fprintf(stderr, "CreateWindow failed: %lu\n", GetLastError());
        return 1;
    }
    IDisplay* display = createDisplay();
    HRESULT opened = !display     ? E_FAIL
                     : fullScreen ? display->OpenFullScreen(window, kSceneMode)
                                  : display->OpenWindowed(window, kSceneMode);
    if (opened != 0) {
        std::fprintf(stderr, "Open%s failed: 0x%08lx\n", fullScreen ? "FullScreen" : "Windowed",
                     static_cast<unsigned long>(opened));
        return 1;
    }

    Capture capture{window, fromScreen, fullScreen};
    int failures = 0;
    for (const Scene& scene : Scenes()) {
        bool wanted = argc == 2;
        for (int i = 2; i < argc; ++i) wanted = wanted || std::strcmp(argv[i], scene.name) == 0;
        if (!wanted) continue;
        FramePixels frame;
        std::string path = out + "\\" + scene.name + ".bmp";
        if (!DrawAndRead(*display, images, scene, capture, frame)) {
            // What was shown instead, to see why.
            WriteFrameBmp(out + "\\" + scene.name + "-shown.bmp", frame);
            std::fprintf(stderr, "%s: the frame did not show (or the marker before it); %s-shown.bmp has what did\n",
                         scene.name, scene.name);
            ++failures;
            continue;
        }
        if (!WriteFrameBmp(path, frame)) {
            std::fprintf(stderr, "%s: could not write %s\n", scene.name, path.c_str());
            ++failures;
            continue;
        }
        std::printf("%s\n", scene.name);
    }

    HRESULT closed = display->Close();
    if (closed != 0) std::fprintf(stderr, "Close returned 0x%08lx\n", static_cast<unsigned long>(closed));
    destroyDisplay(display);
    // The window goes before the module: DirectDraw may still have its hands on
    // the window's procedure, and that code leaves with the module.
    DestroyWindow(window);
    PumpMessages();
    FreeLibrary(module);
    return failures == 0 ? 0 : 1;
}
