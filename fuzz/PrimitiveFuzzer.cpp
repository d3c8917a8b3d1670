// fuzz/PrimitiveFuzzer.cpp: random DrawPrimitive calls straight into softdx's
// devices: any primitive type and vertex format, any vertex count the input
// holds, coordinates from tame to NaN, infinite and huge, random render and
// texture-stage states, and one of several textures (or a surface that is no
// texture). Each call is drawn three times onto three targets that start alike:
// on the fast paths in tiles on four threads, with the general path forced (also
// in tiles), and on the fast paths at once on one thread; the fuzzer aborts when
// their pixels differ or when one draw's result differs from another's. The
// sanitizers watch every buffer on the way.
//
// Input: what to do (1 byte: bits 0-1 target format, 2-3 texture, 4 outside a
// scene, 5 lose and restore the surfaces first, 6 keep the states of the last
// input, 7 bind the surface that is no texture), the number of states (1 byte),
// each state (1 byte which, 4 bytes value), the primitive type (1 byte), the
// vertex format and flags (1 byte each), the targets' fill (4 bytes), then
// vertices: a byte saying how each field is read (bit 0 raw x and y, bit 1 raw z
// and rhw, bit 2 raw u and v, bit 3 a specular colour) and the fields.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <softdx/host.h>

#include "fuzz/FuzzInput.h"
#include "tests/softdx/SurfaceDesc.h"

namespace {

constexpr int kWidth = 48, kHeight = 40;  // small targets keep each run fast
constexpr DWORD kMaxVertices = 96;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "primitive fuzzer: %s\n", what);
    std::abort();
}

IDirectDraw4* dd4 = nullptr;
IDirect3D3* d3d = nullptr;

IDirectDrawSurface4* MakeSurface(DDSURFACEDESC2 desc) {
    IDirectDrawSurface4* surface = nullptr;
    if (dd4->CreateSurface(&desc, &surface, nullptr) != DD_OK) Fail("a surface cannot be made");
    return surface;
}

// Every byte of a surface's rows from a little generator, or one value.
void Paint(IDirectDrawSurface4* surface, uint32_t seed, bool pattern) {
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) Fail("a surface cannot be locked");
    const DWORD bytes = desc.dwWidth * (desc.ddpfPixelFormat.dwRGBBitCount / 8);
    for (DWORD y = 0; y < desc.dwHeight; ++y) {
        auto* row = static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch;
        uint32_t state = seed + y * 0x9E3779B9u;
        for (DWORD x = 0; x < bytes; ++x) {
            if (pattern) state = state * 1664525u + 1013904223u;
            row[x] = uint8_t(pattern ? state >> 24 : seed >> (8 * (x % 4)));
        }
    }
    surface->Unlock(nullptr);
}

// Targets of one format with a device each, one for each road to the pixels.
constexpr int kRoads = 3;
struct Road {
    bool general;
    int threads;
    const char* name;
};
constexpr Road kRoadList[kRoads] = {
    {false, 4, "fast, tiled"}, {true, 4, "general, tiled"}, {false, 1, "fast, at once"}};
struct Pair {
    IDirectDrawSurface4* target[kRoads] = {};
    IDirect3DDevice3* device[kRoads] = {};
};
Pair pairs[3];
IDirect3DTexture2* textures[4] = {};  // [3] is a plain off-screen surface: no texture when drawn

IDirect3DTexture2* AsTexture(IDirectDrawSurface4* surface) {
    IDirect3DTexture2* texture = nullptr;
    if (surface->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture)) != DD_OK)
        Fail("no texture face");
    surface->Release();  // the texture face shares the surface's count
    return texture;
}

