// device/RenderDevice.cpp: opening and closing the DirectDraw 4 / Direct3D 3
// device. Open runs its steps in a fixed order with fixed values and stops at the
// first failing creation; what was made before stays until Close, which releases
// everything in a fixed order.
#include "device/RenderDevice.h"

#include "device/DrawState.h"

static_assert(sizeof(D3DDEVICEDESC) == 252 && sizeof(D3DVIEWPORT2) == 44);
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(DDSURFACEDESC2) == 124);
#endif

namespace {

constexpr DWORD kMaxTextureSide = 512;

// Called once per format the device offers, in its order; a later match
// replaces an earlier one.
HRESULT CALLBACK SelectTextureFormat(LPDDPIXELFORMAT format, LPVOID) {
    if (format->dwFlags & DDPF_ALPHAPIXELS) {
        int entry = -1;
        if (format->dwRGBBitCount == 16) {
            if (format->dwRGBAlphaBitMask == 0x8000) entry = TEXTURE_FORMAT_1555;
            else if (format->dwRGBAlphaBitMask == 0xF000) entry = TEXTURE_FORMAT_4444;
        } else if (format->dwRGBBitCount == 32 && format->dwRGBAlphaBitMask == 0xFF000000u) {
            entry = TEXTURE_FORMAT_8888;
        }
        if (entry >= 0) {
            TextureFormatTable[entry].found = true;
            TextureFormatTable[entry].format = *format;
        }
    }
    return D3DENUMRET_OK;
}

}  // namespace

RenderDevice::RenderDevice() {
    // The interface pointers are null at module load and every Close clears
    // them; they are not nulled here, so that a second display object cannot
    // make the first one's interfaces unreachable.
    DrawState.clipX = DrawState.clipY = DrawState.clipWidth = DrawState.clipHeight = 0;
}

RenderDevice::~RenderDevice() = default;

void RenderDevice::SizeForMode(int32_t mode, int32_t& width, int32_t& height) {
    switch (mode) {
    case 0: width = 640; height = 480; break;
    case 1: width = 800; height = 600; break;
    case 2: width = 1024; height = 768; break;
    default: width = height = mode; break;
    }
}

bool RenderDevice::ValidOpenArguments(HWND window, int32_t width, int32_t height) {
    return window != nullptr && width > 0 && height > 0;
}

bool RenderDevice::HoldsInterfaces() {
    return Dx.directDraw || Dx.directDraw4 || Dx.primary || Dx.backBuffer || Dx.direct3D || Dx.device ||
           Dx.viewport;
}

HRESULT RenderDevice::Open(HWND newWindow, int32_t width, int32_t height, bool newWindowed) {
    if (!ValidOpenArguments(newWindow, width, height)) return E_INVALIDARG;

    Screen.height = height;
    Screen.width = width;
    window = newWindow;
    windowed = newWindowed;

    HRESULT result = CreateDirectDraw();
    if (FAILED(result)) return result;
    result = CreateSurfaces();
    if (FAILED(result)) return result;
    result = CreateDevice();
    if (FAILED(result)) return result;
    result = CreateViewport();
    if (FAILED(result)) return result;
    if (FAILED(ReadTextureFormats())) return E_FAIL;
    SetRenderStates();
    MarkDrawStateStale();
    return 0;
}

HRESULT RenderDevice::CreateDirectDraw() {
    HRESULT result = DirectDrawCreate(nullptr, &Dx.directDraw, nullptr);
    if (FAILED(result)) return result;
    result = Dx.directDraw->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&Dx.directDraw4));
    if (FAILED(result)) return result;
    DWORD level = windowed ? (DDSCL_NORMAL | DDSCL_FPUSETUP) : (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_FPUSETUP);
    return Dx.directDraw4->SetCooperativeLevel(window, level);
}

HRESULT RenderDevice::CreateSurfaces() {
    return windowed ? CreateWindowedSurfaces() : CreateFullScreenSurfaces();
}

HRESULT RenderDevice::CreateWindowedSurfaces() {
    DDSURFACEDESC2 primaryDesc{};
    primaryDesc.dwSize = sizeof(DDSURFACEDESC2);
    primaryDesc.dwFlags = DDSD_CAPS;
    primaryDesc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    HRESULT result = Dx.directDraw4->CreateSurface(&primaryDesc, &Dx.primary, nullptr);
    if (FAILED(result)) return result;

    sourceRect = ReadWindowRect();

    DDSURFACEDESC2 backDesc{};
    backDesc.dwSize = sizeof(DDSURFACEDESC2);
    backDesc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    backDesc.dwHeight = static_cast<DWORD>(Screen.height);
    backDesc.dwWidth = static_cast<DWORD>(Screen.width);
    backDesc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
    result = Dx.directDraw4->CreateSurface(&backDesc, &Dx.backBuffer, nullptr);
    if (FAILED(result)) {
        // No room in video memory: the device can still render in system memory.
        backDesc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
        result = Dx.directDraw4->CreateSurface(&backDesc, &Dx.backBuffer, nullptr);
        if (FAILED(result)) return result;
    }

    // The clipper keeps the windowed blit inside the window's visible client
    // area; the primary holds it from here on.
    IDirectDrawClipper* clipper = nullptr;
    result = Dx.directDraw4->CreateClipper(0, &clipper, nullptr);
    if (FAILED(result)) return result;
    clipper->SetHWnd(0, window);
    Dx.primary->SetClipper(clipper);
    clipper->Release();
    return 0;
}

