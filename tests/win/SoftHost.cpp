// tests/win/SoftHost.cpp: the Linux twin of win_host. It draws the same scenes
// through the same module on softdx and writes the same frame files, and it
// compares two sets of frames.
//   soft_host draw <out dir> [scene ...]       (D3D_FULLSCREEN=1: open full screen)
//   soft_host compare <softdx dir> <other dir> <diff dir> [tolerance]
// compare prints one row per scene: pixels whose largest channel difference
// exceeds the tolerance, how many of those are only shifted (the other frame has
// the colour one pixel away), pixels that differ at all, the largest difference
// and the box of the differences that are not shifts. For each scene over
// tolerance it writes
// <scene>-softdx.png, <scene>-other.png and <scene>-diff.png (differences over
// the tolerance red, or orange where the other frame has the colour one pixel
// away; within the tolerance yellow; over a dimmed copy of the softdx frame)
// and lists the first differing pixels.
#include "Scenes.h"

#include <softdx/host.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

int Draw(const std::string& out, int argc, char** argv) {
    std::filesystem::create_directories(out);
    softdx::ResetPlatform();
    HWND window = softdx::CreateHostWindow(0, 0, kSceneWidth, kSceneHeight);
    IDisplay* display = CreateDisplayDXD3D();
    const char* fullScreenSwitch = std::getenv("D3D_FULLSCREEN");
    bool fullScreen = fullScreenSwitch && std::strcmp(fullScreenSwitch, "1") == 0;
    HRESULT opened = !display   ? E_FAIL
                     : fullScreen ? display->OpenFullScreen(window, kSceneMode)
                                  : display->OpenWindowed(window, kSceneMode);
    if (opened != 0) {
        std::fprintf(stderr, "Open%s failed: 0x%08x\n", fullScreen ? "FullScreen" : "Windowed", static_cast<unsigned>(opened));
        return 1;
    }
    ImageFunctions images{CreateImage, DestroyImage};
    for (const Scene& scene : Scenes()) {
        bool wanted = argc == 0;
        for (int i = 0; i < argc; ++i) wanted = wanted || std::strcmp(argv[i], scene.name) == 0;
        if (!wanted) continue;
        scene.draw(*display, images);
        FramePixels frame;
        if (fullScreen) {  // the top-left screen-size corner of the flip chain
            softdx::Frame screen = softdx::CaptureScreen();
            frame.width = kSceneWidth, frame.height = kSceneHeight;
            for (int y = 0; y < kSceneHeight; ++y)
                for (int x = 0; x < kSceneWidth; ++x) frame.pixels.push_back(screen.at(x, y));
        } else {
            softdx::Frame shown = softdx::CaptureWindow(window);
            frame = {shown.width, shown.height, shown.pixels};
        }
        if (!WriteFrameBmp(out + "/" + scene.name + ".bmp", frame)) {
            std::fprintf(stderr, "%s: cannot write the frame\n", scene.name);
            return 1;
        }
    }
    display->Close();
    DestroyDisplayDXD3D(display);
    return 0;
}

int Channel(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

int Difference(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {0, 8, 16}) d = std::max(d, std::abs(Channel(a, shift) - Channel(b, shift)));
    return d;
}

// Whether the other frame has this pixel's colour one pixel away: the mark of a
// sample or an edge that fell to the neighbouring texel or pixel, rather than
// of a wrong colour.
bool MatchesNeighbour(const FramePixels& other, int x, int y, uint32_t color, int tolerance) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if ((dx || dy) && nx >= 0 && ny >= 0 && nx < other.width && ny < other.height &&
                Difference(color, other.pixels[size_t(ny) * size_t(other.width) + size_t(nx)]) <= tolerance)
                return true;
        }
    return false;
}

softdx::Frame ToFrame(const FramePixels& pixels) {
    softdx::Frame frame;
    frame.width = pixels.width, frame.height = pixels.height, frame.pixels = pixels.pixels;
    return frame;
}

