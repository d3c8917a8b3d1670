// tests/win/Scenes.h: the conformance scenes, one source for both hosts. The
// Windows host draws them through d3ddisplay.dll on the real DirectX 6 (Wine),
// the Linux twin through the same module on softdx; each frame is read back and
// the two are compared pixel by pixel.
#pragma once

#include <d3ddisplay/IDisplay.h>
#include <d3ddisplay/Image.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The window both hosts open: its client area is the 640 x 480 screen (mode 0).
constexpr int kSceneWidth = 640;
constexpr int kSceneHeight = 480;
constexpr int32_t kSceneMode = 0;

// The exported image functions: linked on Linux, looked up in the DLL on Windows.
struct ImageFunctions {
    Image* (*create)(int32_t width, int32_t height, ImageFormat format) = nullptr;
    void (*destroy)(Image** holder) = nullptr;
};

struct Scene {
    const char* name;
    const char* what;  // one line for the comparison table
    void (*draw)(IDisplay& display, const ImageFunctions& images);
};

// Every scene, in the order the hosts draw them. A scene draws exactly one
// frame (Clear, BeginScreen, drawing, EndScreen) and releases what it made.
std::span<const Scene> Scenes();

// A frame read back from a window: 0xAARRGGBB, top row first, alpha ignored.
struct FramePixels {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// The marker frame both hosts present before each scene: the Windows host waits
// until it is shown and then until it is gone, to know that the frame it reads is
// the scene's. (The Linux host draws it too, so both send the same calls.)
void PresentMarker(IDisplay& display);
bool IsMarker(const FramePixels& frame);

// Frames travel between the hosts as 24-bit BMP files.
bool WriteFrameBmp(const std::string& path, const FramePixels& frame);
bool ReadFrameBmp(const std::string& path, FramePixels& frame);
