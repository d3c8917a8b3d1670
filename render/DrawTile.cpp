// render/DrawTile.cpp: building a picture tile's quad. Scale and rotation act
// about the pivot before the move to the screen position; the corners then sit
// half a pixel up and left, as glyph quads do, so that pixel centres sample texel
// centres. An unrotated tile that straddles the clip rectangle is cut, a rotated
// one is only culled.
#include "render/DrawTile.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <d3ddisplay/IDisplay.h>

#include "device/DeviceState.h"
#include "device/DrawState.h"
#include "device/Primitives.h"
#include "image/Texture.h"
#include "render/DrawMode.h"
#include "render/Quad.h"

namespace {
D3DTLVERTEX ClippedVertices[4];
}

void DrawTile(const Texture& texture, int32_t screenX, int32_t screenY, uint32_t flags, uint32_t color) {
    if (!Dx.device) return;
    SetDrawMode(flags, color);

    const float left = texture.offsetX - DrawState.pivotX;
    const float top = texture.offsetY - DrawState.pivotY;
    const float right = left + float(texture.width);
    const float bottom = top + float(texture.height);
    const TexCoord* tc = texture.texCoords;
    QuadVertices[0] = ScreenVertex(left, bottom, 0xFFFFFFFF, tc[0].u, tc[0].v);
    QuadVertices[1] = ScreenVertex(left, top, 0xFFFFFFFF, tc[1].u, tc[1].v);
    QuadVertices[2] = ScreenVertex(right, bottom, 0xFFFFFFFF, tc[2].u, tc[2].v);
    QuadVertices[3] = ScreenVertex(right, top, 0xFFFFFFFF, tc[3].u, tc[3].v);

    if (flags & DRAW_SCALE) {
        for (D3DTLVERTEX& v : QuadVertices) {
            v.sx *= DrawState.scaleX;
            v.sy *= DrawState.scaleY;
        }
    }
    // Mirrored on one axis the corners run counter-clockwise and the device
    // would cull both triangles: swapping the left and right corners (texture
    // coordinates with them) restores the winding and keeps the mirrored image.
    if ((flags & DRAW_SCALE) && (DrawState.scaleX < 0.0f) != (DrawState.scaleY < 0.0f)) {
        std::swap(QuadVertices[0], QuadVertices[2]);
        std::swap(QuadVertices[1], QuadVertices[3]);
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
    if (!DrawState.clipEnabled) {
        SubmitQuad(QuadVertices);
        return;
    }

    // Vertices 1 and 2 are opposite corners; mirroring may have put either one
    // on the left or on top. Bounds are the pixels whose centres the shifted
    // corners enclose.
    const D3DTLVERTEX& a = QuadVertices[1];
    const D3DTLVERTEX& b = QuadVertices[2];
    const D3DTLVERTEX& leftmost = a.sx <= b.sx ? a : b;
    const D3DTLVERTEX& rightmost = a.sx <= b.sx ? b : a;
    const D3DTLVERTEX& topmost = a.sy <= b.sy ? a : b;
    const D3DTLVERTEX& bottommost = a.sy <= b.sy ? b : a;
    PixelRect bounds;
    if (!rotate) {
        bounds = CoveredPixels(leftmost.sx, topmost.sy, rightmost.sx, bottommost.sy);
    } else {
        float minX = QuadVertices[0].sx, maxX = minX, minY = QuadVertices[0].sy, maxY = minY;
        for (const D3DTLVERTEX& v : QuadVertices) {
            minX = std::min(minX, v.sx);
            maxX = std::max(maxX, v.sx);
            minY = std::min(minY, v.sy);
            maxY = std::max(maxY, v.sy);
        }
        bounds = CoveredPixels(minX, minY, maxX, maxY);
    }
    const PixelRect clip{DrawState.clipX, DrawState.clipY, DrawState.clipWidth, DrawState.clipHeight};
    const PixelRect inside = Intersect(clip, bounds);
    if (inside.width == 0 || inside.height == 0) return;
    if (Equals(inside, bounds) || rotate) {
        SubmitQuad(QuadVertices);
        return;
    }
    const QuadSpan span{leftmost.sx, rightmost.sx, topmost.sy, bottommost.sy,
                        leftmost.tu, rightmost.tu, topmost.tv, bottommost.tv};
    CutQuad(ClippedVertices, inside, span, -kPixelCentreShift);
    SubmitQuad(ClippedVertices);
}
