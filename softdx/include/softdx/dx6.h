// softdx/dx6.h: the DirectX 6 subset (DirectDraw 4, Direct3D 3) that d3ddisplay
// calls, declared by us for platforms without DirectX. Names, constant values and
// struct layouts are the SDK's, so that code and traces read the same on Windows;
// only what the module or softdx's own tests use is declared.
//
// Sections: basic types · results · GUIDs · DirectDraw structs and flags ·
// Direct3D structs and enums · interfaces · free functions · layout checks.
#pragma once

#include <softdx/types.h>  // HWND, HRESULT

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#error "softdx/dx6.h is the stand-in for platforms without DirectX; on Windows use the SDK headers"
#endif

#if defined(SOFTDX_BUILDING)
// Declares a slice of DirectDraw and Direct3D as plain C++: structs that callers fill, constants
// to pass, and abstract interfaces to call through. DirectDrawCreate is the way in; its object is
// exchanged through QueryInterface for IDirectDraw4, which makes surfaces and clippers, and for
// IDirect3D3, which makes the device and viewport. The device then draws into a surface, and Blt
// or Flip shows the result. Methods report through HRESULTs whose sign tells failure, and the
// static_asserts at the end stop the build when a checked layout drifts.
#define SOFTDX_API __attribute__((visibility("default")))
#else
#define SOFTDX_API
#endif

// ---- basic types -----------------------------------------------------------
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
// Fixed at 32 bits because the native long is 64 bits on 64-bit Linux; with that type RECT would
// grow from 16 to 32 bytes.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t BOOL;
typedef void* LPVOID;
typedef void* HANDLE;
typedef DWORD* LPDWORD;
typedef float D3DVALUE;
typedef DWORD D3DCOLOR;
typedef DWORD D3DCOLORMODEL;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

struct RECT {
    LONG left, top, right, bottom;
};
typedef RECT* LPRECT;

struct POINT {
    LONG x, y;
};
typedef POINT* LPPOINT;

// ---- results ---------------------------------------------------------------
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
// Failure is the sign bit, not "nonzero": S_FALSE is 1 and counts as success, so a comparison with
// S_OK is a stricter test than SUCCEEDED.
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
// The prefix has its top bit set, which makes the result negative, and its low 16 bits clear, so
// the code drops in unchanged: 450 is 0x1C2 and gives 0x887601C2. A code must stay below 0x10000
// or it would alter the prefix.
#define MAKE_DDHRESULT(code) static_cast<HRESULT>(0x88760000u | static_cast<uint32_t>(code))

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT DD_OK = 0;
constexpr HRESULT D3D_OK = 0;
// These literals exceed the signed 32-bit range, hence the unsigned suffix and the explicit cast.
// E_FAIL, for instance, becomes -2147467259, which FAILED recognises.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

// These four are other names for the general codes, not new values. A switch that lists both
// DDERR_INVALIDPARAMS and E_INVALIDARG will not compile, because the two case labels are equal.
constexpr HRESULT DDERR_GENERIC = E_FAIL;
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DDERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DDERR_ALREADYINITIALIZED = MAKE_DDHRESULT(5);
constexpr HRESULT DDERR_CANNOTATTACHSURFACE = MAKE_DDHRESULT(10);
constexpr HRESULT DDERR_CURRENTLYNOTAVAIL = MAKE_DDHRESULT(40);
constexpr HRESULT DDERR_INVALIDCAPS = MAKE_DDHRESULT(100);
constexpr HRESULT DDERR_INVALIDMODE = MAKE_DDHRESULT(120);
constexpr HRESULT DDERR_INVALIDOBJECT = MAKE_DDHRESULT(130);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MAKE_DDHRESULT(145);
constexpr HRESULT DDERR_INVALIDRECT = MAKE_DDHRESULT(150);
constexpr HRESULT DDERR_LOCKEDSURFACES = MAKE_DDHRESULT(160);
constexpr HRESULT DDERR_NO3D = MAKE_DDHRESULT(170);
constexpr HRESULT DDERR_NOCLIPLIST = MAKE_DDHRESULT(205);
constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = MAKE_DDHRESULT(212);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MAKE_DDHRESULT(225);
constexpr HRESULT DDERR_NOTFOUND = MAKE_DDHRESULT(255);
constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = MAKE_DDHRESULT(380);
constexpr HRESULT DDERR_SURFACEBUSY = MAKE_DDHRESULT(430);
constexpr HRESULT DDERR_SURFACELOST = MAKE_DDHRESULT(450);
constexpr HRESULT DDERR_UNSUPPORTEDFORMAT = MAKE_DDHRESULT(510);
constexpr HRESULT DDERR_WASSTILLDRAWING = MAKE_DDHRESULT(540);
constexpr HRESULT DDERR_NODIRECTDRAWHW = MAKE_DDHRESULT(563);
constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = MAKE_DDHRESULT(564);
constexpr HRESULT DDERR_CLIPPERISUSINGHWND = MAKE_DDHRESULT(567);
constexpr HRESULT DDERR_NOCLIPPERATTACHED = MAKE_DDHRESULT(568);
constexpr HRESULT DDERR_NOHWND = MAKE_DDHRESULT(569);
constexpr HRESULT DDERR_HWNDALREADYSET = MAKE_DDHRESULT(571);
constexpr HRESULT DDERR_BLTFASTCANTCLIP = MAKE_DDHRESULT(574);
constexpr HRESULT DDERR_NOBLTHW = MAKE_DDHRESULT(575);
constexpr HRESULT DDERR_EXCLUSIVEMODEALREADYSET = MAKE_DDHRESULT(581);
constexpr HRESULT DDERR_NOTFLIPPABLE = MAKE_DDHRESULT(582);
constexpr HRESULT DDERR_NOTLOCKED = MAKE_DDHRESULT(584);
constexpr HRESULT DDERR_WRONGMODE = MAKE_DDHRESULT(587);
constexpr HRESULT DDERR_IMPLICITLYCREATED = MAKE_DDHRESULT(588);
constexpr HRESULT DDERR_INVALIDSURFACETYPE = MAKE_DDHRESULT(592);
constexpr HRESULT DDERR_NOFOCUSWINDOW = MAKE_DDHRESULT(602);

