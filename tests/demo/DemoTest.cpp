// tests/demo/DemoTest.cpp: runs d3ddisplay-demo as a user does and looks at what it leaves: the exit
// status, the summary, the messages of bad command lines, and the PNG of its last frame (the backdrop's
// own pixels where nothing covers it, text in the boxes, the sparks brightening the night).
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo/Scene.h"

namespace fs = std::filesystem;

namespace {

struct Png {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

Png ReadPng(const fs::path& path) {
    Png result;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return result;
    png.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
    result.pixels.resize(size_t(png.width) * png.height);
    if (!png_image_finish_read(&png, nullptr, result.pixels.data(), 0, nullptr)) return {};
    result.width = int(png.width), result.height = int(png.height);
    return result;
}

struct DemoRun {
    int code = -1;
    std::string out, err;
    fs::path dir;  // the --out folder the run was given
};

std::string Slurp(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

fs::path Scratch(const std::string& name) {
    const char* root = std::getenv("D3D_TEST_OUT");
    fs::path dir = fs::path(root ? root : "/tmp") / "demo" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Runs the demo in `cwd` (the project root unless given) with no display, as `sh -c` would.
DemoRun RunDemo(const std::string& name, const std::string& args, const fs::path& cwd = fs::current_path()) {
    DemoRun run;
    run.dir = Scratch(name);
    const fs::path out = run.dir / "stdout.txt", err = run.dir / "stderr.txt";
    const std::string command = "cd '" + cwd.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY '" DEMO_BINARY "' " +
                                args + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
}

// A plain run of 120 frames of mode 1, with extra arguments, into its own folder.
DemoRun RunFrames(const std::string& name, const std::string& extra = "") {
    const fs::path dir = Scratch(name + "-png");
    DemoRun run = RunDemo(name, "--frames 120 --out '" + dir.string() + "' " + extra);
    run.dir = dir;
    return run;
}

int Brightness(uint32_t c) {
    return int((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF));
}

int MaxChannelDifference(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
    return most;
}

bool Inside(const SceneRect& r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// Where nothing but the backdrop is drawn in frame 119 of 800 x 600: the band between the gems and the
// boxes (clear of the campfire's sparks) and the strip between the boxes and the line of sizes.
const int kBackdropPoints[][2] = {{8, 380}, {150, 388}, {300, 394}, {640, 386}, {792, 396},
                                  {5, 556}, {210, 557}, {420, 555}, {610, 556}, {795, 558}};

uint32_t BackdropAt(const Png& backdrop, const SceneLayout& layout, int frame, int x, int y) {
    return backdrop.at((x + BackdropScroll(frame)) % backdrop.width, y - layout.backdropY);
}

// Pixels of two frames that differ by more than `tolerance` in a channel, outside the readout panel (its
// frame times differ from run to run).
int Differences(const Png& a, const Png& b, const SceneRect& panel, int tolerance) {
    int count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!Inside(panel, x, y) && MaxChannelDifference(a.at(x, y), b.at(x, y)) > tolerance) ++count;
    return count;
}

TEST(Demo, HeadlessRunDrawsTheSceneAndSaysWhereItIs) {
    const DemoRun run = RunFrames("headless");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const char* part : {"120 frames of the game scene, 800 x 600", "frame time: median", "worst", "drawing calls",
                             "glyphs", "last frame: "})
        EXPECT_NE(run.out.find(part), std::string::npos) << part << " missing from:\n" << run.out;
    EXPECT_NE(run.out.find((run.dir / "demo.png").string()), std::string::npos) << run.out;

    const Png frame = ReadPng(run.dir / "demo.png");
    const Png backdrop = ReadPng("demo/assets/backdrop.png");
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 600);
    ASSERT_EQ(backdrop.width, 1024);
    const SceneLayout layout = LayoutScene(800, 600);

    // The backdrop, opaque and 1:1, shows its own pixels, scrolled.
    for (const auto& p : kBackdropPoints)
        EXPECT_EQ(frame.at(p[0], p[1]), BackdropAt(backdrop, layout, 119, p[0], p[1])) << p[0] << ", " << p[1];

    // Text in every box, below its header: bright pixels on a dark ground.
    auto ink = [&](const SceneRect& r) {
        int count = 0;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) count += Brightness(frame.at(x, y)) > 400;
        return count;
    };
    auto body = [](const SceneRect& box) { return SceneRect{box.x, box.y + 20, box.width, box.height - 20}; };
    EXPECT_GT(ink(body(layout.chat)), 1500);
    EXPECT_GT(ink(body(layout.quest)), 1500);
    EXPECT_GT(ink(body(layout.clipArea)), 800);
    EXPECT_GT(ink(layout.sizes), 1500);
    EXPECT_GT(ink({layout.panel.x + 8, layout.panel.y + 8, 110, 64}), 300);  // the readout

