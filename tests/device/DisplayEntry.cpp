// The display object seen from the host: the entry points, the reserved slots,
// mode codes and what the frame calls answer without a device.
#include "DeviceFixture.h"

#include <functional>

namespace {

// Boot leaves the display unopened, so the size here is 0 x 0 although the window's client area is
// 640 x 480: it comes from an open, not from the window.
TEST_F(DeviceTest, NewDisplayIsClosed) {
    EXPECT_EQ(display->IsWindowed(), 0);
    EXPECT_EQ(display->GetScreenWidth(), 0);
    EXPECT_EQ(display->GetScreenHeight(), 0);
}

// Without a device Clear answers E_INVALIDARG but the scene calls E_FAIL, so a host cannot test
// for one code. Close on a closed display succeeds, and the empty trace shows that none of the
// four calls got as far as the platform.
TEST_F(DeviceTest, FrameCallsWithoutADeviceFail) {
    StartTrace();
    EXPECT_EQ(display->Clear(0xFFFFFFFF), E_INVALIDARG);
    EXPECT_EQ(display->BeginScreen(), E_FAIL);
    EXPECT_EQ(display->EndScreen(), E_FAIL);
    EXPECT_EQ(display->Close(), 0);
    EXPECT_TRUE(softdx::Trace().empty());
}

// The reserved slots answer by themselves, whatever their arguments, and never
// reach the device. The void ones report 0 here.
struct ReservedSlot {
    const char* slot;
    // Slots returning void are wrapped as `(call, 0)`, so that one signature fits the whole table.
    std::function<int32_t(IDisplay*)> call;
    int32_t expected;
};

const ReservedSlot kReservedSlots[] = {
    {"5", [](IDisplay* d) { return d->Reserved5(); }, E_NOTIMPL},
    {"7", [](IDisplay* d) { return d->Reserved7(); }, E_NOTIMPL},
    {"21", [](IDisplay* d) { return d->Reserved21(1, 2, 3, 0xFFFFFFFF); }, 0},
    {"22", [](IDisplay* d) { return d->Reserved22(0xFFFFFFFF, 0, 7, 9); }, 0},
    {"28", [](IDisplay* d) { return d->Reserved28(0xDEADBEEF), 0; }, 0},
    {"44", [](IDisplay* d) { return d->Reserved44(1, 2, 3), 0; }, 0},
    {"45", [](IDisplay* d) { return d->Reserved45(4, 3, 2, 1); }, 0},
    {"46", [](IDisplay* d) { return d->Reserved46(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF); }, 0},
};

TEST_F(DeviceTest, ReservedSlotsAnswerWithoutTouchingTheDevice) {
    // The closed round runs first; the display then stays open for the whole second round.
    for (bool open : {false, true}) {
        if (open) {
            ASSERT_EQ(display->OpenWindowed(window, 0), 0);
        }
        for (const ReservedSlot& reserved : kReservedSlots) {
            SCOPED_TRACE(std::string("slot ") + reserved.slot + (open ? ", open" : ", closed"));
            // Restarted for each slot, after the open, so that the open's own platform calls do
            // not count against the slot.
            StartTrace();
            EXPECT_EQ(reserved.call(display), reserved.expected);
            EXPECT_TRUE(softdx::Trace().empty());
        }
    }
}

// Destroying null, or an older display, leaves a display working: it opens,
// draws a frame and closes with nothing left behind.
TEST(DisplayEntry, ADisplayOutlivesNullAndOlderDisplaysGoing) {
    softdx::ResetPlatform();
    HWND window = softdx::CreateHostWindow(0, 0, 640, 480);
    // Counted after the window is made and before any display is, so the window belongs to the
    // baseline and whatever the displays leave behind shows as a difference.
    const int live = softdx::LiveObjectCount();
    IDisplay* first = CreateDisplayDXD3D();
    IDisplay* second = CreateDisplayDXD3D();
    // Were both the same object, destroying the first would leave the second dangling and the rest
    // of the test meaningless.
    ASSERT_NE(first, second);
    DestroyDisplayDXD3D(nullptr);
    DestroyDisplayDXD3D(first);
    ASSERT_EQ(second->OpenWindowed(window, 0), 0);
    EXPECT_EQ(second->Clear(0xFF336699), 0);
    EXPECT_EQ(second->BeginScreen(), 0);
    EXPECT_EQ(second->EndScreen(), 0);
    EXPECT_EQ(softdx::CaptureWindow(window).at(10, 10), 0xFF336699u);
    EXPECT_EQ(second->Close(), 0);
    DestroyDisplayDXD3D(second);
    EXPECT_EQ(softdx::LiveObjectCount(), live);
}

// A second display made while the first is open must not make the first one's
// interfaces unreachable: closing still frees them.
TEST(DisplayEntry, SecondDisplayDoesNotOrphanAnOpenDevice) {
    softdx::ResetPlatform();
    HWND window = softdx::CreateHostWindow(0, 0, 640, 480);
    int live = softdx::LiveObjectCount();
    IDisplay* first = CreateDisplayDXD3D();
    ASSERT_EQ(first->OpenWindowed(window, 0), 0);
    IDisplay* second = CreateDisplayDXD3D();
    EXPECT_EQ(first->Close(), 0);
    DestroyDisplayDXD3D(second);
    DestroyDisplayDXD3D(first);
    EXPECT_EQ(softdx::LiveObjectCount(), live);
}

// The device, pictures and glyph caches are one set per module. A second display
// opened while the first is open is refused and changes nothing of the first; its
// Close gives back nothing of the first's. Once the first is closed, the second
// opens.
TEST(DisplayEntry, SecondDisplayCannotOpenWhileTheFirstIsOpen) {
    softdx::ResetPlatform();
    HWND window = softdx::CreateHostWindow(0, 0, 640, 480);
    const int live = softdx::LiveObjectCount();
    IDisplay* first = CreateDisplayDXD3D();
    ASSERT_EQ(first->OpenWindowed(window, 0), 0);
    // Drawn at (4, 4), the 8 x 8 picture covers pixels 4 to 11 each way, so (0, 0) shows the clear
    // colour and (4, 4) the picture.
    const int32_t picture = SolidPicture(first, 8, 8, 0xFF30A0F0);
    auto firstShowsItsFrame = [&] {
        EXPECT_EQ(first->Clear(0xFF102030), 0);
        EXPECT_EQ(first->BeginScreen(), 0);
        first->DrawPicture(4, 4, picture, 0, 0xFFFFFFFF);
        EXPECT_EQ(first->EndScreen(), 0);
        const softdx::Frame frame = softdx::CaptureWindow(window);
        EXPECT_EQ(frame.at(0, 0), 0xFF102030u);
        EXPECT_EQ(frame.at(4, 4), 0xFF30A0F0u);
    };

    IDisplay* second = CreateDisplayDXD3D();
    // Dropping what was traced so far leaves only the second display's refused calls to be judged.
    softdx::ClearTrace();
    softdx::EnableTrace(true);
    EXPECT_EQ(second->OpenWindowed(window, 1), E_FAIL);
    EXPECT_EQ(second->OpenFullScreen(window, 0), E_FAIL);
    // A null window and mode -1 each give E_INVALIDARG on a display that may open. E_FAIL here
    // means that the check for another display's open device comes before the arguments are looked
    // at.
    EXPECT_EQ(second->OpenWindowed(nullptr, -1), E_FAIL);
    EXPECT_EQ(second->Close(), 0);
    EXPECT_TRUE(softdx::Trace().empty()) << "the refused display reached the platform";
    softdx::EnableTrace(false);
    // The refused windowed open asked for mode 1, which is 800 x 600; a width still at 640 shows
    // that it did not overwrite the first display's size.
    EXPECT_EQ(first->GetScreenWidth(), 640);
    firstShowsItsFrame();

    EXPECT_EQ(first->Close(), 0);
    // Nothing destroyed the picture, so Close has to release it along with the device. Both
    // displays still exist here, so they do not add to the count themselves.
    EXPECT_EQ(softdx::LiveObjectCount(), live);
    ASSERT_EQ(second->OpenWindowed(window, 0), 0);
    EXPECT_EQ(second->Clear(0xFF405060), 0);
    EXPECT_EQ(second->BeginScreen(), 0);
    EXPECT_EQ(second->EndScreen(), 0);
    EXPECT_EQ(softdx::CaptureWindow(window).at(0, 0), 0xFF405060u);
    EXPECT_EQ(second->Close(), 0);
    DestroyDisplayDXD3D(second);
    DestroyDisplayDXD3D(first);
    EXPECT_EQ(softdx::LiveObjectCount(), live);
}

// A display destroyed without Close leaves its device to the next open, which
// closes it first as it would its own.
TEST(DisplayEntry, DeviceOfADisplayDestroyedWithoutCloseGoesToTheNextOpen) {
    softdx::ResetPlatform();
    HWND window = softdx::CreateHostWindow(0, 0, 640, 480);
    const int live = softdx::LiveObjectCount();
    IDisplay* first = CreateDisplayDXD3D();
    ASSERT_EQ(first->OpenWindowed(window, 0), 0);
    DestroyDisplayDXD3D(first);
    IDisplay* second = CreateDisplayDXD3D();
    // Succeeds where an open beside a living, open first display gives E_FAIL: the device no
    // longer has an owner to protect.
    EXPECT_EQ(second->OpenWindowed(window, 0), 0);
    EXPECT_EQ(second->Close(), 0);
    DestroyDisplayDXD3D(second);
    EXPECT_EQ(softdx::LiveObjectCount(), live);
}

// The size is what the display reports after the open, 0 x 0 for a refused mode.
struct ModeCase {
    int32_t mode;
    HRESULT result;
    int width, height;
};

class ModeCode : public DeviceTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeCode, GivesTheScreenSize) {
    const ModeCase& mode = GetParam();
    for (bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "windowed" : "full screen");
        HRESULT result =
            windowed ? display->OpenWindowed(window, mode.mode) : display->OpenFullScreen(window, mode.mode);
        EXPECT_EQ(result, mode.result);
        EXPECT_EQ(display->GetScreenWidth(), mode.width);
        EXPECT_EQ(display->GetScreenHeight(), mode.height);
        // Closes after a refused open too, so the full screen round starts from a closed display.
        display->Close();
    }
}

