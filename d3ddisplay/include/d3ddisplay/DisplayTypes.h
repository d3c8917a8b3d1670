// d3ddisplay/DisplayTypes.h: the flags and the point type of IDisplay's slots,
// apart from the interface so that the module's lower layers can use them
// without seeing the interface. <d3ddisplay/IDisplay.h> includes it: hosts need
// not include it themselves.
// Include guards, not #pragma once: the build also sees a copy under d3ddisplay/.
#ifndef D3DDISPLAY_DISPLAYTYPES_H
#define D3DDISPLAY_DISPLAYTYPES_H

#include <cstdint>

// DrawPicture flags, combined with |; 0 is ordinary alpha blending, unscaled, unturned.
constexpr uint32_t DRAW_ADDITIVE = 0x10;  // source alpha onto the destination, added
constexpr uint32_t DRAW_OPAQUE = 0x20;    // no blending; ignored together with DRAW_ADDITIVE
constexpr uint32_t DRAW_SCALE = 0x400;    // scale the corners by the draw scale
constexpr uint32_t DRAW_ROTATE = 0x800;   // rotate the corners by the draw angle

// DrawTextBox / DrawMarkedTextBox alignment flags, combined with |; 0 is left and top.
constexpr uint32_t ALIGN_HCENTER = 1;
constexpr uint32_t ALIGN_RIGHT = 2;  // ignored with ALIGN_HCENTER
constexpr uint32_t ALIGN_VCENTER = 4;
constexpr uint32_t ALIGN_BOTTOM = 8;  // ignored with ALIGN_VCENTER

// A polygon point in screen pixels.
struct FloatPoint {
    float x, y;
};

#endif  // D3DDISPLAY_DISPLAYTYPES_H
