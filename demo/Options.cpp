// demo/Options.cpp: the demo's options, their checks and the help text.
#include "Options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef DEMO_VERSION
// The build can set DEMO_VERSION itself; it has to be a string literal, since --version prints it
// through %s.
#define DEMO_VERSION "unknown"
#endif

namespace {

// The defaults and ranges quoted in this text are typed by hand. The values in force are the
// initialisers of DemoOptions and the checks in ParseDemoOptions, so a change there needs the same
// change here.
constexpr const char* kUsage = R"(Usage: d3ddisplay-demo [OPTION]...
Runs the demo: a small game scene drawn by d3ddisplay on softdx, the software DirectX 6. Without --window
it runs headless and writes its last frame as a PNG. Run it from the project root: it reads its pictures
from demo/assets/ there, and the display its font sheets from res/ (or from beside the installed library).

  --frames N          frames to draw (default: 120; with --window, until Escape or closing the window,
                      and with --frames the last frame stays up until then)
  --out DIR           the folder for the PNGs, made if missing (default: out); DIR/demo.png is the last frame
  --every K           also write every K-th frame, as DIR/frame-00030.png and so on
  --scene NAME        game (default), or one of the feature sheets: pictures, text
  --window            show the frames in a real window (needs a display); Escape or closing it ends the run
  --fullscreen        open the display full screen (the whole desktop is the screen) instead of in a window
  --mode M            the screen: 0 = 640 x 480, 1 = 800 x 600 (default), 2 = 1024 x 768, or N = N x N
                      for N of 64 and more; it must fit the desktop
  --desktop WxHxBPP   the simulated desktop (default: 1024x768x32); BPP is 16 or 32
  --lose-every K      lose the display's surfaces every K frames, as when another program takes the display;
                      the display rebuilds them and the frame is drawn all the same
  --smooth            bilinear filtering for scaled and turned pictures (default: nearest texel)
  --threads N         softdx's drawing threads, 1 to 64 (default: its own choice)
  --capture FILE      write a softdx capture of the frames --capture-frames names to FILE, for
                      softdx-replay (docs/captures.md)
  --capture-frames F[,N]  the first frame to capture (2 and up: frame 1 opens the display) and how many
                      (default: 60,1)
  -h, --help          this text
      --version       the version

The summary at the end gives the frames drawn, the median and worst frame time, the drawing calls and
glyphs of a frame, and where the PNG is. Exit status: 0 done; 1 a failure while running (a missing
asset or font sheet, no display for --window, an output folder that cannot be written); 2 a bad command line.

Example:
  d3ddisplay-demo --frames 300 --every 60 --out shots --mode 2 --smooth
)";

// Returns the exit code 2 so that a failed check in ParseDemoOptions can report and leave in one
// statement.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "d3ddisplay-demo: %s\nTry 'd3ddisplay-demo --help'.\n", message.c_str());
    return 2;
}

// A whole decimal number from `low` to `high`.
bool ParseNumber(const std::string& text, int low, int high, int& value) {
    // strtol alone would accept leading spaces, a sign and trailing text, so only digits pass.
    // Nine digits at most keep the number at 999999999 or below, which fits a 32-bit long and int,
    // so strtol cannot overflow.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const long number = std::strtol(text.c_str(), nullptr, 10);
    if (number < low || number > high) return false;
    // Written only on success: after a refusal the caller's variable still holds what it held
    // before.
    value = int(number);
    return true;
}

bool ParseDesktop(const std::string& text, DemoOptions& o) {
    // For "1024x768x32" x1 is 4 and x2 is 8, which cuts the text into "1024", "768" and "32".
    // Without a first x the second search starts at npos and finds nothing either; npos + 1 would
    // wrap to 0. A third x stays in the last piece, where ParseNumber refuses it.
    const size_t x1 = text.find('x'), x2 = text.find('x', x1 == std::string::npos ? x1 : x1 + 1);
    if (x1 == std::string::npos || x2 == std::string::npos) return false;
    int width = 0, height = 0, bits = 0;
    // The range lets 17 to 31 bits through, so the two depths allowed are tested by value
    // afterwards.
    if (!ParseNumber(text.substr(0, x1), 320, 8192, width) ||
        !ParseNumber(text.substr(x1 + 1, x2 - x1 - 1), 200, 8192, height) ||
        !ParseNumber(text.substr(x2 + 1), 16, 32, bits) || (bits != 16 && bits != 32))
        return false;
    // The three fields change together, once every part has passed.
    o.desktopWidth = width, o.desktopHeight = height, o.desktopBits = bits;
    return true;
}

}  // namespace

// Any code other than 0, 1 and 2 is the side of a square, so 512 gives 512 x 512. The codes 3 to
// 63 are refused by ParseDemoOptions, not here.
void ModeSize(int mode, int& width, int& height) {
    width = mode == 0 ? 640 : mode == 1 ? 800 : mode == 2 ? 1024 : mode;
    height = mode == 0 ? 480 : mode == 1 ? 600 : mode == 2 ? 768 : mode;
}

