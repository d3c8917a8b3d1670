// Surfaces: what Lock and GetSurfaceDesc describe (rows padded past the width),
// the display mode per depth, where surfaces live when the adapter refuses video
// memory, the texture formats CreateSurface accepts, and refused descriptions.
#include "Platform.h"

#include <cstdio>

namespace {

// Writes one pixel through the pitch and looks for it in the capture, then checks the row above it
// for spill. The same pass also covers a second Lock, a second Unlock and GetSurfaceDesc.
TEST_F(PlatformTest, LockGivesAPaddedPitchThatWritesLandBy) {
    OpenWindowed();
    struct {
        int width;
        const DDPIXELFORMAT* format;  // null: an off-screen surface in the display format
        // Bytes per pixel, used for the smallest possible row, the expected bit count and the
        // address of the last pixel.
        int bytes;
    } const cases[] = {{1, nullptr, 4}, {3, &kRgb565, 2}, {16, &kArgb4444, 2}, {640, nullptr, 4}, {64, &kArgb8888, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        IDirectDrawSurface4* s = c.format ? Texture(c.width, 4, *c.format) : Offscreen(c.width, 4);
        DDSURFACEDESC2 desc = Desc(0, 0);
        ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        const DWORD must = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
        EXPECT_EQ(desc.dwFlags & must, must);
        EXPECT_EQ(desc.dwWidth, DWORD(c.width));
        EXPECT_EQ(desc.dwHeight, 4u);
        // The comparison is strict, so even 640 pixels of four bytes must have a pitch above 2560.
        // Code that steps by the width instead of lPitch then goes wrong at once.
        EXPECT_GT(desc.lPitch, c.width * c.bytes) << "rows are padded";
        EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, DWORD(c.bytes * 8));
        // The last pixel of row 3, written through the pitch, is what the surface shows there.
        auto* bits = static_cast<uint8_t*>(desc.lpSurface) + 3 * desc.lPitch + (c.width - 1) * c.bytes;
        // All bits set is opaque white in each of these formats, so one expected colour serves
        // them all. For the texture 3 pixels wide, the write starts 3 * lPitch + 2 * 2 bytes into
        // the surface.
        std::memset(bits, 0xFF, size_t(c.bytes));
        // A surface takes one lock at a time. The refused call gets the same desc, whose lPitch is
        // compared again below and so must survive it.
        EXPECT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
        ASSERT_EQ(s->Unlock(nullptr), DD_OK);
        EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
        softdx::Frame frame = softdx::CaptureSurface(s);
        EXPECT_EQ(frame.at(c.width - 1, 3), 0xFFFFFFFFu);
        // The same column one row up must still be zero, which shows that the write stayed in row
        // 3. Alpha is masked off because formats without it read as opaque.
        EXPECT_EQ(frame.at(c.width - 1, 2) & 0xFFFFFF, 0u);

        DDSURFACEDESC2 got = Desc(0, 0);
        ASSERT_EQ(s->GetSurfaceDesc(&got), DD_OK);
        EXPECT_EQ(got.lPitch, desc.lPitch);
        // GetSurfaceDesc reports the pitch but must not hand out an address; that takes a Lock.
        EXPECT_EQ(got.lpSurface, nullptr);
        s->Release();
    }
}

TEST_F(PlatformTest, LockOfARectanglePointsAtItsCorner) {
    OpenWindowed();
    IDirectDrawSurface4* s = Offscreen(32, 32);
    DDSURFACEDESC2 whole = Desc(0, 0), part = Desc(0, 0);
    ASSERT_EQ(s->Lock(nullptr, &whole, DDLOCK_WAIT, nullptr), DD_OK);
    s->Unlock(nullptr);
    // The second rectangle is one pixel too wide for the surface: its right edge is 33 where 32 is
    // the limit.
    RECT r{3, 5, 10, 12}, outside{0, 0, 33, 1};
    ASSERT_EQ(s->Lock(&r, &part, DDLOCK_WAIT, nullptr), DD_OK);
    s->Unlock(&r);
    // Row 5, column 3 at four bytes a pixel: five pitches plus 12 bytes from the start of the
    // surface.
    EXPECT_EQ(static_cast<uint8_t*>(part.lpSurface), static_cast<uint8_t*>(whole.lpSurface) + 5 * whole.lPitch + 3 * 4);
    EXPECT_EQ(s->Lock(&outside, &part, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
    // A null rectangle would be fine here, so the wrong dwSize alone makes this Lock fail.
    part.dwSize = 100;
    EXPECT_EQ(s->Lock(nullptr, &part, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(PlatformTest, DisplayModeReportsItsDepth) {
    // The 8-bit mode is palettized: its pixels are indices, so its red mask is zero.
    struct {
        int bits;
        DWORD flags, red, alpha;
    } const modes[] = {
        {32, DDPF_RGB, 0xFF0000, 0}, {16, DDPF_RGB, 0xF800, 0}, {8, DDPF_RGB | DDPF_PALETTEINDEXED8, 0, 0}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.bits);
        // The depth has to be in place before the surfaces are made, since the off-screen surface
        // below takes its format from the display.
        Boot({800, 600, m.bits});
        OpenWindowed();
        DDSURFACEDESC2 desc = Desc(0, 0);
        ASSERT_EQ(dd4->GetDisplayMode(&desc), DD_OK);
        EXPECT_EQ(desc.dwWidth, 800u);
        EXPECT_EQ(desc.dwHeight, 600u);
        EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, DWORD(m.bits));
        EXPECT_EQ(desc.ddpfPixelFormat.dwFlags, m.flags);
        EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, m.red);
        // The windowed back buffer takes the display's format.
        IDirectDrawSurface4* back = Offscreen(16, 16);
        DDPIXELFORMAT pf{};
        pf.dwSize = sizeof pf;
        ASSERT_EQ(back->GetPixelFormat(&pf), DD_OK);
        EXPECT_EQ(pf.dwRGBBitCount, DWORD(m.bits));
        // 125 cannot be the size of this structure, which is built of fields of four bytes or
        // more.
        desc.dwSize = 124 + 1;
        EXPECT_EQ(dd4->GetDisplayMode(&desc), DDERR_INVALIDPARAMS);
    }
}

TEST_F(PlatformTest, WithoutVideoMemorySurfacesLiveInSystemMemory) {
    softdx::Adapter adapter = softdx::DefaultAdapter();
    // Set before OpenWindowed, so that everything created from there on meets an adapter without
    // video memory.
    adapter.videoMemory = false;
    softdx::SetAdapter(adapter);
    OpenWindowed();
    IDirectDrawSurface4* s = nullptr;
    // This request and the one below differ in a single bit, 0x4000. With it the call fails for
    // want of video memory; without it the surface is made in system memory.
    EXPECT_EQ(Create(Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, 0x6040, 64, 64), &s), DDERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(s, nullptr);
    ASSERT_EQ(Create(Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, 0x2040, 64, 64), &s), DD_OK);
    DDSCAPS2 caps{};
    ASSERT_EQ(s->GetCaps(&caps), DD_OK);
    // Compared whole and unmasked: system memory is added to the two caps asked for, and nothing
    // else is.
    EXPECT_EQ(caps.dwCaps, DWORD(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY));
    // System memory survives the loss, which confirms the placement that the caps report.
    softdx::LoseSurfaces();
    EXPECT_EQ(s->IsLost(), DD_OK);
    // The hardware device renders only into video memory; the software one anywhere.
    IDirect3DDevice3* device = nullptr;
    EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, s, &device, nullptr), D3DERR_SURFACENOTINVIDMEM);
    EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DMMXDevice, s, &device, nullptr), D3D_OK);
    EXPECT_EQ(device->Release(), 0u);
}

