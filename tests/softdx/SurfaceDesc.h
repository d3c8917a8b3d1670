// tests/softdx/SurfaceDesc.h: the DirectDraw descriptions that programs driving
// softdx directly fill in (the softdx tests and the primitive fuzzer).
#pragma once

#include <softdx/host.h>

#include <cstring>

// A surface description with its size and these flags and caps; the rest zero.
inline DDSURFACEDESC2 Desc(DWORD flags, DWORD caps, DWORD width = 0, DWORD height = 0) {
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = flags;
    desc.dwWidth = width;
    desc.dwHeight = height;
    desc.ddsCaps.dwCaps = caps;
    return desc;
}

inline DDPIXELFORMAT PixelFormat(DWORD flags, DWORD bits, DWORD r, DWORD g, DWORD b, DWORD a) {
    DDPIXELFORMAT pf{};
    pf.dwSize = sizeof pf;
    pf.dwFlags = flags;
    pf.dwRGBBitCount = bits;
    pf.dwRBitMask = r;
    pf.dwGBitMask = g;
    pf.dwBBitMask = b;
    pf.dwRGBAlphaBitMask = a;
    return pf;
}