int Compare(const std::string& softDir, const std::string& otherDir, const std::string& diffDir, int tolerance) {
    std::filesystem::create_directories(diffDir);
    std::printf("tolerance: %d per channel (R, G, B; the targets have no alpha)\n\n", tolerance);
    std::printf("%-26s %8s %8s %8s %4s  %-21s %s\n", "scene", "over tol", "shifted", "differ", "max", "box of unshifted",
                "what");
    int mismatched = 0, missing = 0;
    std::string details, allDetails;
    for (const Scene& scene : Scenes()) {
        FramePixels soft, other;
        bool haveSoft = ReadFrameBmp(softDir + "/" + scene.name + ".bmp", soft);
        bool haveOther = ReadFrameBmp(otherDir + "/" + scene.name + ".bmp", other);
        if (!haveSoft && !haveOther) continue;  // not drawn this time
        if (!haveSoft || !haveOther || soft.width != other.width || soft.height != other.height) {
            std::printf("%-26s %s\n", scene.name,
                        !haveSoft ? "no softdx frame" : !haveOther ? "no frame from the other platform" : "sizes differ");
            ++missing;
            continue;
        }
        long over = 0, differ = 0, shifted = 0;
        int largest = 0, left = soft.width, top = soft.height, right = -1, bottom = -1;
        softdx::Frame diff = ToFrame(soft);
        char line[160];
        int listed = 0;
        for (int y = 0; y < soft.height; ++y)
            for (int x = 0; x < soft.width; ++x) {
                size_t i = size_t(y) * size_t(soft.width) + size_t(x);
                uint32_t a = soft.pixels[i], b = other.pixels[i];
                int d = Difference(a, b);
                uint32_t dim = 0xFF000000u | ((a >> 2) & 0x3F3F3F);
                diff.pixels[i] = d > tolerance ? 0xFFFF0000u : d > 0 ? 0xFFFFFF00u : dim;
                if (d == 0) continue;
                ++differ;
                largest = std::max(largest, d);
                if (d <= tolerance) continue;
                ++over;
                bool isShifted = MatchesNeighbour(other, x, y, a, tolerance);
                if (listed < 8) {
                    std::snprintf(line, sizeof line, "    (%d, %d): softdx %06X, other %06X%s\n", x, y, a & 0xFFFFFF,
                                  b & 0xFFFFFF, isShifted ? " (shifted)" : "");
                    details += line;
                    ++listed;
                }
                if (isShifted) {
                    ++shifted;
                    diff.pixels[i] = 0xFFFF8000u;
                    continue;
                }
                left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
            }
        char box[64] = "-";
        if (right >= 0) std::snprintf(box, sizeof box, "(%d,%d)-(%d,%d)", left, top, right, bottom);
        std::printf("%-26s %8ld %8ld %8ld %4d  %-21s %s\n", scene.name, over, shifted, differ, largest, box, scene.what);
        if (over) {
            ++mismatched;
            std::string base = diffDir + "/" + scene.name;
            softdx::SavePng(ToFrame(soft), base + "-softdx.png");
            softdx::SavePng(ToFrame(other), base + "-other.png");
            softdx::SavePng(diff, base + "-diff.png");
            allDetails += std::string("  ") + scene.name + ", first pixels over tolerance:\n" + details;
        }
        details.clear();
    }
    std::printf("\nover tol: pixels whose largest channel difference exceeds the tolerance; shifted: those of\n"
                "them whose softdx colour the other frame has one pixel away (a sample or edge that fell to\n"
                "the neighbour); differ: pixels that differ at all. %d scenes over tolerance, %d without both frames\n",
                mismatched, missing);
    if (!allDetails.empty()) std::printf("\n%s", allDetails.c_str());
    return mismatched || missing ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "draw") == 0) return Draw(argv[2], argc - 3, argv + 3);
    if (argc >= 5 && std::strcmp(argv[1], "compare") == 0)
        return Compare(argv[2], argv[3], argv[4], argc >= 6 ? std::atoi(argv[5]) : 2);
    std::fprintf(stderr,
                 "usage: soft_host draw <out dir> [scene ...]\n"
                 "       soft_host compare <softdx dir> <other dir> <diff dir> [tolerance]\n");
    return 2;
}
