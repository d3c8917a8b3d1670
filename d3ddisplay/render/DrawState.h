// render/DrawState.h: what the host set for transformed and clipped drawing of
// pictures and text: pivot, scale, angle and the clip rectangle. Kept for the
// life of the module: no open, close or restore resets it.
#pragma once

#include <cstdint>

struct DrawStateRecord {
    float pivotX = 0.0f, pivotY = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    float angle = 0.0f;  // degrees
    int32_t clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
    bool clipEnabled = false;
};
// Written only by the setters below; the tile and quad code read it.
extern DrawStateRecord DrawState;

// The host's draw-state slots. They only store.
void SetDrawPivot(float x, float y);
void SetDrawScale(float x, float y);
void SetDrawAngle(float degrees);
void SetClipRect(int32_t x, int32_t y, int32_t width, int32_t height);
void GetClipRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height);  // null pointers are skipped
void EnableClip(bool on);
bool IsClipEnabled();
