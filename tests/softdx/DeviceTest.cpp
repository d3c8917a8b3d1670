// The Direct3D device: which devices can be made, GetCaps by description size,
// texture-format enumeration, new-device states and the legacy TEXTUREMAPBLEND
// rewrite of stage 0, scenes, and viewport clears on the render target.
#include "Platform.h"

#include <vector>

namespace {

class DeviceTest : public PlatformTest {
protected:
    void SetUpDevice(const GUID& type = IID_IDirect3DHALDevice) {
        // A test that wants another adapter sets it before this call, because the window, the
        // target and the device are made here. The target measures 200 x 100, which the clear
        // test's rectangles count on.
        OpenWindowed();
        target = Offscreen(200, 100);
        device = Device(target, type);
    }
    DWORD Stage0(D3DTEXTURESTAGESTATETYPE state) {
        DWORD value = 0xDEAD;
        EXPECT_EQ(device->GetTextureStageState(0, state, &value), D3D_OK);
        return value;
    }
    IDirect3DTexture2* TextureOf(IDirectDrawSurface4* surface) {
        IDirect3DTexture2* texture = nullptr;
        // The returned pointer has a reference of its own, apart from the surface's.
        EXPECT_EQ(surface->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture)), DD_OK);
        return texture;
    }
    IDirectDrawSurface4* target = nullptr;
    IDirect3DDevice3* device = nullptr;
};

TEST_F(DeviceTest, DevicesTheAdapterAndTargetAllow) {
    softdx::Adapter adapter = softdx::DefaultAdapter();
    // Without a hardware device the HAL type must be refused even on a good render target, and the
    // software type must still work on the same one.
    adapter.hardwareDevice = false;
    softdx::SetAdapter(adapter);
    OpenWindowed();
    IDirectDrawSurface4* rt = Offscreen(16, 16);
    IDirectDrawSurface4* plain = Offscreen(16, 16, DDSCAPS_OFFSCREENPLAIN);
    IDirect3DDevice3* made = nullptr;
    EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, rt, &made, nullptr), D3DERR_INVALID_DEVICE);
    EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DMMXDevice, plain, &made, nullptr), DDERR_INVALIDCAPS)
        << "a render target needs DDSCAPS_3DDEVICE";
    EXPECT_EQ(made, nullptr);
    ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DMMXDevice, rt, &made, nullptr), D3D_OK);
    EXPECT_EQ(made->Release(), 0u);
}

// A flip chain's surfaces are render targets only if the chain was made with
// DDSCAPS_3DDEVICE: PRIMARYSURFACE | FLIP | COMPLEX alone gives a back buffer
// that no device takes.
TEST_F(DeviceTest, FlipChainTakesADeviceOnlyWithTheThreeDCap) {
    OpenFullScreen();
    // extraCaps is either 0 or the 3D bit alone, so it serves as the cap to ask for, as the
    // expected value after masking, and as the flag that decides which result is due.
    for (DWORD extraCaps : {DWORD(0), DWORD(DDSCAPS_3DDEVICE)}) {
        SCOPED_TRACE(extraCaps ? "PRIMARYSURFACE | FLIP | COMPLEX | 3DDEVICE" : "PRIMARYSURFACE | FLIP | COMPLEX");
        IDirectDrawSurface4* front = FlipChain(extraCaps);
        DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
        IDirectDrawSurface4* back = nullptr;
        ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
        ASSERT_EQ(back->GetCaps(&caps), DD_OK);
        EXPECT_EQ(caps.dwCaps & DDSCAPS_3DDEVICE, extraCaps) << "the back buffer has the chain's 3D cap";
        // A second sort of device is tried so that the refusal is shown to come from the surface
        // and not from the device type.
        for (const GUID* type : {&IID_IDirect3DHALDevice, &IID_IDirect3DMMXDevice}) {
            IDirect3DDevice3* made = nullptr;
            HRESULT result = d3d->CreateDevice(*type, back, &made, nullptr);
            EXPECT_EQ(result, extraCaps ? D3D_OK : DDERR_INVALIDCAPS);
            if (made) {
                EXPECT_EQ(made->Release(), 0u);
            }
        }
        // A count of 0 shows that the devices kept no hold on the back buffer. Both surfaces must
        // be gone before the next round, since DirectDraw allows only one primary at a time.
        EXPECT_EQ(back->Release(), 0u);
        EXPECT_EQ(front->Release(), 0u);
    }
}

