// device/RenderDevice.cpp: opening and closing the DirectDraw 4 / Direct3D 3
// device, and the one road every device creation takes (BuildDevice: the open's
// and the restore's). Each step runs with fixed values and stops at the first
// refused call; what an open made before it stays until Close, which releases
// everything in a fixed order.
#include "device/RenderDevice.h"

#include <algorithm>

#include "device/StageTexture.h"

static_assert(sizeof(D3DDEVICEDESC) == 252 && sizeof(D3DVIEWPORT2) == 44);
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(DDSURFACEDESC2) == 124);
#endif

namespace {

// Called once per format the device offers, in its order; a later match
// replaces an earlier one.
HRESULT CALLBACK SelectTextureFormat(LPDDPIXELFORMAT format, LPVOID) {
    if (format->dwFlags & DDPF_ALPHAPIXELS) {
        int entry = -1;
        if (format->dwRGBBitCount == 16) {
            if (format->dwRGBAlphaBitMask == 0x8000) entry = kTextureFormat1555;
            else if (format->dwRGBAlphaBitMask == 0xF000) entry = kTextureFormat4444;
        } else if (format->dwRGBBitCount == 32 && format->dwRGBAlphaBitMask == 0xFF000000u) {
            entry = kTextureFormat8888;
        }
        if (entry >= 0) {
            DeviceRecord.textureFormats[entry].found = true;
            DeviceRecord.textureFormats[entry].format = *format;
        }
    }
    return D3DENUMRET_OK;
}

// Everything a device creation makes, in the order of Close: the device before
// the surfaces, the back buffer before the front buffer, since releasing a flip
// chain's front buffer destroys the whole chain, the device's render target with
// it. Returns what the device's release reported.
ULONG ReleaseDeviceAndSurfaces() {
    ReleaseAndClear(DeviceRecord.dx.viewport);
    ReleaseAndClear(DeviceRecord.dx.direct3D);
    const ULONG deviceRefs = ReleaseAndClear(DeviceRecord.dx.device);
    ReleaseAndClear(DeviceRecord.dx.backBuffer);
    ReleaseAndClear(DeviceRecord.dx.primary);
    return deviceRefs;
}

}  // namespace

// The interface pointers are null at module load and every Close clears them;
// they are not nulled here, so that a second display object cannot make the
// first one's interfaces unreachable.
RenderDevice::RenderDevice() = default;

// A display destroyed without Close leaves its interfaces to whoever opens next.
RenderDevice::~RenderDevice() {
    if (DeviceRecord.holder == this) DeviceRecord.holder = nullptr;
}

void RenderDevice::SizeForMode(int32_t mode, int32_t& width, int32_t& height) {
    switch (mode) {
    case 0:
        width = 640;
        height = 480;
        break;
    case 1:
        width = 800;
        height = 600;
        break;
    case 2:
        width = 1024;
        height = 768;
        break;
    default: width = height = mode; break;
    }
}

bool RenderDevice::ValidOpenArguments(HWND window, int32_t width, int32_t height) {
    return window != nullptr && width > 0 && height > 0;
}

bool RenderDevice::HoldsInterfaces() {
    return DeviceRecord.dx.directDraw || DeviceRecord.dx.directDraw4 || DeviceRecord.dx.primary ||
           DeviceRecord.dx.backBuffer || DeviceRecord.dx.direct3D || DeviceRecord.dx.device || DeviceRecord.dx.viewport;
}

HRESULT RenderDevice::Open(HWND newWindow, int32_t width, int32_t height, bool newWindowed) {
    if (!ValidOpenArguments(newWindow, width, height)) return E_INVALIDARG;

    DeviceRecord.screen.height = height;
    DeviceRecord.screen.width = width;
    window = newWindow;
    windowed = newWindowed;
    DeviceRecord.holder = this;
    restorePending = false;
    sceneOpen = false;

    HRESULT result = CreateDirectDraw();
    if (FAILED(result)) return result;
    return BuildDevice(true);
}