RECT RenderDevice::ReadWindowRect() {
    RECT client{};
    GetClientRect(window, &client);
    POINT topLeft{client.left, client.top};
    POINT bottomRight{client.right, client.bottom};
    ClientToScreen(window, &topLeft);
    ClientToScreen(window, &bottomRight);
    windowRect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    return client;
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
    HRESULT result = Dx.directDraw4->CreateSurface(&chainDesc, &Dx.primary, nullptr);
    if (FAILED(result)) return result;

    DDSCAPS2 backCaps{};
    backCaps.dwCaps = DDSCAPS_BACKBUFFER;
    return Dx.primary->GetAttachedSurface(&backCaps, &Dx.backBuffer);
}

HRESULT RenderDevice::CreateDevice() {
    HRESULT result = Dx.directDraw4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&Dx.direct3D));
    if (FAILED(result)) return result;

    DDSURFACEDESC2 mode{};
    mode.dwSize = sizeof(DDSURFACEDESC2);
    Dx.directDraw4->GetDisplayMode(&mode);
    if (mode.ddpfPixelFormat.dwRGBBitCount <= 8) return DDERR_INVALIDMODE;

    result = Dx.direct3D->CreateDevice(IID_IDirect3DHALDevice, Dx.backBuffer, &Dx.device, nullptr);
    if (FAILED(result)) {
        result = Dx.direct3D->CreateDevice(IID_IDirect3DMMXDevice, Dx.backBuffer, &Dx.device, nullptr);
        if (FAILED(result)) return result;
    }

    // The limits come from the hardware description whichever device was made;
    // textures are never made larger than 512 on a side.
    D3DDEVICEDESC hardware{};
    D3DDEVICEDESC software{};
    hardware.dwSize = sizeof(D3DDEVICEDESC);
    software.dwSize = sizeof(D3DDEVICEDESC);
    Dx.device->GetCaps(&hardware, &software);
    TextureSizeLimits.minWidth = hardware.dwMinTextureWidth;
    TextureSizeLimits.minHeight = hardware.dwMinTextureHeight;
    TextureSizeLimits.maxWidth = hardware.dwMaxTextureWidth > kMaxTextureSide ? kMaxTextureSide : hardware.dwMaxTextureWidth;
    TextureSizeLimits.maxHeight =
        hardware.dwMaxTextureHeight > kMaxTextureSide ? kMaxTextureSide : hardware.dwMaxTextureHeight;
    return 0;
}

HRESULT RenderDevice::CreateViewport() {
    D3DVIEWPORT2 data{};
    data.dwSize = sizeof(D3DVIEWPORT2);
    data.dwX = 0;
    data.dwY = 0;
    data.dwWidth = static_cast<DWORD>(Screen.width);
    data.dwHeight = static_cast<DWORD>(Screen.height);
    data.dvClipX = -1.0f;
    data.dvClipY = 1.0f;
    data.dvClipWidth = 2.0f;
    data.dvClipHeight = 2.0f;
    data.dvMinZ = 0.0f;
    data.dvMaxZ = 1.0f;
    HRESULT result = Dx.direct3D->CreateViewport(&Dx.viewport, nullptr);
    if (FAILED(result)) return result;
    Dx.device->AddViewport(Dx.viewport);
    Dx.viewport->SetViewport2(&data);
    Dx.device->SetCurrentViewport(Dx.viewport);
    return 0;
}

HRESULT RenderDevice::ReadTextureFormats() {
    return Dx.device->EnumTextureFormats(SelectTextureFormat, nullptr);
}

void RenderDevice::SetRenderStates() {
    // Everything is drawn as pre-transformed, alpha-blended vertices without depth.
    Dx.device->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    Dx.device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    Dx.device->SetLightState(D3DLIGHTSTATE_MATERIAL, 0);
    Dx.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    Dx.device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    Dx.device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

HRESULT RenderDevice::Close() {
    ReleaseAndClear(Dx.viewport);
    ReleaseAndClear(Dx.direct3D);
    // The device goes before the surfaces: releasing the front buffer of a flip
    // chain destroys the whole chain, the device's render target with it.
    const bool deviceStillHeld = ReleaseAndClear(Dx.device) > 0;
    ReleaseAndClear(Dx.backBuffer);
    ReleaseAndClear(Dx.primary);
    ReleaseAndClear(Dx.directDraw4);
    // Something else still holding the device or the DirectDraw object would
    // keep surfaces alive behind the host's back: report it.
    if (deviceStillHeld) return E_FAIL;
    if (ReleaseAndClear(Dx.directDraw) > 0) return E_FAIL;
    window = nullptr;
    return 0;
}
