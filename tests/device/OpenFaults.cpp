// Opening the device when the platform refuses: each creating call failing in
// turn, the fallbacks (software device, system-memory back buffer), an 8-bit
// display, texture limits and formats, and closing while something else still
// holds the device. Every case ends with nothing left alive in softdx.
#include "DeviceFixture.h"

#include <functional>

#include <algorithm>

#include "device/DeviceState.h"

namespace {

// The tests set up a softdx adapter or arm one call to fail, open the display, and then judge the
// open by its result, by the recorded trace of platform calls and by the pointers and tables in
// the shared DeviceRecord. An adapter is filled in before Boot receives it, and StartTrace comes
// right before the open under test, so that a call's number in the trace is its number within that
// open. Two suites run over tables of cases, one for refused calls and one for texture limits; the
// other tests cover a single situation each, including closing and reopening.
constexpr HRESULT kRefused = DDERR_OUTOFMEMORY;

struct FaultCase {
    const char* name;
    bool windowed;
    const char* method;  // the call made to fail
    // Counted from 1. In BackBufferBothTries the primary is the first CreateSurface, the adapter
    // itself refuses the second (a back buffer in video memory), and the forced failure hits the
    // third, the retry. HalAndMmxDevice works the same way with its second CreateDevice.
    int nth;             // its nth call in the open
    bool noVideoMemory;  // the adapter refuses video-memory surfaces
    bool noHardware;     // the adapter has no hardware device
    // Equal to kRefused where the open passes on the failing call's own result, and E_FAIL where
    // it answers with its own code, as it does for the texture formats and the client area.
    HRESULT expected;
};

const FaultCase kFaults[] = {
    {"DirectDrawCreate", true, "DirectDrawCreate", 1, false, false, kRefused},
    {"QueryDirectDraw4", true, "IDirectDraw::QueryInterface", 1, false, false, kRefused},
    {"CooperativeLevel", false, "IDirectDraw4::SetCooperativeLevel", 1, false, false, kRefused},
    {"WindowedPrimary", true, "IDirectDraw4::CreateSurface", 1, false, false, kRefused},
    {"BackBufferBothTries", true, "IDirectDraw4::CreateSurface", 3, true, false, kRefused},
    {"Clipper", true, "IDirectDraw4::CreateClipper", 1, false, false, kRefused},
    {"FlipChain", false, "IDirectDraw4::CreateSurface", 1, false, false, kRefused},
    {"AttachedBackBuffer", false, "IDirectDrawSurface4::GetAttachedSurface", 1, false, false, kRefused},
    {"QueryDirect3D3", true, "IDirectDraw4::QueryInterface", 1, false, false, kRefused},
    {"HalAndMmxDevice", true, "IDirect3D3::CreateDevice", 2, false, true, kRefused},
    {"Viewport", false, "IDirect3D3::CreateViewport", 1, false, false, kRefused},
    {"TextureFormats", true, "IDirect3DDevice3::EnumTextureFormats", 1, false, false, E_FAIL},
    // Without these the display would open and never show a frame.
    {"ClipperWindow", true, "IDirectDrawClipper::SetHWnd", 1, false, false, kRefused},
    {"ClipperOnPrimary", true, "IDirectDrawSurface4::SetClipper", 1, false, false, kRefused},
    {"DeviceDescription", true, "IDirect3DDevice3::GetCaps", 1, false, false, kRefused},
    // Refused with a value that is not FALSE: the client area stays unread, and an
    // empty one places no frame.
    {"ClientArea", true, "GetClientRect", 1, false, false, E_FAIL},
};

// DeviceTest already brings the gtest base class, so the parameter comes through
// WithParamInterface; TestWithParam would bring in that base a second time.
class OpenFault : public DeviceTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(OpenFault, ReturnsTheFailingCallsResultStopsThereAndCloseFreesWhatWasMade) {
    const FaultCase& fault = GetParam();
    softdx::Adapter adapter = softdx::DefaultAdapter();
    adapter.videoMemory = !fault.noVideoMemory;
    adapter.hardwareDevice = !fault.noHardware;
    Boot({}, &adapter);
    softdx::FailCall(fault.method, kRefused, fault.nth);
    StartTrace();

