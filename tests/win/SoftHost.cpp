// tests/win/SoftHost.cpp: the Linux twin of win_host. It draws the same scenes
// through the same module on softdx and writes the same frame files, and it
// compares two sets of frames.
//   soft_host draw <out dir> [scene ...]       (D3D_FULLSCREEN=1: open full screen)
//   soft_host compare <softdx dir> <other dir> <diff dir> [tolerance]
//   soft_host gate <expectations> <diff dir> <tolerance> <label>=<softdx dir>,<other dir> ...
//   soft_host demo <frames> <other frame.png> <diff dir>
//   soft_host scenes                            (their names, one a line)
// gate holds every scene of every comparison to what the expectations file allows
// it and exits 1 when one is outside; it prints one column per comparison.
// demo draws the demo's game scene for that many frames (mode 1) and holds the
// other platform's last frame to it, the panel with the measured frame times left out.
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
#include "Scene.h"
#include <d3ddisplay/ImageFile.h>
#include <softdx/host.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// The desktop the scenes are drawn on: 32 bits a pixel, or what D3D_DESKTOP_BITS
// says (16: the windowed display draws into a 16-bit back buffer, like Wine
// under an X server at depth 16).
softdx::DisplayMode DesktopMode() {
    softdx::DisplayMode mode;
    if (const char* bits = std::getenv("D3D_DESKTOP_BITS"); bits && *bits) mode.bitsPerPixel = std::atoi(bits);
    return mode;
}

