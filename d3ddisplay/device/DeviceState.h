// device/DeviceState.h: the device layer's record, one per loaded module: the
// DirectDraw / Direct3D interfaces, the display holding them, the screen, the
// texture limits and formats, and the stage-0 binding. The device, frame,
// primitive and texture-surface code read and write it; the layers above read
// the interfaces and limits. Defined with the other layers' records in
// display/ModuleState.cpp, which states their order.
#pragma once

#include <cstdint>

#include "device/dx.h"

// The DirectDraw / Direct3D interfaces, null when closed. Released in a fixed
// order, each pointer cleared as it goes.
struct DeviceInterfaces {
    IDirectDraw* directDraw = nullptr;
    IDirectDraw4* directDraw4 = nullptr;
    IDirectDrawSurface4* primary = nullptr;
    IDirectDrawSurface4* backBuffer = nullptr;  // the render target
    IDirect3D3* direct3D = nullptr;
    IDirect3DDevice3* device = nullptr;
    IDirect3DViewport3* viewport = nullptr;
};

// The logical screen from the host's mode code; 0 at module load.
struct ScreenSize {
    int32_t width = 0;
    int32_t height = 0;
};

// The largest texture side the module makes, whatever the device allows.
constexpr uint32_t kMaxTextureSide = 512;

// From the device's description when a device is created; maxima never above
// kMaxTextureSide.
struct TextureLimits {
    uint32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

// The device's texture formats with alpha, found by enumeration.
enum TextureFormatIndex { kTextureFormat4444 = 0, kTextureFormat1555 = 1, kTextureFormat8888 = 2 };
struct TextureFormatEntry {
    bool found = false;
    DDPIXELFORMAT format{};
};

class RenderDevice;

struct DeviceRecords {
    DeviceInterfaces dx;
    // The device member whose open made the interfaces (also after a failed open,
    // until Close); null when none are held or their display was destroyed
    // without Close. There is one set per module, so one display holds them at a time.
    const RenderDevice* holder = nullptr;
    ScreenSize screen;
    TextureLimits textureLimits;
    TextureFormatEntry textureFormats[3];  // kept across opens
    // device/StageTexture.cpp's: the texture bound to stage 0, and how many
    // devices have been created.
    IDirect3DTexture2* stageTexture = nullptr;
    uint32_t generation = 0;
};
extern DeviceRecords DeviceRecord;
