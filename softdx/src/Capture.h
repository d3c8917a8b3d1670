// softdx/src/Capture.h: the hooks through which the platform's entry points feed
// a capture (Capture.cpp). Each is called after the call has run, only while
// `g_capturing` is set, so a process that never captures pays one flag test.
#pragma once

#include "Internal.h"

namespace softdx::capture {

extern bool g_capturing;  // calls are being written now
extern bool g_pending;    // a capture waits for its first call or its first present

// From the gate: every call while capturing, as the trace would show it.
void Call(const char* method, const char* object, const char* const* names, const double* values, int count,
          HRESULT result);
void Begin();  // from the gate: a pending capture whose frames start at the first call

void DirectDrawCreated(DirectDraw* dd);
void ClipperCreated(Clipper* clipper);
void SurfaceCreated(Surface* surface);
void DeviceCreated(Device* device);
void ViewportCreated(Viewport* viewport);
void WindowChanged(HWND window);
void Lost();

void Draw(Device* d, DWORD type, DWORD fvf, const void* vertices, DWORD count, DWORD flags);
void Clear(Viewport* v, DWORD count, const D3DRECT* rects, DWORD flags, DWORD color, float z, DWORD stencil);
void DeviceState(Device* d, uint8_t op, DWORD a, DWORD b, DWORD c);  // render, stage, light states
void Texture(Device* d, DWORD stage, Surface* texture);
void Scene(Device* d, bool begin);
void SetViewport(Viewport* v, const D3DVIEWPORT2& data);
void ViewportLink(uint8_t op, Device* d, Viewport* v);  // current, add, delete
void Blt(Surface* dest, const RECT* destRect, Surface* src, const RECT* srcRect, DWORD flags);
void Flip(Surface* front, Surface* target, DWORD flags);
void Presented(Surface* dest);   // a Blt or Flip showed this surface: the frame ends with the call
void AfterCall(HRESULT result);  // from the gate, once the call is recorded
bool Arm(const char* path, int frames, int presentsToStart);
void Stop();
void SetClipper(Surface* s, Clipper* c);
void SetHWnd(Clipper* c, DWORD flags, HWND window);
void Restore(Surface* s);
void RestoreAll(DirectDraw* dd);
void CooperativeLevel(DirectDraw* dd, HWND window, DWORD flags);
void Unlock(Surface* s);
void Forget(const Object* object);  // it is being freed: its address may come back as another object

}  // namespace softdx::capture

namespace softdx {
void ArmCaptureFromEnvironment();  // SOFTDX_CAPTURE and SOFTDX_CAPTURE_FRAMES, read once
}
