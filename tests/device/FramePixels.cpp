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

// The source rectangle was read at open from a client area larger than the back
// buffer: the blit is refused, the frame is not shown, and EndScreen still says 0.
TEST_F(DeviceTest, ClientAreaLargerThanTheBackBufferShowsNothingButEndScreenSucceeds) {
    Boot({}, nullptr, 800, 600);
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    softdx::Frame before = softdx::CaptureScreen();
    StartTrace();
    Frame(display, 0xFF0000FF);
    EXPECT_LT(Call("IDirectDrawSurface4::Blt").result, 0);
    softdx::Frame after = softdx::CaptureScreen();
    EXPECT_EQ(WrongPixels(after, before, RECT{0, 0, 0, 0}, 0), 0);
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
        EXPECT_NE(Dx.device, nullptr);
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

struct RestoreFault {
    const char* name;
    const char* method;
    int nth;
    bool deviceSurvives;  // the failure came after the device was made again
};

const RestoreFault kRestoreFaults[] = {
    {"Primary", "IDirectDraw4::CreateSurface", 1, false},
    {"Direct3D3", "IDirectDraw4::QueryInterface", 1, false},
    {"Device", "IDirect3D3::CreateDevice", 2, false},  // the HAL try fails by itself: this is the MMX one
    {"Viewport", "IDirect3D3::CreateViewport", 1, true},
    {"RestoreAllSurfaces", "IDirectDraw4::RestoreAllSurfaces", 1, true},
};

class RestoreFailure : public DeviceTest, public ::testing::WithParamInterface<RestoreFault> {};

TEST_P(RestoreFailure, BeginScreenFailsAndCloseStillFreesEverything) {
    const RestoreFault& fault = GetParam();
    softdx::Adapter adapter = softdx::DefaultAdapter();
    adapter.hardwareDevice = false;
    Boot({}, &adapter);
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    softdx::LoseSurfaces();
    softdx::FailCall(fault.method, DDERR_OUTOFMEMORY, fault.nth);
    EXPECT_EQ(display->BeginScreen(), E_FAIL);
    EXPECT_EQ(Dx.device != nullptr, fault.deviceSurvives);
    if (!fault.deviceSurvives) {
        StartTrace();
        EXPECT_EQ(display->BeginScreen(), E_FAIL);
        EXPECT_TRUE(softdx::Trace().empty()) << "a display without a device fails at once";
        EXPECT_EQ(display->EndScreen(), E_FAIL);
    }
    EXPECT_EQ(display->Close(), 0);
    EXPECT_EQ(softdx::LiveObjectCount(), liveAtStart);
    // The host recovers by opening again.
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    Frame(display, 0xFF0080FF);
    EXPECT_EQ(softdx::CaptureWindow(window).at(1, 1), 0xFF0080FFu);
}

INSTANTIATE_TEST_SUITE_P(EachStep, RestoreFailure, ::testing::ValuesIn(kRestoreFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
