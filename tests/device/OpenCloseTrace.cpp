// The DirectX calls of opening, closing and restoring the device, in order and
// with their fixed values, read from softdx's trace.
#include "DeviceFixture.h"

#include "device/DeviceState.h"

namespace {

// Each step list holds the bare method names of one stage in call order. The open test and the
// restore test both join these lists, so a call added to or moved within a stage is changed here
// once. The arguments are checked apart from the order, in the Expect functions below.
const std::vector<std::string> kDeviceStep = {
    "IDirectDraw4::QueryInterface",
    "IDirectDraw4::GetDisplayMode",
    "IDirect3D3::CreateDevice",
    "IDirect3DDevice3::GetCaps",
};
// The order matters to Direct3D: a viewport has to be added to the device before its values can be
// set and before it can be made the current one.
const std::vector<std::string> kViewportStep = {
    "IDirect3D3::CreateViewport",
    "IDirect3DDevice3::AddViewport",
    "IDirect3DViewport3::SetViewport2",
    "IDirect3DDevice3::SetCurrentViewport",
};
// Five render states with one light state in third place. A list of names can't tell the five
// apart; ExpectDeviceViewportAndStates checks which state each of them sets.
const std::vector<std::string> kRenderStateStep = {
    "IDirect3DDevice3::SetRenderState", "IDirect3DDevice3::SetRenderState", "IDirect3DDevice3::SetLightState",
    "IDirect3DDevice3::SetRenderState", "IDirect3DDevice3::SetRenderState", "IDirect3DDevice3::SetRenderState",
};
// The two CreateSurface calls make the primary and then a separate back buffer, with the client
// rectangle read in between. The clipper is released as soon as it is attached, because the
// surface holds its own reference to it from SetClipper on.
const std::vector<std::string> kWindowedSurfaceStep = {
    "IDirectDraw4::CreateSurface",
    "GetClientRect",
    "ClientToScreen",
    "ClientToScreen",
    "IDirectDraw4::CreateSurface",
    "IDirectDraw4::CreateClipper",
    "IDirectDrawClipper::SetHWnd",
    "IDirectDrawSurface4::SetClipper",
    "IDirectDrawClipper::Release",
};
// One CreateSurface makes the whole flip chain, so the back buffer is fetched from the primary
// instead of being created, and no clipper or client rectangle is involved.
const std::vector<std::string> kFullScreenSurfaceStep = {
    "IDirectDraw4::CreateSurface",
    "IDirectDrawSurface4::GetAttachedSurface",
};

// Appends the parts in the order given, so named steps and lists written in place can be mixed.
// The windowed open, for example, joins 3 + 9 + 4 + 4 + 1 + 6 = 27 names, the full-screen one 3 +
// 2 + 4 + 4 + 1 + 6 = 20.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// DirectDraw refuses a structure whose dwSize is wrong, so this size is expected both in
// GetDisplayMode and in the CreateSurface calls.
constexpr double kDescSize = double(sizeof(DDSURFACEDESC2));

// The values every open and every restore passes after the surfaces exist.
void ExpectDeviceViewportAndStates(int width, int height) {
    EXPECT_EQ(Call("IDirect3D3::CreateDevice").result, 0);
    ExpectArgs(Call("IDirectDraw4::GetDisplayMode"), {{"dwSize", kDescSize}});
    // GetCaps fills two descriptions, one for hardware and one for emulation, and each needs its
    // own size set before the call.
    ExpectArgs(Call("IDirect3DDevice3::GetCaps"), {{"hal.dwSize", 252}, {"hel.dwSize", 252}});
    // The clip volume runs from -1 to 1 in x, from 1 down to -1 in y and from 0 to 1 in z, and is
    // spread over the whole screen size. At 640 x 480, x = -1 falls on the left edge at 0 and x =
    // 1 on the right edge at 640.
    ExpectArgs(Call("IDirect3DViewport3::SetViewport2"), {{"dwSize", 44},
                                                          {"dwX", 0},
                                                          {"dwY", 0},
                                                          {"dwWidth", width},
                                                          {"dwHeight", height},
                                                          {"dvClipX", -1.0},
                                                          {"dvClipY", 1.0},
                                                          {"dvClipWidth", 2.0},
                                                          {"dvClipHeight", 2.0},
                                                          {"dvMinZ", 0.0},
                                                          {"dvMaxZ", 1.0}});
    // The rows stand in the order of the calls. Depth is off, and blending weighs the new colour
    // by its alpha and the old one by the rest, so an alpha of 128 out of 255 mixes about half of
    // each.
    const double states[][2] = {{D3DRENDERSTATE_ZENABLE, 0},
                                {D3DRENDERSTATE_ZWRITEENABLE, 0},
                                {D3DRENDERSTATE_ALPHABLENDENABLE, 1},
                                {D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA},
                                {D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA}};
    // Call counts per method and from 1, so the light state in between takes no number: i = 2
    // checks the third SetRenderState, which is the fourth call of kRenderStateStep.
    for (int i = 0; i < 5; ++i)
        ExpectArgs(Call("IDirect3DDevice3::SetRenderState", i + 1), {{"state", states[i][0]}, {"value", states[i][1]}});
    ExpectArgs(Call("IDirect3DDevice3::SetLightState"), {{"state", D3DLIGHTSTATE_MATERIAL}, {"value", 0}});
}

// Takes the number of the CreateSurface call that makes the primary; the back buffer's must be the
// next one. The width and height are those of the screen mode, not of the window.
void ExpectWindowedSurfaces(int width, int height, int firstCreate) {
    ExpectArgs(Call("IDirectDraw4::CreateSurface", firstCreate),
               {{"dwSize", kDescSize}, {"dwFlags", DDSD_CAPS}, {"ddsCaps.dwCaps", 0x200}});
    ExpectArgs(
        Call("IDirectDraw4::CreateSurface", firstCreate + 1),
        {{"dwSize", kDescSize}, {"dwFlags", 7}, {"dwWidth", width}, {"dwHeight", height}, {"ddsCaps.dwCaps", 0x6040}});
    // The client rectangle's corners, top-left first, go to the screen.
    ExpectArgs(Call("ClientToScreen", 1), {{"x", 0}, {"y", 0}});
    // The corner is the client size of the test window and does not follow width and height. In
    // mode 1 the back buffer is 800 x 600 while this corner stays at 640, 480, so a caller needs a
    // window with a client area of 640 x 480.
    ExpectArgs(Call("ClientToScreen", 2), {{"x", 640}, {"y", 480}});
    ExpectArgs(Call("IDirectDraw4::CreateClipper"), {{"flags", 0}});
    ExpectArgs(Call("IDirectDrawClipper::SetHWnd"), {{"flags", 0}});
}

// Both opens, call by call: the DirectDraw object at its cooperative level, the
// surfaces of the kind, then the device, viewport, formats and render states.
TEST_F(DeviceTest, OpenMakesTheCallsInOrderWithTheirValues) {
    // The mode is what the open is given; width, height and level are what it must lead to.
    struct Case {
        const char* name;
        bool windowed;
        int32_t mode;
        int width, height;
        DWORD level;
    };
    const Case cases[] = {
        {"windowed, mode 1", true, 1, 800, 600, 0x808},
        {"full screen, mode 0", false, 0, 640, 480, 0x811},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boot();
        // Started after Boot, so that the first call in the trace is the open's own
        // DirectDrawCreate.
        StartTrace();
        ASSERT_EQ(c.windowed ? display->OpenWindowed(window, c.mode) : display->OpenFullScreen(window, c.mode), 0);
        const auto expected =
            Join({{"DirectDrawCreate", "IDirectDraw::QueryInterface", "IDirectDraw4::SetCooperativeLevel"},
                  c.windowed ? kWindowedSurfaceStep : kFullScreenSurfaceStep,
                  kDeviceStep,
                  kViewportStep,
                  {"IDirect3DDevice3::EnumTextureFormats"},
                  kRenderStateStep});
        // Compares just as many calls as are expected, so whatever the open does after the render
        // states is left unchecked here. The restore test below compares to the end of its trace.
        EXPECT_EQ(FirstMethods(expected.size()), expected);
        ExpectArgs(Call("IDirectDraw4::SetCooperativeLevel"), {{"flags", double(c.level)}});
        if (c.windowed) {
            ExpectWindowedSurfaces(c.width, c.height, 1);
        } else {
            // The chain is asked for with one back buffer, which GetAttachedSurface then looks up
            // by its capability.
            ExpectArgs(
                Call("IDirectDraw4::CreateSurface"),
                {{"dwSize", kDescSize}, {"dwFlags", 0x21}, {"dwBackBufferCount", 1}, {"ddsCaps.dwCaps", 0x2218}});
            ExpectArgs(Call("IDirectDrawSurface4::GetAttachedSurface"), {{"dwCaps", DDSCAPS_BACKBUFFER}});
        }
        ExpectDeviceViewportAndStates(c.width, c.height);
        EXPECT_EQ(display->IsWindowed(), c.windowed ? 1 : 0);
        EXPECT_EQ(display->GetScreenWidth(), c.width);
        EXPECT_EQ(display->GetScreenHeight(), c.height);
    }
}

// A new device holds none of the old one's states: the first picture drawn on it
// binds its texture and sets blending and colour again, though the module had
// told the old device the same (a picture drawn in the same mode and colour).
TEST_F(DeviceTest, ANewDeviceIsToldTheDrawStateAgain) {
    for (const char* renewal : {"open again", "restore"}) {
        SCOPED_TRACE(renewal);
        ASSERT_EQ(display->OpenWindowed(window, 0), 0);
        int32_t picture = SolidPicture(display, 8, 8, 0xFF00FF00);
        // Draws one frame and returns how often it set textures, render states and texture stage
        // states. BeginScreen is inside the traced part, so a restore it triggers is counted too.
        // The picture is captured by reference, so the one made after a new open is the one drawn.
        auto drawn = [&] {
            StartTrace();
            EXPECT_EQ(display->BeginScreen(), 0);
            display->DrawPicture(0, 0, picture, DRAW_ADDITIVE, 0x80FFFFFF);
            display->EndScreen();
            return std::vector<int>{Count("IDirect3DDevice3::SetTexture"), Count("IDirect3DDevice3::SetRenderState"),
                                    Count("IDirect3DDevice3::SetTextureStageState")};
        };
        // The first draw brings the device to this picture's states; its counts are not looked at.
        // The second then finds everything already set.
        drawn();
        EXPECT_EQ(drawn(), (std::vector<int>{0, 0, 0})) << "the same draw again changes nothing";
        if (std::string(renewal) == "restore") {
            softdx::LoseSurfaces();
        } else {
            ASSERT_EQ(display->Close(), 0);
            ASSERT_EQ(display->OpenWindowed(window, 0), 0);
            // Close released the old picture's texture along with the device, so the new device
            // needs a picture of its own.
            picture = SolidPicture(display, 8, 8, 0xFF00FF00);
        }
        const std::vector<int> calls = drawn();
        // A restore runs within the traced BeginScreen and adds its five render states: 8 - 5 = 3.
        // A new open has set them before the trace starts, so nothing is taken off there: 3 - 0 =
        // 3.
        const int restoreStates = std::string(renewal) == "restore" ? 5 : 0;  // the restore's own render states
        EXPECT_EQ(calls[0], 1);
        EXPECT_EQ(calls[1] - restoreStates, 3);  // texture factor, source and destination blend
        EXPECT_EQ(calls[2], 6);                  // colour and alpha arguments and operations
        ASSERT_EQ(display->Close(), 0);
    }
}

// Runs for both kinds of open, since one release order has to hold for the windowed surfaces and
// for the flip chain alike.
TEST_F(DeviceTest, CloseReleasesInTheFixedOrderAndClearsEveryInterface) {
    for (bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "windowed" : "full screen");
        ASSERT_EQ(windowed ? display->OpenWindowed(window, 0) : display->OpenFullScreen(window, 0), 0);
        StartTrace();
        EXPECT_EQ(display->Close(), 0);
        // Textures (pictures, font atlases) go before the device that made them.
        const std::vector<std::string> all = MethodsOnObjects();
        // Turns true at the first call on anything but a texture and stays so; a texture call
        // after that point fails the test.
        bool deviceReleased = false;
        for (const std::string& call : all) {
            deviceReleased |= call.find("@texture") == std::string::npos;
            if (deviceReleased) {
                EXPECT_EQ(call.find("@texture"), std::string::npos) << call << " after the device";
            }
        }
        // The device goes before the surfaces it draws to, and the two DirectDraw interfaces go
        // last, after everything made through them.
        EXPECT_EQ(
            MethodsOnObjectsButTextures(),
            (std::vector<std::string>{"IDirect3DViewport3::Release@viewport", "IDirect3D3::Release@d3d",
                                      "IDirect3DDevice3::Release@device", "IDirectDrawSurface4::Release@backbuffer",
                                      "IDirectDrawSurface4::Release@primary", "IDirectDraw4::Release@ddraw4",
                                      "IDirectDraw::Release@ddraw"}));
        // Release returns the references that are left, so 0 means that this call let go of the
        // last one.
        EXPECT_EQ(Call("IDirect3DDevice3::Release").result, 0);
        EXPECT_EQ(Call("IDirectDraw::Release").result, 0);
        // The objects are gone by now, so a pointer left in the record would dangle.
        EXPECT_FALSE(DeviceRecord.dx.directDraw || DeviceRecord.dx.directDraw4 || DeviceRecord.dx.primary ||
                     DeviceRecord.dx.backBuffer || DeviceRecord.dx.direct3D || DeviceRecord.dx.device ||
                     DeviceRecord.dx.viewport);
        // Also catches what the list above does not name, such as a clipper or a texture that was
        // kept.
        EXPECT_EQ(softdx::LiveObjectCount(), liveAtStart);
    }
}

