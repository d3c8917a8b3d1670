// device/ScreenVertex.h: the vertex every draw of the module submits, a
// pre-transformed, lit D3DTLVERTEX in screen pixels (D3DFVF_TLVERTEX). Primitives
// carry their colour in it; textured quads keep it white and colour through the
// texture factor.
#pragma once

#include "device/dx.h"

// A vertex at screen pixel (x, y): z and rhw 1, no specular.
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