void Boot() {
    softdx::ResetPlatform();
    HWND window = softdx::CreateHostWindow(0, 0, 64, 64);
    IDirectDraw* dd = nullptr;
    if (DirectDrawCreate(nullptr, &dd, nullptr) != DD_OK ||
        dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4)) != DD_OK ||
        dd4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&d3d)) != DD_OK ||
        dd4->SetCooperativeLevel(window, DDSCL_NORMAL) != DD_OK)
        Fail("no DirectDraw");
    dd->Release();
    const DDPIXELFORMAT targetFormats[3] = {PixelFormat(DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0),
                                            PixelFormat(DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0),
                                            PixelFormat(DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F, 0)};
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < kRoads; ++i) {
            DDSURFACEDESC2 desc =
                Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT,
                     DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY, kWidth, kHeight);
            desc.ddpfPixelFormat = targetFormats[p];
            pairs[p].target[i] = MakeSurface(desc);
            if (d3d->CreateDevice(IID_IDirect3DHALDevice, pairs[p].target[i], &pairs[p].device[i], nullptr) != D3D_OK)
                Fail("no device");
        }
    struct {
        DDPIXELFORMAT format;
        DWORD width, height;
    } const kinds[3] = {{PixelFormat(DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), 16, 16},
                        {PixelFormat(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000), 8, 4},
                        {PixelFormat(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000), 1, 2}};
    for (int t = 0; t < 3; ++t) {
        DDSURFACEDESC2 desc = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT, DDSCAPS_TEXTURE,
                                   kinds[t].width, kinds[t].height);
        desc.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
        desc.ddpfPixelFormat = kinds[t].format;
        IDirectDrawSurface4* surface = MakeSurface(desc);
        Paint(surface, 0x1234u * (t + 1), true);
        textures[t] = AsTexture(surface);
    }
    IDirectDrawSurface4* plain = MakeSurface(Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN, 4, 4));
    Paint(plain, 0x77u, true);
    textures[3] = AsTexture(plain);
}

// The states the rasterizer reads, and a few it does not; a value is mostly a
// small one, now and then any 32-bit word.
struct StateName {
    bool render;
    DWORD id;
};
constexpr StateName kStates[] = {
    {true, D3DRENDERSTATE_CULLMODE},
    {true, D3DRENDERSTATE_SHADEMODE},
    {true, D3DRENDERSTATE_ALPHABLENDENABLE},
    {true, D3DRENDERSTATE_SRCBLEND},
    {true, D3DRENDERSTATE_DESTBLEND},
    {true, D3DRENDERSTATE_LASTPIXEL},
    {true, D3DRENDERSTATE_SPECULARENABLE},
    {true, D3DRENDERSTATE_TEXTUREFACTOR},
    {true, D3DRENDERSTATE_TEXTUREMAPBLEND},
    {true, D3DRENDERSTATE_FILLMODE},
    {true, D3DRENDERSTATE_DITHERENABLE},
    {true, D3DRENDERSTATE_ZENABLE},
    {false, D3DTSS_COLOROP},
    {false, D3DTSS_COLORARG1},
    {false, D3DTSS_COLORARG2},
    {false, D3DTSS_ALPHAOP},
    {false, D3DTSS_ALPHAARG1},
    {false, D3DTSS_ALPHAARG2},
    {false, D3DTSS_ADDRESSU},
    {false, D3DTSS_ADDRESSV},
    {false, D3DTSS_MAGFILTER},
    {false, D3DTSS_MINFILTER},
};
constexpr int kStateCount = int(sizeof kStates / sizeof kStates[0]);

