// device/FrameCycle.cpp: one frame of the device: clear the screen-size area,
// begin the scene (rebuilding the device first if the primary was lost), end it
// and present by a blit into the window or a flip.
#include "device/RenderDevice.h"

#include "device/DrawState.h"

HRESULT RenderDevice::Clear(uint32_t color) {
    if (!Dx.viewport) return E_INVALIDARG;
    D3DRECT area{};
    area.x1 = 0;
    area.y1 = 0;
    area.x2 = Screen.width;
    area.y2 = Screen.height;
    return Dx.viewport->Clear2(1, &area, D3DCLEAR_TARGET, color, 0.0f, 0);
}

HRESULT RenderDevice::BeginScreen() {
    if (!Dx.device) return E_FAIL;
    if (Dx.primary && Dx.primary->IsLost() == DDERR_SURFACELOST) {
        if (FAILED(Restore())) return E_FAIL;
    }
    return FAILED(Dx.device->BeginScene()) ? E_FAIL : 0;
}

// Another program took the display. The DirectDraw object and its cooperative
// level stay; everything made on top of them is made again, and the surfaces
// of other owners (the textures) get their memory back.
HRESULT RenderDevice::Restore() {
    if (!Dx.directDraw4) return E_FAIL;
    // In the order of Close: the device before the surfaces, the back buffer
    // before the front buffer, which takes the whole flip chain with it.
    ReleaseAndClear(Dx.viewport);
    ReleaseAndClear(Dx.direct3D);
    ReleaseAndClear(Dx.device);
    ReleaseAndClear(Dx.backBuffer);
    ReleaseAndClear(Dx.primary);

    HRESULT result = CreateSurfaces();
    if (FAILED(result)) return result;
    result = CreateDevice();
    if (FAILED(result)) return result;
    result = CreateViewport();
    if (FAILED(result)) return result;
    SetRenderStates();
    // The new device has none of the old one's states.
    MarkDrawStateStale();
    result = Dx.directDraw4->RestoreAllSurfaces();
    return FAILED(result) ? result : 0;
}

HRESULT RenderDevice::EndScreen() {
    if (!Dx.primary || !Dx.device || !Dx.backBuffer) return E_FAIL;
    Dx.device->EndScene();
    if (windowed) {
        // Read every frame, so that a window moved between frames shows the
        // frame at its new place.
        ReadWindowRect();
        Dx.primary->Blt(&windowRect, Dx.backBuffer, &sourceRect, DDBLT_WAIT, nullptr);
    } else {
        Dx.primary->Flip(nullptr, DDFLIP_WAIT);
    }
    // A refused present only loses this frame; a lost surface is noticed at the
    // next BeginScreen.
    return 0;
}