// Arguments are handled from left to right and stored as they are read, so a repeated option takes
// its last value, and `o` may be partly filled when 2 is returned. An error ahead of --help wins
// over it. Checks that involve two options wait until the loop is done.
int ParseDemoOptions(int argc, char** argv, DemoOptions& o) {
    bool framesGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], value;
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("d3ddisplay-demo %s\n", DEMO_VERSION);
            return 0;
        }
        // A new option that takes a value must be named both here and in the chain below; without
        // this entry its "--name VALUE" form is reported as unknown.
        const bool takesValue = arg == "--frames" || arg == "--out" || arg == "--every" || arg == "--scene" ||
                                arg == "--mode" || arg == "--desktop" || arg == "--lose-every" || arg == "--threads" ||
                                arg == "--capture" || arg == "--capture-frames";
        const bool isFlag = arg == "--window" || arg == "--fullscreen" || arg == "--smooth";
        // Splits at the first '=', so "--out=a=b" gives the value "a=b". Both bools above were
        // computed from the unsplit text and are false for this form.
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            // With its value cut off, "--window=0" would match the flag's branch below and switch
            // the window on, so it is refused here.
            if (arg == "--window" || arg == "--fullscreen" || arg == "--smooth" || arg == "--help" ||
                arg == "--version")
                return UsageError("option " + arg + " takes no value");
        } else if (takesValue) {
            if (i + 1 >= argc) return UsageError("option " + arg + " needs a value");
            // Takes the next argument whatever it looks like, even with a leading dash, and steps
            // past it so that the loop does not read it as an option.
            value = argv[++i];
        } else if (!isFlag) {
            return UsageError(arg.rfind("-", 0) == 0 ? "unknown option " + arg : "unexpected argument '" + arg + "'");
        }

        if (arg == "--window") {
            o.window = true;
        } else if (arg == "--fullscreen") {
            o.fullscreen = true;
        } else if (arg == "--smooth") {
            o.smooth = true;
        } else if (arg == "--frames") {
            if (!ParseNumber(value, 1, 100000000, o.frames))
                return UsageError("--frames must be a whole number of at least 1, not '" + value + "'");
            framesGiven = true;
        } else if (arg == "--out") {
            if (value.empty()) return UsageError("--out needs a folder name");
            o.out = value;
        } else if (arg == "--every") {
            if (!ParseNumber(value, 1, 100000000, o.every))
                return UsageError("--every must be a whole number of at least 1, not '" + value + "'");
        } else if (arg == "--scene") {
            if (value != "game" && value != "pictures" && value != "text")
                return UsageError("--scene must be game, pictures or text, not '" + value + "'");
            o.scene = value;
        } else if (arg == "--mode") {
            // ParseNumber admits 0 to 8192; the second test takes out 3 to 63, which are neither a
            // fixed mode nor a large enough side.
            if (!ParseNumber(value, 0, 8192, o.mode) || (o.mode > 2 && o.mode < 64))
                return UsageError("--mode must be 0, 1, 2 or a side of 64 to 8192 pixels, not '" + value + "'");
        } else if (arg == "--desktop") {
            if (!ParseDesktop(value, o))
                return UsageError("--desktop must be WIDTHxHEIGHTxBITS (320x200 and up, 16 or 32 bits), not '" + value +
                                  "'");
        } else if (arg == "--lose-every") {
            if (!ParseNumber(value, 1, 100000000, o.loseEvery))
                return UsageError("--lose-every must be a whole number of at least 1, not '" + value + "'");
        } else if (arg == "--capture") {
            if (value.empty()) return UsageError("--capture needs a file name");
            o.capture = value;
        } else if (arg == "--capture-frames") {
            // Without a comma substr(0, npos) is the whole text and captureCount keeps its value.
            // "60,5" gives first 60 and count 5; "60," fails because the count is empty.
            const size_t comma = value.find(',');
            if (!ParseNumber(value.substr(0, comma), 2, 100000000, o.captureFirst) ||
                (comma != std::string::npos && !ParseNumber(value.substr(comma + 1), 1, 100000000, o.captureCount)))
                return UsageError(
                    "--capture-frames must be FIRST or FIRST,COUNT (FIRST 2 and up, COUNT 1 and up), not '" + value +
                    "'");
        } else if (arg == "--threads") {
            if (!ParseNumber(value, 1, 64, o.threads))
                return UsageError("--threads must be a whole number from 1 to 64, not '" + value + "'");
        } else {
            // Reached by unknown names in the "--name=value" form, which skips the isFlag test
            // above.
            return UsageError("unknown option " + arg);
        }
    }
    // Decided after the loop because --window may come after other options. In a window without
    // --frames, the 0 stays and means no limit.
    if (!framesGiven && !o.window) o.frames = 120;
    int width = 0, height = 0;
    ModeSize(o.mode, width, height);
    // Also left until the end, so --mode and --desktop may come in either order. An exact fit
    // passes: mode 2 fills the default 1024 x 768 desktop, while mode 800 fails on its height.
    if (width > o.desktopWidth || height > o.desktopHeight)
        return UsageError("the screen of --mode " + std::to_string(o.mode) + " (" + std::to_string(width) + " x " +
                          std::to_string(height) + ") does not fit the desktop (" + std::to_string(o.desktopWidth) +
                          " x " + std::to_string(o.desktopHeight) + ")");
    return -1;
}
