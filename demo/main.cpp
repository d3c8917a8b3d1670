// demo/main.cpp: the demo's Linux host, d3ddisplay-demo. It does what a game's host does: makes a machine
// (softdx's desktop) and a window, opens the display on it, loads the scene's pictures from PNG files,
// runs frames, shows them in a real window on request, and closes. The scene itself (Scene.h) is
// platform-neutral; this file holds everything of the platform. See --help for the options.
#include <d3ddisplay/IDisplay.h>
#include <d3ddisplay/ImageFile.h>
#include <d3ddisplay/Window.h>
#include <softdx/host.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Options.h"
#include "PictureScene.h"
#include "Scene.h"
#include "TextScene.h"

namespace {

// This path is relative, so it resolves against the current folder. Run checks it before anything
// is opened, except for the text scene, which loads no pictures.
constexpr const char* kAssets = "demo/assets";
constexpr const char* kFontSheets[] = {"GBK12.bmp", "GBK16.bmp", "GBK12Y.bmp",
                                       "GBK16Y.bmp"};  // as the display numbers them

// Returns 1 so that a caller can write "return Fail(...)" and have the message and the exit code
// in one statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "d3ddisplay-demo: %s\n", message.c_str());
    return 1;
}

// The three scenes behind one face: the game, and the two feature sheets.
struct AnyScene {
    // Selects the scene in Create, Draw and Release, and must be exactly "game", "pictures" or
    // "text". The methods test it in different orders with different fallbacks: Create treats any
    // other name as the game, while Draw would send it to the pictures.
    std::string name;
    GameScene game;
    PictureScene pictures;
    TextScene text;

    // On failure this returns false with the reason in error, and the caller still calls Release,
    // so the scenes' Release has to cope with one that was only partly made.
    bool Create(IDisplay* display, std::string& error) {
        if (name == "text") {
            text.Create(display);
            return true;
        }
        if (name == "pictures") {
            if (pictures.Create(display, kAssets)) return true;
            error = std::string("cannot load the pictures of the feature sheet from ") + kAssets;
            return false;
        }
        // All slots start null because a failed load stops the loop early, and the cleanup below
        // still walks the whole array.
        Image* images[kSceneImageCount] = {};
        bool loaded = true;
        for (int i = 0; i < kSceneImageCount && loaded; ++i) {
            const std::string path = std::string(kAssets) + "/" + kSceneImageFiles[i].name;
            images[i] = LoadImagePng(path.c_str(), kSceneImageFiles[i].format);
            // Clearing loaded ends the loop, so error keeps the message of the first picture that
            // failed.
            if (!images[i]) error = ImageFileError(), loaded = false;
        }
        // The short circuit keeps the game from being created from an incomplete set of images.
        loaded = loaded && game.Create(display, images, error);
        // The images are needed only while game.Create runs. They are destroyed here on success
        // and on failure alike.
        for (Image*& image : images) DestroyImage(&image);
        return loaded;
    }
    void Draw(IDisplay* display, int frame, int frames, double lastFrameMs) {
        // The game returns before the Clear below, which serves only the two feature sheets.
        if (name == "game") return game.Draw(display, frame, lastFrameMs);
        display->Clear(name == "text" ? 0xFF101828 : 0xFF203060);
        if (name == "text") text.Draw(display, frame, frames);
        else pictures.Draw(display, frame, frames);
    }
    void Release(IDisplay* display) {
        if (name == "game") game.Release(display);
        if (name == "pictures") pictures.Release(display);
    }
};

// The screen-size area of what the display shows: the window's client area, or in full screen the
// top-left of the desktop.
softdx::Frame Shot(HWND window, bool fullscreen, int width, int height) {
    if (!fullscreen) return softdx::CaptureWindow(window);
    const softdx::Frame screen = softdx::CaptureScreen();
    softdx::Frame shot;
    // The smaller of the two sizes keeps the row copies inside the captured desktop when the mode
    // is larger than it.
    shot.width = std::min(width, screen.width);
    shot.height = std::min(height, screen.height);
    shot.pixels.resize(size_t(shot.width) * shot.height);
    // Rows are copied one by one because the two widths differ. With an 800 wide mode on a 1024
    // wide desktop, row 1 is read from pixel 1024 and written to pixel 800.
    for (int y = 0; y < shot.height; ++y)
        std::copy_n(&screen.pixels[size_t(y) * screen.width], shot.width, &shot.pixels[size_t(y) * shot.width]);
    return shot;
}

