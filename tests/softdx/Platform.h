// tests/softdx/Platform.h: a fresh softdx machine per test, with the DirectDraw
// object in its three faces and helpers that make the surfaces the module makes.
// Tests drive softdx directly, as a program on the real platform would.
#pragma once

#include <gtest/gtest.h>

#include <softdx/host.h>

#include <cstring>

#include "SurfaceDesc.h"

// Starts each test on a reset platform with one host window; a test then calls an Open helper,
// which fills dd, dd4 and d3d, and the factory helpers work through those pointers, so they must
// not run before it. Factories hand back raw pointers whose reference belongs to the test, and a
// failed creation is recorded without stopping the test. There is no TearDown here: whatever a
// test leaves alive goes at the next reset.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { Boot(); }

    void Boot(const softdx::DisplayMode& mode = {}) {
        // The reset also clears injected call failures, tracing and objects left by an earlier
        // test, so nothing leaks between tests.
        softdx::ResetPlatform(mode);
        window = softdx::CreateHostWindow(100, 50, 320, 240);
    }

    // DirectDrawCreate, IDirectDraw4 and IDirect3D3, at a cooperative level.
    void Open(DWORD level) {
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
        // Each QueryInterface adds to one count shared by the three faces, so it stands at 3 after
        // Open and a further AddRef returns 4.
        ASSERT_EQ(dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4)), DD_OK);
        ASSERT_EQ(dd4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&d3d)), DD_OK);
        ASSERT_EQ(dd4->SetCooperativeLevel(window, level), DD_OK);
    }
    void OpenWindowed() { Open(DDSCL_NORMAL | DDSCL_FPUSETUP); }
    void OpenFullScreen() { Open(DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_FPUSETUP); }

    // Takes the description by value, so callers can pass a temporary and the call needs only the
    // address of this copy.
    HRESULT Create(DDSURFACEDESC2 desc, IDirectDrawSurface4** surface) {
        return dd4->CreateSurface(&desc, surface, nullptr);
    }
    IDirectDrawSurface4* Primary() {
        IDirectDrawSurface4* s = nullptr;
        EXPECT_EQ(Create(Desc(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE), &s), DD_OK);
        return s;
    }
    IDirectDrawSurface4* FlipChain(DWORD extraCaps = DDSCAPS_3DDEVICE) {
        DDSURFACEDESC2 desc =
            Desc(DDSD_CAPS | DDSD_BACKBUFFERCOUNT, DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | extraCaps);
        // One back buffer, reached through GetAttachedSurface. It belongs to the chain and is
        // destroyed when the front buffer's last reference goes.
        desc.dwBackBufferCount = 1;
        IDirectDrawSurface4* s = nullptr;
        EXPECT_EQ(Create(desc, &s), DD_OK);
        return s;
    }
    IDirectDrawSurface4* Offscreen(int width, int height, DWORD caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE) {
        IDirectDrawSurface4* s = nullptr;
        EXPECT_EQ(Create(Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, caps, width, height), &s), DD_OK);
        return s;
    }
    IDirectDrawSurface4* Texture(int width, int height, const DDPIXELFORMAT& format) {
        DDSURFACEDESC2 desc =
            Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT, DDSCAPS_TEXTURE, width, height);
        desc.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
        desc.ddpfPixelFormat = format;
        IDirectDrawSurface4* s = nullptr;
        EXPECT_EQ(Create(desc, &s), DD_OK);
        return s;
    }
    IDirect3DDevice3* Device(IDirectDrawSurface4* target, const GUID& type = IID_IDirect3DHALDevice) {
        IDirect3DDevice3* device = nullptr;
        // The device holds its own reference to the target, so release the device before the
        // surface.
        EXPECT_EQ(d3d->CreateDevice(type, target, &device, nullptr), D3D_OK);
        return device;
    }

    // A viewport added to the device, over its top-left width x height.
    IDirect3DViewport3* Viewport(IDirect3DDevice3* device, DWORD width, DWORD height) {
        IDirect3DViewport3* viewport = nullptr;
        EXPECT_EQ(d3d->CreateViewport(&viewport, nullptr), D3D_OK);
        EXPECT_EQ(device->AddViewport(viewport), D3D_OK);
        // The clip volume starts at x -1, y 1 and is 2 wide and 2 high, so both axes run from -1
        // to 1, with depth 0 to 1.
        D3DVIEWPORT2 data{sizeof(D3DVIEWPORT2), 0, 0, width, height, -1.0f, 1.0f, 2.0f, 2.0f, 0.0f, 1.0f};
        EXPECT_EQ(viewport->SetViewport2(&data), D3D_OK);
        return viewport;
    }

    // Fills a surface through Lock, honouring its pitch; 32-bit surfaces only.
    static void Paint(IDirectDrawSurface4* surface, uint32_t (*color)(int x, int y)) {
        DDSURFACEDESC2 desc;
        std::memset(&desc, 0, sizeof desc);
        desc.dwSize = sizeof desc;
        ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        for (DWORD y = 0; y < desc.dwHeight; ++y) {
            // lPitch counts bytes, so the row offset is added to a byte pointer before the cast to
            // pixels.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
            for (DWORD x = 0; x < desc.dwWidth; ++x) row[x] = color(int(x), int(y));
        }
        ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
    }

    // A clockwise quad over [l, r) x [t, b) as a triangle strip, the whole texture
    // across it (if one is bound).
    static void DrawQuad(IDirect3DDevice3* device, float l, float t, float r, float b, uint32_t colour) {
        D3DTLVERTEX q[4] = {};
        // Corners go top left, top right, bottom left, bottom right, which makes the strip's first
        // triangle clockwise with y pointing down.
        const float c[4][2] = {{l, t}, {r, t}, {l, b}, {r, b}};
        for (int i = 0; i < 4; ++i) {
            q[i].sx = c[i][0];
            q[i].sy = c[i][1];
            q[i].rhw = 1;
            q[i].color = colour;
            // Bit 0 of the index picks the right edge and bit 1 the bottom, matching the corner
            // order: index 2 is bottom left and gets (0, 1).
            q[i].tu = i & 1 ? 1.0f : 0.0f;
            q[i].tv = i & 2 ? 1.0f : 0.0f;
        }
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, 0), D3D_OK);
    }

    HWND window = nullptr;
    IDirectDraw* dd = nullptr;
    IDirectDraw4* dd4 = nullptr;
    IDirect3D3* d3d = nullptr;
};

inline const DDPIXELFORMAT kArgb8888 = PixelFormat(DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
inline const DDPIXELFORMAT kArgb4444 = PixelFormat(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
inline const DDPIXELFORMAT kRgb565 = PixelFormat(DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0);
