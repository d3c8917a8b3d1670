// softdx/host.h: what a host or a test on Linux uses to drive softdx: the machine
// (display mode, adapter, windows), what the screen shows, and test controls
// (fault injection, the call trace, live objects, a present callback).
// The names in the first block are fixed; hosts outside the project use them.
#pragma once

#include <softdx/dx6.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace softdx {

// ---- fixed host API ------------------------------------------------------------
// The adapter's display modes are 1 to 4096 pixels on a side at 8, 16 or 32 bits
// a pixel; a machine asked for any other mode comes up in the default one.
struct DisplayMode {
    int width = 1024;
    int height = 768;
    int bitsPerPixel = 32;
};
SOFTDX_API void ResetPlatform(
    const DisplayMode& mode = {});  // a fresh machine: no windows, no objects, default adapter, no faults, no trace

// A client area is at most 8192 pixels on a side (a negative size counts as 0)
// and lies, all four edges, within screen coordinates -32768 to 32767. Geometry
// outside that makes no window (a null HWND) and does not move one (the window
// stays where it was).
SOFTDX_API HWND CreateHostWindow(int screenX, int screenY, int clientWidth, int clientHeight);
SOFTDX_API void MoveHostWindow(HWND window, int screenX, int screenY, int clientWidth, int clientHeight);
SOFTDX_API void DestroyHostWindow(HWND window);

struct Frame {  // pixels as 0xAARRGGBB, top row first; alpha 0xFF where the format has none
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};
SOFTDX_API Frame CaptureScreen();             // what the display shows now
SOFTDX_API Frame CaptureWindow(HWND window);  // the window's client area as the screen shows it
SOFTDX_API Frame CaptureSurface(IDirectDrawSurface4* surface);
SOFTDX_API bool SavePng(const Frame& frame, const std::string& path);

SOFTDX_API void LoseSurfaces();  // another program took the display: video-memory surfaces are lost until restored

// ---- adapter -------------------------------------------------------------------
// What the one adapter offers. Change it after ResetPlatform and before the
// objects that read it are created.
struct Adapter {
    bool hardwareDevice = true;                       // false: CreateDevice with the HAL GUID fails
    bool videoMemory = true;                          // false: surfaces asking for DDSCAPS_VIDEOMEMORY are refused
    DWORD minTextureWidth = 1, minTextureHeight = 1;  // reported in the hardware description
    DWORD maxTextureWidth = 2048, maxTextureHeight = 2048;
    std::vector<DDPIXELFORMAT> textureFormats;  // EnumTextureFormats order
};
SOFTDX_API Adapter DefaultAdapter();  // X1R5G5B5, A1R5G5B5, A4R4G4B4, R5G6B5, X8R8G8B8, A8R8G8B8
SOFTDX_API const Adapter& CurrentAdapter();
SOFTDX_API void SetAdapter(const Adapter& adapter);

// ---- fault injection -------------------------------------------------------------
// The nth call (counting from now, 1 = the next one) of a method, named as in the
// trace ("IDirectDraw4::CreateSurface"), returns `result` and does nothing else.
SOFTDX_API void FailCall(std::string_view method, HRESULT result, int nth = 1);
SOFTDX_API void ClearFaults();

// ---- call trace --------------------------------------------------------------------
// Every interface method and free function the platform answers, in order.
struct SOFTDX_API TraceCall {
    std::string method;  // "IDirect3DDevice3::SetRenderState"
    std::string object;  // what it was called on: "ddraw", "ddraw4", "primary", "backbuffer", "offscreen",
                         // "texture", "clipper", "d3d", "device", "viewport", or "" for free functions
                         // ("backbuffer": a flip chain's back buffer or an off-screen 3D render target)
    std::vector<std::pair<std::string, double>> args;  // named scalar arguments and fields of the structs passed
    HRESULT result = 0;                                // for Release and AddRef: the new count
    double arg(std::string_view name) const;           // NaN when absent
    std::string text() const;                          // "IDirect3DDevice3::SetRenderState(state=27, value=1) = 0"
};
SOFTDX_API void EnableTrace(bool on);  // off after ResetPlatform
SOFTDX_API const std::vector<TraceCall>& Trace();
SOFTDX_API void ClearTrace();

// ---- objects and presentation ---------------------------------------------------------
SOFTDX_API int LiveObjectCount();  // COM objects not yet freed

// Called with the whole screen each time it changes by a present (a Blt to the
// primary or a Flip); a host shows frames in a real window through it.
SOFTDX_API void SetPresentCallback(std::function<void(const Frame& screen)> callback);

// Forces the rasterizer's general path (also: environment SOFTDX_GENERAL=1).
SOFTDX_API void ForceGeneralPath(bool on);

// Everything up to the pixels still happens (calls, state, shader choice, and
// recording and binning when drawing on threads) but no pixel is drawn, cleared
// or copied: for measuring what a caller's road to the pixels costs on its own.
// Off after ResetPlatform.
SOFTDX_API void SetSkipPixels(bool on);

// How many threads draw, the caller's included. With more than one, a render
// target records its draws and clears and draws them in screen tiles on that many
// threads when anything reads the target or changes what they read (Lock, Blt,
// Flip, captures, the present callback, loss, release, a Lock of a texture they
// sample); the pixels are the same for every count. 1 draws each call at once.
// n <= 0: the default, SOFTDX_THREADS if set, else the CPUs the process may use
// (its affinity mask and its cgroup CPU quota in whole CPUs) capped at 8, and 1
// where that is two or fewer. Kept across ResetPlatform.
SOFTDX_API void SetThreadCount(int n);
SOFTDX_API int ThreadCount();

// ---- captures ---------------------------------------------------------------------
// From the next present on (a Blt to the primary or a Flip), writes the next
// `frames` frames to `path`: every call with its arguments and result, and what
// softdx-replay needs to draw them again on a fresh machine (the objects alive
// at the start, states, vertices, and the pixels each draw reads). False when a
// capture is already running, `frames` < 1 or the file cannot be made. The same
// from the environment, for hosts that cannot be changed:
// SOFTDX_CAPTURE=path SOFTDX_CAPTURE_FRAMES=first[,count] (frames count from 1
// at the process's first call, each ending at a present; default 1,1).
// docs/captures.md shows how to find a drawing fault with one.
SOFTDX_API bool StartCapture(const char* path, int frames);
SOFTDX_API void StopCapture();  // ends a capture early; its file is then incomplete

}  // namespace softdx
