// device/RenderDevice.h: the display's device member. It opens DirectDraw 4 and
// Direct3D 3 on the host's window (windowed with a clipper, or full screen with a
// flip chain), closes them in a fixed order, runs the frame cycle and rebuilds
// the device after the primary surface was lost. The interfaces themselves live
// in the module-wide Dx record (device/DeviceState.h).
#pragma once

#include <cstdint>

#include "device/DeviceState.h"

class RenderDevice {
public:
    RenderDevice();
    virtual ~RenderDevice();  // releases nothing: the host closes first

    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // The screen size a mode code asks for: 0, 1, 2 are the fixed sizes, any
    // other n is n x n.
    static void SizeForMode(int32_t mode, int32_t& width, int32_t& height);
    // What Open refuses with E_INVALIDARG before it changes anything.
    static bool ValidOpenArguments(HWND window, int32_t width, int32_t height);
    // True while any DirectDraw or Direct3D interface is held (open or partly open).
    static bool HoldsInterfaces();

    // Opens the device on a closed display: the display closes an open or partly
    // open one first, pictures and fonts included.
    HRESULT Open(HWND window, int32_t width, int32_t height, bool windowed);
    HRESULT Close();

    int32_t IsWindowed() const { return windowed ? 1 : 0; }
    int16_t GetScreenWidth() const { return static_cast<int16_t>(Screen.width); }
    int16_t GetScreenHeight() const { return static_cast<int16_t>(Screen.height); }

    // Frame cycle (device/FrameCycle.cpp).
    HRESULT Clear(uint32_t color);
    HRESULT BeginScreen();
    HRESULT EndScreen();

    // The smooth-filter flag, false at construction and kept by close and
    // restore; the draw-state code keeps it and tells the device about changes.
    bool& SmoothFilter() { return smoothFilter; }

private:
    // The steps of Open; the restore runs the surface, device, viewport and
    // render-state steps again.
    HRESULT CreateDirectDraw();
    HRESULT CreateSurfaces();
    HRESULT CreateWindowedSurfaces();
    HRESULT CreateFullScreenSurfaces();
    HRESULT CreateDevice();
    HRESULT CreateViewport();
    HRESULT ReadTextureFormats();
    void SetRenderStates();
    HRESULT Restore();
    // Reads the client area into the window rectangle (in screen coordinates)
    // and returns it in client coordinates.
    RECT ReadWindowRect();

    HWND window = nullptr;
    bool windowed = false;
    RECT windowRect{};  // the client area in screen coordinates: where a windowed frame goes
    RECT sourceRect{};  // the client area as it was when the surfaces were made: what is shown
    bool smoothFilter = false;
};
