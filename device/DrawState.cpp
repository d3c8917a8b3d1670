// device/DrawState.cpp: storage of the draw-state records.
#include "device/DrawState.h"

DrawStateRecord DrawState;
IDirect3DTexture2* CurrentTexture = nullptr;
BlendStateRecord BlendStateCache;

void MarkDrawStateStale() {
    CurrentTexture = nullptr;
    BlendStateCache.valid = false;
}
