// device/dx.h: the module's one door to the platform. Every file that talks to
// DirectX includes this and nothing else of the platform: the real SDK on Windows,
// softdx's declarations of the same names elsewhere.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#include <ddraw.h>
#include <d3d.h>
#else
#include <softdx/dx6.h>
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
