// What the user sees: frames cleared, begun and ended through IDisplay, read back
// from softdx's screen. Clears are opaque, so every comparison is exact.
#include "DeviceFixture.h"

#include "device/DeviceState.h"

namespace {

// Writes the screen next to the test's other output when a pixel check fails.
void SaveOnFailure(const softdx::Frame& frame, const std::string& name) {
    if (::testing::Test::HasFailure()) SaveFrame(frame, name);
}

// Counts pixels that break the rule: inside `area` the colour, outside what
// `before` showed.
int WrongPixels(const softdx::Frame& after, const softdx::Frame& before, RECT area, uint32_t color) {
    int wrong = 0;
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x) {
            bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
            wrong += after.at(x, y) != (inside ? color : before.at(x, y));
        }
    return wrong;
}

void Frame(IDisplay* display, uint32_t color) {
    EXPECT_EQ(display->Clear(color), 0);
    EXPECT_EQ(display->BeginScreen(), 0);
    EXPECT_EQ(display->EndScreen(), 0);
}

TEST_F(DeviceTest, WindowedFrameShowsInTheWindowAndNowhereElse) {
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    softdx::Frame before = softdx::CaptureScreen();
    Frame(display, 0xFF2040A0);
    softdx::Frame after = softdx::CaptureScreen();
    ASSERT_EQ(after.width, 1024);
    ASSERT_EQ(after.height, 768);
    EXPECT_EQ(WrongPixels(after, before, RECT{kWindowX, kWindowY, kWindowX + 640, kWindowY + 480}, 0xFF2040A0), 0);
    SaveOnFailure(after, "windowed");
}

TEST_F(DeviceTest, MovedWindowShowsTheNextFrameAtItsNewPlace) {
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    Frame(display, 0xFF103050);
    softdx::MoveHostWindow(window, 300, 200, 640, 480);
    softdx::Frame before = softdx::CaptureScreen();
    Frame(display, 0xFFC0A020);
    softdx::Frame after = softdx::CaptureScreen();
    EXPECT_EQ(WrongPixels(after, before, RECT{300, 200, 940, 680}, 0xFFC0A020), 0);
    softdx::Frame client = softdx::CaptureWindow(window);
    EXPECT_EQ(client.at(0, 0), 0xFFC0A020u);
    EXPECT_EQ(client.at(639, 479), 0xFFC0A020u);
    SaveOnFailure(after, "moved");
}

TEST_F(DeviceTest, FullScreenModeZeroDrawsTheTopLeftOfTheDesktopSizedChain) {
    ASSERT_EQ(display->OpenFullScreen(window, 0), 0);
    Frame(display, 0xFF30C060);
    softdx::Frame screen = softdx::CaptureScreen();
    ASSERT_EQ(screen.width, 1024);
    ASSERT_EQ(screen.height, 768);
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) wrong += screen.at(x, y) != 0xFF30C060u;
    EXPECT_EQ(wrong, 0);
    for (auto [x, y] : {std::pair{640, 0}, {0, 480}, {1023, 767}, {640, 479}, {639, 480}})
        EXPECT_NE(screen.at(x, y), 0xFF30C060u) << x << "," << y << " is outside the 640 x 480 screen";
    SaveOnFailure(screen, "fullscreen");
}

TEST_F(DeviceTest, ModeCodeSizesTheClearedArea) {
    Boot({}, nullptr, 300, 300);
    ASSERT_EQ(display->OpenWindowed(window, 300), 0);
    EXPECT_EQ(display->GetScreenWidth(), 300);
    EXPECT_EQ(display->GetScreenHeight(), 300);
    softdx::Frame before = softdx::CaptureScreen();
    Frame(display, 0xFF808000);
    softdx::Frame after = softdx::CaptureScreen();
    EXPECT_EQ(WrongPixels(after, before, RECT{kWindowX, kWindowY, kWindowX + 300, kWindowY + 300}, 0xFF808000), 0);
    SaveOnFailure(after, "mode300");
}

