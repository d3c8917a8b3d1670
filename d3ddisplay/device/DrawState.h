// device/DrawState.h: the module-wide draw-state records. DrawState holds what the
// host set for transformed and clipped drawing; CurrentTexture and BlendStateCache
// shadow the device so that redundant state calls are filtered in one place.
#pragma once

#include <cstdint>

#include "device/dx.h"

struct DrawStateRecord {
    float pivotX = 0.0f, pivotY = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    float angle = 0.0f;  // degrees
    int32_t clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
    bool clipEnabled = false;
};
extern DrawStateRecord DrawState;  // never reset by open, close or restore

// The texture last bound to stage 0, or null.
extern IDirect3DTexture2* CurrentTexture;

struct BlendStateRecord {
    bool valid = false;    // the other fields describe the device's present state
    uint32_t modeKey = 0;  // draw flags of the last mode change, bits 0xF00 cleared
    uint32_t color = 0;    // the colour last applied
};
extern BlendStateRecord BlendStateCache;

// A new device has none of the old one's states: called on every device creation.
void MarkDrawStateStale();

// Binds a texture to stage 0 unless it is there already; null unbinds. The one
// place that filters SetTexture: picture and glyph quads bind through it, the
// untextured primitives unbind through it. Needs the device. Inline, because
// successive tiles and glyphs mostly find their texture bound.
void BindStageTexture(IDirect3DTexture2* texture);  // the call itself, unfiltered
inline void SetStageTexture(IDirect3DTexture2* texture) {
    if (texture != CurrentTexture) BindStageTexture(texture);
}

// The host's draw-state slots. They only store; the quad code reads the record.
void SetDrawPivot(float x, float y);
void SetDrawScale(float x, float y);
void SetDrawAngle(float degrees);
void SetClipRect(int32_t x, int32_t y, int32_t width, int32_t height);
void GetClipRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height);  // null pointers are skipped
void EnableClip(bool on);
bool IsClipEnabled();
