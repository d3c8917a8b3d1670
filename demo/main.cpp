// demo/main.cpp: the demo host. It does what a game does with the display: make a
// window, open the display in it, run frames and close. Headless by default; the
// last frame of the picture screen is written to out/demo.png, that of the text
// screen to out/demo-text.png.
//
//   demo [--window] [--frames N] [--out PATH]
//   --window   also show the frames in a real window (needs SDL2 and a display)
#include <d3ddisplay/IDisplay.h>
#include <softdx/host.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "FrameWindow.h"
#include "PictureScene.h"
#include "TextScene.h"

namespace {

struct Options {
    bool window = false;
    int frames = 60;
    std::string out = "out/demo.png";
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--window")) {
            options.window = true;
        } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            options.frames = std::atoi(argv[++i]);
            if (options.frames < 1) return false;
        } else if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
            options.out = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

// A slow walk round the colour wheel, opaque.
uint32_t FrameColor(int frame, int frames) {
    float t = float(frame) / float(frames > 1 ? frames - 1 : 1);
    auto channel = [t](float phase) {
        float x = t * 3.0f + phase;
        x -= float(int(x / 3.0f)) * 3.0f;  // 0..3
        float level = x < 1.0f ? x : (x < 2.0f ? 2.0f - x : 0.0f);
        return uint32_t(level * 255.0f + 0.5f);
    };
    return 0xFF000000u | (channel(0.0f) << 16) | (channel(2.0f) << 8) | channel(1.0f);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: demo [--window] [--frames N] [--out PATH]\n");
        return 2;
    }

    softdx::ResetPlatform();
    HWND window = softdx::CreateHostWindow(192, 144, 640, 480);

    FrameWindow shown;
    if (options.window) {
        const softdx::DisplayMode desktop;
        if (!shown.Open(desktop.width, desktop.height))
            std::fprintf(stderr, "demo: no real window (SDL2 or a display missing); running headless\n");
    }

    IDisplay* display = CreateDisplayDXD3D();
    if (!display) return std::fprintf(stderr, "demo: no display\n"), 1;
    HRESULT opened = display->OpenWindowed(window, 0);
    if (opened != 0) {
        std::fprintf(stderr, "demo: open failed (%08x)\n", unsigned(opened));
        display->Close();
        DestroyDisplayDXD3D(display);
        return 1;
    }

    PictureScene pictures;
    if (!pictures.Create(display, "demo/assets"))
        std::fprintf(stderr, "demo: some pictures are missing (run from the project root)\n");

    for (int frame = 0; frame < options.frames; ++frame) {
        if (!shown.Pump()) break;
        display->Clear(FrameColor(frame, options.frames));
        if (display->BeginScreen() == 0) {
            pictures.Draw(display, frame, options.frames);
            display->EndScreen();
        }
    }
    pictures.Release(display);

    std::filesystem::path out(options.out);
    std::error_code ignored;
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ignored);
    bool saved = softdx::SavePng(softdx::CaptureWindow(window), out.string());

    // Then the text screen for as many frames; its last frame goes beside the
    // first as <out>-text.png.
    TextScene text;
    text.Create(display);
    for (int frame = 0; frame < options.frames; ++frame) {
        if (!shown.Pump()) break;
        display->Clear(0xFF101828);
        if (display->BeginScreen() == 0) {
            text.Draw(display, frame, options.frames);
            display->EndScreen();
        }
    }
    std::filesystem::path textOut = out;
    textOut.replace_filename(out.stem().string() + "-text" + out.extension().string());
    saved = softdx::SavePng(softdx::CaptureWindow(window), textOut.string()) && saved;

    HRESULT closed = display->Close();
    DestroyDisplayDXD3D(display);
    softdx::DestroyHostWindow(window);
    if (!saved) return std::fprintf(stderr, "demo: could not write %s\n", out.c_str()), 1;
    if (closed != 0) return std::fprintf(stderr, "demo: close failed (%08x)\n", unsigned(closed)), 1;
    std::printf("demo: %d frames of each screen, last frames in %s and %s\n", options.frames, out.c_str(),
                textOut.c_str());
    return 0;
}
