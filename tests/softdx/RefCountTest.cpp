// Reference counts and live objects: the counts Release reports along the
// module's own open and close, and who holds whom (device -> render target,
// surface -> clipper, chain -> back buffer, every face -> one shared count).
#include "Platform.h"

namespace {

struct Teardown {
    const char* name;
    bool fullScreen;
};

class RefCountTest : public PlatformTest, public ::testing::WithParamInterface<Teardown> {};

// Open as the module does, then close in its fixed order: the device and the
// DirectDraw object must report 0, and nothing may be left alive.
TEST_P(RefCountTest, ModuleCloseOrderFreesEverything) {
    const bool fullScreen = GetParam().fullScreen;
    ASSERT_EQ(softdx::LiveObjectCount(), 0);
    fullScreen ? OpenFullScreen() : OpenWindowed();
    IDirectDrawSurface4 *primary = nullptr, *back = nullptr;
    if (fullScreen) {
        primary = FlipChain();
        DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
        ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
    } else {
        primary = Primary();
        back = Offscreen(320, 240);
        IDirectDrawClipper* clipper = nullptr;
        ASSERT_EQ(dd4->CreateClipper(0, &clipper, nullptr), DD_OK);
        ASSERT_EQ(clipper->SetHWnd(0, window), DD_OK);
        ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
        EXPECT_EQ(clipper->Release(), 1u) << "the primary holds the clipper";
    }
    IDirect3DDevice3* device = Device(back);
    IDirect3DViewport3* viewport = nullptr;
    ASSERT_EQ(d3d->CreateViewport(&viewport, nullptr), D3D_OK);
    ASSERT_EQ(device->AddViewport(viewport), D3D_OK);
    ASSERT_EQ(device->SetCurrentViewport(viewport), D3D_OK);
    // A texture made and freed in between leaves nothing behind.
    IDirectDrawSurface4* surface = Texture(16, 16, kArgb8888);
    IDirect3DTexture2* texture = nullptr;
    ASSERT_EQ(surface->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture)), DD_OK);
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    EXPECT_EQ(texture->Release(), 1u);
    EXPECT_EQ(surface->Release(), 0u);

    EXPECT_EQ(viewport->Release(), 2u) << "AddViewport and SetCurrentViewport hold it";
    EXPECT_EQ(d3d->Release(), 4u);
    EXPECT_EQ(back->Release(), 1u) << "the device holds its render target";
    EXPECT_EQ(primary->Release(), 0u);
    EXPECT_EQ(dd4->Release(), 2u) << "the object itself and the back buffer";
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(dd->Release(), 0u);
    EXPECT_EQ(softdx::LiveObjectCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, RefCountTest,
                         ::testing::Values(Teardown{"Windowed", false}, Teardown{"FullScreen", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlatformTest, FacesShareOneCount) {
    OpenWindowed();
    EXPECT_EQ(softdx::LiveObjectCount(), 1);
    EXPECT_EQ(dd->AddRef(), 4u);
    EXPECT_EQ(d3d->Release(), 3u);
    EXPECT_EQ(dd4->Release(), 2u);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(d3d->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(unknown, static_cast<IUnknown*>(dd)) << "IUnknown is the IDirectDraw face";
    EXPECT_EQ(unknown->Release(), 2u);
    void* none = &none;
    EXPECT_EQ(dd->QueryInterface(IID_IDirectDrawSurface4, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(dd->Release(), 1u);
    EXPECT_EQ(dd->Release(), 0u);
    EXPECT_EQ(softdx::LiveObjectCount(), 0);
}

TEST_F(PlatformTest, GettersAddAReferenceToWhatTheyReturn) {
    OpenWindowed();
    IDirectDrawSurface4* target = Offscreen(32, 32);
    IDirect3DDevice3* device = Device(target);
    IDirect3DViewport3* viewport = nullptr;
    ASSERT_EQ(d3d->CreateViewport(&viewport, nullptr), D3D_OK);
    ASSERT_EQ(device->AddViewport(viewport), D3D_OK);
    ASSERT_EQ(device->SetCurrentViewport(viewport), D3D_OK);
    IDirectDrawSurface4* surface = Texture(8, 8, kArgb8888);
    IDirect3DTexture2* texture = nullptr;
    ASSERT_EQ(surface->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture)), DD_OK);
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);

    IDirectDrawSurface4* gotTarget = nullptr;
    IDirect3DViewport3* gotViewport = nullptr;
    IDirect3DTexture2* gotTexture = nullptr;
    IDirect3D3* gotD3D = nullptr;
    ASSERT_EQ(device->GetRenderTarget(&gotTarget), D3D_OK);
    ASSERT_EQ(device->GetCurrentViewport(&gotViewport), D3D_OK);
    ASSERT_EQ(device->GetTexture(0, &gotTexture), D3D_OK);
    ASSERT_EQ(device->GetDirect3D(&gotD3D), D3D_OK);
    EXPECT_EQ(gotTarget, target);
    EXPECT_EQ(gotTexture, texture);
    EXPECT_EQ(gotD3D, d3d);
    EXPECT_EQ(gotTarget->Release(), 2u);    // the caller and the device
    EXPECT_EQ(gotViewport->Release(), 3u);  // the caller, AddViewport, SetCurrentViewport
    EXPECT_EQ(gotTexture->Release(), 2u);   // SetTexture holds none: the surface and its texture face
    EXPECT_EQ(gotD3D->Release(), 5u);       // three faces and two surfaces

    // A texture freed while bound is unbound, not left dangling.
    texture->Release();
    EXPECT_EQ(surface->Release(), 0u);
    ASSERT_EQ(device->GetTexture(0, &gotTexture), D3D_OK);
    EXPECT_EQ(gotTexture, nullptr);
}

TEST_F(PlatformTest, FrontBufferTakesItsChainUnlessTheBackBufferIsHeld) {
    OpenFullScreen();
    IDirectDrawSurface4* front = FlipChain();
    EXPECT_EQ(softdx::LiveObjectCount(), 3);
    DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
    IDirectDrawSurface4* back = nullptr;
    ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
    EXPECT_EQ(back->Release(), 0u);
    EXPECT_EQ(softdx::LiveObjectCount(), 3) << "the chain still owns its back buffer";
    EXPECT_EQ(front->Release(), 0u);
    EXPECT_EQ(softdx::LiveObjectCount(), 1);

    // Held by a device, the back buffer outlives the front buffer.
    front = FlipChain();
    ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
    IDirect3DDevice3* device = Device(back);
    back->Release();
    EXPECT_EQ(front->Release(), 0u);
    EXPECT_EQ(softdx::LiveObjectCount(), 3);
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(softdx::LiveObjectCount(), 1);
}

TEST_F(PlatformTest, SurfaceHoldsItsClipper) {
    OpenWindowed();
    IDirectDrawSurface4* primary = Primary();
    IDirectDrawClipper *first = nullptr, *second = nullptr, *got = nullptr;
    ASSERT_EQ(dd4->CreateClipper(0, &first, nullptr), DD_OK);
    ASSERT_EQ(dd4->CreateClipper(0, &second, nullptr), DD_OK);
    ASSERT_EQ(primary->SetClipper(first), DD_OK);
    ASSERT_EQ(primary->SetClipper(second), DD_OK);
    EXPECT_EQ(first->Release(), 0u) << "replacing a clipper lets go of the old one";
    ASSERT_EQ(primary->GetClipper(&got), DD_OK);
    EXPECT_EQ(got, second);
    EXPECT_EQ(got->Release(), 2u);
    EXPECT_EQ(second->Release(), 1u);
    EXPECT_EQ(softdx::LiveObjectCount(), 3);
    EXPECT_EQ(primary->Release(), 0u);
    EXPECT_EQ(softdx::LiveObjectCount(), 1) << "the clipper goes with its surface";
}

TEST_F(PlatformTest, ResetPlatformStartsAFreshMachine) {
    OpenWindowed();
    Primary();
    softdx::EnableTrace(true);
    softdx::FailCall("DirectDrawCreate", DDERR_GENERIC);
    softdx::ResetPlatform();
    EXPECT_EQ(softdx::LiveObjectCount(), 0);
    EXPECT_TRUE(softdx::Trace().empty());
    IDirectDraw* again = nullptr;
    EXPECT_EQ(DirectDrawCreate(nullptr, &again, nullptr), DD_OK) << "faults are cleared";
    EXPECT_TRUE(softdx::Trace().empty()) << "tracing is off";
    EXPECT_EQ(again->Release(), 0u);
}

}  // namespace