// Direct3D errors share the DirectDraw prefix and so one number range: the DDERR codes above end
// at 602 and these start at 705. A new code has to be distinct from both groups.
constexpr HRESULT D3DERR_INVALID_DEVICE = MAKE_DDHRESULT(705);
constexpr HRESULT D3DERR_INITFAILED = MAKE_DDHRESULT(706);
constexpr HRESULT D3DERR_INVALIDCURRENTVIEWPORT = MAKE_DDHRESULT(735);
constexpr HRESULT D3DERR_INVALIDPRIMITIVETYPE = MAKE_DDHRESULT(736);
constexpr HRESULT D3DERR_INVALIDVERTEXTYPE = MAKE_DDHRESULT(737);
constexpr HRESULT D3DERR_TEXTURE_BADSIZE = MAKE_DDHRESULT(738);
constexpr HRESULT D3DERR_SURFACENOTINVIDMEM = MAKE_DDHRESULT(747);
constexpr HRESULT D3DERR_SCENE_IN_SCENE = MAKE_DDHRESULT(760);
constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = MAKE_DDHRESULT(761);
constexpr HRESULT D3DERR_NOVIEWPORTS = MAKE_DDHRESULT(772);
constexpr HRESULT D3DERR_VIEWPORTDATANOTSET = MAKE_DDHRESULT(773);
constexpr HRESULT D3DERR_VIEWPORTHASNODEVICE = MAKE_DDHRESULT(774);
constexpr HRESULT D3DERR_NOCURRENTVIEWPORT = MAKE_DDHRESULT(775);
constexpr HRESULT D3DERR_ZBUFFER_NOTPRESENT = MAKE_DDHRESULT(2070);

// ---- GUIDs -----------------------------------------------------------------
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
// In C++ these are references, so an id is passed as IID_IDirectDraw4 without an ampersand, and a
// null id cannot be expressed.
typedef const GUID& REFIID;
typedef const GUID& REFCLSID;
typedef const GUID& REFGUID;

// Compares member by member instead of with memcmp so that it also works in constant expressions.
// Each field matters: the ids of IDirect3DDevice3 and IDirect3DViewport3 differ in nothing but the
// last digit of Data1.
constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
constexpr bool IsEqualGUID(REFGUID a, REFGUID b) {
    return a == b;
}