// Codes 0 to 2 pick fixed sizes, while 3 and 300 come back as squares of that side. Negative codes
// are refused and store no size.
INSTANTIATE_TEST_SUITE_P(Modes, ModeCode,
                         ::testing::Values(ModeCase{0, 0, 640, 480}, ModeCase{1, 0, 800, 600},
                                           ModeCase{2, 0, 1024, 768}, ModeCase{300, 0, 300, 300}, ModeCase{3, 0, 3, 3},
                                           ModeCase{-1, E_INVALIDARG, 0, 0}, ModeCase{-640, E_INVALIDARG, 0, 0}),
                         [](const auto& info) {
                             // GoogleTest allows no minus sign in a test name, so -640 becomes
                             // "Minus640".
                             int32_t mode = info.param.mode;
                             return (mode < 0 ? "Minus" + std::to_string(-mode) : std::to_string(mode));
                         });

// Mode 1 is valid, so the null window alone causes the refusal. The width stays 0, not 800: the
// window is checked before the size is stored.
TEST_F(DeviceTest, NoWindowIsRefusedAndNothingIsStored) {
    StartTrace();
    EXPECT_EQ(display->OpenWindowed(nullptr, 1), E_INVALIDARG);
    EXPECT_EQ(display->OpenFullScreen(nullptr, 1), E_INVALIDARG);
    EXPECT_EQ(display->GetScreenWidth(), 0);
    EXPECT_EQ(display->IsWindowed(), 0);
    EXPECT_TRUE(softdx::Trace().empty());
}

