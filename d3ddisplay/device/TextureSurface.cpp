// device/TextureSurface.cpp: texture surfaces on the DirectDraw object.
#include "device/TextureSurface.h"

#include "device/DeviceState.h"
#include "device/StageTexture.h"

// Overwrites `made` without releasing it, so pass one that is empty or already released, or its
// interfaces leak.
bool CreateTextureSurface(uint32_t width, uint32_t height, const DDPIXELFORMAT& format, TextureSurface& made) {
    made = TextureSurface{};
    if (!DeviceRecord.dx.device || !DeviceRecord.dx.directDraw4) return false;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.dwHeight = height;
    desc.dwWidth = width;
    desc.ddpfPixelFormat = format;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    // Direct3D moves a managed texture into video memory as needed, so no memory pool is named in
    // the caps.
    desc.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
    if (FAILED(DeviceRecord.dx.directDraw4->CreateSurface(&desc, &made.surface, nullptr)) || !made.surface) {
        made.surface = nullptr;
        return false;
    }
    if (FAILED(made.surface->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&made.texture))) ||
        !made.texture) {
        made.texture = nullptr;
        // Both pointers are null after this, so the caller has nothing to release.
        ReleaseAndClear(made.surface);
        return false;
    }
    return true;
}

bool LockTextureSurface(const TextureSurface& surface, LockedTexels& locked) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    HRESULT result = surface.surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    // Only this module locks its textures: a busy one is still locked because an
    // earlier Unlock failed. That unlock is tried again, then the lock.
    if (result == DDERR_SURFACEBUSY && SUCCEEDED(surface.surface->Unlock(nullptr)))
        result = surface.surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    if (FAILED(result)) return false;
    locked.texels = static_cast<uint8_t*>(desc.lpSurface);
    // Step rows by the pitch, not the width: 100 texels of 16 bits fill 200 bytes, but the pitch
    // may be larger.
    locked.pitch = int32_t(desc.lPitch);
    return true;
}

// On false the surface may still be locked; the next LockTextureSurface retries the unlock.
bool UnlockTextureSurface(const TextureSurface& surface) {
    return SUCCEEDED(surface.surface->Unlock(nullptr));
}

void ReleaseTextureSurface(TextureSurface& surface) {
    // Must come first: once the pointer is cleared, the unbind returns early and the stage-0
    // record keeps a dead address.
    UnbindStageTexture(surface.texture);
    ReleaseAndClear(surface.texture);
    ReleaseAndClear(surface.surface);
}