    // Argument 0 selects the size that is 640 wide, which is checked below; a later test passes 1
    // and gets 800.
    HRESULT result = fault.windowed ? display->OpenWindowed(window, 0) : display->OpenFullScreen(window, 0);

    EXPECT_EQ(result, fault.expected);
    // The device open stops at the refused call and gives back what that step
    // held only for itself (the clipper); only the fonts, which open whatever
    // the device said, may make textures after it.
    const std::vector<softdx::TraceCall>& trace = softdx::Trace();
    // The result is compared as well as the method, so that earlier successful calls of the same
    // method are passed over, such as the primary's CreateSurface ahead of a refused back buffer.
    auto failed = std::find_if(trace.begin(), trace.end(), [&](const softdx::TraceCall& call) {
        return call.method == fault.method && call.result == kRefused;
    });
    // This has to end the test: with no match, failed + 1 in the loop would step past the end of
    // the trace.
    ASSERT_NE(failed, trace.end());
    for (auto call = failed + 1; call != trace.end(); ++call) {
        // A texture shows itself in two ways: by calls made on it, and by the CreateSurface that
        // makes it, which is called on the DirectDraw object and so is known by its caps. A back
        // buffer's caps of 0x6040 do not contain the texture bit 0x1000, so a further attempt at a
        // back buffer would be reported here.
        bool texture = call->object == "texture" || (call->method == "IDirectDraw4::CreateSurface" &&
                                                     (DWORD(call->arg("ddsCaps.dwCaps")) & DDSCAPS_TEXTURE));
        EXPECT_TRUE(texture || call->method == "IDirectDrawClipper::Release")
            << "the open went on after the failure: " << call->text();
    }
    // The size was stored before the first step.
    EXPECT_EQ(display->GetScreenWidth(), 640);
    // Close runs on a device that was built only up to the refused step, so it has to cope with
    // the later objects being absent and still report success.
    EXPECT_EQ(display->Close(), 0);
    EXPECT_EQ(softdx::LiveObjectCount(), liveAtStart);
}

// gtest builds the test names from these strings, so each row's name must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(EachCreatingCall, OpenFault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceTest, RefusedHardwareDeviceGivesTheMmxDevice) {
    softdx::Adapter adapter = softdx::DefaultAdapter();
    adapter.hardwareDevice = false;
    Boot({}, &adapter);
    StartTrace();
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    ASSERT_EQ(Count("IDirect3D3::CreateDevice"), 2);
    // Failed HRESULTs are negative, so this accepts whatever code the adapter refuses with. What
    // counts is that the open goes on to a second device and returns 0.
    EXPECT_LT(Call("IDirect3D3::CreateDevice", 1).result, 0);
    EXPECT_EQ(Call("IDirect3D3::CreateDevice", 2).result, 0);
    EXPECT_EQ(Call("IDirect3D3::CreateDevice", 1).arg("hal"), 1);
    EXPECT_EQ(Call("IDirect3D3::CreateDevice", 2).arg("mmx"), 1);
    EXPECT_NE(DeviceRecord.dx.device, nullptr);
}

TEST_F(DeviceTest, RefusedVideoMemoryBackBufferIsMadeAgainWithoutIt) {
    softdx::Adapter adapter = softdx::DefaultAdapter();
    adapter.videoMemory = false;
    Boot({}, &adapter);
    StartTrace();
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    ASSERT_GE(Count("IDirectDraw4::CreateSurface"), 3);  // then the font atlases
    EXPECT_LT(Call("IDirectDraw4::CreateSurface", 2).result, 0);
    // The first CreateSurface made the primary. This second one asks for 0x6040, which includes
    // the video-memory bit 0x4000; the third asks for 0x2040, the same caps without that bit.
    ExpectArgs(Call("IDirectDraw4::CreateSurface", 2), {{"ddsCaps.dwCaps", 0x6040}});
    ExpectArgs(Call("IDirectDraw4::CreateSurface", 3),
               {{"dwFlags", 7}, {"dwWidth", 640}, {"dwHeight", 480}, {"ddsCaps.dwCaps", 0x2040}});
    EXPECT_EQ(Call("IDirectDraw4::CreateSurface", 3).result, 0);
}

