// device/dx.h: the module's one door to the platform. Every file that talks to
// DirectX includes this and nothing else of the platform: the real SDK on Windows,
// softdx's declarations of the same names elsewhere.
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <ddraw.h>
#include <d3d.h>
// <windows.h> maps some Win32 names to their A/W variants with macros; these
// collide with the module's own names (the DrawText slot, the DrawState files).
// The module calls neither Win32 function, so the macros go.
#undef DrawText
#undef DrawState
// "size 124": the module passes sizeof(DDSURFACEDESC2), which is that only
// where pointers are 32 bits.
static_assert(sizeof(void*) != 4 || sizeof(DDSURFACEDESC2) == 124, "DDSURFACEDESC2 is 124 bytes in 32-bit builds");
#else
#include <softdx/dx6.h>
#endif

// Callbacks the platform calls (EnumTextureFormats) use Win32's calling
// convention on Windows; elsewhere there is only one.
#ifndef CALLBACK
#define CALLBACK
#endif

// Releases an interface if present and clears the pointer; returns what Release
// reported (0 when there was nothing to release).
template <class Interface>
inline ULONG ReleaseAndClear(Interface*& pointer) {
    if (!pointer) return 0;
    ULONG remaining = pointer->Release();
    pointer = nullptr;
    return remaining;
}
