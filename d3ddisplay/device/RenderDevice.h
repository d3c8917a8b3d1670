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
    // True while the interfaces are held by another display's open: there is one
    // set per module, so this display may neither open nor release them.
    bool HeldByAnother() const { return DeviceRecord.holder && DeviceRecord.holder != this; }

    // Opens the device on a closed display: the display closes an open or partly
    // open one first, pictures and fonts included. A failure leaves what was made
    // for Close.
    HRESULT Open(HWND window, int32_t width, int32_t height, bool windowed);
    HRESULT Close();

    int32_t IsWindowed() const { return windowed ? 1 : 0; }
    int16_t GetScreenWidth() const { return static_cast<int16_t>(DeviceRecord.screen.width); }
    int16_t GetScreenHeight() const { return static_cast<int16_t>(DeviceRecord.screen.height); }

    // Frame cycle (device/FrameCycle.cpp).
    HRESULT Clear(uint32_t color);
    HRESULT BeginScreen();
    HRESULT EndScreen();

    // Stage 0 filtering, bilinear when on, point when off. The flag is false at
    // construction and kept by close and restore; every device creation applies
    // it, and a change reaches a present device at once. Always true.
    bool SetSmoothFilter(bool on);

private:
    // Surfaces, device, viewport, (with readFormats) texture formats and render
    // states, the stage-0 binding forgotten and the new device counted: every
    // device creation, the open's and the restore's. Stops at the first refused
    // call and returns its result.
    HRESULT BuildDevice(bool readFormats);
    HRESULT CreateDirectDraw();
    HRESULT CreateSurfaces();
    HRESULT CreateWindowedSurfaces();
    HRESULT CreateFullScreenSurfaces();
    HRESULT CreateDevice();
    HRESULT CreateViewport();
    HRESULT ReadTextureFormats();
    HRESULT SetRenderStates();
    HRESULT ApplySmoothFilter();
    HRESULT Restore();
    // Reads the client area into the window rectangle (in screen coordinates)
    // and into `client` (in client coordinates); false when the window refused
    // or gave an empty area.
    bool ReadWindowRect(RECT& client);

    HWND window = nullptr;
    bool windowed = false;
    RECT windowRect{};  // the client area in screen coordinates: where a windowed frame goes
    RECT sourceRect{};  // the part of the back buffer shown: the client area when the surfaces were made, cut to it
    bool smoothFilter = false;
    // A restore failed and released what it had made: each BeginScreen tries again.
    bool restorePending = false;
    // A scene was begun and not yet ended: BeginScreen ends it before beginning.
    bool sceneOpen = false;
};
