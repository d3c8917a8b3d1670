// demo/Scene.h: the demo's game scene, the part of the demo that a game writes once for every platform.
//
// It is platform-neutral: Scene.h and Scene.cpp see only <d3ddisplay/IDisplay.h>, <d3ddisplay/Image.h> and
// the C++ standard library. They load no files and open no windows; a host does that and hands the images in.
// The Linux host (demo/main.cpp: softdx, a real window, PNG files, the command line) and a Win32 host build
// the same two files.
//
// What a host does:
//   1. Open the display in any mode. The layout follows GetScreenWidth / GetScreenHeight; it is made for
//      640 x 480 and larger.
//   2. Load every entry of kSceneImageFiles from the assets folder (demo/assets) into an Image of the format
//      listed beside it, in that order, and call Create with the array. The scene makes its pictures from
//      them; the host frees the images afterwards.
//   3. Each frame: BeginScreen; when it returned 0, Draw (which clears the screen first) and EndScreen.
//      The animation is a function of the frame number at 60 frames a second; lastFrameMs, the time the host
//      measured for the previous frame, feeds the readout and the chart only.
//   4. Release before Close.
#pragma once

#include <d3ddisplay/IDisplay.h>
#include <d3ddisplay/Image.h>

#include <cstdint>
#include <string>

// Indexes into the image array Create takes.
enum SceneImageIndex : int {
    kBackdropImage,  // 1024 x 512 night sky over hills, tiles left to right; two textures of 512 x 512
    kShipImage,      // 64 x 32 ship facing right, soft 8-bit alpha
    kGemImage,       // 32 x 32 silver gem, 1-bit alpha, tinted when drawn
    kSparkImage,     // 32 x 32 white glow, 4-bit alpha, drawn additive
    kPanelImage,     // 256 x 80 steel panel, no transparency, drawn opaque
    kFloorImage,     // 32 x 32 floor tile of the clipped scrolling area
    kSceneImageCount
};

struct SceneImageFile {
    const char* name;    // file name in the assets folder
    ImageFormat format;  // the format to load it into
};
extern const SceneImageFile kSceneImageFiles[kSceneImageCount];

// Screen rectangles of the scene, from the screen size. Hosts need none of it; tests read it to know where
// to look.
struct SceneRect {
    int32_t x, y, width, height;
};
struct SceneLayout {
    SceneRect title;               // the title and subtitle
    SceneRect panel;               // the opaque panel with the readout and the chart
    SceneRect chart;               // the live chart of frame times, inside the panel
    SceneRect chat;                // the chat box
    SceneRect clipArea;            // the clipped scrolling area
    SceneRect quest;               // the centred box of Chinese and ASCII
    SceneRect sizes;               // the line of text at sizes 12 to 24
    int32_t fountainX, fountainY;  // where the additive sparks rise from
    int32_t backdropY;             // the backdrop's top row on the screen (the sky above it is its top colour)
};
SceneLayout LayoutScene(int32_t screenWidth, int32_t screenHeight);

// The backdrop's column at the screen's left edge in frame `frame` (it scrolls left, wrapping at 1024).
int32_t BackdropScroll(int32_t frame);

// The sky colour above the backdrop: the backdrop's top row.
constexpr uint32_t kSkyColour = 0xFF0C1030;

class GameScene {
public:
    // Makes the scene's pictures from `images` (indexed by SceneImageIndex, each in the format
    // kSceneImageFiles lists). False when an image is missing or in another format, or a picture cannot be
    // made; `error` then says which. The scene keeps no pointer to the images.
    bool Create(IDisplay* display, Image* const images[kSceneImageCount], std::string& error);
    // Draws frame `frame` (0 upward); call between a successful BeginScreen and EndScreen.
    void Draw(IDisplay* display, int32_t frame, double lastFrameMs);
    // What the last Draw submitted: drawing calls made on the display, and glyphs in its texts.
    int32_t DrawCalls() const { return drawCalls; }
    int32_t Glyphs() const { return glyphs; }
    void Release(IDisplay* display);
    // Bilinear filtering for the scaled and turned sprites (off by default). Pictures drawn 1:1 and text are
    // always drawn with the nearest texel: filtering them only blurs, and it joins tiles with a seam.
    void SetSmoothSprites(bool on) { smooth = on; }

private:
    void WrapTexts(IDisplay* display, const SceneLayout& layout);

    static constexpr int kHistory = 60;
    struct {
        int32_t chatWidth = 0, questWidth = 0;  // the text areas they were wrapped for
        std::string chat[8], quest;
        int32_t questSize = 16;
    } wrapped;
    int32_t pictures[kSceneImageCount] = {};
    bool smooth = false;
    double history[kHistory] = {};  // frame times in ms, a ring
    int32_t historyCount = 0;
    int32_t drawCalls = 0, glyphs = 0;
    int32_t lastDrawCalls = 0, lastGlyphs = 0;  // of the frame before, shown in the readout
};