HRESULT RenderDevice::BuildDevice(bool readFormats) {
    // Whatever device comes out of this has none of the old one's states.
    ForgetStageTexture();
    CountNewDevice();
    HRESULT result = CreateSurfaces();
    if (FAILED(result)) return result;
    result = CreateDevice();
    if (FAILED(result)) return result;
    result = CreateViewport();
    if (FAILED(result)) return result;
    if (readFormats && FAILED(ReadTextureFormats())) return E_FAIL;
    return SetRenderStates();
}

HRESULT RenderDevice::CreateDirectDraw() {
    HRESULT result = DirectDrawCreate(nullptr, &DeviceRecord.dx.directDraw, nullptr);
    if (FAILED(result)) return result;
    result = DeviceRecord.dx.directDraw->QueryInterface(IID_IDirectDraw4,
                                                        reinterpret_cast<void**>(&DeviceRecord.dx.directDraw4));
    if (FAILED(result)) return result;
    DWORD level = windowed ? (DDSCL_NORMAL | DDSCL_FPUSETUP) : (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_FPUSETUP);
    return DeviceRecord.dx.directDraw4->SetCooperativeLevel(window, level);
}

HRESULT RenderDevice::CreateSurfaces() {
    return windowed ? CreateWindowedSurfaces() : CreateFullScreenSurfaces();
}

HRESULT RenderDevice::CreateWindowedSurfaces() {
    DDSURFACEDESC2 primaryDesc{};
    primaryDesc.dwSize = sizeof(DDSURFACEDESC2);
    primaryDesc.dwFlags = DDSD_CAPS;
    primaryDesc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    HRESULT result = DeviceRecord.dx.directDraw4->CreateSurface(&primaryDesc, &DeviceRecord.dx.primary, nullptr);
    if (FAILED(result)) return result;

    // Without the window's rectangle no frame could be placed in it.
    RECT client{};
    if (!ReadWindowRect(client)) return E_FAIL;
    // A client area larger than the screen shows the whole back buffer stretched
    // over it, as a window enlarged after the open does; a source reaching past
    // the back buffer would have every present refused.
    sourceRect = RECT{std::max(client.left, LONG(0)), std::max(client.top, LONG(0)),
                      std::min(client.right, LONG(DeviceRecord.screen.width)),
                      std::min(client.bottom, LONG(DeviceRecord.screen.height))};

    DDSURFACEDESC2 backDesc{};
    backDesc.dwSize = sizeof(DDSURFACEDESC2);
    backDesc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    backDesc.dwHeight = static_cast<DWORD>(DeviceRecord.screen.height);
    backDesc.dwWidth = static_cast<DWORD>(DeviceRecord.screen.width);
    backDesc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
    result = DeviceRecord.dx.directDraw4->CreateSurface(&backDesc, &DeviceRecord.dx.backBuffer, nullptr);
    if (FAILED(result)) {
        // No room in video memory: the device can still render in system memory.
        backDesc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
        result = DeviceRecord.dx.directDraw4->CreateSurface(&backDesc, &DeviceRecord.dx.backBuffer, nullptr);
        if (FAILED(result)) return result;
    }

    // The clipper keeps the windowed blit inside the window's visible client
    // area; the primary holds it from here on. Without it a present would paint
    // over whatever covers the window.
    IDirectDrawClipper* clipper = nullptr;
    result = DeviceRecord.dx.directDraw4->CreateClipper(0, &clipper, nullptr);
    if (FAILED(result)) return result;
    result = clipper->SetHWnd(0, window);
    if (SUCCEEDED(result)) result = DeviceRecord.dx.primary->SetClipper(clipper);
    clipper->Release();
    return FAILED(result) ? result : 0;
}

bool RenderDevice::ReadWindowRect(RECT& client) {
    client = RECT{};
    // An empty area counts as a refusal too: a call that answered without filling
    // it in (or a window with nothing to show) gives no place for a frame, and a
    // source rectangle taken from it would show nothing at every present.
    if (!GetClientRect(window, &client) || client.right <= client.left || client.bottom <= client.top) return false;
    POINT topLeft{client.left, client.top};
    POINT bottomRight{client.right, client.bottom};
    if (!ClientToScreen(window, &topLeft) || !ClientToScreen(window, &bottomRight)) return false;
    windowRect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    return true;
}

