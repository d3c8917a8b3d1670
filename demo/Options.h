// demo/Options.h: the demo's command line, read GNU style (--name VALUE or --name=VALUE).
#pragma once

#include <string>

struct DemoOptions {
    int frames = 0;  // 0: the default (120 headless, until closed in a window)
    std::string out = "out";
    int every = 0;               // write every K-th frame too; 0: only the last
    std::string scene = "game";  // game, pictures, text
    bool window = false;
    bool fullscreen = false;
    int mode = 1;  // the display's mode code
    int desktopWidth = 1024, desktopHeight = 768, desktopBits = 32;
    int loseEvery = 0;
    bool smooth = false;
    int threads = 0;      // 0: softdx's default
    std::string capture;  // a softdx capture of frames captureFirst.. (captureCount of them), or none
    int captureFirst = 60, captureCount = 1;
};

// Reads argv into `options`. Returns -1 when the demo may run, else the exit code (0 after --help or
// --version, which it prints to standard output; 2 after a usage error, printed to standard error).
int ParseDemoOptions(int argc, char** argv, DemoOptions& options);

// The screen size of a mode code.
void ModeSize(int mode, int& width, int& height);
