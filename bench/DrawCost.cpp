// bench/DrawCost.cpp: the module's own cost per draw, to be counted under
// callgrind (bench/draw-cost runs it). A display at mode 1 on softdx, with
// softdx's pixel work switched off (SetSkipPixels), so that what is counted is
// the road from IDisplay to the pixels: the module's state filtering and quad
// building, softdx's call gate, state and shader choice, and recording.
//
// Under callgrind (started with --collect-atstart=no) the program collects only
// the measured draws, after a warm-up, and dumps each kind on its own, named
// "DrawPicture" and "glyph"; it prints how many draws each dump holds. Without
// valgrind the requests do nothing.
//   bench_drawcost [--frames N]    (run from the project root: the text needs res/)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <d3ddisplay/IDisplay.h>
#include <softdx/host.h>

#include "Scenes.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

namespace {

constexpr int kSprites = 64;    // one-tile 32 x 32 pictures per frame, as in S1
constexpr int kRuns = 250;      // text runs per frame, as in S4
constexpr int kRunLength = 20;  // characters per run, all double-byte

struct Scene {
    IDisplay* display = nullptr;
    int32_t pictures[2] = {};
    std::vector<int32_t> x, y;
    std::vector<std::string> runs;
};

// One frame's kSprites DrawPicture calls of two 32 x 32 pictures in turn (a texture
// change at every draw, as sprites of many kinds give) at random places.
void MeasurePictures(Scene& scene) {
    for (int i = 0; i < kSprites; ++i)
        scene.display->DrawPicture(scene.x[size_t(i)], scene.y[size_t(i)], scene.pictures[i % 2], 0, 0xFFFFFFFF);
}

// One frame's kRuns DrawText runs of kRunLength characters at size 12.
void MeasureGlyphs(Scene& scene) {
    for (int i = 0; i < kRuns; ++i)
        scene.display->DrawText(scene.x[size_t(i) % kSprites], 20 + (i % 36) * 16, scene.runs[size_t(i)].c_str(),
                                0xFFFFFF00, 12);
}

// Frames of one kind; when `counted`, only the draws between BeginScreen and
// EndScreen are collected, and dumped under `name` at the end.
void Frames(Scene& scene, int frames, void (*draws)(Scene&), const char* name = nullptr) {
    if (name) CALLGRIND_ZERO_STATS;
    for (int f = 0; f < frames; ++f) {
        scene.display->BeginScreen();
        if (name) CALLGRIND_TOGGLE_COLLECT;
        draws(scene);
        if (name) CALLGRIND_TOGGLE_COLLECT;
        scene.display->EndScreen();
    }
    if (name) CALLGRIND_DUMP_STATS_AT(name);
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 20;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: bench_drawcost [--frames N]\n");
            return 0;
        } else {
            std::fprintf(stderr, "bench_drawcost: unknown argument '%s'\n", argv[i]);
            return 2;
        }
    }
    if (frames < 1) {
        std::fprintf(stderr, "bench_drawcost: --frames wants a count of at least 1\n");
        return 2;
    }

    softdx::ResetPlatform();
    HWND window = softdx::CreateHostWindow(0, 0, 800, 600);
    Scene scene;
    scene.display = CreateDisplayDXD3D();
    if (scene.display->OpenWindowed(window, 1) != 0) {
        std::fprintf(stderr, "bench_drawcost: the display did not open\n");
        return 1;
    }
    for (int32_t& picture : scene.pictures) {
        Image* image = CreateImage(32, 32, IMAGE_ARGB8888);
        std::memset(image->pixels(), 0x80, size_t(image->pitch) * 32);
        picture = scene.display->CreatePicture(image);
        DestroyImage(&image);
    }

    bench::XorShift rng{1};
    for (int i = 0; i < kSprites; ++i) {
        scene.x.push_back(int32_t(rng.next() % 768));
        scene.y.push_back(int32_t(rng.next() % 568));
    }
    // GB2312 level-1 characters (rows 0xB0.., cells 0xA1..0xFE), in turn.
    for (int i = 0; i < kRuns; ++i) {
        std::string run;
        for (int c = 0; c < kRunLength; ++c) {
            const int k = (i * kRunLength + c) % (10 * 94);
            run += char(0xB0 + k / 94);
            run += char(0xA1 + k % 94);
        }
        scene.runs.push_back(run);
    }

    softdx::SetSkipPixels(true);
    // Warm (glyphs cached, states set, arenas grown), then measured.
    Frames(scene, 2, MeasurePictures);
    Frames(scene, 2, MeasureGlyphs);
    Frames(scene, frames, MeasurePictures, "DrawPicture");
    Frames(scene, frames, MeasureGlyphs, "glyph");
    std::printf("DrawPicture %d\n", frames * kSprites);
    std::printf("glyph %d\n", frames * kRuns * kRunLength);

    scene.display->Close();
    DestroyDisplayDXD3D(scene.display);
    return 0;
}
