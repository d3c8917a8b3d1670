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

#include <d3ddisplay/IDisplay.h>

#include "device/DeviceState.h"
#include "device/DrawState.h"
#include "image/Texture.h"
#include "render/DrawMode.h"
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

void DrawTile(const Texture& texture, int32_t screenX, int32_t screenY, uint32_t flags, uint32_t color) {
    if (!Dx.device) return;
    SetDrawMode(flags, color);

    // Edges relative to the pivot.
    float left = texture.offsetX - DrawState.pivotX;
    float top = texture.offsetY - DrawState.pivotY;
    float right = left + float(texture.width);
    float bottom = top + float(texture.height);
    const TexCoord* tc = texture.texCoords;
    TexEdges tex{tc[1].u, tc[2].u, tc[1].v, tc[0].v};
    if (flags & DRAW_SCALE) {
        left *= DrawState.scaleX;
        right *= DrawState.scaleX;
        top *= DrawState.scaleY;
        bottom *= DrawState.scaleY;
        // Mirrored on one axis the corners would run counter-clockwise and the
        // device would cull both triangles: swapping the left and right corners
        // (texture coordinates with them) restores the winding and keeps the
        // mirrored image.
        if ((DrawState.scaleX < 0.0f) != (DrawState.scaleY < 0.0f)) {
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
        FillQuad(QuadVertices, left + moveX - kPixelCentreShift, top + moveY - kPixelCentreShift,
                 right + moveX - kPixelCentreShift, bottom + moveY - kPixelCentreShift, tex);
    } else {
        FillQuad(QuadVertices, left, top, right, bottom, tex);
        Rotate(QuadVertices, DrawState.angle);
        for (D3DTLVERTEX& v : QuadVertices) {
            v.sx = v.sx + moveX - kPixelCentreShift;
            v.sy = v.sy + moveY - kPixelCentreShift;
        }
    }

    // Bound before clipping: a tile clipped away still leaves its texture bound.
    BindTexture(texture);
    ClipAndSubmit(QuadVertices, ClippedVertices, !rotate);
}