float RawFloat(FuzzInput& in) {
    const uint32_t bits = in.Take<uint32_t>();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Coordinates a host draws at: -128 to 128 in sixteenths of a pixel.
float TameCoordinate(FuzzInput& in) {
    return float(in.Take<int16_t>() % 4096) / 16.0f;
}

HRESULT Draw(IDirect3DDevice3* device, bool inScene, D3DPRIMITIVETYPE type, DWORD fvf, std::vector<D3DTLVERTEX>& v,
             DWORD flags) {
    if (inScene && device->BeginScene() != D3D_OK) Fail("BeginScene failed");
    HRESULT result = device->DrawPrimitive(type, fvf, v.empty() ? nullptr : v.data(), DWORD(v.size()), flags);
    if (inScene && device->EndScene() != D3D_OK) Fail("EndScene failed");
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Boot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t action = in.Take<uint8_t>();
    Pair& pair = pairs[(action & 3) % 3];
    const int textureIndex = (action & 0x80) ? 4 : action >> 2 & 3;  // 0: none
    IDirect3DTexture2* texture = textureIndex ? textures[textureIndex - 1] : nullptr;
    const bool inScene = !(action & 0x10);

    for (IDirect3DDevice3* device : pair.device) {
        if (!(action & 0x40)) {  // back to what a new device starts with, for the states fuzzed here
            device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
            device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
            device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
            device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO);
        }
        device->SetTexture(0, texture);
    }
    const int states = in.Take<uint8_t>() % 8;
    for (int i = 0; i < states; ++i) {
        const StateName& state = kStates[in.Take<uint8_t>() % kStateCount];
        uint32_t value = in.Take<uint32_t>();
        if (!(value & 0x80000000u)) value %= 16;
        for (IDirect3DDevice3* device : pair.device) {
            if (state.render) device->SetRenderState(D3DRENDERSTATETYPE(state.id), value);
            else device->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(state.id), value);
        }
    }
    const uint8_t typeByte = in.Take<uint8_t>();
    const auto type = D3DPRIMITIVETYPE(typeByte < 0xF0 ? typeByte % 7 : typeByte);  // 0 and 7 up are invalid
    const uint8_t fvfByte = in.Take<uint8_t>();
    const DWORD fvf = fvfByte < 0xF0 ? D3DFVF_TLVERTEX : DWORD(fvfByte) << 4;
    const DWORD flags = in.Take<uint8_t>();
    const uint32_t fill = in.Take<uint32_t>();

    std::vector<D3DTLVERTEX> vertices;
    while (in.RestSize() > 4 && vertices.size() < kMaxVertices) {
        const uint8_t how = in.Take<uint8_t>();
        D3DTLVERTEX v{};
        if (how & 1) {
            v.sx = RawFloat(in);
            v.sy = RawFloat(in);
        } else {
            v.sx = TameCoordinate(in);
            v.sy = TameCoordinate(in);
        }
        if (how & 2) {
            v.sz = RawFloat(in);
            v.rhw = RawFloat(in);
        } else {
            v.sz = 1.0f;
            v.rhw = 1.0f;
        }
        v.color = in.Take<uint32_t>();
        v.specular = (how & 8) ? in.Take<uint32_t>() : 0;
        if (how & 4) {
            v.tu = RawFloat(in);
            v.tv = RawFloat(in);
        } else {
            v.tu = float(in.Take<int16_t>()) / 4096.0f;
            v.tv = float(in.Take<int16_t>()) / 4096.0f;
        }
        vertices.push_back(v);
    }

    if (action & 0x20) {
        softdx::LoseSurfaces();
        dd4->RestoreAllSurfaces();
    }
    HRESULT results[kRoads];
    for (int i = 0; i < kRoads; ++i) {
        Paint(pair.target[i], fill, false);
        softdx::ForceGeneralPath(kRoadList[i].general);
        softdx::SetThreadCount(kRoadList[i].threads);
        std::vector<D3DTLVERTEX> copy = vertices;  // a draw must not care what another draw did to its vertices
        results[i] = Draw(pair.device[i], inScene, type, fvf, copy, flags);
    }
    softdx::ForceGeneralPath(false);
    const softdx::Frame first = softdx::CaptureSurface(pair.target[0]);
    for (int i = 1; i < kRoads; ++i) {
        if (results[i] != results[0]) Fail("two roads to the pixels gave different results");
        const softdx::Frame other = softdx::CaptureSurface(pair.target[i]);
        if (other.pixels == first.pixels) continue;
        for (int y = 0; y < first.height; ++y)
            for (int x = 0; x < first.width; ++x)
                if (first.at(x, y) != other.at(x, y)) {
                    std::fprintf(stderr, "pixel (%d, %d): %s %08X, %s %08X\n", x, y, kRoadList[0].name, first.at(x, y),
                                 kRoadList[i].name, other.at(x, y));
                    std::fprintf(stderr, "primitive type %d, %zu vertices:\n", int(type), vertices.size());
                    for (const D3DTLVERTEX& v : vertices)
                        std::fprintf(stderr, "  (%.9g, %.9g) colour %08X\n", v.sx, v.sy, unsigned(v.color));
                    Fail("two roads to the pixels drew different pixels");
                }
    }
    if (!inScene && results[0] == D3D_OK) Fail("DrawPrimitive outside a scene succeeded");
    return 0;
}