TEST_F(PlatformTest, TexturesComeInTheAdapterFormatsOnly) {
    softdx::Adapter adapter = softdx::DefaultAdapter();
    // kArgb4444 is left out on purpose: the platform knows that format, so refusing it shows that
    // the adapter's list decides.
    adapter.textureFormats = {kArgb8888, kRgb565};
    softdx::SetAdapter(adapter);
    OpenWindowed();
    const DDPIXELFORMAT rgb24 = PixelFormat(DDPF_RGB, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    struct {
        const char* name;
        DDPIXELFORMAT format;
        HRESULT result;
    } const cases[] = {{"listed 8888", kArgb8888, DD_OK},
                       {"listed 565", kRgb565, DD_OK},
                       {"known but not listed", kArgb4444, DDERR_INVALIDPIXELFORMAT},
                       {"unknown", rgb24, DDERR_INVALIDPIXELFORMAT}};
    for (const auto& c : cases) {
        DDSURFACEDESC2 desc = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT, DDSCAPS_TEXTURE, 16, 16);
        desc.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
        desc.ddpfPixelFormat = c.format;
        IDirectDrawSurface4* s = nullptr;
        EXPECT_EQ(Create(desc, &s), c.result) << c.name;
        // s starts each pass as null and a refused call leaves it so, which means there is nothing
        // more to check or release.
        if (!s) continue;
        DDPIXELFORMAT pf{};
        pf.dwSize = sizeof pf;
        s->GetPixelFormat(&pf);
        // Compares the structures byte for byte, dwSize and unused fields included, which is why
        // pf starts zeroed.
        EXPECT_EQ(std::memcmp(&pf, &c.format, sizeof pf), 0) << c.name;
        IDirect3DTexture2* texture = nullptr;
        EXPECT_EQ(s->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture)), DD_OK) << c.name;
        texture->Release();
        s->Release();
    }
}

