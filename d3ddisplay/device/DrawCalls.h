// device/DrawCalls.h: the device calls the layers above make while drawing, so
// that every DirectX call of the module is made here in device/. Each needs the
// device; the states are those of stage 0.
#pragma once

#include "device/DeviceState.h"
#include "device/dx.h"

// False when the device refused the state.
bool SetDeviceRenderState(D3DRENDERSTATETYPE state, DWORD value);
bool SetStageState(D3DTEXTURESTAGESTATETYPE state, DWORD value);

// One triangle strip of four pre-transformed vertices. Inline: it is every
// tile's and every glyph's road.
inline void DrawStrip(D3DTLVERTEX (&vertices)[4]) {
    DeviceRecord.dx.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, vertices, 4,
                                          D3DDP_WAIT | D3DDP_DONOTLIGHT);
}