int Draw(const std::string& out, int argc, char** argv) {
    std::filesystem::create_directories(out);
    softdx::ResetPlatform(DesktopMode());
    HWND window = softdx::CreateHostWindow(0, 0, kSceneWidth, kSceneHeight);
    IDisplay* display = CreateDisplayDXD3D();
    const char* fullScreenSwitch = std::getenv("D3D_FULLSCREEN");
    bool fullScreen = fullScreenSwitch && std::strcmp(fullScreenSwitch, "1") == 0;
    HRESULT opened = !display     ? E_FAIL
                     : fullScreen ? display->OpenFullScreen(window, kSceneMode)
                                  : display->OpenWindowed(window, kSceneMode);
    if (opened != 0) {
        std::fprintf(stderr, "Open%s failed: 0x%08x\n", fullScreen ? "FullScreen" : "Windowed",
                     static_cast<unsigned>(opened));
        return 1;
    }
    ImageFunctions images{CreateImage, DestroyImage};
    for (const Scene& scene : Scenes()) {
        bool wanted = argc == 0;
        for (int i = 0; i < argc; ++i) wanted = wanted || std::strcmp(argv[i], scene.name) == 0;
        if (!wanted) continue;
        PresentMarker(*display);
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

int Channel(uint32_t p, int shift) {
    return int((p >> shift) & 0xFF);
}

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

// One scene's frames side by side.
struct Measured {
    long over = 0, shifted = 0, differ = 0;
    int largest = 0;
    int left = 0, top = 0, right = -1, bottom = -1;  // box of the unshifted pixels over the tolerance
    softdx::Frame diff;
    std::string firstPixels;
};

Measured Measure(const FramePixels& soft, const FramePixels& other, int tolerance) {
    Measured m;
    m.left = soft.width, m.top = soft.height;
    m.diff = ToFrame(soft);
    int listed = 0;
    char line[160];
    for (int y = 0; y < soft.height; ++y)
        for (int x = 0; x < soft.width; ++x) {
            size_t i = size_t(y) * size_t(soft.width) + size_t(x);
            uint32_t a = soft.pixels[i], b = other.pixels[i];
            int d = Difference(a, b);
            uint32_t dim = 0xFF000000u | ((a >> 2) & 0x3F3F3F);
            m.diff.pixels[i] = d > tolerance ? 0xFFFF0000u : d > 0 ? 0xFFFFFF00u : dim;
            if (d == 0) continue;
            ++m.differ;
            m.largest = std::max(m.largest, d);
            if (d <= tolerance) continue;
            ++m.over;
            bool isShifted = MatchesNeighbour(other, x, y, a, tolerance);
            if (listed < 8) {
                std::snprintf(line, sizeof line, "    (%d, %d): softdx %06X, other %06X%s\n", x, y, a & 0xFFFFFF,
                              b & 0xFFFFFF, isShifted ? " (shifted)" : "");
                m.firstPixels += line;
                ++listed;
            }
            if (isShifted) {
                ++m.shifted;
                m.diff.pixels[i] = 0xFFFF8000u;
                continue;
            }
            m.left = std::min(m.left, x), m.top = std::min(m.top, y);
            m.right = std::max(m.right, x), m.bottom = std::max(m.bottom, y);
        }
    return m;
}

// Reads both frames of a scene; an empty string when they can be compared, else why not.
std::string ReadPair(const std::string& softDir, const std::string& otherDir, const char* scene, FramePixels& soft,
                     FramePixels& other, bool& drawn) {
    bool haveSoft = ReadFrameBmp(softDir + "/" + scene + ".bmp", soft);
    bool haveOther = ReadFrameBmp(otherDir + "/" + scene + ".bmp", other);
    drawn = haveSoft || haveOther;
    if (!haveSoft) return "no softdx frame";
    if (!haveOther) return "no frame from the other platform";
    if (soft.width != other.width || soft.height != other.height) return "sizes differ";
    return "";
}

void SaveDiff(const std::string& base, const FramePixels& soft, const FramePixels& other, const Measured& m) {
    softdx::SavePng(ToFrame(soft), base + "-softdx.png");
    softdx::SavePng(ToFrame(other), base + "-other.png");
    softdx::SavePng(m.diff, base + "-diff.png");
}

int Compare(const std::string& softDir, const std::string& otherDir, const std::string& diffDir, int tolerance) {
    std::filesystem::create_directories(diffDir);
    std::printf("tolerance: %d per channel (R, G, B; the targets have no alpha)\n\n", tolerance);
    std::printf("%-26s %8s %8s %8s %4s  %-21s %s\n", "scene", "over tol", "shifted", "differ", "max",
                "box of unshifted", "what");
    int mismatched = 0, missing = 0;
    std::string allDetails;
    for (const Scene& scene : Scenes()) {
        FramePixels soft, other;
        bool drawn = false;
        std::string why = ReadPair(softDir, otherDir, scene.name, soft, other, drawn);
        if (!drawn) continue;  // not drawn this time
        if (!why.empty()) {
            std::printf("%-26s %s\n", scene.name, why.c_str());
            ++missing;
            continue;
        }
        Measured m = Measure(soft, other, tolerance);
        char box[64] = "-";
        if (m.right >= 0) std::snprintf(box, sizeof box, "(%d,%d)-(%d,%d)", m.left, m.top, m.right, m.bottom);
        std::printf("%-26s %8ld %8ld %8ld %4d  %-21s %s\n", scene.name, m.over, m.shifted, m.differ, m.largest, box,
                    scene.what);
        if (m.over) {
            ++mismatched;
            SaveDiff(diffDir + "/" + scene.name, soft, other, m);
            allDetails += std::string("  ") + scene.name + ", first pixels over tolerance:\n" + m.firstPixels;
        }
    }
    std::printf(
        "\nover tol: pixels whose largest channel difference exceeds the tolerance; shifted: those of\n"
        "them whose softdx colour the other frame has one pixel away (a sample or edge that fell to\n"
        "the neighbour); differ: pixels that differ at all. %d scenes over tolerance, %d without both frames\n",
        mismatched, missing);
    if (!allDetails.empty()) std::printf("\n%s", allDetails.c_str());
    return mismatched || missing ? 1 : 0;
}

// What a scene may differ by, from the expectations file: lines of
//   <scene> exact | <scene> <fraction>% | <scene> = <count> [<label>=<count> ...]
// with '#' comments.
struct Allowance {
    enum Kind { kNone, kExact, kFraction, kCount } kind = kNone;
    double fraction = 0;
    long count = 0;
    std::vector<std::pair<std::string, long>> labelCounts;  // counts that differ for one comparison
    std::string text;

    bool Allows(const std::string& label, long over, long pixels) const {
        switch (kind) {
        case kExact: return over == 0;
        case kFraction: return double(over) <= fraction / 100.0 * double(pixels);
        case kCount:
            for (const auto& [prefix, n] : labelCounts)
                if (label.rfind(prefix, 0) == 0) return over == n;
            return over == count;
        case kNone: break;
        }
        return false;
    }
};

bool ReadAllowances(const std::string& path, std::vector<std::pair<std::string, Allowance>>& allowances) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return std::fprintf(stderr, "soft_host: cannot read %s\n", path.c_str()), false;
    char buffer[512];
    int lineNumber = 0;
    bool ok = true;
    while (std::fgets(buffer, sizeof buffer, file)) {
        ++lineNumber;
        std::string line = buffer;
        line = line.substr(0, line.find('#'));
        std::vector<std::string> words;
        for (size_t i = 0; i < line.size();) {
            size_t start = line.find_first_not_of(" \t\r\n", i);
            if (start == std::string::npos) break;
            size_t end = line.find_first_of(" \t\r\n", start);
            if (end == std::string::npos) end = line.size();
            words.push_back(line.substr(start, end - start));
            i = end;
        }
        if (words.empty()) continue;
        Allowance a;
        char* end = nullptr;
        if (words.size() == 2 && words[1] == "exact") {
            a.kind = Allowance::kExact, a.text = "0";
        } else if (words.size() == 2 && words[1].back() == '%') {
            a.kind = Allowance::kFraction, a.fraction = std::strtod(words[1].c_str(), &end), a.text = "<=" + words[1];
            if (*end != '%' || a.fraction < 0) a.kind = Allowance::kNone;
        } else if (words.size() >= 3 && words[1] == "=") {
            a.kind = Allowance::kCount, a.count = std::strtol(words[2].c_str(), &end, 10), a.text = "=" + words[2];
            if (*end) a.kind = Allowance::kNone;
            for (size_t w = 3; w < words.size() && a.kind; ++w) {
                size_t eq = words[w].find('=');
                if (eq == std::string::npos) {
                    a.kind = Allowance::kNone;
                    break;
                }
                a.labelCounts.emplace_back(words[w].substr(0, eq), std::strtol(words[w].c_str() + eq + 1, &end, 10));
                if (*end) a.kind = Allowance::kNone;
                a.text += "*";
            }
        }
        if (a.kind == Allowance::kNone) {
            std::fprintf(stderr, "%s:%d: cannot read '%s'\n", path.c_str(), lineNumber, line.c_str());
            ok = false;
        }
        allowances.emplace_back(words[0], a);
    }
    std::fclose(file);
    return ok;
}

// soft_host gate: each scene against what it may differ by, for several
// comparisons at once (label=<softdx dir>,<other dir>), one column each.
int Gate(const std::string& expectations, const std::string& diffDir, int tolerance, int argc, char** argv) {
    std::vector<std::pair<std::string, Allowance>> allowances;
    if (!ReadAllowances(expectations, allowances)) return 2;
    struct Column {
        std::string label, softDir, otherDir;
    };
    std::vector<Column> columns;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        size_t eq = arg.find('='), comma = arg.find(',');
        if (eq == std::string::npos || comma == std::string::npos || comma < eq)
            return std::fprintf(stderr, "soft_host gate: '%s' is not <label>=<softdx dir>,<other dir>\n", argv[i]), 2;
        columns.push_back({arg.substr(0, eq), arg.substr(eq + 1, comma - eq - 1), arg.substr(comma + 1)});
    }
    std::printf("pixels whose largest channel difference exceeds %d, per scene and comparison ('!' fails)\n\n",
                tolerance);
    std::printf("%-26s %-8s", "scene", "allowed");
    for (const Column& c : columns) std::printf(" %14s", c.label.c_str());
    std::printf("\n");
    int failed = 0, compared = 0;
    std::string notes;
    for (const Scene& scene : Scenes()) {
        const Allowance* allowance = nullptr;
        for (const auto& [name, a] : allowances)
            if (name == scene.name) allowance = &a;
        std::string row;
        char cell[64];
        bool any = false;
        for (const Column& c : columns) {
            FramePixels soft, other;
            bool drawn = false;
            std::string why = ReadPair(c.softDir, c.otherDir, scene.name, soft, other, drawn);
            if (!drawn) {
                std::snprintf(cell, sizeof cell, " %14s", "-");
                row += cell;
                continue;
            }
            any = true;
            ++compared;
            if (!why.empty()) {
                std::snprintf(cell, sizeof cell, " %14s", "missing!");
                row += cell;
                notes += "  " + c.label + " " + scene.name + ": " + why + "\n";
                ++failed;
                continue;
            }
            Measured m = Measure(soft, other, tolerance);
            bool ok = allowance && allowance->Allows(c.label, m.over, long(soft.width) * soft.height);
            std::snprintf(cell, sizeof cell, " %13ld%s", m.over, ok ? " " : "!");
            row += cell;
            if (m.over) {
                std::filesystem::create_directories(diffDir + "/" + c.label);
                SaveDiff(diffDir + "/" + c.label + "/" + scene.name, soft, other, m);
            }
            if (!ok) {
                ++failed;
                notes += "  " + c.label + " " + scene.name + ": " + std::to_string(m.over) + " pixels, allowed " +
                         (allowance ? allowance->text : std::string("nothing: the scene is not in ") + expectations) +
                         "\n" + m.firstPixels;
            }
        }
        if (any) std::printf("%-26s %-8s%s\n", scene.name, allowance ? allowance->text.c_str() : "?", row.c_str());
    }
    std::printf(
        "\nallowed: 0 exact; <=p%% at most that share of the frame; =n exactly n (* one comparison's own count).\n"
        "Frames of every scene over the tolerance: %s/<comparison>/<scene>-{softdx,other,diff}.png\n",
        diffDir.c_str());
    if (failed) std::printf("\n%d cells fail:\n%s", failed, notes.c_str());
    // Frame folders that hold nothing (a wrong path, a host that drew nothing) are a failure.
    if (compared == 0) std::printf("\nno scene was compared: no frames found\n");
    return failed || compared == 0 ? 1 : 0;
}

}  // namespace

