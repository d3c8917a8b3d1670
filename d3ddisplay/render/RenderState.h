// render/RenderState.h: the render layer's record, one per loaded module: the
// pictures, the host's draw state, the blend cache and the quads being built.
// Each part has one writer: the picture slots (render/Picture.cpp), the
// draw-state slots (render/DrawState.cpp), the mode filter (render/DrawMode.cpp),
// the tile and rectangle code (render/DrawTile.cpp, render/DrawTextureRect.h).
// Defined with the other layers' records in display/ModuleState.cpp.
#pragma once

#include <cstdint>

#include "device/dx.h"
#include "image/HandleTable.h"

struct Picture;

// What the host set for transformed and clipped drawing of pictures and text.
// Kept for the life of the module: no open, close or restore resets it.
struct DrawStateRecord {
    float pivotX = 0.0f, pivotY = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    float angle = 0.0f;  // degrees
    int32_t clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
    bool clipEnabled = false;
};

// What the device holds of blending and stage-0 colour, while the device is the
// one it was filled under (DeviceGeneration).
struct BlendStateRecord {
    bool valid = false;       // the other fields describe the device's present state
    uint32_t generation = 0;  // the device they describe
    uint32_t modeKey = 0;     // draw flags of the last mode change, bits 0xF00 cleared
    uint32_t color = 0;       // the colour last applied
};

struct RenderRecords {
    HandleTable<Picture> pictures;  // by the handles the host holds
    DrawStateRecord drawState;
    BlendStateRecord blend;
    D3DTLVERTEX quad[4];         // the tile quad being built
    D3DTLVERTEX clippedRect[4];  // a texture rectangle cut by the clip rectangle
};
extern RenderRecords RenderRecord;