// inline lets every source file that includes this header share one object per id, so no separate
// source file has to define them.
inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID IID_IDirectDraw = {0x6C14DB80, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr GUID IID_IDirectDraw4 = {0x9C59509A, 0x39BD, 0x11D1, {0x8C, 0x4A, 0x00, 0xC0, 0x4F, 0xD9, 0x30, 0xC5}};
inline constexpr GUID IID_IDirectDrawSurface4 = {
    0x0B2B8630, 0xAD35, 0x11D0, {0x8E, 0xA6, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
inline constexpr GUID IID_IDirectDrawClipper = {
    0x6C14DB85, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr GUID IID_IDirect3D3 = {0xBB223240, 0xE72B, 0x11D0, {0xA9, 0xB4, 0x00, 0xAA, 0x00, 0xC0, 0x99, 0x3E}};
inline constexpr GUID IID_IDirect3DDevice3 = {
    0xB0AB3B60, 0x33D7, 0x11D1, {0xA9, 0x81, 0x00, 0xC0, 0x4F, 0xD7, 0xB1, 0x74}};
inline constexpr GUID IID_IDirect3DViewport3 = {
    0xB0AB3B61, 0x33D7, 0x11D1, {0xA9, 0x81, 0x00, 0xC0, 0x4F, 0xD7, 0xB1, 0x74}};
inline constexpr GUID IID_IDirect3DTexture2 = {
    0x93281502, 0x8CF8, 0x11D0, {0x89, 0xAB, 0x00, 0xA0, 0xC9, 0x05, 0x41, 0x29}};
// This id and the two after it name kinds of device and go to CreateDevice as its type argument,
// unlike the interface ids above, which go to QueryInterface.
inline constexpr GUID IID_IDirect3DHALDevice = {
    0x84E63DE0, 0x46AA, 0x11CF, {0x81, 0x6F, 0x00, 0x00, 0xC0, 0x20, 0x15, 0x6E}};
inline constexpr GUID IID_IDirect3DMMXDevice = {
    0x881949A1, 0xD6F3, 0x11D0, {0x89, 0xAB, 0x00, 0xA0, 0xC9, 0x05, 0x41, 0x29}};
inline constexpr GUID IID_IDirect3DRGBDevice = {
    0xA4665C60, 0x2673, 0x11CF, {0xA3, 0x1A, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};

// ---- DirectDraw structs and flags ------------------------------------------
struct DDPIXELFORMAT {
    // By DirectX convention the caller stores the struct's own size here before passing it, 32 for
    // this one. An embedded DDPIXELFORMAT needs its own dwSize besides that of the struct around
    // it.
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    // The members of each union share one 4-byte slot, and dwFlags decides which name applies:
    // with DDPF_RGB this slot is the bits per pixel, with DDPF_ZBUFFER the depth bits.
    union {
        DWORD dwRGBBitCount;
        DWORD dwZBufferBitDepth;
        DWORD dwAlphaBitDepth;
    };
    union {
        DWORD dwRBitMask;
        DWORD dwStencilBitDepth;
    };
    union {
        DWORD dwGBitMask;
        DWORD dwZBitMask;
    };
    union {
        DWORD dwBBitMask;
        DWORD dwStencilBitMask;
    };
    // As an alpha mask this counts only when dwFlags has DDPF_ALPHAPIXELS. A1R5G5B5 sets that flag
    // and has 0x8000 here; X1R5G5B5 has the same colour masks (0x7C00, 0x03E0, 0x001F) without the
    // flag.
    union {
        DWORD dwRGBAlphaBitMask;
        DWORD dwRGBZBitMask;
    };
};
typedef DDPIXELFORMAT* LPDDPIXELFORMAT;

struct DDSCAPS2 {
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCaps3;
    DWORD dwCaps4;
};
typedef DDSCAPS2* LPDDSCAPS2;

struct DDCOLORKEY {
    // The key is a range with both ends included, so a single transparent colour is written as the
    // same value in both fields.
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};

struct DDSURFACEDESC2 {
    DWORD dwSize;
    // Tells which of the other fields carry a value, through the DDSD_ bits. A field filled in
    // without its bit is treated as not given.
    DWORD dwFlags;
    // Height comes before width here, the reverse of D3DVIEWPORT2, so a positional initialiser in
    // the usual width, height order would swap them.
    DWORD dwHeight;
    DWORD dwWidth;
    union {
        // Bytes from one row to the next, which can be more than width times bytes per pixel. Row
        // y starts at lpSurface + y * lPitch, so stepping by the width can land in the padding.
        LONG lPitch;
        DWORD dwLinearSize;
    };
    union {
        DWORD dwBackBufferCount;
        DWORD dwDepth;
    };
    union {
        DWORD dwMipMapCount;
        DWORD dwRefreshRate;
        DWORD dwSrcVBHandle;
    };
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    // The one pointer in the struct. With 8-byte pointers it is aligned from offset 36 to 40,
    // which moves everything after it.
    LPVOID lpSurface;
    union {
        DDCOLORKEY ddckCKDestOverlay;
        DWORD dwEmptyFaceColor;
    };
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    union {
        DDPIXELFORMAT ddpfPixelFormat;
        DWORD dwFVF;
    };
    DDSCAPS2 ddsCaps;
    DWORD dwTextureStage;
};
typedef DDSURFACEDESC2* LPDDSURFACEDESC2;

// An incomplete type is enough for the pointer in Blt's signature, while code that tries to build
// an effects block fails to compile.
struct DDBLTFX;  // effects are never used: Blt is always given none
typedef DDBLTFX* LPDDBLTFX;

// Bits to be combined in DDSURFACEDESC2::dwFlags. A surface described by caps, height, width and
// pixel format has 0x1 + 0x2 + 0x4 + 0x1000 = 0x1007.
constexpr DWORD DDSD_CAPS = 0x00000001;
constexpr DWORD DDSD_HEIGHT = 0x00000002;
constexpr DWORD DDSD_WIDTH = 0x00000004;
constexpr DWORD DDSD_PITCH = 0x00000008;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x00000020;
constexpr DWORD DDSD_ZBUFFERBITDEPTH = 0x00000040;
constexpr DWORD DDSD_ALPHABITDEPTH = 0x00000080;
constexpr DWORD DDSD_LPSURFACE = 0x00000800;
constexpr DWORD DDSD_PIXELFORMAT = 0x00001000;
constexpr DWORD DDSD_CKDESTBLT = 0x00004000;
constexpr DWORD DDSD_CKSRCBLT = 0x00010000;
constexpr DWORD DDSD_MIPMAPCOUNT = 0x00020000;
constexpr DWORD DDSD_REFRESHRATE = 0x00040000;
constexpr DWORD DDSD_TEXTURESTAGE = 0x00100000;

// Bits for dwCaps, combined to describe one surface: a primary with a flip chain is
// DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX = 0x218.
constexpr DWORD DDSCAPS_ALPHA = 0x00000002;
constexpr DWORD DDSCAPS_BACKBUFFER = 0x00000004;
constexpr DWORD DDSCAPS_COMPLEX = 0x00000008;
constexpr DWORD DDSCAPS_FLIP = 0x00000010;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x00000020;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;
constexpr DWORD DDSCAPS_TEXTURE = 0x00001000;
constexpr DWORD DDSCAPS_3DDEVICE = 0x00002000;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;
constexpr DWORD DDSCAPS_VISIBLE = 0x00008000;
constexpr DWORD DDSCAPS_ZBUFFER = 0x00020000;
constexpr DWORD DDSCAPS_MIPMAP = 0x00400000;
constexpr DWORD DDSCAPS_LOCALVIDMEM = 0x10000000;
// Belongs in dwCaps2. The same bit in dwCaps means DDSCAPS_FLIP, and since both fields are plain
// DWORDs the compiler cannot catch a mix-up.
constexpr DWORD DDSCAPS2_TEXTUREMANAGE = 0x00000010;

constexpr DWORD DDPF_ALPHAPIXELS = 0x00000001;
constexpr DWORD DDPF_ALPHA = 0x00000002;
constexpr DWORD DDPF_FOURCC = 0x00000004;
constexpr DWORD DDPF_PALETTEINDEXED8 = 0x00000020;
constexpr DWORD DDPF_RGB = 0x00000040;
constexpr DWORD DDPF_ZBUFFER = 0x00000400;

constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
constexpr DWORD DDSCL_ALLOWREBOOT = 0x00000002;
constexpr DWORD DDSCL_NOWINDOWCHANGES = 0x00000004;
constexpr DWORD DDSCL_NORMAL = 0x00000008;
// Exclusive mode is asked for together with DDSCL_FULLSCREEN, giving 0x11; a windowed program uses
// DDSCL_NORMAL instead.
constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;
constexpr DWORD DDSCL_ALLOWMODEX = 0x00000040;
constexpr DWORD DDSCL_SETFOCUSWINDOW = 0x00000080;
constexpr DWORD DDSCL_SETDEVICEWINDOW = 0x00000100;
constexpr DWORD DDSCL_CREATEDEVICEWINDOW = 0x00000200;
constexpr DWORD DDSCL_MULTITHREADED = 0x00000400;
constexpr DWORD DDSCL_FPUSETUP = 0x00000800;
constexpr DWORD DDSCL_FPUPRESERVE = 0x00001000;

// The wait flags are not interchangeable: Blt's is 0x01000000, while those of Flip and Lock are 1.
constexpr DWORD DDBLT_WAIT = 0x01000000;
constexpr DWORD DDFLIP_WAIT = 0x00000001;
// Zero, so it names the default behaviour and cannot be tested for with a bitwise and.
constexpr DWORD DDLOCK_SURFACEMEMORYPTR = 0x00000000;
constexpr DWORD DDLOCK_WAIT = 0x00000001;
constexpr DWORD DDLOCK_READONLY = 0x00000010;
constexpr DWORD DDLOCK_WRITEONLY = 0x00000020;
constexpr DWORD DDLOCK_NOSYSLOCK = 0x00000800;

// ---- Direct3D structs and enums --------------------------------------------
struct D3DTRANSFORMCAPS {
    DWORD dwSize;
    DWORD dwCaps;
};

struct D3DLIGHTINGCAPS {
    DWORD dwSize;
    DWORD dwCaps;
    DWORD dwLightingModel;
    DWORD dwNumLights;
};

struct D3DPRIMCAPS {
    DWORD dwSize;
    DWORD dwMiscCaps;
    DWORD dwRasterCaps;
    DWORD dwZCmpCaps;
    DWORD dwSrcBlendCaps;
    DWORD dwDestBlendCaps;
    DWORD dwAlphaCmpCaps;
    DWORD dwShadeCaps;
    DWORD dwTextureCaps;
    DWORD dwTextureFilterCaps;
    DWORD dwTextureBlendCaps;
    DWORD dwTextureAddressCaps;
    DWORD dwStippleWidth;
    DWORD dwStippleHeight;
};

struct D3DDEVICEDESC {
    DWORD dwSize;
    DWORD dwFlags;
    D3DCOLORMODEL dcmColorModel;
    DWORD dwDevCaps;
    D3DTRANSFORMCAPS dtcTransformCaps;
    BOOL bClipping;
    D3DLIGHTINGCAPS dlcLightingCaps;
    // Two 56-byte blocks in a row, at offsets 44 and 100. A field added to D3DPRIMCAPS would
    // therefore shift everything below by twice its size.
    D3DPRIMCAPS dpcLineCaps;
    D3DPRIMCAPS dpcTriCaps;
    DWORD dwDeviceRenderBitDepth;
    DWORD dwDeviceZBufferBitDepth;
    DWORD dwMaxBufferSize;
    DWORD dwMaxVertexCount;
    DWORD dwMinTextureWidth;
    DWORD dwMinTextureHeight;
    DWORD dwMaxTextureWidth;
    DWORD dwMaxTextureHeight;
    DWORD dwMinStippleWidth;
    DWORD dwMaxStippleWidth;
    DWORD dwMinStippleHeight;
    DWORD dwMaxStippleHeight;
    DWORD dwMaxTextureRepeat;
    DWORD dwMaxTextureAspectRatio;
    DWORD dwMaxAnisotropy;
    D3DVALUE dvGuardBandLeft;
    D3DVALUE dvGuardBandTop;
    D3DVALUE dvGuardBandRight;
    D3DVALUE dvGuardBandBottom;
    D3DVALUE dvExtentsAdjust;
    DWORD dwStencilCaps;
    DWORD dwFVFCaps;
    DWORD dwTextureOpCaps;
    // These two 16-bit fields share the last 4 bytes: 248 + 2 + 2 = 252, with no padding at the
    // end.
    WORD wMaxTextureBlendStages;
    WORD wMaxSimultaneousTextures;
};
typedef D3DDEVICEDESC* LPD3DDEVICEDESC;

constexpr DWORD D3DDEVICEDESCSIZE = 252;
constexpr D3DCOLORMODEL D3DCOLOR_MONO = 1;
constexpr D3DCOLORMODEL D3DCOLOR_RGB = 2;
constexpr DWORD D3DDD_COLORMODEL = 0x00000001;
constexpr DWORD D3DDD_DEVCAPS = 0x00000002;

struct D3DVIEWPORT2 {
    DWORD dwSize;
    // The rectangle is unsigned, so a negative origin cannot be stored: -1 would turn into
    // 4294967295.
    DWORD dwX;
    DWORD dwY;
    DWORD dwWidth;
    DWORD dwHeight;
    D3DVALUE dvClipX;
    D3DVALUE dvClipY;
    D3DVALUE dvClipWidth;
    D3DVALUE dvClipHeight;
    D3DVALUE dvMinZ;
    D3DVALUE dvMaxZ;
};
typedef D3DVIEWPORT2* LPD3DVIEWPORT2;

// Has the same 16 bytes as RECT but is a separate type, so the two do not convert into each other.
// The paired names are aliases for the same edge.
struct D3DRECT {
    union {
        LONG x1;
        LONG lX1;
    };
    union {
        LONG y1;
        LONG lY1;
    };
    union {
        LONG x2;
        LONG lX2;
    };
    union {
        LONG y2;
        LONG lY2;
    };
};
typedef D3DRECT* LPD3DRECT;

// Eight 4-byte slots, 32 bytes, in the order D3DFVF_TLVERTEX describes: position with rhw,
// diffuse, specular, one texture coordinate pair. DrawPrimitive takes the vertices as void*, so
// nothing but that flag tells the device how to read them, and the order must not change.
struct D3DTLVERTEX {
    union {
        D3DVALUE sx;
        D3DVALUE dvSX;
    };
    union {
        D3DVALUE sy;
        D3DVALUE dvSY;
    };
    union {
        D3DVALUE sz;
        D3DVALUE dvSZ;
    };
    union {
        // Reciprocal of the homogeneous w. The position is already in screen space, so this mainly
        // steers perspective correction; equal values on all corners make the texture run linearly
        // across a flat quad.
        D3DVALUE rhw;
        D3DVALUE dvRHW;
    };
    union {
        D3DCOLOR color;
        D3DCOLOR dcColor;
    };
    union {
        D3DCOLOR specular;
        D3DCOLOR dcSpecular;
    };
    union {
        D3DVALUE tu;
        D3DVALUE dvTU;
    };
    union {
        D3DVALUE tv;
        D3DVALUE dvTV;
    };
};

constexpr DWORD D3DCLEAR_TARGET = 0x00000001;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x00000002;
constexpr DWORD D3DCLEAR_STENCIL = 0x00000004;

constexpr DWORD D3DDP_WAIT = 0x00000001;
constexpr DWORD D3DDP_DONOTCLIP = 0x00000004;
constexpr DWORD D3DDP_DONOTUPDATEEXTENTS = 0x00000008;
constexpr DWORD D3DDP_DONOTLIGHT = 0x00000010;

constexpr DWORD D3DFVF_XYZRHW = 0x004;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_SPECULAR = 0x080;
constexpr DWORD D3DFVF_TEX1 = 0x100;
// Works out to 0x004 + 0x040 + 0x080 + 0x100 = 0x1C4.
constexpr DWORD D3DFVF_TLVERTEX = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

// Zero stops the enumeration, so a format callback that returns S_OK or DD_OK out of habit ends
// after its first format. To go on it must return D3DENUMRET_OK, which is 1.
constexpr HRESULT D3DENUMRET_CANCEL = 0;
constexpr HRESULT D3DENUMRET_OK = 1;

enum D3DPRIMITIVETYPE {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    // A strip of n vertices makes n - 2 triangles, so the four corners of a quad give two. The
    // device reverses the winding test for every second triangle, which keeps both halves facing
    // the same way.
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
    // Not a usable value. It widens the enum's range so that other numbers up to 0x7FFFFFFF can be
    // cast to the type with a defined result; the other enums ending in FORCE_DWORD do the same.
    D3DPT_FORCE_DWORD = 0x7FFFFFFF
};

enum D3DRENDERSTATETYPE {
    // The numbers have gaps and are written out because they appear as they are in traces:
    // "state=27" is D3DRENDERSTATE_ALPHABLENDENABLE. Renumbering would change what a trace means.
    D3DRENDERSTATE_TEXTUREHANDLE = 1,
    D3DRENDERSTATE_ANTIALIAS = 2,
    D3DRENDERSTATE_TEXTUREADDRESS = 3,
    D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4,
    D3DRENDERSTATE_WRAPU = 5,
    D3DRENDERSTATE_WRAPV = 6,
    D3DRENDERSTATE_ZENABLE = 7,
    D3DRENDERSTATE_FILLMODE = 8,
    D3DRENDERSTATE_SHADEMODE = 9,
    D3DRENDERSTATE_LINEPATTERN = 10,
    D3DRENDERSTATE_ZWRITEENABLE = 14,
    D3DRENDERSTATE_ALPHATESTENABLE = 15,
    D3DRENDERSTATE_LASTPIXEL = 16,
    D3DRENDERSTATE_TEXTUREMAG = 17,
    D3DRENDERSTATE_TEXTUREMIN = 18,
    D3DRENDERSTATE_SRCBLEND = 19,
    D3DRENDERSTATE_DESTBLEND = 20,
    D3DRENDERSTATE_TEXTUREMAPBLEND = 21,
    D3DRENDERSTATE_CULLMODE = 22,
    D3DRENDERSTATE_ZFUNC = 23,
    D3DRENDERSTATE_ALPHAREF = 24,
    D3DRENDERSTATE_ALPHAFUNC = 25,
    D3DRENDERSTATE_DITHERENABLE = 26,
    D3DRENDERSTATE_ALPHABLENDENABLE = 27,
    D3DRENDERSTATE_FOGENABLE = 28,
    D3DRENDERSTATE_SPECULARENABLE = 29,
    D3DRENDERSTATE_ZVISIBLE = 30,
    D3DRENDERSTATE_STIPPLEDALPHA = 33,
    D3DRENDERSTATE_FOGCOLOR = 34,
    D3DRENDERSTATE_FOGTABLEMODE = 35,
    D3DRENDERSTATE_COLORKEYENABLE = 41,
    D3DRENDERSTATE_TEXTUREFACTOR = 60,
    D3DRENDERSTATE_LIGHTING = 137,
    D3DRENDERSTATE_FORCE_DWORD = 0x7FFFFFFF
};

enum D3DLIGHTSTATETYPE {
    D3DLIGHTSTATE_MATERIAL = 1,
    D3DLIGHTSTATE_AMBIENT = 2,
    D3DLIGHTSTATE_COLORMODEL = 3,
    D3DLIGHTSTATE_FOGMODE = 4,
    D3DLIGHTSTATE_FOGSTART = 5,
    D3DLIGHTSTATE_FOGEND = 6,
    D3DLIGHTSTATE_FOGDENSITY = 7,
    D3DLIGHTSTATE_COLORVERTEX = 8,
    D3DLIGHTSTATE_FORCE_DWORD = 0x7FFFFFFF
};

enum D3DTEXTURESTAGESTATETYPE {
    // A separate numbering from the render states: 16 is D3DTSS_MAGFILTER here but
    // D3DRENDERSTATE_LASTPIXEL there. The distinct enum types keep one from being passed as the
    // other without a cast.
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_ADDRESS = 12,
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_BORDERCOLOR = 15,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
    // The bias is a float, but the setter takes a DWORD, so its bits are passed and not its
    // converted value: 0.5f goes in as 0x3F000000.
    D3DTSS_MIPMAPLODBIAS = 19,
    D3DTSS_MAXMIPLEVEL = 20,
    D3DTSS_MAXANISOTROPY = 21,
    D3DTSS_FORCE_DWORD = 0x7FFFFFFF
};

enum D3DTEXTUREOP {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    // Doubles the product and clamps it at 1: 0.5 and 0.75 give 0.75, where D3DTOP_MODULATE gives
    // 0.375.
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    D3DTOP_ADDSIGNED = 8,
    D3DTOP_FORCE_DWORD = 0x7FFFFFFF
};

// The low four bits choose the source and the higher ones modify it. 0x12 is the complement of the
// texture, and masking it with 0xF gives back D3DTA_TEXTURE. D3DTA_DIFFUSE is 0, so compare after
// masking instead of testing a bit.
constexpr DWORD D3DTA_SELECTMASK = 0x0000000F;
constexpr DWORD D3DTA_DIFFUSE = 0x00000000;
constexpr DWORD D3DTA_CURRENT = 0x00000001;
constexpr DWORD D3DTA_TEXTURE = 0x00000002;
constexpr DWORD D3DTA_TFACTOR = 0x00000003;
constexpr DWORD D3DTA_SPECULAR = 0x00000004;
constexpr DWORD D3DTA_COMPLEMENT = 0x00000010;
constexpr DWORD D3DTA_ALPHAREPLICATE = 0x00000020;

enum D3DTEXTUREMAGFILTER { D3DTFG_POINT = 1, D3DTFG_LINEAR = 2, D3DTFG_FORCE_DWORD = 0x7FFFFFFF };
enum D3DTEXTUREMINFILTER { D3DTFN_POINT = 1, D3DTFN_LINEAR = 2, D3DTFN_FORCE_DWORD = 0x7FFFFFFF };
// Numbered differently from the two filters above: linear is 3 here, and their 2 for linear would
// mean point.
enum D3DTEXTUREMIPFILTER { D3DTFP_NONE = 1, D3DTFP_POINT = 2, D3DTFP_LINEAR = 3, D3DTFP_FORCE_DWORD = 0x7FFFFFFF };
enum D3DTEXTUREADDRESS {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
    D3DTADDRESS_FORCE_DWORD = 0x7FFFFFFF
};

enum D3DBLEND {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    // The usual partner of D3DBLEND_SRCALPHA: at alpha 0.25 the result is a quarter source and
    // three quarters destination.
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
    D3DBLEND_FORCE_DWORD = 0x7FFFFFFF
};

// The name is the winding that is thrown away. D3DCULL_CCW keeps clockwise triangles, which is the
// corner order described in render/Quad.h.
enum D3DCULL { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3, D3DCULL_FORCE_DWORD = 0x7FFFFFFF };
enum D3DSHADEMODE { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2, D3DSHADE_PHONG = 3, D3DSHADE_FORCE_DWORD = 0x7FFFFFFF };
enum D3DTEXTUREBLEND {
    D3DTBLEND_DECAL = 1,
    D3DTBLEND_MODULATE = 2,
    D3DTBLEND_DECALALPHA = 3,
    D3DTBLEND_MODULATEALPHA = 4,
    D3DTBLEND_DECALMASK = 5,
    D3DTBLEND_MODULATEMASK = 6,
    D3DTBLEND_COPY = 7,
    D3DTBLEND_ADD = 8,
    D3DTBLEND_FORCE_DWORD = 0x7FFFFFFF
};

// ---- interfaces --------------------------------------------------------------
struct IUnknown;
// Declared ahead because the interfaces refer to each other, as when IDirect3D3 creates a device
// whose GetDirect3D hands back an IDirect3D3.
struct IDirectDraw;
struct IDirectDraw4;
struct IDirectDrawSurface4;
struct IDirectDrawClipper;
struct IDirect3D3;
struct IDirect3DDevice3;
struct IDirect3DViewport3;
struct IDirect3DTexture2;
typedef IUnknown* LPUNKNOWN;
typedef IDirectDraw* LPDIRECTDRAW;
typedef IDirectDraw4* LPDIRECTDRAW4;
typedef IDirectDrawSurface4* LPDIRECTDRAWSURFACE4;
typedef IDirectDrawClipper* LPDIRECTDRAWCLIPPER;
typedef IDirect3D3* LPDIRECT3D3;
typedef IDirect3DDevice3* LPDIRECT3DDEVICE3;
typedef IDirect3DViewport3* LPDIRECT3DVIEWPORT3;
typedef IDirect3DTexture2* LPDIRECT3DTEXTURE2;

typedef HRESULT (*LPD3DENUMPIXELFORMATSCALLBACK)(LPDDPIXELFORMAT format, LPVOID context);

// Objects are reference counted and are given up with Release, not delete; there is no virtual
// destructor. By the COM rule, an interface pointer obtained from QueryInterface, a Create method
// or a Get method carries a reference that the caller must release.
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};

struct IDirectDraw : IUnknown {};

// Virtual methods take their slots in declaration order, and these interfaces leave out many SDK
// methods. Callers and implementation must therefore be built against the same copy of this
// header.
struct IDirectDraw4 : IUnknown {
    virtual HRESULT CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) = 0;
    virtual HRESULT CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE4* surface, IUnknown* outer) = 0;
    virtual HRESULT GetDisplayMode(LPDDSURFACEDESC2 desc) = 0;
    virtual HRESULT RestoreAllSurfaces() = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT TestCooperativeLevel() = 0;
};

struct IDirectDrawSurface4 : IUnknown {
    virtual HRESULT AddAttachedSurface(LPDIRECTDRAWSURFACE4 attached) = 0;
    // Called on the destination, with the source as an argument. A null rectangle stands for the
    // whole surface.
    virtual HRESULT Blt(LPRECT destRect, LPDIRECTDRAWSURFACE4 source, LPRECT sourceRect, DWORD flags, LPDDBLTFX fx) = 0;
    virtual HRESULT Flip(LPDIRECTDRAWSURFACE4 target, DWORD flags) = 0;
    virtual HRESULT GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE4* attached) = 0;
    virtual HRESULT GetCaps(LPDDSCAPS2 caps) = 0;
    virtual HRESULT GetClipper(LPDIRECTDRAWCLIPPER* clipper) = 0;
    virtual HRESULT GetPixelFormat(LPDDPIXELFORMAT format) = 0;
    virtual HRESULT GetSurfaceDesc(LPDDSURFACEDESC2 desc) = 0;
    virtual HRESULT IsLost() = 0;
    // Fills desc with the pitch and the memory pointer, which hold until the matching Unlock; the
    // pointer must not be kept beyond that.
    virtual HRESULT Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE event) = 0;
    virtual HRESULT Restore() = 0;
    virtual HRESULT SetClipper(LPDIRECTDRAWCLIPPER clipper) = 0;
    virtual HRESULT Unlock(LPRECT rect) = 0;
};