HRESULT RenderDevice::CreateFullScreenSurfaces() {
    // The display mode is left as it is: the chain has the desktop's size and
    // format, and drawing covers its top-left screen-size area.
    DDSURFACEDESC2 chainDesc{};
    chainDesc.dwSize = sizeof(DDSURFACEDESC2);
    chainDesc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    chainDesc.dwBackBufferCount = 1;
    // The back buffer is the render target, and the platform makes no device on
    // a surface without the 3D cap; the chain's back buffer has it only if the
    // chain asks for it.
    chainDesc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    HRESULT result = DeviceRecord.dx.directDraw4->CreateSurface(&chainDesc, &DeviceRecord.dx.primary, nullptr);
    if (FAILED(result)) return result;

    DDSCAPS2 backCaps{};
    backCaps.dwCaps = DDSCAPS_BACKBUFFER;
    return DeviceRecord.dx.primary->GetAttachedSurface(&backCaps, &DeviceRecord.dx.backBuffer);
}

HRESULT RenderDevice::CreateDevice() {
    HRESULT result = DeviceRecord.dx.directDraw4->QueryInterface(IID_IDirect3D3,
                                                                 reinterpret_cast<void**>(&DeviceRecord.dx.direct3D));
    if (FAILED(result)) return result;

    DDSURFACEDESC2 mode{};
    mode.dwSize = sizeof(DDSURFACEDESC2);
    result = DeviceRecord.dx.directDraw4->GetDisplayMode(&mode);
    if (FAILED(result)) return result;
    if (mode.ddpfPixelFormat.dwRGBBitCount <= 8) return DDERR_INVALIDMODE;

    result = DeviceRecord.dx.direct3D->CreateDevice(IID_IDirect3DHALDevice, DeviceRecord.dx.backBuffer,
                                                    &DeviceRecord.dx.device, nullptr);
    if (FAILED(result)) {
        result = DeviceRecord.dx.direct3D->CreateDevice(IID_IDirect3DMMXDevice, DeviceRecord.dx.backBuffer,
                                                        &DeviceRecord.dx.device, nullptr);
        if (FAILED(result)) return result;
    }

    // The limits come from the hardware description; the software device leaves
    // that empty and describes its own limits in the software one.
    D3DDEVICEDESC hardware{};
    D3DDEVICEDESC software{};
    hardware.dwSize = sizeof(D3DDEVICEDESC);
    software.dwSize = sizeof(D3DDEVICEDESC);
    result = DeviceRecord.dx.device->GetCaps(&hardware, &software);
    if (FAILED(result)) return result;
    const D3DDEVICEDESC& described =
        hardware.dwMaxTextureWidth != 0 && hardware.dwMaxTextureHeight != 0 ? hardware : software;
    DeviceRecord.textureLimits.minWidth = described.dwMinTextureWidth;
    DeviceRecord.textureLimits.minHeight = described.dwMinTextureHeight;
    DeviceRecord.textureLimits.maxWidth = std::min<uint32_t>(described.dwMaxTextureWidth, kMaxTextureSide);
    DeviceRecord.textureLimits.maxHeight = std::min<uint32_t>(described.dwMaxTextureHeight, kMaxTextureSide);
    return 0;
}

HRESULT RenderDevice::CreateViewport() {
    D3DVIEWPORT2 data{};
    data.dwSize = sizeof(D3DVIEWPORT2);
    data.dwX = 0;
    data.dwY = 0;
    data.dwWidth = static_cast<DWORD>(DeviceRecord.screen.width);
    data.dwHeight = static_cast<DWORD>(DeviceRecord.screen.height);
    data.dvClipX = -1.0f;
    data.dvClipY = 1.0f;
    data.dvClipWidth = 2.0f;
    data.dvClipHeight = 2.0f;
    data.dvMinZ = 0.0f;
    data.dvMaxZ = 1.0f;
    HRESULT result = DeviceRecord.dx.direct3D->CreateViewport(&DeviceRecord.dx.viewport, nullptr);
    if (FAILED(result)) return result;
    // A viewport the device does not use would leave every clear refused.
    result = DeviceRecord.dx.device->AddViewport(DeviceRecord.dx.viewport);
    if (FAILED(result)) return result;
    result = DeviceRecord.dx.viewport->SetViewport2(&data);
    if (FAILED(result)) return result;
    result = DeviceRecord.dx.device->SetCurrentViewport(DeviceRecord.dx.viewport);
    return FAILED(result) ? result : 0;
}