// A client area larger than the screen shows the whole back buffer stretched
// over it, as a window enlarged after the open does, instead of a refused blit.
TEST_F(DeviceTest, ClientAreaLargerThanTheScreenShowsTheFrameStretchedOverIt) {
    Boot({}, nullptr, 800, 600);
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    StartTrace();
    Frame(display, 0xFF0000FF);
    EXPECT_EQ(Call("IDirectDrawSurface4::Blt").result, 0);
    ExpectArgs(Call("IDirectDrawSurface4::Blt"), {{"dest.left", kWindowX},
                                                  {"dest.top", kWindowY},
                                                  {"dest.right", kWindowX + 800},
                                                  {"dest.bottom", kWindowY + 600},
                                                  {"src.left", 0},
                                                  {"src.top", 0},
                                                  {"src.right", 640},
                                                  {"src.bottom", 480}});
    softdx::Frame before = softdx::CaptureScreen();
    Frame(display, 0xFF00FF00);
    softdx::Frame after = softdx::CaptureScreen();
    EXPECT_EQ(WrongPixels(after, before, RECT{kWindowX, kWindowY, kWindowX + 800, kWindowY + 600}, 0xFF00FF00), 0);
    SaveOnFailure(after, "large-client");
}

// A client area smaller than the screen shows the frame's top-left part 1:1.
TEST_F(DeviceTest, ClientAreaSmallerThanTheScreenShowsTheFramesTopLeftPart) {
    Boot({}, nullptr, 320, 240);
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    EXPECT_EQ(display->Clear(0xFF0000FF), 0);
    ASSERT_EQ(display->BeginScreen(), 0);
    display->FillRect(0, 0, 160, 120, 0xFFFF0000);      // the window's top-left quarter
    display->FillRect(320, 240, 320, 240, 0xFF00FF00);  // past the window: not shown
    EXPECT_EQ(display->EndScreen(), 0);
    const softdx::Frame shown = softdx::CaptureWindow(window);
    ASSERT_EQ(shown.width, 320);
    int wrong = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) wrong += shown.at(x, y) != (x < 160 && y < 120 ? 0xFFFF0000 : 0xFF0000FF);
    EXPECT_EQ(wrong, 0);
    SaveOnFailure(shown, "small-client");
}

TEST_F(DeviceTest, RefusedFlipStillEndsTheScreenWithZero) {
    ASSERT_EQ(display->OpenFullScreen(window, 0), 0);
    display->BeginScreen();
    softdx::FailCall("IDirectDrawSurface4::Flip", DDERR_SURFACEBUSY);
    EXPECT_EQ(display->EndScreen(), 0);
}

// A lost primary is noticed at BeginScreen; the device is rebuilt there and the
// frame drawn after it is shown.
TEST_F(DeviceTest, FrameAfterALostPrimaryIsShown) {
    for (bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "windowed" : "full screen");
        ASSERT_EQ(windowed ? display->OpenWindowed(window, 0) : display->OpenFullScreen(window, 0), 0);
        Frame(display, 0xFF404040);
        softdx::LoseSurfaces();
        EXPECT_EQ(display->BeginScreen(), 0);
        EXPECT_NE(DeviceRecord.dx.device, nullptr);
        EXPECT_EQ(display->Clear(0xFFE01010), 0);
        EXPECT_EQ(display->EndScreen(), 0);
        softdx::Frame screen = softdx::CaptureScreen();
        EXPECT_EQ(screen.at(windowed ? kWindowX : 0, windowed ? kWindowY : 0), 0xFFE01010u);
        EXPECT_EQ(screen.at(windowed ? kWindowX + 639 : 639, windowed ? kWindowY + 479 : 479), 0xFFE01010u);
        // And the frames after that keep coming.
        Frame(display, 0xFF10E010);
        EXPECT_EQ(softdx::CaptureScreen().at(windowed ? kWindowX + 5 : 5, windowed ? kWindowY + 5 : 5), 0xFF10E010u);
        SaveOnFailure(softdx::CaptureScreen(), windowed ? "lost-windowed" : "lost-fullscreen");
        ASSERT_EQ(display->Close(), 0);
    }
}

