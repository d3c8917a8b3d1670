// render/DrawState.cpp: the draw-state record and the host's setters and getters.
#include "render/DrawState.h"

DrawStateRecord DrawState;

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