HRESULT RenderDevice::ReadTextureFormats() {
    return DeviceRecord.dx.device->EnumTextureFormats(SelectTextureFormat, nullptr);
}

HRESULT RenderDevice::SetRenderStates() {
    // Everything is drawn as pre-transformed, alpha-blended vertices without
    // depth. A state the device refused would draw every later frame wrong.
    HRESULT result = DeviceRecord.dx.device->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    if (SUCCEEDED(result)) result = DeviceRecord.dx.device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    if (SUCCEEDED(result)) result = DeviceRecord.dx.device->SetLightState(D3DLIGHTSTATE_MATERIAL, 0);
    if (SUCCEEDED(result)) result = DeviceRecord.dx.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    if (SUCCEEDED(result)) result = DeviceRecord.dx.device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    if (SUCCEEDED(result))
        result = DeviceRecord.dx.device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    if (FAILED(result)) return result;
    // A new device filters by point, which already matches the flag when it is off.
    return smoothFilter ? ApplySmoothFilter() : 0;
}

HRESULT RenderDevice::ApplySmoothFilter() {
    HRESULT result =
        DeviceRecord.dx.device->SetTextureStageState(0, D3DTSS_MINFILTER, smoothFilter ? D3DTFN_LINEAR : D3DTFN_POINT);
    if (FAILED(result)) return result;
    result =
        DeviceRecord.dx.device->SetTextureStageState(0, D3DTSS_MAGFILTER, smoothFilter ? D3DTFG_LINEAR : D3DTFG_POINT);
    return FAILED(result) ? result : 0;
}

bool RenderDevice::SetSmoothFilter(bool on) {
    if (on == smoothFilter) return true;
    smoothFilter = on;
    // Without a device only the flag changes: the next device creation applies it.
    if (DeviceRecord.dx.device) ApplySmoothFilter();
    return true;
}

HRESULT RenderDevice::Close() {
    // Something else still holding the device or the DirectDraw object would
    // keep surfaces alive behind the host's back: report it.
    const bool deviceStillHeld = ReleaseDeviceAndSurfaces() > 0;
    ReleaseAndClear(DeviceRecord.dx.directDraw4);
    restorePending = false;
    sceneOpen = false;
    if (deviceStillHeld) return E_FAIL;  // the DirectDraw object is kept for a later Close
    const bool directDrawStillHeld = ReleaseAndClear(DeviceRecord.dx.directDraw) > 0;
    DeviceRecord.holder = nullptr;
    if (directDrawStillHeld) return E_FAIL;
    window = nullptr;
    return 0;
}

// Another program took the display. The DirectDraw object and its cooperative
// level stay; everything made on top of them is made again, and the surfaces
// of other owners (the textures) get their memory back. A restore that fails
// anywhere leaves no half-built device behind: it releases what it made, and
// the next BeginScreen starts it again (a full-screen host still in the
// background keeps failing until it is back in front).
HRESULT RenderDevice::Restore() {
    if (!DeviceRecord.dx.directDraw4) return E_FAIL;
    ReleaseDeviceAndSurfaces();
    sceneOpen = false;
    HRESULT result = BuildDevice(false);
    if (SUCCEEDED(result)) result = DeviceRecord.dx.directDraw4->RestoreAllSurfaces();
    restorePending = FAILED(result);
    if (FAILED(result)) {
        ReleaseDeviceAndSurfaces();
        return result;
    }
    return 0;
}
