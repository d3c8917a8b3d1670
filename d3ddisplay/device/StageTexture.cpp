// device/StageTexture.cpp: the stage-0 binding filter and the device count.
#include "device/StageTexture.h"

#include "device/DeviceState.h"

namespace {

IDirect3DTexture2* BoundTexture = nullptr;
uint32_t Generation = 0;

}  // namespace

void BindStageTexture(IDirect3DTexture2* texture) {
    // A refused binding leaves the device's as it was; taking it for done would
    // skip every later bind of the same texture.
    if (SUCCEEDED(Dx.device->SetTexture(0, texture))) BoundTexture = texture;
}

bool IsStageTexture(const IDirect3DTexture2* texture) {
    return texture == BoundTexture;
}

void UnbindStageTexture(const IDirect3DTexture2* texture) {
    if (!texture || texture != BoundTexture) return;
    if (Dx.device) Dx.device->SetTexture(0, nullptr);
    BoundTexture = nullptr;
}

void ForgetStageTexture() {
    BoundTexture = nullptr;
}

uint32_t DeviceGeneration() {
    return Generation;
}

void CountNewDevice() {
    ++Generation;
}