TEST_F(DeviceTest, EightBitDisplayIsRefusedAfterTheSurfacesAndDirect3DExist) {
    Boot({1024, 768, 8});
    StartTrace();
    EXPECT_EQ(display->OpenWindowed(window, 0), DDERR_INVALIDMODE);
    EXPECT_NE(DeviceRecord.dx.primary, nullptr);
    EXPECT_NE(DeviceRecord.dx.backBuffer, nullptr);
    EXPECT_NE(DeviceRecord.dx.direct3D, nullptr);
    EXPECT_EQ(DeviceRecord.dx.device, nullptr);
    // Read before Close, whose releases would otherwise be the last calls. With the mode query
    // last, no device was requested and no font texture was made.
    EXPECT_EQ(Methods().back(), "IDirectDraw4::GetDisplayMode");
    EXPECT_EQ(display->Close(), 0);
    EXPECT_EQ(softdx::LiveObjectCount(), liveAtStart);
}

// One minimum serves both sides, while the maxima and their expected results are given separately
// because each side is cut on its own.
struct LimitCase {
    DWORD minSide, maxWidth, maxHeight;
    uint32_t expectedMaxWidth, expectedMaxHeight;
};

class TextureLimitCut : public DeviceTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(TextureLimitCut, MaximaAboveFiveHundredTwelveAreCut) {
    const LimitCase& limits = GetParam();
    softdx::Adapter adapter = softdx::DefaultAdapter();
    adapter.minTextureWidth = adapter.minTextureHeight = limits.minSide;
    adapter.maxTextureWidth = limits.maxWidth;
    adapter.maxTextureHeight = limits.maxHeight;
    Boot({}, &adapter);
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    EXPECT_EQ(DeviceRecord.textureLimits.minWidth, limits.minSide);
    EXPECT_EQ(DeviceRecord.textureLimits.minHeight, limits.minSide);
    EXPECT_EQ(DeviceRecord.textureLimits.maxWidth, limits.expectedMaxWidth);
    EXPECT_EQ(DeviceRecord.textureLimits.maxHeight, limits.expectedMaxHeight);
}

// The rows sit around the limit: 512 stays while 513 becomes 512, 1024 x 128 becomes 512 x 128
// with the height untouched, and a maximum of 0 stays 0 and is not replaced by a default.
INSTANTIATE_TEST_SUITE_P(Limits, TextureLimitCut,
                         ::testing::Values(LimitCase{1, 2048, 2048, 512, 512}, LimitCase{1, 256, 256, 256, 256},
                                           LimitCase{8, 512, 513, 512, 512}, LimitCase{2, 1024, 128, 512, 128},
                                           LimitCase{0, 0, 0, 0, 0}),
                         [](const auto& info) {
                             const LimitCase& c = info.param;
                             // Gives names such as Min8Max512x513, which differ between rows and
                             // hold nothing but letters and digits, as gtest requires.
                             return "Min" + std::to_string(c.minSide) + "Max" + std::to_string(c.maxWidth) + "x" +
                                    std::to_string(c.maxHeight);
                         });

// The software device leaves the hardware description empty and gives its
// limits in the software one: they are taken from there, so that a machine
// without 3D hardware draws pictures and text, not primitives alone.
TEST_F(DeviceTest, SoftwareDeviceTakesTheLimitsOfTheSoftwareDescriptionAndDrawsPicturesAndText) {
    softdx::Adapter adapter = softdx::DefaultAdapter();
    adapter.hardwareDevice = false;
    Boot({}, &adapter);
    StartTrace();
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    // The caller must set dwSize in both descriptions before GetCaps, and both are needed because
    // either one may turn out to hold the limits.
    ExpectArgs(Call("IDirect3DDevice3::GetCaps"), {{"hal.dwSize", 252}, {"hel.dwSize", 252}});
    EXPECT_EQ(DeviceRecord.textureLimits.minWidth, 1u);
    EXPECT_EQ(DeviceRecord.textureLimits.minHeight, 1u);
    EXPECT_EQ(DeviceRecord.textureLimits.maxWidth, kMaxTextureSide);
    EXPECT_EQ(DeviceRecord.textureLimits.maxHeight, kMaxTextureSide);

    const int32_t picture = SolidPicture(display, 8, 8, 0xFF10E020);
    ASSERT_NE(picture, 0);
    const softdx::Frame frame = DrawFrame([&] {
        display->DrawPicture(10, 10, picture, 0, 0xFFFFFFFF);
        display->DrawText(100, 100, "Hello", 0xFFFFFFFF, 16);
    });
    // An 8 x 8 picture drawn at (10, 10) covers 10 to 17 on both axes, so these two checks read
    // its first and last pixels.
    EXPECT_EQ(frame.at(10, 10), 0xFF10E020u);
    EXPECT_EQ(frame.at(17, 17), 0xFF10E020u);
    // Counts the pixels that are not black in a 60 x 16 box starting at the text's position. The
    // low threshold of 20 proves that glyphs appeared without tying the test to their exact
    // shapes.
    int textPixels = 0;
    for (int y = 100; y < 116; ++y)
        for (int x = 100; x < 160; ++x) textPixels += frame.at(x, y) != kBlack;
    EXPECT_GT(textPixels, 20) << "the text drew nothing";
}

