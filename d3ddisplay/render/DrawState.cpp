// render/DrawState.cpp: the host's draw-state setters and getters.
#include "render/DrawState.h"

// Each setter overwrites its fields in the shared RenderRecord.drawState without checking the
// values or calling the device, so a change matters only once a later draw reads the record.
void SetDrawPivot(float x, float y) {
    RenderRecord.drawState.pivotX = x;
    RenderRecord.drawState.pivotY = y;
}

void SetDrawScale(float x, float y) {
    RenderRecord.drawState.scaleX = x;
    RenderRecord.drawState.scaleY = y;
}

// Kept in degrees exactly as given, not reduced to one turn: 450 stays 450.
void SetDrawAngle(float degrees) {
    RenderRecord.drawState.angle = degrees;
}

// Leaves clipEnabled alone, so a new rectangle does not turn clipping on by itself.
void SetClipRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    RenderRecord.drawState.clipX = x;
    RenderRecord.drawState.clipY = y;
    RenderRecord.drawState.clipWidth = width;
    RenderRecord.drawState.clipHeight = height;
}

// Gives the stored rectangle even while clipping is off.
void GetClipRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    if (x) *x = RenderRecord.drawState.clipX;
    if (y) *y = RenderRecord.drawState.clipY;
    if (width) *width = RenderRecord.drawState.clipWidth;
    if (height) *height = RenderRecord.drawState.clipHeight;
}

// The rectangle is untouched, so switching clipping off and on again brings back the same one.
void EnableClip(bool on) {
    RenderRecord.drawState.clipEnabled = on;
}

bool IsClipEnabled() {
    return RenderRecord.drawState.clipEnabled;
}
