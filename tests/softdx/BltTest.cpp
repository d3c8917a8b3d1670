// Blt and Flip as a host sees them on the screen: the windowed present through a
// window clipper (clipped to the client area in screen coordinates, stretched by
// nearest neighbour from the unclipped rectangles), refused rectangles, the flip
// chain in exclusive mode, and the present callback.
#include "Platform.h"

namespace {

// The coordinates are packed into the red and green bytes, so a pixel read back tells which source
// pixel it came from: (3, 2) gives 0xFF03025A. Both must stay below 256, or x spills into the
// alpha byte and y into red.
constexpr uint32_t Pattern(int x, int y) {
    return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x5A;
}

class PresentTest : public PlatformTest {
protected:
    // A windowed primary clipped to the window, and a 64 x 48 source with a pattern.
    void SetUpWindowed() {
        OpenWindowed();
        primary = Primary();
        IDirectDrawClipper* clipper = nullptr;
        ASSERT_EQ(dd4->CreateClipper(0, &clipper, nullptr), DD_OK);
        ASSERT_EQ(clipper->SetHWnd(0, window), DD_OK);
        ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
        // SetClipper gave the primary its own reference, so this one can go while the clipper
        // stays attached for the test.
        clipper->Release();
        source = Offscreen(64, 48);
        Paint(source, Pattern);
        // Taken at a corner outside the client area and before any present; later checks compare
        // pixels around the window with it, which needs a desktop of one colour.
        desktop = softdx::CaptureScreen().at(0, 0);
    }
    // dest is in screen coordinates, and the null source rectangle means the whole 64 x 48 source.
    HRESULT Present(RECT dest) { return primary->Blt(&dest, source, nullptr, DDBLT_WAIT, nullptr); }

