// device/StageTexture.cpp: the stage-0 binding filter and the device count.
#include "device/StageTexture.h"

#include "device/DeviceState.h"

void BindStageTexture(IDirect3DTexture2* texture) {
    // A refused binding leaves the device's as it was; taking it for done would
    // skip every later bind of the same texture.
    if (SUCCEEDED(DeviceRecord.dx.device->SetTexture(0, texture))) DeviceRecord.stageTexture = texture;
}

void UnbindStageTexture(const IDirect3DTexture2* texture) {
    if (!texture || texture != DeviceRecord.stageTexture) return;
    if (DeviceRecord.dx.device) DeviceRecord.dx.device->SetTexture(0, nullptr);
    DeviceRecord.stageTexture = nullptr;
}

void ForgetStageTexture() {
    DeviceRecord.stageTexture = nullptr;
}

void CountNewDevice() {
    ++DeviceRecord.generation;
}