// Size and windowed flag are stored before DirectDraw is created, so they survive its failure. A
// nonzero screen size is therefore no proof that the display is open.
TEST_F(DeviceTest, ScreenSizeIsStoredByAnOpenThatFailsLater) {
    softdx::FailCall("DirectDrawCreate", DDERR_NODIRECTDRAWHW);
    EXPECT_EQ(display->OpenWindowed(window, 1), DDERR_NODIRECTDRAWHW);
    EXPECT_EQ(display->GetScreenWidth(), 800);
    EXPECT_EQ(display->GetScreenHeight(), 600);
    EXPECT_EQ(display->IsWindowed(), 1);
}

TEST_F(DeviceTest, DisplayOpensAgainAfterClose) {
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(display->OpenWindowed(window, 0), 0);
        // Blue is 0x00, 0x40 and 0x80 in the three rounds, so a frame left over from the round
        // before cannot pass for the new one.
        display->Clear(0xFF000000u | uint32_t(round * 0x40));
        EXPECT_EQ(display->BeginScreen(), 0);
        EXPECT_EQ(display->EndScreen(), 0);
        EXPECT_EQ(softdx::CaptureWindow(window).at(0, 0), 0xFF000000u | uint32_t(round * 0x40));
        ASSERT_EQ(display->Close(), 0);
        // Checked in every round, so a leak is reported at the first cycle that causes it.
        EXPECT_EQ(softdx::LiveObjectCount(), liveAtStart);
    }
}

}  // namespace
