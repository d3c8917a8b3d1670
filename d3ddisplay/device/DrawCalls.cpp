// device/DrawCalls.cpp: the render and stage states set while drawing.
#include "device/DrawCalls.h"

bool SetDeviceRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    return SUCCEEDED(DeviceRecord.dx.device->SetRenderState(state, value));
}

bool SetStageState(D3DTEXTURESTAGESTATETYPE state, DWORD value) {
    return SUCCEEDED(DeviceRecord.dx.device->SetTextureStageState(0, state, value));
}
