// tests/reliability/PlatformLimits.cpp: softdx refuses window geometry and
// display modes the machine cannot have, works out window edges without
// overflow, and never reads outside the desktop when it captures a window.
#include <gtest/gtest.h>

#include <softdx/host.h>

#include <climits>
#include <cstring>

namespace {

// The tests compare captured pixels with these two colours exactly, which is how they tell a
// painted window from bare desktop.
constexpr uint32_t kDesktop = 0xFF008080;  // what an untouched desktop shows
constexpr uint32_t kClient = 0xFF000000;   // a new window's client area

// One row of the parameter table. The name becomes the suffix of the generated test's name, so it
// has to be unique in the table and made of letters, digits or underscores.
struct Geometry {
    const char* name;
    int x, y, width, height;
};

class WindowLimits : public ::testing::TestWithParam<Geometry> {
protected:
    // Each case starts on a fresh platform, since the scan for desktop colour would fail on a
    // window left by an earlier case.
    void SetUp() override { softdx::ResetPlatform(); }
};

// Every edge outside the window manager's coordinate space, or a side no window
// can have: no window, and the desktop is left as it was.
TEST_P(WindowLimits, ImpossibleGeometryMakesNoWindowAndPaintsNothing) {
    const Geometry& g = GetParam();
    EXPECT_EQ(softdx::CreateHostWindow(g.x, g.y, g.width, g.height), nullptr);
    // Captured before the valid window below exists, so a pixel of another colour can only come
    // from the refused creation.
    const softdx::Frame screen = softdx::CaptureScreen();
    for (uint32_t pixel : screen.pixels) ASSERT_EQ(pixel, kDesktop);

    // Four different numbers, so a move that changed only some of the values, or swapped two,
    // would show in the checks below.
    HWND window = softdx::CreateHostWindow(10, 20, 30, 40);
    ASSERT_NE(window, nullptr);
    softdx::MoveHostWindow(window, g.x, g.y, g.width, g.height);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 30) << "an impossible move leaves the window where it was";
    EXPECT_EQ(client.bottom, 40);
    // The client area begins at the window's own corner, so client (0, 0) gives the window
    // position, (10, 20).
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(window, &origin));
    EXPECT_EQ(origin.x, 10);
    EXPECT_EQ(origin.y, 20);
    softdx::DestroyHostWindow(window);
}

