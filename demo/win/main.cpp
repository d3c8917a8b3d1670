// demo/win/main.cpp: the demo's Windows host, d3ddisplay-demo.exe. It does what a Windows game does: makes
// a window, opens the display in it (or full screen), loads the scene's pictures, runs frames from its
// message loop and closes. It links d3ddisplay.dll and d3ddisplay-imagefile.dll (its pictures and the frame
// it writes are PNG files) through their import libraries. The scene is the same platform-neutral
// demo/Scene.cpp the Linux host draws.
//   d3ddisplay-demo [--frames N] [--mode M] [--fullscreen] [--out DIR]
// Without --frames it runs until the window is closed or Esc is pressed. With --out it writes the last
// frame, read back from the window, to DIR\last-frame.png.
#include "Win32Window.h"  // first: windows.h before the display's header

#include <d3ddisplay/IDisplay.h>
#include <d3ddisplay/ImageFile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../Scene.h"

namespace {

struct Options {
    int frames = 0;  // 0: until closed
    int mode = 1;
    bool fullScreen = false;
    std::string out;
};

const char kUsage[] =
    "usage: d3ddisplay-demo [--frames N] [--mode M] [--fullscreen] [--out DIR]\n"
    "  --frames N     run N frames and exit (default: until the window is closed or Esc)\n"
    "  --mode M       0: 640x480, 1: 800x600 (default), 2: 1024x768\n"
    "  --fullscreen   open the display full screen instead of in the window\n"
    "  --out DIR      write the last frame to DIR\\last-frame.png\n"
    "It finds res\\ (the font sheets) and assets\\ (its pictures) in the current folder or beside it.\n";

// GNU style: --name VALUE or --name=VALUE. -1 to run, else the exit code.
int ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], value;
        size_t eq = arg.find('=');
        if (eq != std::string::npos) value = arg.substr(eq + 1), arg.resize(eq);
        bool takesValue = arg == "--frames" || arg == "--mode" || arg == "--out";
        if (takesValue && eq == std::string::npos) {
            if (i + 1 >= argc)
                return std::fprintf(stderr, "d3ddisplay-demo: %s needs a value\n%s", arg.c_str(), kUsage), 2;
            value = argv[++i];
        }
        char* end = nullptr;
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--frames") {
            options.frames = int(std::strtol(value.c_str(), &end, 10));
            if (*end || value.empty() || options.frames < 1)
                return std::fprintf(stderr, "d3ddisplay-demo: --frames '%s' is not a count above 0\n", value.c_str()),
                       2;
        } else if (arg == "--mode") {
            options.mode = int(std::strtol(value.c_str(), &end, 10));
            if (*end || value.empty() || options.mode < 0 || options.mode > 2)
                return std::fprintf(stderr, "d3ddisplay-demo: --mode '%s' is not 0, 1 or 2\n", value.c_str()), 2;
        } else if (arg == "--fullscreen") {
            options.fullScreen = true;
        } else if (arg == "--out") {
            options.out = value;
        } else {
            return std::fprintf(stderr, "d3ddisplay-demo: unknown option '%s'\n%s", argv[i], kUsage), 2;
        }
    }
    return -1;
}

bool quit = false;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: return 1;  // the display owns every pixel of the client area
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) PostMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_CLOSE: quit = true; return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND OpenWindow(int width, int height, bool fullScreen) {
    DWORD style = fullScreen ? WS_POPUP : WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame = {0, 0, width, height};  // the client area is the screen size
    AdjustWindowRect(&frame, style, FALSE);
    return OpenShownWindow(WindowProc, "d3ddisplay_demo", "d3ddisplay demo", style, fullScreen ? 0 : CW_USEDEFAULT,
                           fullScreen ? 0 : CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top);
}

// The shown frame, top-left screen-size corner of the window (or of the screen in full screen), as RGBA.
bool ReadFrame(HWND window, bool fullScreen, int width, int height, std::vector<uint32_t>& pixels) {
    HDC source = GetDC(fullScreen ? nullptr : window);
    const bool ok = CopyPixels(source, 0, 0, width, height, pixels);
    ReleaseDC(fullScreen ? nullptr : window, source);
    for (uint32_t& pixel : pixels) pixel |= 0xFF000000u;  // 0xAARRGGBB, as an ARGB8888 Image holds it
    return ok;
}

// The frame as a PNG file, through an Image.
bool SaveFrame(const std::vector<uint32_t>& pixels, int width, int height, const std::string& path) {
    Image* image =
        pixels.size() == size_t(width) * size_t(height) ? CreateImage(width, height, IMAGE_ARGB8888) : nullptr;
    if (image) std::memcpy(image->pixels(), pixels.data(), pixels.size() * 4);
    const bool saved = image && SaveImagePng(image, path.c_str());
    DestroyImage(&image);
    return saved;
}