// Close drops the interfaces but not the description of the last open, so these questions still
// get their answers afterwards. Mode 1 is 800 x 600, which a fall back to the 640 x 480 of mode 0
// would not match.
TEST_F(DeviceTest, CloseKeepsTheWindowedFlagScreenSizeAndLimits) {
    ASSERT_EQ(display->OpenWindowed(window, 1), 0);
    // A copy taken while the device is open, to hold against the record after Close.
    TextureLimits limits = DeviceRecord.textureLimits;
    ASSERT_EQ(display->Close(), 0);
    EXPECT_EQ(display->IsWindowed(), 1);
    EXPECT_EQ(display->GetScreenWidth(), 800);
    EXPECT_EQ(display->GetScreenHeight(), 600);
    EXPECT_EQ(DeviceRecord.textureLimits.maxWidth, limits.maxWidth);
    EXPECT_TRUE(DeviceRecord.textureFormats[kTextureFormat8888].found);
}

// A lost primary is noticed at BeginScreen; the restore rebuilds everything above
// the DirectDraw object and then gives the other surfaces their memory back.
TEST_F(DeviceTest, RestoreRepeatsTheSurfaceDeviceViewportAndRenderStateSteps) {
    for (bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "windowed" : "full screen");
        ASSERT_EQ(windowed ? display->OpenWindowed(window, 0) : display->OpenFullScreen(window, 0), 0);
        // The loss comes before the trace starts, so the trace begins with BeginScreen's own
        // question to the primary.
        softdx::LoseSurfaces();
        StartTrace();
        EXPECT_EQ(display->BeginScreen(), 0);

        const std::vector<std::string> onObjects = MethodsOnObjects(), methods = Methods();
        // The checks below cut the trace at fixed places: call 0 asks for the loss, calls 1 to 5
        // release, and the rebuild starts at call 6. A shorter trace has to stop the test here.
        ASSERT_GT(methods.size(), 6u);
        EXPECT_EQ(onObjects[0], "IDirectDrawSurface4::IsLost@primary");
        EXPECT_EQ(Call("IDirectDrawSurface4::IsLost").result, DDERR_SURFACELOST);
        // Neither a texture nor a DirectDraw interface is among the five: pictures live through a
        // restore, and the new surfaces are made from the old DirectDraw object.
        std::vector<std::string> releases(onObjects.begin() + 1, onObjects.begin() + 6);
        EXPECT_EQ(releases, (std::vector<std::string>{"IDirect3DViewport3::Release@viewport", "IDirect3D3::Release@d3d",
                                                      "IDirect3DDevice3::Release@device",
                                                      "IDirectDrawSurface4::Release@backbuffer",
                                                      "IDirectDrawSurface4::Release@primary"}));
        std::vector<std::string> rest(methods.begin() + 6, methods.end());
        // Compared up to the end of the trace, so one extra call fails it: 25 names when windowed,
        // 18 in full screen. EnumTextureFormats is absent, unlike at open, and the scene begins
        // only after the surfaces have their memory back.
        EXPECT_EQ(rest, Join({windowed ? kWindowedSurfaceStep : kFullScreenSurfaceStep,
                              kDeviceStep,
                              kViewportStep,
                              kRenderStateStep,
                              {"IDirectDraw4::RestoreAllSurfaces", "IDirect3DDevice3::BeginScene"}}));
        if (windowed) ExpectWindowedSurfaces(640, 480, 1);
        ExpectDeviceViewportAndStates(640, 480);
        // Neither the DirectDraw object nor the cooperative level is made again.
        EXPECT_EQ(Count("DirectDrawCreate") + Count("IDirectDraw4::SetCooperativeLevel"), 0);

        // Ends the scene that BeginScreen began after the restore, so that Close runs outside a
        // scene.
        display->EndScreen();
        ASSERT_EQ(display->Close(), 0);
        EXPECT_EQ(softdx::LiveObjectCount(), liveAtStart);
    }
}