// Green and blue masks stay zero, since these tests tell formats apart by the alpha mask and use
// the red mask as a mark of which entry was kept. With alphaPixels false the alpha mask is still
// filled in, so such an entry can be turned down on the missing flag alone.
DDPIXELFORMAT Format(DWORD bits, DWORD alphaMask, DWORD redMask, bool alphaPixels = true) {
    DDPIXELFORMAT format{};
    format.dwSize = sizeof(DDPIXELFORMAT);
    format.dwFlags = DDPF_RGB | (alphaPixels ? DDPF_ALPHAPIXELS : 0);
    format.dwRGBBitCount = bits;
    format.dwRBitMask = redMask;
    format.dwRGBAlphaBitMask = alphaMask;
    return format;
}

TEST_F(DeviceTest, TextureFormatsAreSelectedByAlphaMaskAndALaterMatchWins) {
    softdx::Adapter adapter = softdx::DefaultAdapter();
    adapter.textureFormats = {
        Format(16, 0xF000, 0x0F00),               // 4444
        Format(16, 0xFF00, 0x00E0),               // 16-bit, 8-bit alpha: skipped
        Format(16, 0x8000, 0x7C00),               // 1555
        Format(16, 0xF000, 0x0F01),               // a second 4444: replaces the first
        Format(32, 0xFF000000, 0xFF0000, false),  // no alpha pixels: skipped
    };
    Boot({}, &adapter);
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    ASSERT_TRUE(DeviceRecord.textureFormats[kTextureFormat4444].found);
    // 0x0F01 differs from the first 4444 entry's 0x0F00 in one bit, which is enough to show that
    // the later entry was stored.
    EXPECT_EQ(DeviceRecord.textureFormats[kTextureFormat4444].format.dwRBitMask, 0x0F01u);
    EXPECT_EQ(DeviceRecord.textureFormats[kTextureFormat4444].format.dwSize, sizeof(DDPIXELFORMAT));
    ASSERT_TRUE(DeviceRecord.textureFormats[kTextureFormat1555].found);
    EXPECT_EQ(DeviceRecord.textureFormats[kTextureFormat1555].format.dwRBitMask, 0x7C00u);
    EXPECT_FALSE(DeviceRecord.textureFormats[kTextureFormat8888].found);
}

// The second adapter offers 1555 alone, yet 8888 and 4444 remain marked. A set found flag
// therefore means that some open has seen the format, not that the present adapter lists it.
TEST_F(DeviceTest, FormatsFoundByAnEarlierOpenStayFound) {
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    ASSERT_TRUE(DeviceRecord.textureFormats[kTextureFormat8888].found);
    softdx::Adapter adapter = softdx::DefaultAdapter();
    adapter.textureFormats = {Format(16, 0x8000, 0x7C00)};
    Boot({}, &adapter);
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    EXPECT_TRUE(DeviceRecord.textureFormats[kTextureFormat8888].found);
    EXPECT_TRUE(DeviceRecord.textureFormats[kTextureFormat4444].found);
}