// The pictures' folder: assets\ of the current directory, then assets\ beside the exe (the release
// layout), then demo\assets (running in the source tree).
std::string FindAssets() {
    char exe[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string beside = length > 0 && length < MAX_PATH ? std::string(exe, length) : std::string();
    beside = beside.substr(0, beside.find_last_of("\\/") + 1) + "assets";
    for (const std::string& folder : {std::string("assets"), beside, std::string("demo\\assets")}) {
        std::string probe = folder + "\\" + kSceneImageFiles[0].name;
        if (GetFileAttributesA(probe.c_str()) != INVALID_FILE_ATTRIBUTES) return folder;
    }
    return "assets";
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "d3ddisplay-demo: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (int code = ParseOptions(argc, argv, options); code >= 0) return code;
    const int widths[] = {640, 800, 1024}, heights[] = {480, 600, 768};
    const int width = widths[options.mode], height = heights[options.mode];

    HWND window = OpenWindow(width, height, options.fullScreen);
    if (!window) return Fail("cannot create the window (error " + std::to_string(GetLastError()) + ")");
    IDisplay* display = CreateDisplayDXD3D();
    if (!display) return Fail("no display");
    HRESULT opened = options.fullScreen ? display->OpenFullScreen(window, options.mode)
                                        : display->OpenWindowed(window, options.mode);
    char hex[16];
    if (opened != 0) {
        std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(opened));
        display->Close();
        DestroyDisplayDXD3D(display);
        return Fail(std::string("cannot open the display (") + hex + "): is DirectX 6 or later installed?");
    }

    // The display opens without its font sheets and then draws no text: say so.
    const char* sheetNames[] = {"GBK12.bmp", "GBK16.bmp", "GBK12Y.bmp", "GBK16Y.bmp"};
    std::string sheets;
    for (int32_t i = 0; i < 4; ++i) {
        char path[MAX_PATH] = {};
        if (GetFontSheetPath(display, i, path, sizeof path) > 0) sheets = path;
        else
            std::fprintf(stderr,
                         "d3ddisplay-demo: res\\%s not found (in the current folder or beside the DLL): "
                         "its text will not show\n",
                         sheetNames[i]);
    }

    // The scene's pictures, each in the format it asks for; the images go once the pictures are made.
    std::string assets = FindAssets(), error;
    Image* images[kSceneImageCount] = {};
    bool loaded = true;
    for (int i = 0; i < kSceneImageCount && loaded; ++i)
        if (!(images[i] = LoadImagePng((assets + "\\" + kSceneImageFiles[i].name).c_str(), kSceneImageFiles[i].format)))
            loaded = false, error = ImageFileError();
    GameScene scene;
    loaded = loaded && scene.Create(display, images, error);
    for (Image*& image : images) DestroyImage(&image);
    if (!loaded) {
        scene.Release(display);
        display->Close();
        DestroyDisplayDXD3D(display);
        return Fail(error);
    }

    LARGE_INTEGER frequency, before, after;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&before);
    double lastMs = 0;
    int frame = 0;
    for (; !quit && (options.frames == 0 || frame < options.frames); ++frame) {
        PumpMessages();
        if (display->BeginScreen() == 0) {
            scene.Draw(display, frame, lastMs);
            display->EndScreen();
        }
        QueryPerformanceCounter(&after);
        lastMs = double(after.QuadPart - before.QuadPart) * 1000.0 / double(frequency.QuadPart);
        before = after;
        if (options.frames == 0 && lastMs < 16.0) Sleep(DWORD(16.0 - lastMs));  // about 60 frames a second
    }

    // The last present may still be on its way to the screen: read until two reads agree.
    bool saved = true;
    if (!options.out.empty()) {
        std::vector<uint32_t> shown, previous;
        for (int tries = 0; tries < 200; ++tries) {
            PumpMessages();
            if (ReadFrame(window, options.fullScreen, width, height, shown) && shown == previous) break;
            previous = shown;
            Sleep(5);
        }
        CreateDirectoryA(options.out.c_str(), nullptr);
        std::string path = options.out + "\\last-frame.png";
        saved = SaveFrame(shown, width, height, path);
        if (!saved) std::fprintf(stderr, "d3ddisplay-demo: cannot write %s: %s\n", path.c_str(), ImageFileError());
    }

    scene.Release(display);
    HRESULT closed = display->Close();
    DestroyDisplayDXD3D(display);
    DestroyWindow(window);
    if (closed != 0) {
        std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(closed));
        return Fail(std::string("close failed (") + hex + ")");
    }
    if (!saved) return 1;
    std::printf("d3ddisplay-demo: %d frames%s%s; font sheets from %s\n", frame, options.out.empty() ? "" : ", last in ",
                options.out.empty() ? "" : (options.out + "\\last-frame.png").c_str(),
                sheets.empty() ? "nowhere" : sheets.substr(0, sheets.find_last_of('\\')).c_str());
    return 0;
}