// The restore reads the limits of the new device again, and keeps the formats
// found at open without asking for them again.
TEST_F(DeviceTest, RestoreReadsTheLimitsAgainAndKeepsTheFormats) {
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    // Makes sure that the 128 set below really is a change from what the open read.
    ASSERT_EQ(DeviceRecord.textureLimits.maxWidth, 512u);
    softdx::Adapter adapter = softdx::CurrentAdapter();
    adapter.maxTextureWidth = 128;
    adapter.maxTextureHeight = 64;
    // With no formats left on the adapter, a second enumeration would have nothing to find. The
    // found flags checked at the end can therefore only come from the open.
    adapter.textureFormats.clear();
    softdx::SetAdapter(adapter);
    // The adapter has to be changed before the loss is noticed, because BeginScreen makes the new
    // device and reads its limits in one go.
    softdx::LoseSurfaces();
    ASSERT_EQ(display->BeginScreen(), 0);
    EXPECT_EQ(DeviceRecord.textureLimits.maxWidth, 128u);
    EXPECT_EQ(DeviceRecord.textureLimits.maxHeight, 64u);
    EXPECT_TRUE(DeviceRecord.textureFormats[kTextureFormat4444].found);
    EXPECT_TRUE(DeviceRecord.textureFormats[kTextureFormat1555].found);
    EXPECT_TRUE(DeviceRecord.textureFormats[kTextureFormat8888].found);
    EXPECT_EQ(display->EndScreen(), 0);
}

