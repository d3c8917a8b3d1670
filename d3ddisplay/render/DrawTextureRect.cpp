// render/DrawTextureRect.cpp: the storage of texture rectangles as quads (the
// drawing itself is inline in the header, on every glyph's road).
#include "render/DrawTextureRect.h"

D3DTLVERTEX TextureRectClipped[4];
