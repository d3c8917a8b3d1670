// render/DrawState.h: the host's draw-state slots: pivot, scale, angle and the
// clip rectangle of pictures and text, kept in RenderRecord.drawState.
#pragma once

#include <cstdint>

#include "render/RenderState.h"  // RenderRecord.drawState: written by the setters below alone

// The host's draw-state slots. They only store.
void SetDrawPivot(float x, float y);
void SetDrawScale(float x, float y);
void SetDrawAngle(float degrees);
void SetClipRect(int32_t x, int32_t y, int32_t width, int32_t height);
void GetClipRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height);  // null pointers are skipped
void EnableClip(bool on);
bool IsClipEnabled();