    // Above the fire only additive sparks are drawn: no pixel is darker than the night behind it, and
    // they pile up past any one spark's colour. Their colours have at most 0x60 of blue, which blending
    // them over the night can never exceed; added, they reach near white.
    int gained = 0, count = 0, blue = 0;
    for (int y = layout.fountainY - 16; y < layout.fountainY - 6; ++y)
        for (int x = layout.fountainX - 5; x <= layout.fountainX + 5; ++x) {
            const uint32_t night = BackdropAt(backdrop, layout, 119, x, y), lit = frame.at(x, y);
            for (int shift : {0, 8, 16}) EXPECT_GE(lit >> shift & 0xFF, night >> shift & 0xFF) << x << ", " << y;
            gained += Brightness(lit) - Brightness(night);
            blue += int(lit & 0xFF);
            ++count;
        }
    EXPECT_GT(gained / count, 150);
    EXPECT_GT(blue / count, 0xC0);
}

// Surfaces lost and rebuilt, one drawing thread or eight: the frame is a plain run's, pixel for pixel.
TEST(Demo, LostSurfacesAndDrawingThreadsLeaveTheFrameAsItIs) {
    const DemoRun plain = RunFrames("plain");
    ASSERT_EQ(plain.code, 0) << plain.err;
    const Png expected = ReadPng(plain.dir / "demo.png");
    ASSERT_EQ(expected.width, 800);
    const struct {
        const char* name;
        const char* options;
        const char* says;
    } runs[] = {
        {"lose-every", "--lose-every 30", "surfaces lost and rebuilt: 3 times"},
        {"threads-1", "--threads 1", "1 drawing thread\n"},
        {"threads-8", "--threads 8", "8 drawing threads"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.name);
        const DemoRun run = RunFrames(r.name, r.options);
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.out.find(r.says), std::string::npos) << run.out;
        const Png frame = ReadPng(run.dir / "demo.png");
        ASSERT_EQ(frame.width, 800);
        EXPECT_EQ(Differences(expected, frame, LayoutScene(800, 600).panel, 0), 0);
    }
}

TEST(Demo, SixteenBitDesktopGivesTheSameFrameInFewerColours) {
    const DemoRun deep = RunFrames("desktop32"), shallow = RunFrames("desktop16", "--desktop 1024x768x16");
    ASSERT_EQ(deep.code, 0) << deep.err;
    ASSERT_EQ(shallow.code, 0) << shallow.err;
    EXPECT_NE(shallow.out.find("1024x768x16 desktop"), std::string::npos) << shallow.out;
    const Png a = ReadPng(deep.dir / "demo.png"), b = ReadPng(shallow.dir / "demo.png");
    ASSERT_EQ(b.width, 800);
    ASSERT_EQ(b.height, 600);
    // Five or six bits a channel: within 8 of the 32-bit frame, but where additive sparks pile up and
    // each keeps only the top bits of what it writes, losing up to 7 a layer (some 3,000 pixels of the
    // 480,000).
    EXPECT_LT(Differences(a, b, LayoutScene(800, 600).panel, 8), 4000);
    const Png backdrop = ReadPng("demo/assets/backdrop.png");
    for (const auto& p : kBackdropPoints)
        EXPECT_LE(MaxChannelDifference(b.at(p[0], p[1]), BackdropAt(backdrop, LayoutScene(800, 600), 119, p[0], p[1])),
                  8);
}