struct IDirectDrawClipper : IUnknown {
    virtual HRESULT GetHWnd(HWND* window) = 0;
    virtual HRESULT SetHWnd(DWORD flags, HWND window) = 0;
};

struct IDirect3D3 : IUnknown {
    virtual HRESULT CreateDevice(REFCLSID type, LPDIRECTDRAWSURFACE4 target, LPDIRECT3DDEVICE3* device,
                                 LPUNKNOWN outer) = 0;
    virtual HRESULT CreateViewport(LPDIRECT3DVIEWPORT3* viewport, LPUNKNOWN outer) = 0;
};

struct IDirect3DDevice3 : IUnknown {
    virtual HRESULT GetCaps(LPD3DDEVICEDESC halDesc, LPD3DDEVICEDESC helDesc) = 0;
    virtual HRESULT AddViewport(LPDIRECT3DVIEWPORT3 viewport) = 0;
    virtual HRESULT DeleteViewport(LPDIRECT3DVIEWPORT3 viewport) = 0;
    virtual HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) = 0;
    // Scenes do not nest: drawing goes between this and EndScene, and each BeginScene needs its
    // EndScene before the next.
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT GetDirect3D(LPDIRECT3D3* d3d) = 0;
    // The viewport has to be attached with AddViewport before it can be made current.
    virtual HRESULT SetCurrentViewport(LPDIRECT3DVIEWPORT3 viewport) = 0;
    virtual HRESULT GetCurrentViewport(LPDIRECT3DVIEWPORT3* viewport) = 0;
    virtual HRESULT GetRenderTarget(LPDIRECTDRAWSURFACE4* target) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetLightState(D3DLIGHTSTATETYPE state, LPDWORD value) = 0;
    virtual HRESULT SetLightState(D3DLIGHTSTATETYPE state, DWORD value) = 0;
    // count is the number of vertices, not of triangles: SubmitQuad passes 4 for its two.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, LPVOID vertices, DWORD count,
                                  DWORD flags) = 0;
    virtual HRESULT GetTexture(DWORD stage, LPDIRECT3DTEXTURE2* texture) = 0;
    virtual HRESULT SetTexture(DWORD stage, LPDIRECT3DTEXTURE2 texture) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, LPDWORD value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) = 0;
};

