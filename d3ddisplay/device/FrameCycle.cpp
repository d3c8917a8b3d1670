// device/FrameCycle.cpp: one frame of the device: clear the screen-size area,
// begin the scene (rebuilding the device first if the primary was lost, or if an
// earlier rebuild failed), end it and present by a blit into the window or a flip.
#include "device/RenderDevice.h"

HRESULT RenderDevice::Clear(uint32_t color) {
    if (!DeviceRecord.dx.viewport) return E_INVALIDARG;
    D3DRECT area{};
    area.x1 = 0;
    area.y1 = 0;
    area.x2 = DeviceRecord.screen.width;
    area.y2 = DeviceRecord.screen.height;
    return DeviceRecord.dx.viewport->Clear2(1, &area, D3DCLEAR_TARGET, color, 0.0f, 0);
}

HRESULT RenderDevice::BeginScreen() {
    if (restorePending) {
        if (FAILED(Restore())) return E_FAIL;
    } else {
        if (!DeviceRecord.dx.device) return E_FAIL;
        // A host that skipped EndScreen, or an EndScene refused twice, left the
        // scene open: every BeginScene would be refused from here on.
        if (sceneOpen) DeviceRecord.dx.device->EndScene();
        sceneOpen = false;
        if (DeviceRecord.dx.primary && DeviceRecord.dx.primary->IsLost() == DDERR_SURFACELOST && FAILED(Restore()))
            return E_FAIL;
    }
    if (FAILED(DeviceRecord.dx.device->BeginScene())) return E_FAIL;
    sceneOpen = true;
    return 0;
}

HRESULT RenderDevice::EndScreen() {
    if (!DeviceRecord.dx.primary || !DeviceRecord.dx.device || !DeviceRecord.dx.backBuffer) return E_FAIL;
    // A refused EndScene is asked once more, so that the scene does not stay open
    // into the next frame; BeginScreen ends one that still is.
    if (FAILED(DeviceRecord.dx.device->EndScene()) && sceneOpen) sceneOpen = FAILED(DeviceRecord.dx.device->EndScene());
    else sceneOpen = false;
    if (windowed) {
        // Read every frame, so that a window moved between frames shows the
        // frame at its new place. A window that cannot say where it is gets no
        // frame this time.
        RECT client{};
        if (ReadWindowRect(client))
            DeviceRecord.dx.primary->Blt(&windowRect, DeviceRecord.dx.backBuffer, &sourceRect, DDBLT_WAIT, nullptr);
    } else {
        DeviceRecord.dx.primary->Flip(nullptr, DDFLIP_WAIT);
    }
    // A refused present only loses this frame; a lost surface is noticed at the
    // next BeginScreen.
    return 0;
}