// Some rows break one rule while the rest looks plausible. 32700 + 100 puts the right edge at
// 32800 though the left edge fits; -4000 + 8193 = 4193 lies well inside the space, so only the
// length of the side can refuse it. INT_MIN + INT_MAX is -1, so that right edge alone would look
// harmless. INT_MAX + 100 does not fit in an int.
INSTANTIATE_TEST_SUITE_P(Hostile, WindowLimits,
                         ::testing::Values(Geometry{"MinPosition", INT_MIN, INT_MIN, 100, 100},
                                           Geometry{"MaxPosition", INT_MAX, INT_MAX, 100, 100},
                                           Geometry{"MaxSize", 0, 0, INT_MAX, INT_MAX},
                                           Geometry{"TwoToThe31Wide", INT_MIN, 0, INT_MAX, 1},
                                           Geometry{"RightEdgePastTheSpace", 32700, 0, 100, 10},
                                           Geometry{"TopPastTheSpace", 0, -40000, 10, 10},
                                           Geometry{"SideTooLong", -4000, -4000, 8193, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowEdges, WindowsAtTheEdgesOfTheSpaceWorkAndCaptureOnlyWhatIsOnTheDesktop) {
    softdx::ResetPlatform();
    // Wholly off the desktop, at the far corner of the coordinate space.
    HWND far = softdx::CreateHostWindow(-32768, -32768, 8192, 2);
    ASSERT_NE(far, nullptr);
    // The last client pixel: -32768 + 8191 = -24577 across and -32768 + 1 = -32767 down. The width
    // of 8192 is accepted here, while 8193 is refused in the table above.
    POINT corner{8191, 1};
    ASSERT_TRUE(ClientToScreen(far, &corner));
    EXPECT_EQ(corner.x, -24577);
    EXPECT_EQ(corner.y, -32767);
    // The frame keeps the window's full size even though none of it is on the desktop.
    softdx::Frame frame = softdx::CaptureWindow(far);
    ASSERT_EQ(frame.width, 8192);
    ASSERT_EQ(frame.height, 2);
    for (uint32_t pixel : frame.pixels) ASSERT_EQ(pixel, 0u) << "off the screen reads as transparent black";

    // Straddling the bottom-right corner of the 1024 x 768 desktop.
    HWND edge = softdx::CreateHostWindow(1000, 760, 50, 20);
    ASSERT_NE(edge, nullptr);
    frame = softdx::CaptureWindow(edge);
    ASSERT_EQ(frame.width, 50);
    EXPECT_EQ(frame.at(0, 0), kClient);
    // Columns 1000 to 1023 and rows 760 to 767 are on the desktop, 24 by 8 pixels. That makes (23,
    // 7) the last visible pixel, and (24, 7) and (23, 8) the first ones past each edge.
    EXPECT_EQ(frame.at(23, 7), kClient);
    EXPECT_EQ(frame.at(24, 7), 0u);
    EXPECT_EQ(frame.at(23, 8), 0u);
    EXPECT_EQ(softdx::CaptureScreen().at(1023, 767), kClient);
    softdx::DestroyHostWindow(edge);
    EXPECT_EQ(softdx::CaptureScreen().at(1023, 767), kDesktop);
}

TEST(WindowEdges, ClientToScreenRefusesAPointWithNoScreenPosition) {
    softdx::ResetPlatform();
    HWND window = softdx::CreateHostWindow(100, -100, 10, 10);
    ASSERT_NE(window, nullptr);
    // The window's offset is (100, -100), so x can only overflow upwards and y only downwards. The
    // first two points fail on one axis each, which shows that the good coordinate is not written
    // either. The third misses by one on both: INT_MAX - 99 + 100 and INT_MIN + 99 - 100.
    for (POINT start : {POINT{INT_MAX, 0}, POINT{0, INT_MIN}, POINT{INT_MAX - 99, INT_MIN + 99}}) {
        POINT point = start;
        EXPECT_FALSE(ClientToScreen(window, &point)) << start.x << "," << start.y;
        EXPECT_EQ(point.x, start.x) << "a refused point is left as it was";
        EXPECT_EQ(point.y, start.y);
    }
    // One step inside the refused point, landing exactly on INT_MAX and INT_MIN.
    POINT fits{INT_MAX - 100, INT_MIN + 100};
    ASSERT_TRUE(ClientToScreen(window, &fits));
    EXPECT_EQ(fits.x, INT_MAX);
    EXPECT_EQ(fits.y, INT_MIN);
}

// The display mode a machine comes up in, as DirectDraw reports it.
DDSURFACEDESC2 CurrentMode() {
    IDirectDraw* dd = nullptr;
    IDirectDraw4* dd4 = nullptr;
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof desc);
    // DirectDraw checks dwSize to identify the structure, so it must be set before the call.
    desc.dwSize = sizeof desc;
    // EXPECT is used because the ASSERT macros return without a value and compile only in
    // functions returning void.
    EXPECT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    EXPECT_EQ(dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4)), DD_OK);
    EXPECT_EQ(dd4->GetDisplayMode(&desc), DD_OK);
    dd4->Release();
    dd->Release();
    return desc;
}

TEST(DisplayModes, AModeTheAdapterHasNotGotIsNeverSet) {
    struct Case {
        softdx::DisplayMode asked;
        int width, height, bits;
    };
    // The first four requests fall back to 1024 x 768 x 32. In 800 x 600 x 24 only the depth is at
    // fault. The last two are accepted as asked, down to a single pixel.
    for (const Case& c : {Case{{40000, 40000, 32}, 1024, 768, 32}, Case{{INT_MAX, 1, 16}, 1024, 768, 32},
                          Case{{800, -600, 16}, 1024, 768, 32}, Case{{800, 600, 24}, 1024, 768, 32},
                          Case{{4096, 4096, 16}, 4096, 4096, 16}, Case{{1, 1, 8}, 1, 1, 8}}) {
        SCOPED_TRACE(std::to_string(c.asked.width) + "x" + std::to_string(c.asked.height) + "x" +
                     std::to_string(c.asked.bitsPerPixel));
        softdx::ResetPlatform(c.asked);
        const DDSURFACEDESC2 mode = CurrentMode();
        EXPECT_EQ(int(mode.dwWidth), c.width);
        EXPECT_EQ(int(mode.dwHeight), c.height);
        EXPECT_EQ(int(mode.ddpfPixelFormat.dwRGBBitCount), c.bits);
        const softdx::Frame screen = softdx::CaptureScreen();
        EXPECT_EQ(screen.width, c.width);
        EXPECT_EQ(screen.height, c.height);
    }
    // Puts the default mode back, so the 1 x 1 mode of the last case does not outlive the test.
    softdx::ResetPlatform();
}