// The usual frame costs one question to the primary and nothing is rebuilt. The whole trace is
// compared, so a surface or state call slipped into this path would show.
TEST_F(DeviceTest, BeginScreenWithoutLossOnlyAsksAndBegins) {
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    StartTrace();
    EXPECT_EQ(display->BeginScreen(), 0);
    EXPECT_EQ(Methods(), (std::vector<std::string>{"IDirectDrawSurface4::IsLost", "IDirect3DDevice3::BeginScene"}));
}

TEST_F(DeviceTest, ClearFillsTheScreenSizeRectangleThroughTheViewport) {
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    StartTrace();
    EXPECT_EQ(display->Clear(0x80112233), 0);
    ASSERT_EQ(Methods(), (std::vector<std::string>{"IDirect3DViewport3::Clear2"}));
    // The colour goes through unchanged, alpha included, and the one rectangle covers the whole
    // screen size. With D3DCLEAR_TARGET alone, the z and stencil values have no effect.
    ExpectArgs(Call("IDirect3DViewport3::Clear2"), {{"count", 1},
                                                    {"x1", 0},
                                                    {"y1", 0},
                                                    {"x2", 640},
                                                    {"y2", 480},
                                                    {"flags", D3DCLEAR_TARGET},
                                                    {"color", double(0x80112233u)},
                                                    {"z", 0.0},
                                                    {"stencil", 0}});
}