struct IDirect3DViewport3 : IUnknown {
    virtual HRESULT GetViewport2(LPD3DVIEWPORT2 data) = 0;
    virtual HRESULT SetViewport2(LPD3DVIEWPORT2 data) = 0;
    virtual HRESULT Clear2(DWORD count, LPD3DRECT rects, DWORD flags, D3DCOLOR color, D3DVALUE z, DWORD stencil) = 0;
};

// Adds no methods. The pointer, obtained from a texture surface through QueryInterface, serves as
// the argument to SetTexture.
struct IDirect3DTexture2 : IUnknown {};

// ---- free functions ----------------------------------------------------------
extern "C" {
SOFTDX_API HRESULT DirectDrawCreate(GUID* driver, LPDIRECTDRAW* directDraw, IUnknown* outer);
// Returns a BOOL, so nonzero means success, the reverse of an HRESULT, where 0 does; SUCCEEDED
// would accept a failure here. The rectangle is in client coordinates and starts at 0, 0.
SOFTDX_API BOOL GetClientRect(HWND window, LPRECT rect);
// Converts one point in place, so a rectangle takes two calls: for a client area at 100, 50 of 640
// by 480, the corners 0, 0 and 640, 480 become 100, 50 and 740, 530.
SOFTDX_API BOOL ClientToScreen(HWND window, LPPOINT point);
}

