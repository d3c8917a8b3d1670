// Reference counts and live objects: the counts Release reports along the
// module's own open and close, and who holds whom (device -> render target,
// surface -> clipper, chain -> back buffer, every face -> one shared count), and
// what is left of a device whose render target died with its flip chain.
#include "Platform.h"

namespace {

struct Teardown {
    const char* name;
    bool fullScreen;
};

class RefCountTest : public PlatformTest, public ::testing::WithParamInterface<Teardown> {};

// Open as the module does, then close in its fixed order (the device before the
// surfaces): the device and the DirectDraw object must report 0, and nothing may
// be left alive.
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
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(back->Release(), 0u);
    EXPECT_EQ(softdx::LiveObjectCount(), 3) << "the DirectDraw object, the primary and its clipper or the chain's "
                                               "back buffer, which goes with the front buffer";
    EXPECT_EQ(primary->Release(), 0u);
    EXPECT_EQ(dd4->Release(), 1u) << "only the IDirectDraw face is left";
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

// Releasing the front buffer destroys the whole chain, even a back buffer that
// a device renders into or that the caller still holds.
TEST_F(PlatformTest, FrontBufferTakesItsWholeChain) {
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

    front = FlipChain();
    ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
    ASSERT_NE(Device(back), nullptr);
    EXPECT_EQ(front->Release(), 0u);
    EXPECT_EQ(softdx::LiveObjectCount(), 2) << "the DirectDraw object and the device; no surface";
    EXPECT_EQ(dd4->Release(), 2u) << "the dead back buffer no longer holds the DirectDraw object";
    EXPECT_EQ(softdx::CaptureSurface(back).width, 0) << "the back buffer is no surface any more";

    // The broken device cannot be released; a new machine frees it.
    softdx::ResetPlatform();
    EXPECT_EQ(softdx::LiveObjectCount(), 0);
}

// After the chain died under them, the device that rendered into its back buffer
// and the caller's own back-buffer pointer are dead: the next call on either
// aborts with what happened (the real platform crashes there). So a program that
// releases the front buffer before the device or the back buffer, at close or
// before rebuilding after a loss, crashes: the device goes first, then the back
// buffer, then the front buffer.
struct DeadChainCall {
    const char* name;
    void (*call)(IDirect3DDevice3* device, IDirect3DViewport3* viewport, IDirectDrawSurface4* back);
    const char* message;
};

const DeadChainCall kDeadChainCalls[] = {
    {"DeviceRelease", [](IDirect3DDevice3* d, IDirect3DViewport3*, IDirectDrawSurface4*) { d->Release(); },
     "IDirect3DDevice3::Release on a device whose render target was destroyed with its flip chain"},
    {"DeviceBeginScene", [](IDirect3DDevice3* d, IDirect3DViewport3*, IDirectDrawSurface4*) { d->BeginScene(); },
     "IDirect3DDevice3::BeginScene on a device whose render target was destroyed"},
    {"ViewportClear",
     [](IDirect3DDevice3*, IDirect3DViewport3* v, IDirectDrawSurface4*) {
         D3DRECT all{0, 0, 16, 16};
         v->Clear2(1, &all, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0);
     },
     "IDirect3DViewport3::Clear2 on a device whose render target was destroyed"},
    {"BackBufferRelease", [](IDirect3DDevice3*, IDirect3DViewport3*, IDirectDrawSurface4* b) { b->Release(); },
     "IDirectDrawSurface4::Release on a back buffer destroyed with its flip chain"},
};

class DeadChainDeathTest : public PlatformTest, public ::testing::WithParamInterface<DeadChainCall> {};

TEST_P(DeadChainDeathTest, NextCallAbortsWithWhatHappened) {
    OpenFullScreen();
    IDirectDrawSurface4* front = FlipChain();
    DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
    IDirectDrawSurface4* back = nullptr;
    ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
    IDirect3DDevice3* device = Device(back);
    IDirect3DViewport3* viewport = nullptr;
    ASSERT_EQ(d3d->CreateViewport(&viewport, nullptr), D3D_OK);
    ASSERT_EQ(device->AddViewport(viewport), D3D_OK);
    D3DVIEWPORT2 data{};
    data.dwSize = sizeof data;
    data.dwWidth = data.dwHeight = 16;
    ASSERT_EQ(viewport->SetViewport2(&data), D3D_OK);
    ASSERT_EQ(front->Release(), 0u);
    EXPECT_DEATH(GetParam().call(device, viewport, back), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Calls, DeadChainDeathTest, ::testing::ValuesIn(kDeadChainCalls),
                         [](const auto& info) { return std::string(info.param.name); });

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