TEST(Demo, EveryKthFrameIsWrittenToo) {
    const fs::path dir = Scratch("every-png");
    const DemoRun run = RunDemo("every", "--frames 10 --every 4 --mode 0 --out=" + dir.string());
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir / "frame-00004.png"));
    EXPECT_TRUE(fs::exists(dir / "frame-00008.png"));
    EXPECT_FALSE(fs::exists(dir / "frame-00010.png"));
    EXPECT_EQ(ReadPng(dir / "demo.png").width, 640);
    EXPECT_NE(run.out.find("and 2 more"), std::string::npos) << run.out;
}

TEST(Demo, HelpAndVersionGoToStandardOutput) {
    const DemoRun help = RunDemo("help", "--help"), version = RunDemo("version", "--version");
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind("Usage: d3ddisplay-demo", 0), 0u) << help.out;
    for (const char* option : {"--frames", "--out", "--every", "--window", "--fullscreen", "--mode", "--desktop",
                               "--lose-every", "--smooth", "--threads", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind("d3ddisplay-demo ", 0), 0u) << version.out;
}

// A folder holding only what `keep` names of the project root (res, demo), linked, to run the demo in.
fs::path PartialRoot(const std::string& name, std::initializer_list<const char*> keep) {
    const fs::path root = Scratch(name + "-root");
    for (const char* item : keep) {
        fs::create_directories((root / item).parent_path());
        fs::create_directory_symlink(fs::current_path() / item, root / item);
    }
    return root;
}

TEST(Demo, BadCommandLinesSayWhatIsWrong) {
    struct Case {
        const char* args;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"--frames 0", 2, "--frames must be a whole number of at least 1, not '0'"},
        {"--frames 12x", 2, "not '12x'"},
        {"--frames", 2, "option --frames needs a value"},
        {"--every -3", 2, "--every must be"},
        {"--bogus", 2, "unknown option --bogus"},
        {"stray", 2, "unexpected argument 'stray'"},
        {"--smooth=yes", 2, "option --smooth takes no value"},
        {"--scene space", 2, "--scene must be game, pictures or text, not 'space'"},
        {"--mode 7", 2, "--mode must be 0, 1, 2 or a side of 64 to 8192 pixels, not '7'"},
        {"--mode 2 --desktop 800x600x32", 2, "(1024 x 768) does not fit the desktop (800 x 600)"},
        {"--desktop 1024x768x24", 2, "--desktop must be WIDTHxHEIGHTxBITS"},
        {"--desktop 1024x768", 2, "not '1024x768'"},
        {"--threads 0", 2, "--threads must be a whole number from 1 to 64, not '0'"},
        {"--lose-every=", 2, "--lose-every must be"},
        {"--out /dev/null/shots", 1, "cannot make the output folder /dev/null/shots"},
        {"--window --frames 1", 1, "no real window for --window"},
    };
    for (const Case& c : cases) {
        const DemoRun run = RunDemo("bad", c.args);
        EXPECT_EQ(run.code, c.code) << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << " said: " << run.err;
        if (c.code == 2) {
            EXPECT_NE(run.err.find("Try 'd3ddisplay-demo --help'."), std::string::npos) << c.args;
        }
        EXPECT_EQ(run.out, "") << c.args;
    }

    // What the run needs from the folder it starts in.
    const DemoRun noFonts = RunDemo("no-fonts", "--frames 1", PartialRoot("no-fonts", {"demo"}));
    EXPECT_EQ(noFonts.code, 1);
    EXPECT_NE(noFonts.err.find("the display found no font sheet GBK12.bmp"), std::string::npos) << noFonts.err;
    const DemoRun noAssets = RunDemo("no-assets", "--frames 1", PartialRoot("no-assets", {"res"}));
    EXPECT_EQ(noAssets.code, 1);
    EXPECT_NE(noAssets.err.find("cannot find the pictures in demo/assets/"), std::string::npos) << noAssets.err;
    const fs::path oneMissing = PartialRoot("one-missing", {"res"});
    fs::create_directories(oneMissing / "demo/assets");
    for (const SceneImageFile& file : kSceneImageFiles)
        if (std::string(file.name) != "spark.png")
            fs::copy_file(fs::path("demo/assets") / file.name, oneMissing / "demo/assets" / file.name);
    const DemoRun missing = RunDemo("one-missing", "--frames 1", oneMissing);
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("cannot open demo/assets/spark.png"), std::string::npos) << missing.err;
}

}  // namespace
