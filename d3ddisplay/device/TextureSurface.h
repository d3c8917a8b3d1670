// device/TextureSurface.h: the DirectDraw side of a texture: its managed surface
// and the Direct3D texture interface drawn from it, made, locked, unlocked and
// released here so that the texture layer above makes no DirectX call itself.
#pragma once

#include <cstdint>

#include "device/dx.h"

struct TextureSurface {
    IDirectDrawSurface4* surface = nullptr;
    IDirect3DTexture2* texture = nullptr;  // the interface bound for drawing
};

// A managed texture surface of width x height texels in the format, with its
// texture interface; false (nothing kept) when no device exists or the platform
// refused either.
bool CreateTextureSurface(uint32_t width, uint32_t height, const DDPIXELFORMAT& format, TextureSurface& made);

// The surface's texels while locked.
struct LockedTexels {
    uint8_t* texels = nullptr;
    int32_t pitch = 0;  // bytes per row
};

// Locks the whole surface for writing. A surface still locked because an earlier
// unlock failed is unlocked and locked again. False when the lock was refused.
bool LockTextureSurface(const TextureSurface& surface, LockedTexels& locked);
bool UnlockTextureSurface(const TextureSurface& surface);

// Unbinds the texture if bound, then releases both interfaces; does nothing for
// an empty one.
void ReleaseTextureSurface(TextureSurface& surface);
