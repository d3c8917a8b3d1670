// device/DrawState.cpp: storage of the draw-state records, the host's setters and
// getters and the stage-0 binding filter.
#include "device/DrawState.h"

#include "device/DeviceState.h"

DrawStateRecord DrawState;
IDirect3DTexture2* CurrentTexture = nullptr;
BlendStateRecord BlendStateCache;

void MarkDrawStateStale() {
    CurrentTexture = nullptr;
    BlendStateCache.valid = false;
}

void BindStageTexture(IDirect3DTexture2* texture) {
    // A refused binding leaves the device's as it was; taking it for done would
    // skip every later bind of the same texture.
    if (SUCCEEDED(Dx.device->SetTexture(0, texture))) CurrentTexture = texture;
}

void SetDrawPivot(float x, float y) {
    DrawState.pivotX = x;
    DrawState.pivotY = y;
}

void SetDrawScale(float x, float y) {
    DrawState.scaleX = x;
    DrawState.scaleY = y;
}

void SetDrawAngle(float degrees) {
    DrawState.angle = degrees;
}

void SetClipRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    DrawState.clipX = x;
    DrawState.clipY = y;
    DrawState.clipWidth = width;
    DrawState.clipHeight = height;
}

void GetClipRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    if (x) *x = DrawState.clipX;
    if (y) *y = DrawState.clipY;
    if (width) *width = DrawState.clipWidth;
    if (height) *height = DrawState.clipHeight;
}

void EnableClip(bool on) {
    DrawState.clipEnabled = on;
}

bool IsClipEnabled() {
    return DrawState.clipEnabled;
}
