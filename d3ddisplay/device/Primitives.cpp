// device/Primitives.cpp: points, lines, polygons and rectangles. Blending and the
// stage-0 operations stay as the last draw left them; only the texture is taken
// off, so the colour's alpha blends the primitive.
#include "device/Primitives.h"

#include "device/DeviceState.h"
#include "device/StageTexture.h"
#include "device/ScreenVertex.h"
#include <d3ddisplay/DisplayTypes.h>

namespace {

// The polygon vertices live here rather than per call: nothing is allocated per draw.
D3DTLVERTEX OutlineVertices[kMaxOutlinePoints + 1];
D3DTLVERTEX FillVertices[kMaxFillPoints];

HRESULT Submit(D3DPRIMITIVETYPE type, D3DTLVERTEX* vertices, DWORD count) {
    if (!DeviceRecord.dx.device) return E_FAIL;
    SetStageTexture(nullptr);
    return DeviceRecord.dx.device->DrawPrimitive(type, D3DFVF_TLVERTEX, vertices, count, D3DDP_WAIT | D3DDP_DONOTLIGHT);
}

float F(int64_t value) {
    return float(value);
}

}  // namespace

HRESULT DrawPoint(int32_t x, int32_t y, uint32_t color) {
    D3DTLVERTEX vertex = ScreenVertex(F(x), F(y), color);
    return Submit(D3DPT_POINTLIST, &vertex, 1);
}

HRESULT DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
    D3DTLVERTEX vertices[2] = {ScreenVertex(F(x1), F(y1), color), ScreenVertex(F(x2), F(y2), color)};
    return Submit(D3DPT_LINELIST, vertices, 2);
}

HRESULT DrawPolygon(int32_t count, const FloatPoint* points, const uint32_t& color) {
    if (count < 1 || count > kMaxOutlinePoints || !points) return E_INVALIDARG;
    if (!DeviceRecord.dx.device) return E_FAIL;
    for (int32_t i = 0; i < count; ++i) OutlineVertices[i] = ScreenVertex(points[i].x, points[i].y, color);
    OutlineVertices[count] = OutlineVertices[0];
    return Submit(D3DPT_LINESTRIP, OutlineVertices, DWORD(count + 1));
}

HRESULT FillPolygon(int32_t count, const FloatPoint* points, uint32_t color) {
    if (count < 1 || count > kMaxFillPoints || !points) return E_INVALIDARG;
    if (!DeviceRecord.dx.device) return E_FAIL;
    for (int32_t i = 0; i < count; ++i) FillVertices[i] = ScreenVertex(points[i].x, points[i].y, color);
    return Submit(D3DPT_TRIANGLEFAN, FillVertices, DWORD(count));
}

// Corner sums are formed in 64 bits so that extreme arguments cannot overflow.
HRESULT FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color) {
    const int64_t right = int64_t(x) + width, bottom = int64_t(y) + height;
    D3DTLVERTEX vertices[4] = {ScreenVertex(F(x), F(bottom), color), ScreenVertex(F(x), F(y), color),
                               ScreenVertex(F(right), F(bottom), color), ScreenVertex(F(right), F(y), color)};
    return Submit(D3DPT_TRIANGLESTRIP, vertices, 4);
}

HRESULT DrawRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color) {
    const int64_t right = int64_t(x) + width, bottom = int64_t(y) + height;
    D3DTLVERTEX vertices[5] = {ScreenVertex(F(x), F(bottom), color), ScreenVertex(F(x), F(y), color),
                               ScreenVertex(F(right), F(y), color), ScreenVertex(F(right), F(bottom), color),
                               ScreenVertex(F(x), F(bottom), color)};
    return Submit(D3DPT_LINESTRIP, vertices, 5);
}