// Something outside the module still holding the device or the DirectDraw
// object makes Close report E_FAIL; what the module held is released all the
// same, and a held device keeps the DirectDraw object for a later Close.
TEST_F(DeviceTest, CloseReportsAStillReferencedDeviceOrDirectDrawObject) {
    struct Case {
        const char* name;
        // A function rather than a pointer, because the objects do not exist until the loop has
        // opened the display, and each pass makes new ones.
        std::function<IUnknown*()> held;
        bool directDrawKept;
    };
    const Case cases[] = {
        {"the device", [] { return static_cast<IUnknown*>(DeviceRecord.dx.device); }, true},
        {"the DirectDraw object", [] { return static_cast<IUnknown*>(DeviceRecord.dx.directDraw); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(display->OpenWindowed(window, 0), 0);
        // The pointer is kept here because Close clears the device's entry in DeviceRecord even
        // while the object lives on through the extra reference.
        IUnknown* held = c.held();
        held->AddRef();
        EXPECT_EQ(display->Close(), E_FAIL);
        EXPECT_EQ(DeviceRecord.dx.device, nullptr);
        EXPECT_EQ(DeviceRecord.dx.directDraw != nullptr, c.directDrawKept);
        // In the device case this drops the last reference, and the second Close can then release
        // the DirectDraw object that was kept back. In the DirectDraw case the entry is already
        // null, so the object ends here and the second Close finds nothing left to report.
        held->Release();
        EXPECT_EQ(display->Close(), 0);
        EXPECT_EQ(DeviceRecord.dx.directDraw, nullptr);
        EXPECT_EQ(softdx::LiveObjectCount(), liveAtStart);
    }
}

// Opening over an open or partly open display closes it first, so nothing it
// held is lost.
TEST_F(DeviceTest, OpeningAnOpenDisplayClosesItFirst) {
    ASSERT_EQ(display->OpenFullScreen(window, 0), 0);
    StartTrace();
    ASSERT_EQ(display->OpenWindowed(window, 1), 0);
    // The list is held in one variable so that both iterators given to find, and created - 1
    // below, belong to the same vector.
    const std::vector<std::string> methods = Methods();
    auto created = std::find(methods.begin(), methods.end(), "DirectDrawCreate");
    ASSERT_NE(created, methods.end());
    ASSERT_NE(created, methods.begin());
    EXPECT_EQ(*(created - 1), "IDirectDraw::Release") << "the old DirectDraw object goes before the new one is made";
    EXPECT_EQ(display->IsWindowed(), 1);
    EXPECT_EQ(display->GetScreenWidth(), 800);
    // Showing a whole frame in the window proves that the second open left a working display, not
    // just the right flags and sizes.
    display->Clear(0xFF00FF00);
    EXPECT_EQ(display->BeginScreen(), 0);
    EXPECT_EQ(display->EndScreen(), 0);
    EXPECT_EQ(softdx::CaptureWindow(window).at(10, 10), 0xFF00FF00u);
}

TEST_F(DeviceTest, OpeningAPartlyOpenDisplayClosesItFirst) {
    // The viewport is made after the device, so this refusal leaves a device behind for the next
    // open to clear away. The refusal is used up by the first open, which is why the second can
    // succeed.
    softdx::FailCall("IDirect3D3::CreateViewport", kRefused);
    ASSERT_EQ(display->OpenWindowed(window, 0), kRefused);
    ASSERT_NE(DeviceRecord.dx.device, nullptr);
    EXPECT_EQ(display->OpenWindowed(window, 0), 0);
}

TEST_F(DeviceTest, OpeningOverADisplayThatCannotBeClosedOpensNothing) {
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    // Saved before the failing open, because the close inside it clears DeviceRecord.dx.device and
    // the extra reference could not be given back through it.
    IDirect3DDevice3* device = DeviceRecord.dx.device;
    device->AddRef();
    StartTrace();
    EXPECT_EQ(display->OpenWindowed(window, 0), E_FAIL);
    EXPECT_EQ(Count("DirectDrawCreate"), 0);
    device->Release();
}

TEST_F(DeviceTest, InvalidArgumentsOnAnOpenDisplayChangeNothing) {
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    StartTrace();
    EXPECT_EQ(display->OpenWindowed(nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(display->OpenFullScreen(window, -1), E_INVALIDARG);
    // An empty trace shows that the arguments are checked ahead of the close that an open begins
    // with; otherwise a null window or a negative index would cost the caller the working display.
    EXPECT_TRUE(softdx::Trace().empty());
    EXPECT_EQ(display->GetScreenWidth(), 640);
    EXPECT_EQ(display->IsWindowed(), 1);
}

}  // namespace