// A full-screen host still in the background fails the restore for as long as
// it stays there. Each BeginScreen tries again; once it succeeds the display
// draws, and a picture made before the loss (a managed texture) is still there.
TEST_F(DeviceTest, RefusedRestoreIsTriedAgainAtEachBeginScreen) {
    ASSERT_EQ(display->OpenFullScreen(window, 0), 0);
    const int32_t picture = SolidPicture(display, 16, 8, 0xFFC02080);
    ASSERT_NE(picture, 0);
    softdx::LoseSurfaces();
    for (int frame = 0; frame < 3; ++frame) {
        softdx::FailCall("IDirectDraw4::CreateSurface", DDERR_NOEXCLUSIVEMODE);
        EXPECT_EQ(display->BeginScreen(), E_FAIL);
        EXPECT_EQ(DeviceRecord.dx.device, nullptr);
        EXPECT_EQ(display->EndScreen(), E_FAIL);
    }
    EXPECT_EQ(display->BeginScreen(), 0);
    EXPECT_EQ(display->Clear(0xFF000000), 0);
    display->DrawPicture(20, 10, picture, 0, 0xFFFFFFFF);
    EXPECT_EQ(display->EndScreen(), 0);
    const softdx::Frame screen = softdx::CaptureScreen();
    EXPECT_EQ(screen.at(20, 10), 0xFFC02080u);
    EXPECT_EQ(screen.at(35, 17), 0xFFC02080u);
    EXPECT_EQ(screen.at(36, 17), 0xFF000000u);
    SaveOnFailure(screen, "restore-retried");
}

// The scene is closed whatever EndScene answered and even when the host skipped
// EndScreen: one bad frame never keeps the next from beginning.
TEST_F(DeviceTest, NoSceneStaysOpenIntoTheNextFrame) {
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    EXPECT_EQ(display->BeginScreen(), 0);
    softdx::FailCall("IDirect3DDevice3::EndScene", D3DERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(display->EndScreen(), 0);
    Frame(display, 0xFF4080C0);
    EXPECT_EQ(softdx::CaptureWindow(window).at(5, 5), 0xFF4080C0u);

    EXPECT_EQ(display->BeginScreen(), 0);  // and no EndScreen
    Frame(display, 0xFFC08040);
    EXPECT_EQ(softdx::CaptureWindow(window).at(5, 5), 0xFFC08040u);
}

// The smooth-filter flag outlives the device: the device a restore or a new
// open makes filters as the flag says, in the trace and on the screen.
TEST_F(DeviceTest, SmoothFilterReachesEveryNewDevice) {
    auto checker = [&] {
        Image* image = CreateImage(2, 2, IMAGE_ARGB8888);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                reinterpret_cast<uint32_t*>(image->pixels() + y * image->pitch)[x] = (x ^ y) ? 0xFFFFFFFF : 0xFF000000;
        const int32_t picture = display->CreatePicture(image);
        DestroyImage(&image);
        return picture;
    };
    auto filterCalls = [] {
        int linear = 0;
        for (const softdx::TraceCall& call : softdx::Trace())
            linear +=
                call.method == "IDirect3DDevice3::SetTextureStageState" && call.arg("stage") == 0 &&
                (call.arg("state") == double(D3DTSS_MINFILTER) || call.arg("state") == double(D3DTSS_MAGFILTER)) &&
                call.arg("value") == 2;
        return linear;
    };
    auto magnified = [&](int32_t picture) {
        EXPECT_EQ(display->BeginScreen(), 0);
        EXPECT_EQ(display->Clear(0xFF000000), 0);
        display->SetDrawScale(16.0f, 16.0f);
        display->DrawPicture(0, 0, picture, DRAW_SCALE, 0xFFFFFFFF);
        EXPECT_EQ(display->EndScreen(), 0);
        return softdx::CaptureWindow(window).pixels;
    };

    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    int32_t picture = checker();
    const std::vector<uint32_t> point = magnified(picture);
    display->SetSmoothFilter(true);
    const std::vector<uint32_t> smooth = magnified(picture);
    ASSERT_NE(smooth, point) << "filtering shows no difference in this scene";

    softdx::LoseSurfaces();
    StartTrace();
    EXPECT_EQ(magnified(picture), smooth) << "after a restore";
    EXPECT_EQ(filterCalls(), 2) << "the restore's new device is told";

    ASSERT_EQ(display->Close(), 0);
    StartTrace();
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    EXPECT_EQ(filterCalls(), 2) << "the new open's device is told";
    picture = checker();
    EXPECT_EQ(magnified(picture), smooth) << "after a new open";
    display->SetDrawScale(1.0f, 1.0f);
}

}  // namespace
