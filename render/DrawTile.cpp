// render/DrawTile.cpp: building a picture tile's quad. Scale and rotation act
// about the pivot before the move to the screen position; the corners then sit
// half a pixel up and left, as glyph quads do, so that pixel centres sample texel
// centres. An unrotated tile that straddles the clip rectangle is cut, a rotated
// one is only culled.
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

}  // namespace

void DrawTile(const Texture& texture, int32_t screenX, int32_t screenY, uint32_t flags, uint32_t color) {
    if (!Dx.device) return;
    SetDrawMode(flags, color);

    const float left = texture.offsetX - DrawState.pivotX;
    const float top = texture.offsetY - DrawState.pivotY;
    const TexCoord* tc = texture.texCoords;
    FillQuad(QuadVertices, left, top, left + float(texture.width), top + float(texture.height),
             TexEdges{tc[1].u, tc[2].u, tc[1].v, tc[0].v});

    if (flags & DRAW_SCALE) {
        for (D3DTLVERTEX& v : QuadVertices) {
            v.sx *= DrawState.scaleX;
            v.sy *= DrawState.scaleY;
        }
        // Mirrored on one axis the corners run counter-clockwise and the device
        // would cull both triangles: swapping the left and right corners (texture
        // coordinates with them) restores the winding and keeps the mirrored image.
        if ((DrawState.scaleX < 0.0f) != (DrawState.scaleY < 0.0f)) {
            std::swap(QuadVertices[0], QuadVertices[2]);
            std::swap(QuadVertices[1], QuadVertices[3]);
        }
    }
    const bool rotate = flags & DRAW_ROTATE;
    if (rotate) {
        const float radians = DrawState.angle * 3.1415927f * 0.0055555557f;
        const float s = std::sin(radians), c = std::cos(radians);
        for (D3DTLVERTEX& v : QuadVertices) {
            const float x = v.sx, y = v.sy;
            v.sx = x * c - y * s;
            v.sy = x * s + y * c;
        }
    }
    // Pixel centres lie at whole coordinates: unshifted, a 1:1 tile would put
    // every centre on a texel edge, where point sampling may take either texel
    // and bilinear sampling mixes two. The shift keeps the covered pixels.
    for (D3DTLVERTEX& v : QuadVertices) {
        v.sx = v.sx + float(screenX) - kPixelCentreShift;
        v.sy = v.sy + float(screenY) - kPixelCentreShift;
    }

    // Bound before clipping: a tile clipped away still leaves its texture bound.
    BindTexture(texture);
    ClipAndSubmit(QuadVertices, ClippedVertices, !rotate);
}
