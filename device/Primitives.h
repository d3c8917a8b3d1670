// device/Primitives.h: the one-colour primitives of the host interface, drawn as
// pre-transformed vertices in screen pixels with no texture bound. Each returns
// the DrawPrimitive result, or E_FAIL when no device exists.
#pragma once

#include <cstdint>

#include "device/dx.h"

struct FloatPoint;

// A pre-transformed, lit vertex at screen pixel (x, y): z and rhw 1, no specular.
inline D3DTLVERTEX ScreenVertex(float x, float y, D3DCOLOR diffuse, float tu = 0.0f, float tv = 0.0f) {
    D3DTLVERTEX vertex;
    vertex.sx = x;
    vertex.sy = y;
    vertex.sz = 1.0f;
    vertex.rhw = 1.0f;
    vertex.color = diffuse;
    vertex.specular = 0;
    vertex.tu = tu;
    vertex.tv = tv;
    return vertex;
}

constexpr int32_t MaxOutlinePoints = 9;  // one more vertex closes the outline
constexpr int32_t MaxFillPoints = 10;

HRESULT DrawPoint(int32_t x, int32_t y, uint32_t color);
HRESULT DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);
// Counts outside 1..MaxOutlinePoints / 1..MaxFillPoints, or no points, give
// E_INVALIDARG and draw nothing.
HRESULT DrawPolygon(int32_t count, const FloatPoint* points, const uint32_t& color);
HRESULT FillPolygon(int32_t count, const FloatPoint* points, uint32_t color);
HRESULT FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color);
HRESULT DrawRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color);