    IDirectDrawSurface4* primary = nullptr;
    IDirectDrawSurface4* source = nullptr;
    uint32_t desktop = 0;
};

TEST_F(PresentTest, WindowedBltStretchesIntoTheClientAreaOnly) {
    SetUpWindowed();
    // The window's client area is 320 x 240 at (100, 50): a 5x stretch.
    ASSERT_EQ(Present({100, 50, 420, 290}), DD_OK);
    softdx::Frame shown = softdx::CaptureWindow(window);
    ASSERT_EQ(shown.width, 320);
    // Each source pixel covers a 5 x 5 block: x = 4 still shows column 0 and x = 5 is the first of
    // column 1, while (319, 239) must end on the last source pixel, (63, 47).
    for (auto [x, y] : {std::pair{0, 0}, {4, 4}, {5, 4}, {319, 239}, {160, 121}})
        EXPECT_EQ(shown.at(x, y), Pattern(x / 5, y / 5)) << x << "," << y;
    // A destination larger than the client area is cut at its edges, not squeezed.
    ASSERT_EQ(Present({50, 0, 470, 340}), DD_OK);
    softdx::Frame screen = softdx::CaptureScreen();
    // This pixel lies 50 across and 50 down in a 420 x 340 destination, so the source pixel is (7,
    // 7) in whole numbers. Stretching into the client area instead would put (0, 0) here.
    EXPECT_EQ(screen.at(100, 50), Pattern(50 * 64 / 420, 50 * 48 / 340));
    // One point just past each edge; right and bottom are exclusive, so 420 and 290 are already
    // outside. All four lie inside the requested rectangle, so only the clipper keeps them
    // unpainted.
    for (auto [x, y] : {std::pair{99, 60}, {420, 60}, {200, 49}, {200, 290}})
        EXPECT_EQ(screen.at(x, y), desktop) << "outside the client area at " << x << "," << y;
}

TEST_F(PresentTest, WindowPartlyOffTheScreenIsClippedToTheScreen) {
    SetUpWindowed();
    softdx::MoveHostWindow(window, -100, 700, 320, 240);  // left and bottom parts are off the screen
    ASSERT_EQ(Present({-100, 700, 220, 940}), DD_OK);
    softdx::Frame screen = softdx::CaptureScreen();
    EXPECT_EQ(screen.at(0, 700), Pattern(100 / 5, 0)) << "the mapping comes from the unclipped rectangle";
    // The last visible corner: 219 + 100 = 319 across and 767 - 700 = 67 down, which divided by 5
    // gives source pixel (63, 13).
    EXPECT_EQ(screen.at(219, 767), Pattern(319 / 5, 67 / 5));
    EXPECT_EQ(screen.at(220, 767), desktop);
    softdx::Frame shown = softdx::CaptureWindow(window);
    EXPECT_EQ(shown.at(100, 0), Pattern(20, 0));
    EXPECT_EQ(shown.at(319, 67), Pattern(63, 13));
    EXPECT_EQ(shown.at(99, 0), 0u) << "off the screen: nothing shown";
    EXPECT_EQ(shown.at(100, 68), 0u);
}

TEST_F(PresentTest, RefusedBltsChangeNothing) {
    SetUpWindowed();
    IDirectDrawSurface4* target = Offscreen(32, 32);
    IDirectDrawClipper* empty = nullptr;
    ASSERT_EQ(dd4->CreateClipper(0, &empty, nullptr), DD_OK);
    IDirectDrawSurface4* clipped = Offscreen(32, 32);
    ASSERT_EQ(clipped->SetClipper(empty), DD_OK);
    RECT beyondSource{0, 0, 65, 48}, inverted{10, 10, 5, 20}, beyondTarget{0, 0, 33, 32}, fine{0, 0, 32, 32};
    RECT vast{-2147483640, 0, 56, 32};  // its width does not fit in 32 bits
    struct {
        const char* name;
        IDirectDrawSurface4* dest;
        RECT* destRect;
        IDirectDrawSurface4* src;
        RECT* srcRect;
        HRESULT result;
    } const cases[] = {
        {"source rect past the source", target, nullptr, source, &beyondSource, DDERR_INVALIDRECT},
        {"inverted dest rect", target, &inverted, source, nullptr, DDERR_INVALIDRECT},
        {"dest rect past an unclipped target", target, &beyondTarget, source, nullptr, DDERR_INVALIDRECT},
        {"no source", target, &fine, nullptr, nullptr, DDERR_INVALIDPARAMS},
        {"clipper without a window", clipped, &fine, source, nullptr, DDERR_NOCLIPLIST},
        {"a clipped dest rect too wide to stretch to", primary, &vast, source, nullptr, DDERR_INVALIDRECT},
    };
    for (const auto& c : cases) {
        // The destination is painted before each call with a colour that the source does not
        // contain, since its blue is 0x5A, so a refused Blt that still wrote to (0, 0) would show.
        Paint(c.dest, [](int, int) { return 0xFF0000FFu; });
        EXPECT_EQ(c.dest->Blt(c.destRect, c.src, c.srcRect, DDBLT_WAIT, nullptr), c.result) << c.name;
        EXPECT_EQ(softdx::CaptureSurface(c.dest).at(0, 0), 0xFF0000FFu) << c.name;
    }
    // Comes last, because the primary's case in the table needs the clipper's window alive.
    softdx::DestroyHostWindow(window);
    EXPECT_EQ(Present({100, 50, 420, 290}), DDERR_GENERIC) << "the clipper's window is gone";
}

TEST_F(PresentTest, BltOntoItselfReadsTheOriginalPixels) {
    SetUpWindowed();
    // The rectangles overlap by all but one column. Copying left to right in place would read
    // columns already written and smear column 0 across the row; (63, 7) holding column 62 rules
    // that out.
    RECT from{0, 0, 63, 48}, to{1, 0, 64, 48};
    ASSERT_EQ(source->Blt(&to, source, &from, DDBLT_WAIT, nullptr), DD_OK);
    softdx::Frame moved = softdx::CaptureSurface(source);
    EXPECT_EQ(moved.at(0, 7), Pattern(0, 7));
    EXPECT_EQ(moved.at(63, 7), Pattern(62, 7));
}

TEST_F(PresentTest, PresentCallbackSeesEachPresentToTheScreen) {
    SetUpWindowed();
    int presents = 0;
    uint32_t seen = 0;
    softdx::SetPresentCallback([&](const softdx::Frame& screen) {
        ++presents;
        seen = screen.at(100, 50);
    });
    IDirectDrawSurface4* other = Offscreen(64, 48);
    ASSERT_EQ(other->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(presents, 0) << "an off-screen copy is no present";
    ASSERT_EQ(Present({100, 50, 420, 290}), DD_OK);
    EXPECT_EQ(presents, 1);
    EXPECT_EQ(seen, Pattern(0, 0));
}

TEST_F(PlatformTest, FlipShowsTheBackBufferInExclusiveModeOnly) {
    OpenFullScreen();
    IDirectDrawSurface4* front = FlipChain();
    DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
    IDirectDrawSurface4* back = nullptr;
    ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
    Paint(front, [](int, int) { return 0xFF111111u; });
    Paint(back, [](int, int) { return 0xFF222222u; });
    int presents = 0;
    // Set after both paints, so the count below covers the flips alone.
    softdx::SetPresentCallback([&](const softdx::Frame&) { ++presents; });
    EXPECT_EQ(softdx::CaptureScreen().at(5, 5), 0xFF111111u) << "the screen shows the front buffer";

    ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(softdx::CaptureScreen().at(5, 5), 0xFF222222u);
    EXPECT_EQ(softdx::CaptureWindow(window).at(0, 0), 0xFF222222u);
    EXPECT_EQ(softdx::CaptureSurface(back).at(5, 5), 0xFF111111u) << "front and back swap their memory";
    EXPECT_EQ(presents, 1);
    EXPECT_EQ(back->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);

    ASSERT_EQ(dd4->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
    EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DDERR_NOEXCLUSIVEMODE);
    EXPECT_NE(softdx::CaptureScreen().at(5, 5), 0xFF222222u) << "back to the desktop";
}

TEST_F(PlatformTest, FlipChainNeedsExclusiveMode) {
    OpenWindowed();
    DDSURFACEDESC2 desc =
        Desc(DDSD_CAPS | DDSD_BACKBUFFERCOUNT, DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX);
    desc.dwBackBufferCount = 1;
    IDirectDrawSurface4* chain = nullptr;
    EXPECT_EQ(Create(desc, &chain), DDERR_NOEXCLUSIVEMODE);
    // A refused chain leaves no half-made surface behind: the one object counted was there before
    // the call.
    EXPECT_EQ(softdx::LiveObjectCount(), 1);
}

}  // namespace