// The client rectangle is asked for again at EndScreen and not remembered from the open, which is
// what lets a moved window get its next frame at the new place.
TEST_F(DeviceTest, EndScreenBlitsIntoTheClientAreaWhenWindowed) {
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    display->BeginScreen();
    StartTrace();
    EXPECT_EQ(display->EndScreen(), 0);
    EXPECT_EQ(Methods(), (std::vector<std::string>{"IDirect3DDevice3::EndScene", "GetClientRect", "ClientToScreen",
                                                   "ClientToScreen", "IDirectDrawSurface4::Blt"}));
    // The destination is in screen coordinates and the source in those of the back buffer. Both
    // are 640 x 480 here, so nothing is stretched. DDBLT_WAIT makes the call wait for a busy
    // blitter instead of failing.
    ExpectArgs(Call("IDirectDrawSurface4::Blt"), {{"dest.left", kWindowX},
                                                  {"dest.top", kWindowY},
                                                  {"dest.right", kWindowX + 640},
                                                  {"dest.bottom", kWindowY + 480},
                                                  {"src.left", 0},
                                                  {"src.top", 0},
                                                  {"src.right", 640},
                                                  {"src.bottom", 480},
                                                  {"flags", DDBLT_WAIT}});
}

// The scene is ended before the flip, so the finished back buffer is what gets shown. No client
// rectangle is asked for, since the flip swaps whole surfaces, and DDFLIP_WAIT waits while the
// hardware is busy.
TEST_F(DeviceTest, EndScreenFlipsInFullScreen) {
    ASSERT_EQ(display->OpenFullScreen(window, 0), 0);
    display->BeginScreen();
    StartTrace();
    EXPECT_EQ(display->EndScreen(), 0);
    EXPECT_EQ(Methods(), (std::vector<std::string>{"IDirect3DDevice3::EndScene", "IDirectDrawSurface4::Flip"}));
    ExpectArgs(Call("IDirectDrawSurface4::Flip"), {{"flags", DDFLIP_WAIT}});
}

}  // namespace
