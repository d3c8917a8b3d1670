// Cooperative levels: the flag combinations SetCooperativeLevel accepts, one
// exclusive owner of the display at a time, and what the screen shows for it.
#include "Platform.h"

namespace {

TEST_F(PlatformTest, CooperativeLevelFlags) {
    // The objects are made by hand with no level set, so the first row of the table makes the
    // first SetCooperativeLevel call.
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    ASSERT_EQ(dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4)), DD_OK);
    const HWND gone = reinterpret_cast<HWND>(uintptr_t(0xBAD));
    const struct {
        const char* name;
        HWND window;
        DWORD flags;
        HRESULT result;
    } cases[] = {
        {"windowed", window, DDSCL_NORMAL | DDSCL_FPUSETUP, DD_OK},
        {"windowed without a window", nullptr, DDSCL_NORMAL, DD_OK},
        {"full screen", window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_FPUSETUP, DD_OK},
        {"neither level", window, DDSCL_FPUSETUP, DDERR_INVALIDPARAMS},
        {"both levels", window, DDSCL_NORMAL | DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},
        {"exclusive without full screen", window, DDSCL_EXCLUSIVE, DDERR_INVALIDPARAMS},
        {"full screen without exclusive", window, DDSCL_NORMAL | DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},
        {"exclusive without a window", nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},
        {"no such window", gone, DDSCL_NORMAL, DDERR_INVALIDPARAMS},
    };
    // The rows share one object and run in order: the third makes it exclusive, and the refused
    // rows after it are tried from that state.
    for (const auto& c : cases) EXPECT_EQ(dd4->SetCooperativeLevel(c.window, c.flags), c.result) << c.name;
}

TEST_F(PlatformTest, OneExclusiveOwnerAtATime) {
    OpenFullScreen();
    IDirectDraw* other = nullptr;
    IDirectDraw4* other4 = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &other, nullptr), DD_OK);
    ASSERT_EQ(other->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&other4)), DD_OK);
    // Both objects name the same window, so ownership belongs to the DirectDraw object and not to
    // the window.
    EXPECT_EQ(other4->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DDERR_EXCLUSIVEMODEALREADYSET);
    ASSERT_EQ(other4->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
    // Taking the normal level succeeds beside an owner, but the test call still reports that
    // another object holds the display.
    EXPECT_EQ(other4->TestCooperativeLevel(), DDERR_EXCLUSIVEMODEALREADYSET);
    EXPECT_EQ(dd4->TestCooperativeLevel(), DD_OK);

    // The screen shows the owner's flip chain until the owner is gone.
    IDirectDrawSurface4* front = FlipChain();
    Paint(front, [](int, int) { return 0xFF445566u; });
    EXPECT_EQ(softdx::CaptureScreen().at(0, 0), 0xFF445566u);
    front->Release();
    d3d->Release();
    dd4->Release();
    // The front buffer, d3d and dd4 are released first so that this is the last reference; the
    // owner ends here and gives up the display.
    EXPECT_EQ(dd->Release(), 0u);
    EXPECT_NE(softdx::CaptureScreen().at(0, 0), 0xFF445566u);
    // The same call was refused above while the owner lived.
    EXPECT_EQ(other4->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
}

}  // namespace