// The share of the demo's frame that may differ: its scene draws rotated and
// scaled pictures, additive sparks and text scaled by 3/2 (samples exactly on
// texel edges, which the two platforms break differently).
constexpr double kDemoAllowedShare = 0.01;

int Demo(int frames, const std::string& otherPath, const std::string& diffDir) {
    Image* shot = LoadImagePng(otherPath.c_str(), IMAGE_ARGB8888);
    if (!shot) return std::fprintf(stderr, "soft_host demo: %s\n", ImageFileError()), 1;
    FramePixels other;
    other.width = shot->width, other.height = shot->height;
    other.pixels.resize(size_t(shot->width) * size_t(shot->height));
    std::memcpy(other.pixels.data(), shot->pixels(), other.pixels.size() * 4);
    for (uint32_t& pixel : other.pixels) pixel |= 0xFF000000u;
    DestroyImage(&shot);

    softdx::ResetPlatform();
    HWND window = softdx::CreateHostWindow(0, 0, 800, 600);
    IDisplay* display = CreateDisplayDXD3D();
    if (!display || display->OpenWindowed(window, 1) != 0)
        return std::fprintf(stderr, "soft_host demo: no display\n"), 1;
    Image* images[kSceneImageCount] = {};
    std::string error;
    bool loaded = true;
    for (int i = 0; i < kSceneImageCount && loaded; ++i)
        if (!(images[i] = LoadImagePng((std::string("demo/assets/") + kSceneImageFiles[i].name).c_str(),
                                       kSceneImageFiles[i].format)))
            loaded = false, error = ImageFileError();
    GameScene scene;
    loaded = loaded && scene.Create(display, images, error);
    for (Image*& image : images) DestroyImage(&image);
    if (!loaded) return std::fprintf(stderr, "soft_host demo: %s\n", error.c_str()), 1;
    for (int frame = 0; frame < frames; ++frame)
        if (display->BeginScreen() == 0) {
            scene.Draw(display, frame, 16.0);
            display->EndScreen();
        }
    softdx::Frame shown = softdx::CaptureWindow(window);
    scene.Release(display);
    display->Close();
    DestroyDisplayDXD3D(display);
    FramePixels soft{shown.width, shown.height, shown.pixels};
    if (soft.width != other.width || soft.height != other.height)
        return std::fprintf(stderr, "soft_host demo: the frames are %dx%d and %dx%d\n", soft.width, soft.height,
                            other.width, other.height),
               1;

    // The panel shows measured frame times: the same there on both sides.
    SceneRect panel = LayoutScene(int32_t(soft.width), int32_t(soft.height)).panel;
    for (int y = std::max(0, panel.y); y < std::min(soft.height, panel.y + panel.height); ++y)
        for (int x = std::max(0, panel.x); x < std::min(soft.width, panel.x + panel.width); ++x)
            other.pixels[size_t(y) * size_t(soft.width) + size_t(x)] =
                soft.pixels[size_t(y) * size_t(soft.width) + size_t(x)];
    Measured m = Measure(soft, other, 1);
    long allowed = long(kDemoAllowedShare * double(soft.width) * double(soft.height));
    std::filesystem::create_directories(diffDir);
    SaveDiff(diffDir + "/demo", soft, other, m);
    std::printf("demo, frame %d: %ld pixels over 1 of %d (allowed %ld; the panel left out); %s/demo-*.png\n",
                frames - 1, m.over, soft.width * soft.height, allowed, diffDir.c_str());
    return m.over <= allowed ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "draw") == 0) return Draw(argv[2], argc - 3, argv + 3);
    if (argc >= 5 && std::strcmp(argv[1], "compare") == 0)
        return Compare(argv[2], argv[3], argv[4], argc >= 6 ? std::atoi(argv[5]) : 2);
    if (argc >= 6 && std::strcmp(argv[1], "gate") == 0)
        return Gate(argv[2], argv[3], std::atoi(argv[4]), argc - 5, argv + 5);
    if (argc == 5 && std::strcmp(argv[1], "demo") == 0) return Demo(std::atoi(argv[2]), argv[3], argv[4]);
    if (argc == 2 && std::strcmp(argv[1], "scenes") == 0) {
        for (const Scene& scene : Scenes()) std::printf("%-26s %s\n", scene.name, scene.what);
        return 0;
    }
    std::fprintf(stderr,
                 "usage: soft_host draw <out dir> [scene ...]\n"
                 "       soft_host compare <softdx dir> <other dir> <diff dir> [tolerance]\n"
                 "       soft_host gate <expectations> <diff dir> <tolerance> <label>=<softdx dir>,<other dir> ...\n"
                 "       soft_host demo <frames> <other frame.png> <diff dir>\n"
                 "       soft_host scenes\n");
    return 2;
}
