// render/DrawTile.cpp: building a picture tile's quad. Scale and rotation act
// about the pivot before the move to the screen position; the corners then sit
// half a pixel up and left, as glyph quads do, so that pixel centres sample texel
// centres. An unrotated tile that straddles the clip rectangle is cut, a rotated
// one is only culled.
//
// An unrotated tile stays a rectangle, so it is worked out on its four edges and
// filled once; a rotated one is filled and then turned corner by corner. Both
// give the same numbers for the same corner.
#include "render/DrawTile.h"

#include <cmath>
#include <utility>

#include <d3ddisplay/DisplayTypes.h>

#include "device/DeviceState.h"
#include "render/DrawState.h"
#include "image/Texture.h"
#include "render/DrawMode.h"
#include "render/Picture.h"
#include "render/Quad.h"

namespace {

D3DTLVERTEX ClippedVertices[4];

// Turns the quad about the pivot (the origin, before the move to the screen).
void Rotate(D3DTLVERTEX (&quad)[4], float degrees) {
    const float radians = degrees * 3.1415927f * 0.0055555557f;
    const float s = std::sin(radians), c = std::cos(radians);
    for (D3DTLVERTEX& v : quad) {
        const float x = v.sx, y = v.sy;
        v.sx = x * c - y * s;
        v.sy = x * s + y * c;
    }
}

}  // namespace

void DrawTile(const Texture& texture, const PictureTile& tile, int32_t screenX, int32_t screenY, uint32_t flags,
              uint32_t color) {
    const PixelRect& drawn = tile.drawn;
    if (!DeviceRecord.dx.device) return;
    SetDrawMode(flags, color);

    // Edges relative to the pivot.
    float left = float(drawn.x) - RenderRecord.drawState.pivotX;
    float top = float(drawn.y) - RenderRecord.drawState.pivotY;
    float right = left + float(drawn.width);
    float bottom = top + float(drawn.height);
    TexEdges tex = tile.tex;
    if (flags & DRAW_SCALE) {
        left *= RenderRecord.drawState.scaleX;
        right *= RenderRecord.drawState.scaleX;
        top *= RenderRecord.drawState.scaleY;
        bottom *= RenderRecord.drawState.scaleY;
        // Mirrored on one axis the corners would run counter-clockwise and the
        // device would cull both triangles: swapping the left and right corners
        // (texture coordinates with them) restores the winding and keeps the
        // mirrored image.
        if ((RenderRecord.drawState.scaleX < 0.0f) != (RenderRecord.drawState.scaleY < 0.0f)) {
            std::swap(left, right);
            std::swap(tex.uLeft, tex.uRight);
        }
    }

    // Pixel centres lie at whole coordinates: unshifted, a 1:1 tile would put
    // every centre on a texel edge, where point sampling may take either texel
    // and bilinear sampling mixes two. The shift keeps the covered pixels.
    const float moveX = float(screenX), moveY = float(screenY);
    const bool rotate = flags & DRAW_ROTATE;
    if (!rotate) {
        FillQuad(RenderRecord.quad, left + moveX - kPixelCentreShift, top + moveY - kPixelCentreShift,
                 right + moveX - kPixelCentreShift, bottom + moveY - kPixelCentreShift, tex);
    } else {
        FillQuad(RenderRecord.quad, left, top, right, bottom, tex);
        Rotate(RenderRecord.quad, RenderRecord.drawState.angle);
        for (D3DTLVERTEX& v : RenderRecord.quad) {
            v.sx = v.sx + moveX - kPixelCentreShift;
            v.sy = v.sy + moveY - kPixelCentreShift;
        }
    }

    // Bound before clipping: a tile clipped away still leaves its texture bound.
    BindTexture(texture);
    ClipAndSubmit(RenderRecord.quad, ClippedVertices, !rotate);
}