// Takes a copy, so sorting leaves the caller's frame order alone. An even count averages the
// middle two: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives 2.5.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Run(const DemoOptions& options) {
    if (options.scene != "text" && !std::filesystem::is_directory(kAssets))
        return Fail(std::string("cannot find the pictures in ") + kAssets + "/ (run the demo from the project root)");

    // The output folder first: a run that cannot save should say so before it starts, not after.
    const std::filesystem::path out(options.out);
    std::error_code made;
    std::filesystem::create_directories(out, made);
    if (!std::filesystem::is_directory(out))
        return Fail("cannot make the output folder " + options.out + (made ? ": " + made.message() : std::string()));
    const std::filesystem::path probe = out / ".d3ddisplay-demo-probe";
    if (std::FILE* file = std::fopen(probe.c_str(), "wb")) {
        std::fclose(file);
        std::filesystem::remove(probe, made);
    } else {
        return Fail("cannot write into the output folder " + options.out);
    }

    softdx::ResetPlatform({options.desktopWidth, options.desktopHeight, options.desktopBits});
    if (options.threads > 0) softdx::SetThreadCount(options.threads);
    int width = 0, height = 0;
    ModeSize(options.mode, width, height);
    // A window centred on the desktop; full screen takes the whole desktop.
    HWND window = options.fullscreen ? softdx::CreateHostWindow(0, 0, options.desktopWidth, options.desktopHeight)
                                     : softdx::CreateHostWindow((options.desktopWidth - width) / 2,
                                                                (options.desktopHeight - height) / 2, width, height);

    IDisplay* display = CreateDisplayDXD3D();
    if (!display) return Fail("no memory for the display");
    auto shutDown = [&]() {
        const HRESULT closed = display->Close();
        DestroyDisplayDXD3D(display);
        softdx::DestroyHostWindow(window);
        return closed;
    };
    const HRESULT opened = options.fullscreen ? display->OpenFullScreen(window, options.mode)
                                              : display->OpenWindowed(window, options.mode);
    if (opened != 0) {
        shutDown();
        return Fail(std::string("the display did not open (") + D3DResultName(opened) + ")");
    }
    // The display opens without its font sheets (text then draws nothing); a demo without text is broken.
    for (int32_t i = 0; i < 4; ++i)
        if (GetFontSheetPath(display, i, nullptr, 0) <= 0) {
            shutDown();
            return Fail(std::string("the display found no font sheet ") + kFontSheets[i] +
                        " (it looks in res/ under the current folder, then beside the installed library; run the demo "
                        "from the project root)");
        }
    display->SetSmoothFilter(options.smooth);

    AnyScene scene;
    scene.name = options.scene;
    scene.game.SetSmoothSprites(options.smooth);
    std::string error;
    if (!scene.Create(display, error)) {
        scene.Release(display);
        shutDown();
        return Fail(error);
    }

    RealWindow* shown = nullptr;
    if (options.window) {
        WindowOptions look;
        look.title = "d3ddisplay demo";
        look.maxFps = 60;  // the animation is made for 60 frames a second, with or without vsync
        shown = OpenRealWindow(window, &look);
        if (!shown) {
            const std::string why = RealWindowError();
            scene.Release(display);
            shutDown();
            return Fail("no real window for --window: " + why +
                        " (is DISPLAY set to a running X server? without --window the demo runs headless)");
        }
    }
    // The window's events; false once the user closed it or pressed Escape.
    auto keepGoing = [&shown]() {
        WindowEvent event;
        while (shown && PollWindowEvent(shown, &event))
            if (event.type == WINDOW_EVENT_CLOSE ||
                (event.type == WINDOW_EVENT_KEY_DOWN && event.key == WINDOW_KEY_ESCAPE))
                return false;
        return true;
    };

    std::vector<double> times;
    int64_t drawCalls = 0, glyphs = 0;
    int losses = 0, written = 0, frame = 0;
    double lastMs = 0;
    bool stopped = false;
    std::string failure;
    for (; options.frames == 0 || frame < options.frames; ++frame) {
        if (!keepGoing()) {
            stopped = true;
            break;
        }
        if (options.loseEvery > 0 && frame > 0 && frame % options.loseEvery == 0) {
            softdx::LoseSurfaces();
            ++losses;
        }
        // The capture starts at the next present: the end of the frame before the first one asked for.
        if (!options.capture.empty() && frame + 2 == options.captureFirst &&
            !softdx::StartCapture(options.capture.c_str(), options.captureCount)) {
            failure = "cannot write the capture " + options.capture;
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const HRESULT began = display->BeginScreen();
        if (began != 0) {
            failure = "frame " + std::to_string(frame) + " could not begin (" + D3DResultName(began) + ")" +
                      (losses ? ": the surfaces were not rebuilt" : "");
            break;
        }
        scene.Draw(display, frame, options.frames, lastMs);
        display->EndScreen();
        lastMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        times.push_back(lastMs);
        drawCalls += scene.game.DrawCalls();
        glyphs += scene.game.Glyphs();
        if (options.every > 0 && (frame + 1) % options.every == 0) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%05d.png", frame + 1);
            if (!softdx::SavePng(Shot(window, options.fullscreen, width, height), (out / name).string())) {
                failure = "cannot write " + (out / name).string();
                break;
            }
            ++written;
        }
    }
    const std::filesystem::path last = out / "demo.png";
    const bool drewAny = !times.empty();
    if (failure.empty() && drewAny && !softdx::SavePng(Shot(window, options.fullscreen, width, height), last.string()))
        failure = "cannot write " + last.string();
    // A run of a given length in a window keeps its last frame up until the user is done with it.
    if (failure.empty() && options.window && !stopped)
        while (keepGoing()) std::this_thread::sleep_for(std::chrono::milliseconds(15));

    CloseRealWindow(shown);
    scene.Release(display);
    const HRESULT closed = shutDown();
    if (!failure.empty()) return Fail(failure);
    if (closed != 0) return Fail(std::string("the display did not close cleanly (") + D3DResultName(closed) + ")");

    const int frames = int(times.size());
    std::printf("d3ddisplay-demo: %d frames of the %s scene, %d x %d %s on a %dx%dx%d desktop, %d drawing thread%s\n",
                frames, options.scene.c_str(), width, height, options.fullscreen ? "full screen" : "in a window",
                options.desktopWidth, options.desktopHeight, options.desktopBits, softdx::ThreadCount(),
                softdx::ThreadCount() == 1 ? "" : "s");
    if (frames > 0) {
        std::printf("  frame time: median %.2f ms, worst %.2f ms%s\n", Median(times),
                    *std::max_element(times.begin(), times.end()),
                    options.window ? " (the window holds it to 60 a second)" : "");
        if (options.scene == "game")
            std::printf("  per frame: %lld drawing calls, %lld glyphs\n", (long long)(drawCalls / frames),
                        (long long)(glyphs / frames));
    }
    if (losses) std::printf("  surfaces lost and rebuilt: %d times\n", losses);
    if (drewAny) std::printf("  last frame: %s\n", last.c_str());
    else std::printf("  no frame drawn, no PNG written\n");
    if (written) std::printf("  and %d more: %s/frame-*.png\n", written, options.out.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    DemoOptions options;
    // A code of 0 or more is the exit code of a run that ends at the options; a negative one means
    // carry on.
    if (const int code = ParseDemoOptions(argc, argv, options); code >= 0) return code;
    return Run(options);
}
