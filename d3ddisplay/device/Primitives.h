// device/Primitives.h: the one-colour primitives of the host interface, drawn as
// pre-transformed vertices in screen pixels with no texture bound. Each returns
// the DrawPrimitive result, or E_FAIL when no device exists.
#pragma once

#include <cstdint>

#include "device/dx.h"

struct FloatPoint;

constexpr int32_t kMaxOutlinePoints = 9;  // one more vertex closes the outline
constexpr int32_t kMaxFillPoints = 10;

HRESULT DrawPoint(int32_t x, int32_t y, uint32_t color);
HRESULT DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);
// Counts outside 1..kMaxOutlinePoints / 1..kMaxFillPoints, or no points, give
// E_INVALIDARG and draw nothing.
HRESULT DrawPolygon(int32_t count, const FloatPoint* points, const uint32_t& color);
HRESULT FillPolygon(int32_t count, const FloatPoint* points, uint32_t color);
HRESULT FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color);
HRESULT DrawRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color);