struct CapsCase {
    const char* name;
    bool hardware;
    DWORD size;
};

class CapsTest : public DeviceTest, public ::testing::WithParamInterface<CapsCase> {};

TEST_P(CapsTest, GetCapsWritesOnlyTheCallersSize) {
    softdx::Adapter adapter = softdx::DefaultAdapter();
    // Four different limits, so that a description with two fields swapped or one taken from the
    // wrong limit fails.
    adapter.minTextureWidth = 2;
    adapter.minTextureHeight = 4;
    adapter.maxTextureWidth = 256;
    adapter.maxTextureHeight = 128;
    softdx::SetAdapter(adapter);
    const CapsCase& c = GetParam();
    SetUpDevice(c.hardware ? IID_IDirect3DHALDevice : IID_IDirect3DMMXDevice);
    D3DDEVICEDESC hal, hel;
    // Fill first, then set dwSize: the other order would wipe the size. Bytes that still hold 0xAB
    // after the call were not written.
    std::memset(&hal, 0xAB, sizeof hal);
    std::memset(&hel, 0xAB, sizeof hel);
    hal.dwSize = hel.dwSize = c.size;
    ASSERT_EQ(device->GetCaps(&hal, &hel), D3D_OK);
    EXPECT_EQ(hal.dwSize, c.size);
    const auto* halBytes = reinterpret_cast<const uint8_t*>(&hal);
    // With size 172 this checks bytes 172 to 251; with the full 252 there is nothing left to
    // check.
    for (size_t i = c.size; i < sizeof hal; ++i) ASSERT_EQ(halBytes[i], 0xAB) << "byte " << i << " written";
    if (c.hardware) {
        EXPECT_NE(hal.dwFlags, 0u);
        EXPECT_EQ(hal.dcmColorModel, D3DCOLOR_RGB);
        // The last of the four texture limits stands for all: a description that reaches past its
        // start holds the earlier three as well. Size 172 ends before them, 204 and 252 include
        // them.
        if (c.size > offsetof(D3DDEVICEDESC, dwMaxTextureHeight)) {
            EXPECT_EQ(hal.dwMinTextureWidth, 2u);
            EXPECT_EQ(hal.dwMinTextureHeight, 4u);
            EXPECT_EQ(hal.dwMaxTextureWidth, 256u);
            EXPECT_EQ(hal.dwMaxTextureHeight, 128u);
        }
    } else {
        // The software device has no hardware description: everything after dwSize is zero.
        for (size_t i = sizeof(DWORD); i < c.size; ++i) ASSERT_EQ(halBytes[i], 0) << "byte " << i;
        EXPECT_EQ(hel.dcmColorModel, D3DCOLOR_RGB);
        EXPECT_NE(hel.dwFlags, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CapsTest,
                         ::testing::Values(CapsCase{"Hal172", true, 172}, CapsCase{"Hal204", true, 204},
                                           CapsCase{"Hal252", true, 252}, CapsCase{"Mmx172", false, 172},
                                           CapsCase{"Mmx252", false, 252}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceTest, GetCapsRefusesOtherSizesAndMissingDescriptions) {
    SetUpDevice();
    D3DDEVICEDESC hal{}, hel{};
    // 251 and 253 are one byte off a good size, which rules out a check for a minimum or a maximum
    // only.
    for (DWORD bad : {0u, 100u, 251u, 253u}) {
        hal.dwSize = bad;
        hel.dwSize = 252;
        EXPECT_EQ(device->GetCaps(&hal, &hel), DDERR_INVALIDPARAMS) << bad;
        // Swaps the sizes so that the bad one is now in hel: each description is checked, not just
        // the first.
        std::swap(hal.dwSize, hel.dwSize);
        EXPECT_EQ(device->GetCaps(&hal, &hel), DDERR_INVALIDPARAMS) << bad;
    }
    hal.dwSize = 252;
    EXPECT_EQ(device->GetCaps(&hal, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device->GetCaps(nullptr, &hel), DDERR_INVALIDPARAMS);
}

TEST_F(DeviceTest, EnumTextureFormatsFollowsTheAdapterUntilCancelled) {
    softdx::Adapter adapter = softdx::DefaultAdapter();
    // Reversing gives an order other than the default one, so an enumeration from a fixed table
    // would fail; it must read the adapter's list.
    std::reverse(adapter.textureFormats.begin(), adapter.textureFormats.end());
    softdx::SetAdapter(adapter);
    SetUpDevice();
    struct Seen {
        std::vector<DDPIXELFORMAT> formats;
        // The collector compares after adding, when the count is at least 1, so 0 never matches
        // and the enumeration runs to its end; 2 cancels with the second format.
        size_t stopAfter;
    };
    auto collect = [](LPDDPIXELFORMAT pf, LPVOID context) -> HRESULT {
        auto* seen = static_cast<Seen*>(context);
        seen->formats.push_back(*pf);
        return seen->formats.size() == seen->stopAfter ? D3DENUMRET_CANCEL : D3DENUMRET_OK;
    };
    Seen all{{}, 0};
    ASSERT_EQ(device->EnumTextureFormats(collect, &all), D3D_OK);
    ASSERT_EQ(all.formats.size(), adapter.textureFormats.size());
    for (size_t i = 0; i < all.formats.size(); ++i)
        EXPECT_EQ(std::memcmp(&all.formats[i], &adapter.textureFormats[i], sizeof(DDPIXELFORMAT)), 0) << i;
    Seen two{{}, 2};
    ASSERT_EQ(device->EnumTextureFormats(collect, &two), D3D_OK);
    EXPECT_EQ(two.formats.size(), 2u);
    EXPECT_EQ(device->EnumTextureFormats(nullptr, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(DeviceTest, DefaultAdapterListsTheFormatsInItsOrder) {
    const DDPIXELFORMAT expected[] = {PixelFormat(DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F, 0),
                                      PixelFormat(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000),
                                      kArgb4444,
                                      kRgb565,
                                      PixelFormat(DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0),
                                      kArgb8888};
    // A const reference to a member keeps a returned temporary alive, so this holds whether
    // DefaultAdapter returns by value or by reference.
    const auto& list = softdx::DefaultAdapter().textureFormats;
    ASSERT_EQ(list.size(), std::size(expected));
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(std::memcmp(&list[i], &expected[i], sizeof expected[i]), 0) << i;
}

TEST_F(DeviceTest, NewDeviceStates) {
    SetUpDevice();
    const std::pair<D3DRENDERSTATETYPE, DWORD> render[] = {
        {D3DRENDERSTATE_ZENABLE, FALSE},
        {D3DRENDERSTATE_CULLMODE, D3DCULL_CCW},
        {D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRENDERSTATE_ALPHABLENDENABLE, FALSE},
        {D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE},
        {D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO},
        {D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE},
        {D3DRENDERSTATE_LASTPIXEL, TRUE},
        {D3DRENDERSTATE_SPECULARENABLE, FALSE},
        {D3DRENDERSTATE_TEXTUREFACTOR, 0xFFFFFFFF},
        {D3DRENDERSTATE_ZWRITEENABLE, TRUE},
        {D3DRENDERSTATE_DITHERENABLE, FALSE},
    };
    for (auto [state, value] : render) {
        DWORD got = 0xDEAD;
        ASSERT_EQ(device->GetRenderState(state, &got), D3D_OK);
        EXPECT_EQ(got, value) << "render state " << state;
    }
    // Stage 1 is off by default and reads its own coordinate set. Stage 0 starts as texture times
    // current colour with the texture's alpha, which agrees with TEXTUREMAPBLEND at MODULATE and
    // no texture bound.
    const struct {
        DWORD stage;
        D3DTEXTURESTAGESTATETYPE state;
        DWORD value;
    } stages[] = {{0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
                  {0, D3DTSS_COLORARG2, D3DTA_CURRENT}, {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
                  {0, D3DTSS_MAGFILTER, D3DTFG_POINT},  {0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
                  {1, D3DTSS_COLOROP, D3DTOP_DISABLE},  {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
                  {1, D3DTSS_TEXCOORDINDEX, 1}};
    for (const auto& s : stages) {
        DWORD got = 0xDEAD;
        ASSERT_EQ(device->GetTextureStageState(s.stage, s.state, &got), D3D_OK);
        EXPECT_EQ(got, s.value) << "stage " << s.stage << " state " << s.state;
    }
    DWORD material = 0xDEAD;
    ASSERT_EQ(device->GetLightState(D3DLIGHTSTATE_MATERIAL, &material), D3D_OK);
    EXPECT_EQ(material, 0u);
}

// While TEXTUREMAPBLEND is MODULATE in legacy mode, SetTexture picks stage 0's
// alpha source from the texture's format; a changing SetTextureStageState ends
// that, and setting TEXTUREMAPBLEND to a new value starts it again.
TEST_F(DeviceTest, LegacyTextureMapBlendRewritesStageZeroAlpha) {
    SetUpDevice();
    IDirect3DTexture2* opaque = TextureOf(Texture(8, 8, kRgb565));
    IDirect3DTexture2* alpha = TextureOf(Texture(8, 8, kArgb4444));
    enum Action { Bind, BindAlpha, Unbind, SetAlphaOp1, SameColorOp, Blend };
    // Each step acts on the state the earlier ones left, so the order matters. SetAlphaOp1 turns
    // SELECTARG2 into SELECTARG1, a real change, so the next Bind no longer puts SELECTARG2 back.
    // Going over MODULATEALPHA to MODULATE restarts the rewriting, and the result is SELECTARG2 at
    // once because the opaque texture is still bound.
    const struct {
        Action action;
        DWORD value;    // for Blend: the TEXTUREMAPBLEND value
        DWORD alphaOp;  // stage 0 ALPHAOP afterwards
    } steps[] = {
        {Bind, 0, D3DTOP_SELECTARG2},
        {BindAlpha, 0, D3DTOP_SELECTARG1},
        {Unbind, 0, D3DTOP_SELECTARG1},  // no texture counts as one with alpha
        {SameColorOp, 0, D3DTOP_SELECTARG1},
        {Bind, 0, D3DTOP_SELECTARG2},  // rewriting a value keeps legacy mode
        {SetAlphaOp1, 0, D3DTOP_SELECTARG1},
        {Bind, 0, D3DTOP_SELECTARG1},  // a change ends it
        {Blend, D3DTBLEND_MODULATE, D3DTOP_SELECTARG1},
        {Bind, 0, D3DTOP_SELECTARG1},  // same value: still ended
        {Blend, D3DTBLEND_MODULATEALPHA, D3DTOP_MODULATE},
        {Blend, D3DTBLEND_MODULATE, D3DTOP_SELECTARG2},
        {BindAlpha, 0, D3DTOP_SELECTARG1},
    };
    int n = 0;
    for (const auto& step : steps) {
        switch (step.action) {
        case Bind: device->SetTexture(0, opaque); break;
        case BindAlpha: device->SetTexture(0, alpha); break;
        case Unbind: device->SetTexture(0, nullptr); break;
        case SetAlphaOp1: device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1); break;
        case SameColorOp: device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE); break;
        case Blend: device->SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, step.value); break;
        }
        EXPECT_EQ(Stage0(D3DTSS_ALPHAOP), step.alphaOp) << "after step " << n;
        ++n;
    }
    EXPECT_EQ(Stage0(D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(Stage0(D3DTSS_ALPHAARG1), D3DTA_TEXTURE);
}

TEST_F(DeviceTest, ScenesAndDrawPrimitiveArguments) {
    SetUpDevice();
    // Zeroed vertices will do, as all three share one point and cover no pixels; only the call's
    // arguments are under test.
    D3DTLVERTEX v[3] = {};
    EXPECT_EQ(device->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, D3DDP_WAIT), D3DERR_SCENE_NOT_IN_SCENE);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // The refused second BeginScene leaves the first scene open, as the draws and the EndScene
    // below depend on it.
    EXPECT_EQ(device->BeginScene(), D3DERR_SCENE_IN_SCENE);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_XYZRHW, v, 3, 0), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, nullptr, 3, 0), DDERR_INVALIDPARAMS);
    // Direct3D 6 numbers its primitive types from 1 to 6, so 7 is the first value past the end.
    EXPECT_EQ(device->DrawPrimitive(D3DPRIMITIVETYPE(7), D3DFVF_TLVERTEX, v, 3, 0), D3DERR_INVALIDPRIMITIVETYPE);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, D3DDP_WAIT | D3DDP_DONOTLIGHT), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);
}

// DrawPrimitive draws with what the device recorded: the blend, the cull mode and
// stage 0 as the legacy rewrite left it, which gives an R5G6B5 texture the
// vertex's alpha.
TEST_F(DeviceTest, DrawPrimitiveDrawsWithTheRecordedStates) {
    SetUpDevice();
    IDirectDrawSurface4* surface = Texture(4, 4, kRgb565);
    DDSURFACEDESC2 desc = Desc(0, 0);
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    // Row by row, because lPitch may be more than the 8 bytes that four 16-bit pixels take. All
    // bits set is white in R5G6B5.
    for (int y = 0; y < 4; ++y) std::memset(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch, 0xFF, 8);
    surface->Unlock(nullptr);
    IDirect3DTexture2* texture = TextureOf(surface);
    // The cases share one device and must keep their order. The second sets the alpha operation by
    // hand, which ends legacy mode for the rest of the test; the first has to run before that.
    const struct {
        const char* name;
        D3DTEXTURESTAGESTATETYPE stageState;  // 0: none
        DWORD stageValue;
        DWORD cull;
        // White at half alpha over black gives about 0x80 in each channel. The texture has no
        // alpha of its own and counts as opaque, so choosing its alpha gives plain white.
        uint32_t expected;
    } cases[] = {
        {"legacy modulate takes the vertex alpha", D3DTEXTURESTAGESTATETYPE(0), 0, D3DCULL_CCW, 0xFF808080},
        {"texture alpha selected", D3DTSS_ALPHAOP, D3DTOP_SELECTARG1, D3DCULL_CCW, 0xFFFFFFFF},
        {"clockwise culled", D3DTEXTURESTAGESTATETYPE(0), 0, D3DCULL_CW, 0xFF000000},
    };
    for (const auto& c : cases) {
        Paint(target, [](int, int) { return 0xFF000000u; });
        ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
        if (c.stageState) device->SetTextureStageState(0, c.stageState, c.stageValue);
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, c.cull);
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // A clockwise strip over (0, 0)-(8, 8) in half-transparent white.
        D3DTLVERTEX quad[4] = {};
        // Each row is x, y, tu, tv. In strip order the first triangle goes (0, 0), (8, 0), (0, 8),
        // clockwise with y pointing down, so D3DCULL_CCW keeps it and D3DCULL_CW drops it.
        const float corners[4][4] = {{0, 0, 0, 0}, {8, 0, 1, 0}, {0, 8, 0, 1}, {8, 8, 1, 1}};
        for (int i = 0; i < 4; ++i) {
            quad[i].sx = corners[i][0];
            quad[i].sy = corners[i][1];
            quad[i].rhw = 1.0f;
            quad[i].color = 0x80FFFFFF;
            quad[i].tu = corners[i][2];
            quad[i].tv = corners[i][3];
        }
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, quad, 4, D3DDP_WAIT), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        // (4, 4) lies on the diagonal that both triangles share. It has to be drawn exactly once:
        // blended twice it would come to about 0xC0, and left out it would stay black.
        const uint32_t got = softdx::CaptureSurface(target).at(4, 4);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int(got >> shift & 0xFF), int(c.expected >> shift & 0xFF), 1) << c.name;
        EXPECT_EQ(softdx::CaptureSurface(target).at(8, 4), 0xFF000000u) << c.name << ": right edge not covered";
    }
}

TEST_F(DeviceTest, Clear2FillsItsRectanglesInsideTheViewport) {
    SetUpDevice();
    IDirect3DViewport3* viewport = nullptr;
    ASSERT_EQ(d3d->CreateViewport(&viewport, nullptr), D3D_OK);
    // The viewport spans x from 10 to 109 and y from 20 to 69; the points checked below include
    // two of its corners and points one pixel outside.
    D3DVIEWPORT2 data{sizeof(D3DVIEWPORT2), 10, 20, 100, 50, -1.0f, 1.0f, 2.0f, 2.0f, 0.0f, 1.0f};
    EXPECT_EQ(viewport->SetViewport2(&data), D3DERR_VIEWPORTHASNODEVICE);
    EXPECT_EQ(device->SetCurrentViewport(viewport), DDERR_INVALIDPARAMS) << "it must be added first";
    ASSERT_EQ(device->AddViewport(viewport), D3D_OK);
    D3DRECT all{{0}, {0}, {200}, {100}};
    // The earlier SetViewport2 was refused and its data not kept, so the viewport has to be given
    // it again after being added.
    EXPECT_EQ(viewport->Clear2(1, &all, D3DCLEAR_TARGET, 0xFF00FF00, 0.0f, 0), D3DERR_VIEWPORTDATANOTSET);
    ASSERT_EQ(viewport->SetViewport2(&data), D3D_OK);

    // The first rectangle is larger than the viewport and gets cut to it; the second lies wholly
    // outside and must fill nothing, which (155, 5) checks.
    D3DRECT rects[2] = {{{0}, {0}, {200}, {100}}, {{150}, {0}, {160}, {10}}};
    ASSERT_EQ(viewport->Clear2(2, rects, D3DCLEAR_TARGET, 0x80FF0000, 0.0f, 0), D3D_OK);
    softdx::Frame frame = softdx::CaptureSurface(target);
    // The clear colour's alpha of 0x80 neither blends with the old pixels nor comes back: the red
    // is full and alpha reads 0xFF.
    for (auto [x, y] : {std::pair{10, 20}, {109, 69}, {50, 40}})
        EXPECT_EQ(frame.at(x, y), 0xFFFF0000u) << x << "," << y;
    for (auto [x, y] : {std::pair{9, 20}, {110, 69}, {50, 19}, {50, 70}, {155, 5}})
        EXPECT_EQ(frame.at(x, y), 0xFF000000u) << "outside the viewport at " << x << "," << y;
    EXPECT_EQ(viewport->Clear2(1, &all, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_ZBUFFER_NOTPRESENT)
        << "no depth buffer to clear";

    // Once its device is gone the viewport has nothing to clear.
    viewport->AddRef();
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(viewport->Clear2(1, &all, D3DCLEAR_TARGET, 0, 0.0f, 0), D3DERR_VIEWPORTHASNODEVICE);
    // Two references were taken here, by CreateViewport and AddRef; one is left after this
    // release, so the device's end took neither of them.
    EXPECT_EQ(viewport->Release(), 1u);
}

}  // namespace