// ---- layout checks -------------------------------------------------------------
static_assert(sizeof(DWORD) == 4 && sizeof(HRESULT) == 4 && sizeof(LONG) == 4);
static_assert(sizeof(GUID) == 16);
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8);
static_assert(sizeof(DDPIXELFORMAT) == 32);
static_assert(sizeof(DDSCAPS2) == 16);
// With 8-byte pointers, 4 bytes of padding come before lpSurface, 4 more belong to the pointer
// itself, and 4 round off the end: 124 + 12 = 136.
static_assert(sizeof(DDSURFACEDESC2) == (sizeof(void*) == 4 ? 124 : 136));
static_assert(offsetof(DDSURFACEDESC2, lpSurface) == 36 || sizeof(void*) == 8);
static_assert(sizeof(D3DPRIMCAPS) == 56);
static_assert(sizeof(D3DDEVICEDESC) == 252);
// The offsets are checked besides the total because two swapped fields of equal size would leave
// the 252 bytes unchanged.
static_assert(offsetof(D3DDEVICEDESC, dwMinTextureWidth) == 172);
static_assert(offsetof(D3DDEVICEDESC, dwMinTextureHeight) == 176);
static_assert(offsetof(D3DDEVICEDESC, dwMaxTextureWidth) == 180);
static_assert(offsetof(D3DDEVICEDESC, dwMaxTextureHeight) == 184);
static_assert(offsetof(D3DDEVICEDESC, dwMaxTextureRepeat) == 204);
static_assert(offsetof(D3DDEVICEDESC, dwFVFCaps) == 240);
static_assert(offsetof(D3DDEVICEDESC, wMaxTextureBlendStages) == 248);
static_assert(sizeof(D3DVIEWPORT2) == 44);
static_assert(sizeof(D3DRECT) == 16);
static_assert(sizeof(D3DTLVERTEX) == 32);