// In full screen the flip chain has the display mode's size; a viewport larger
// than it (a screen the mode cannot show) is refused, one that fits is kept.
TEST(DisplayModes, AViewportReachingPastTheRenderTargetIsRefused) {
    softdx::ResetPlatform({800, 600, 32});
    HWND window = softdx::CreateHostWindow(0, 0, 800, 600);
    IDirectDraw* dd = nullptr;
    IDirectDraw4* dd4 = nullptr;
    IDirect3D3* d3d = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    ASSERT_EQ(dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4)), DD_OK);
    ASSERT_EQ(dd4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&d3d)), DD_OK);
    // Must precede CreateSurface: DirectDraw allows a flipping primary surface only in exclusive
    // full-screen mode.
    ASSERT_EQ(dd4->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    DDSURFACEDESC2 chain;
    std::memset(&chain, 0, sizeof chain);
    chain.dwSize = sizeof chain;
    chain.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    chain.dwBackBufferCount = 1;
    chain.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    IDirectDrawSurface4* front = nullptr;
    IDirectDrawSurface4* back = nullptr;
    ASSERT_EQ(dd4->CreateSurface(&chain, &front, nullptr), DD_OK);
    DDSCAPS2 backCaps{};
    backCaps.dwCaps = DDSCAPS_BACKBUFFER;
    ASSERT_EQ(front->GetAttachedSurface(&backCaps, &back), DD_OK);
    IDirect3DDevice3* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, back, &device, nullptr), D3D_OK);
    IDirect3DViewport3* viewport = nullptr;
    ASSERT_EQ(d3d->CreateViewport(&viewport, nullptr), D3D_OK);
    // A viewport has to belong to a device before its data can be set, and this device's back
    // buffer supplies the 800 x 600 limit.
    ASSERT_EQ(device->AddViewport(viewport), D3D_OK);

    struct Case {
        DWORD x, y, width, height;
        HRESULT result;
    };
    // Two rows wrap in 32 bits: 0xFFFFFFFF + 1 is 0, which a plain sum would accept as within 600.
    // The row at (799, 599) ends exactly at 800 and 600 and must stay last, because the check
    // after the loop expects its x.
    for (const Case& c : {Case{0, 0, 40000, 40000, DDERR_INVALIDPARAMS}, Case{0, 0, 801, 600, DDERR_INVALIDPARAMS},
                          Case{1, 0, 800, 600, DDERR_INVALIDPARAMS}, Case{0, 0xFFFFFFFF, 1, 1, DDERR_INVALIDPARAMS},
                          Case{0, 1, 800, 0xFFFFFFFF, DDERR_INVALIDPARAMS}, Case{0, 0, 800, 600, D3D_OK},
                          Case{0, 0, 640, 480, D3D_OK}, Case{799, 599, 1, 1, D3D_OK}}) {
        D3DVIEWPORT2 data{sizeof(D3DVIEWPORT2), c.x, c.y, c.width, c.height, -1.0f, 1.0f, 2.0f, 2.0f, 0.0f, 1.0f};
        EXPECT_EQ(viewport->SetViewport2(&data), c.result) << c.x << "," << c.y << " " << c.width << "x" << c.height;
    }
    D3DVIEWPORT2 kept{};
    kept.dwSize = sizeof kept;
    ASSERT_EQ(viewport->GetViewport2(&kept), D3D_OK);
    EXPECT_EQ(kept.dwX, 799u) << "a refused viewport leaves the last one in force";

    viewport->Release();
    device->Release();
    back->Release();
    front->Release();
    d3d->Release();
    dd4->Release();
    dd->Release();
    // Reaches zero only if each interface was released, including those handed out by
    // QueryInterface and GetAttachedSurface.
    EXPECT_EQ(softdx::LiveObjectCount(), 0);
}

}  // namespace