TEST_F(PlatformTest, RefusedDescriptionsCreateNothing) {
    // Made by hand so that the cooperative level is still unset for the first CreateSurface.
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    ASSERT_EQ(dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4)), DD_OK);
    IDirectDrawSurface4* s = nullptr;
    EXPECT_EQ(Create(Desc(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE), &s), DDERR_NOCOOPERATIVELEVELSET);
    ASSERT_EQ(dd4->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
    DDSURFACEDESC2 badSize = Desc(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE);
    badSize.dwSize = 100;
    DDSURFACEDESC2 managedVideo =
        Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY, 8, 8);
    // A managed texture leaves its placement to the platform, so naming video memory as well
    // contradicts it.
    managedVideo.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
    struct {
        const char* name;
        DDSURFACEDESC2 desc;
        HRESULT result;
    } const cases[] = {
        {"wrong dwSize", badSize, DDERR_INVALIDPARAMS},
        {"primary with a size", Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_PRIMARYSURFACE, 8, 8),
         DDERR_INVALIDPARAMS},
        {"off-screen without a size", Desc(DDSD_CAPS, DDSCAPS_OFFSCREENPLAIN), DDERR_INVALIDPARAMS},
        {"zero width", Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN, 0, 8), DDERR_INVALIDPARAMS},
        {"managed in video memory", managedVideo, DDERR_INVALIDCAPS},
        {"depth buffer", Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_ZBUFFER, 8, 8), DDERR_INVALIDCAPS},
    };
    for (const auto& c : cases) {
        // CreateSurface takes a pointer that is not const, so it is given a copy of the table's
        // entry.
        DDSURFACEDESC2 desc = c.desc;
        EXPECT_EQ(dd4->CreateSurface(&desc, &s, nullptr), c.result) << c.name;
        EXPECT_EQ(s, nullptr) << c.name;
    }
    EXPECT_EQ(softdx::LiveObjectCount(), 1);
    // With one primary surface alive, a second request is refused, though its description is
    // valid.
    Primary();
    EXPECT_EQ(Create(Desc(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE), &s), DDERR_PRIMARYSURFACEALREADYEXISTS);
}

TEST_F(PlatformTest, SavePngWritesAPngFile) {
    const std::string path = ::testing::TempDir() + "softdx_save_png_test.png";
    softdx::Frame frame = softdx::CaptureWindow(window);
    ASSERT_TRUE(softdx::SavePng(frame, path));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char signature[8] = {};
    EXPECT_EQ(std::fread(signature, 1, 8, file), 8u);
    // Closed before the remove, since Windows does not delete a file that is open this way.
    std::fclose(file);
    std::remove(path.c_str());
    // The eight bytes that open every PNG file. They include a carriage return and line feeds, so
    // the file is read in binary mode.
    EXPECT_EQ(std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8), 0);
    EXPECT_FALSE(softdx::SavePng(softdx::Frame{}, path)) << "an empty frame";
    // The folder does not exist, so the file cannot be opened, and SavePng must report that by
    // returning false.
    EXPECT_FALSE(softdx::SavePng(frame, ::testing::TempDir() + "no/such/folder/x.png"));
}

TEST_F(PlatformTest, WindowFunctionsAnswerFromTheHostWindow) {
    RECT client{};
    POINT corner{10, 20};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
    ASSERT_TRUE(ClientToScreen(window, &corner));
    // 10 + 100 and 20 + 50: the client area of the host window starts at (100, 50) on the screen.
    EXPECT_EQ(corner.x, 110);
    EXPECT_EQ(corner.y, 70);
    // Once the window is gone its handle must be refused by both functions, not answered from old
    // values.
    softdx::DestroyHostWindow(window);
    EXPECT_FALSE(GetClientRect(window, &client));
    EXPECT_FALSE(ClientToScreen(window, &corner));
}

}  // namespace
