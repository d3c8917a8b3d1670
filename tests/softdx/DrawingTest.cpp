// Drawing through the device as a program sees it: what the pixel-skipping host
// control leaves out, and when recorded work reaches the target (reads of the
// target, changes to what pending draws sample, loss, release), for every number
// of drawing threads.
#include "Platform.h"

#include <vector>

namespace {

class DrawingTest : public PlatformTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        softdx::SetThreadCount(GetParam());
    }
    void TearDown() override { softdx::SetThreadCount(0); }
    void SetUpDevice(int width = 200, int height = 100) {
        OpenWindowed();
        target = Offscreen(width, height);
        device = Device(target);
        ASSERT_EQ(d3d->CreateViewport(&viewport, nullptr), D3D_OK);
        ASSERT_EQ(device->AddViewport(viewport), D3D_OK);
        D3DVIEWPORT2 data{sizeof(D3DVIEWPORT2), 0, 0, DWORD(width), DWORD(height), -1.0f, 1.0f, 2.0f, 2.0f, 0.0f, 1.0f};
        ASSERT_EQ(viewport->SetViewport2(&data), D3D_OK);
    }
    void Clear(uint32_t colour) {
        D3DRECT all{{0}, {0}, {100000}, {100000}};
        ASSERT_EQ(viewport->Clear2(1, &all, D3DCLEAR_TARGET, colour, 0.0f, 0), D3D_OK);
    }
    // A clockwise solid quad (untextured) over [l, r) x [t, b).
    void Quad(float l, float t, float r, float b, uint32_t colour) { DrawQuad(device, l, t, r, b, colour); }
    // A textured quad, texture only, over [l, r) x [t, b) (blending off).
    void TexturedQuad(IDirectDrawSurface4* surface, float l, float t, float r, float b) {
        IDirect3DTexture2* texture = nullptr;
        ASSERT_EQ(surface->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture)), DD_OK);
        ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        Quad(l, t, r, b, 0xFFFFFFFF);
        ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
        texture->Release();
    }
    uint32_t At(int x, int y) { return softdx::CaptureSurface(target).at(x, y); }
    IDirectDrawSurface4* target = nullptr;
    IDirect3DDevice3* device = nullptr;
    IDirect3DViewport3* viewport = nullptr;
};

uint32_t Red(int, int) {
    return 0xFFFF0000u;
}
uint32_t Blue(int, int) {
    return 0xFF0000FFu;
}

TEST_P(DrawingTest, SkippingPixelsAcceptsEveryCallAndDrawsNothing) {
    SetUpDevice();
    Clear(0xFF112233);
    softdx::SetSkipPixels(true);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    Clear(0xFFFFFFFF);
    Quad(10, 10, 50, 50, 0xFFFF0000);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    softdx::SetSkipPixels(false);
    const softdx::Frame frame = softdx::CaptureSurface(target);
    for (auto [x, y] : {std::pair{0, 0}, {20, 20}, {199, 99}}) EXPECT_EQ(frame.at(x, y), 0xFF112233u) << x << "," << y;
    // Drawing again once the switch is off.
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    Quad(10, 10, 50, 50, 0xFFFF0000);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(softdx::CaptureSurface(target).at(20, 20), 0xFFFF0000u);
}

// What a program reads of the target mid-frame (Lock, a capture) holds every draw
// made before, and nothing waits for EndScene.
TEST_P(DrawingTest, ReadsOfTheTargetSeeEverythingDrawnBefore) {
    SetUpDevice();
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    Clear(0xFF000000);
    Quad(10, 10, 30, 30, 0xFF00FF00);
    DDSURFACEDESC2 desc = Desc(0, 0);
    ASSERT_EQ(target->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), D3D_OK);
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(desc.lpSurface) + 20 * desc.lPitch);
    EXPECT_EQ(row[20] & 0xFFFFFF, 0x00FF00u) << "Lock";
    row[21] = 0xFF123456;  // written by the program between two draws
    ASSERT_EQ(target->Unlock(nullptr), DD_OK);
    Quad(25, 10, 40, 30, 0xFF0000FF);
    EXPECT_EQ(At(21, 20), 0xFF123456u) << "a later draw must not run before the program's write";
    EXPECT_EQ(At(30, 20), 0xFF0000FFu) << "a capture before EndScene";
    EXPECT_EQ(At(24, 20), 0xFF00FF00u);
    Quad(0, 0, 5, 5, 0xFFFFFFFF);
    // A blit from the target reads it too.
    IDirectDrawSurface4* copy = Offscreen(200, 100, DDSCAPS_OFFSCREENPLAIN);
    ASSERT_EQ(copy->Blt(nullptr, target, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(softdx::CaptureSurface(copy).at(2, 2), 0xFFFFFFFFu) << "Blt from the target";
    ASSERT_EQ(device->EndScene(), D3D_OK);
    copy->Release();
}

// The glyph cache's case: a texture's cells change between two draws that sample
// it in one frame. Each draw shows the texture as it was when the draw was made.
TEST_P(DrawingTest, ATextureChangedBetweenDrawsIsSampledAsEachDrawSawIt) {
    SetUpDevice();
    IDirectDrawSurface4* atlas = Texture(8, 8, kArgb8888);
    Paint(atlas, Red);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    Clear(0xFF000000);
    TexturedQuad(atlas, 0, 0, 8, 8);
    Paint(atlas, Blue);  // Lock, write, Unlock
    TexturedQuad(atlas, 10, 0, 18, 8);
    // Blitting into a sampled texture changes it too.
    IDirectDrawSurface4* green = Offscreen(8, 8, DDSCAPS_OFFSCREENPLAIN);
    Paint(green, [](int, int) { return 0xFF00FF00u; });
    TexturedQuad(atlas, 20, 0, 28, 8);
    ASSERT_EQ(atlas->Blt(nullptr, green, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    TexturedQuad(atlas, 30, 0, 38, 8);
    // And a texture released while a draw still samples it was sampled before it went.
    TexturedQuad(atlas, 40, 0, 48, 8);
    EXPECT_EQ(atlas->Release(), 0u);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(At(4, 4), 0xFFFF0000u);
    EXPECT_EQ(At(14, 4), 0xFF0000FFu);
    EXPECT_EQ(At(24, 4), 0xFF0000FFu);
    EXPECT_EQ(At(34, 4), 0xFF00FF00u);
    EXPECT_EQ(At(44, 4), 0xFF00FF00u);
    green->Release();
}

// Pictures of one format and shape share a shader that only swaps its texels: each
// draw of a run that changes textures at every draw shows its own texture's texels,
// also around one of another shape.
TEST_P(DrawingTest, TexturesChangedAtEveryDrawAreEachSampled) {
    SetUpDevice();
    IDirectDrawSurface4* red = Texture(8, 8, kArgb8888);
    IDirectDrawSurface4* blue = Texture(8, 8, kArgb8888);
    IDirectDrawSurface4* other = Texture(16, 8, kArgb8888);
    Paint(red, Red);
    Paint(blue, Blue);
    Paint(other, [](int, int) { return 0xFF00FF00u; });
    IDirectDrawSurface4* order[] = {red, blue, red, other, blue, red};
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    Clear(0xFF000000);
    for (int i = 0; i < 6; ++i) {
        IDirect3DTexture2* texture = nullptr;
        ASSERT_EQ(order[i]->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture)), DD_OK);
        ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
        Quad(float(10 * i), 0, float(10 * i + 8), 8, 0xFFFFFFFF);
        texture->Release();
    }
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    const uint32_t expected[] = {0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFF0000u};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(At(10 * i + 4, 4), expected[i]) << "draw " << i;
    for (IDirectDrawSurface4* t : {red, blue, other}) t->Release();
}

// The device keeps the state it built for a draw until a state call: each kind of
// call between two draws reaches the second one, and a released bound texture is
// no longer sampled.
TEST_P(DrawingTest, EveryStateCallBetweenTwoDrawsReachesTheSecond) {
    SetUpDevice();
    IDirectDrawSurface4* red = Texture(8, 8, kArgb8888);
    IDirectDrawSurface4* blue = Texture(8, 8, kArgb8888);
    Paint(red, Red);
    Paint(blue, Blue);
    IDirect3DTexture2 *redTexture = nullptr, *blueTexture = nullptr;
    ASSERT_EQ(red->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&redTexture)), DD_OK);
    ASSERT_EQ(blue->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&blueTexture)), DD_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    Clear(0xFF000000);
    Quad(0, 0, 8, 8, 0xFF00FF00);  // untextured: the diffuse colour
    ASSERT_EQ(device->SetTexture(0, redTexture), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    Quad(10, 0, 18, 8, 0xFF00FF00);
    ASSERT_EQ(device->SetTexture(0, blueTexture), D3D_OK);
    Quad(20, 0, 28, 8, 0xFF00FF00);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
    Quad(30, 0, 38, 8, 0xFFFFFF00);
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE), D3D_OK);
    Quad(30, 0, 38, 8, 0xFF0000FF);  // added to the yellow
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    Quad(40, 0, 48, 8, 0xFF00FF00);
    blueTexture->Release();
    EXPECT_EQ(blue->Release(), 0u);  // unbound as it goes
    Quad(50, 0, 58, 8, 0xFF00FF00);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(At(4, 4), 0xFF00FF00u);
    EXPECT_EQ(At(14, 4), 0xFFFF0000u) << "SetTexture with SetTextureStageState";
    EXPECT_EQ(At(24, 4), 0xFF0000FFu) << "SetTexture alone";
    EXPECT_EQ(At(34, 4), 0xFFFFFFFFu) << "SetTextureStageState, then SetRenderState";
    EXPECT_EQ(At(44, 4), 0xFF0000FFu) << "back to the texture";
    EXPECT_EQ(At(54, 4), 0xFF00FF00u) << "a released texture is no longer sampled";
    EXPECT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    redTexture->Release();
    red->Release();
}

// Loss, restore, flips and the release of the device settle what is pending first.
TEST_P(DrawingTest, LossFlipAndReleaseDrawWhatWasRecordedFirst) {
    OpenFullScreen();
    IDirectDrawSurface4* front = FlipChain();
    DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
    ASSERT_EQ(front->GetAttachedSurface(&caps, &target), DD_OK);
    device = Device(target);
    ASSERT_EQ(d3d->CreateViewport(&viewport, nullptr), D3D_OK);
    ASSERT_EQ(device->AddViewport(viewport), D3D_OK);
    D3DVIEWPORT2 data{sizeof(D3DVIEWPORT2), 0, 0, 1024, 768, -1.0f, 1.0f, 2.0f, 2.0f, 0.0f, 1.0f};
    ASSERT_EQ(viewport->SetViewport2(&data), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    Clear(0xFF000000);
    Quad(100, 100, 300, 200, 0xFFFFFF00);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(softdx::CaptureScreen().at(150, 150), 0xFFFFFF00u) << "the flipped frame";

    // Drawn, then lost: on restore the surface holds the restored colour, and
    // the draw made before the loss never lands on it afterwards.
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    Quad(0, 0, 50, 50, 0xFF00FFFF);
    softdx::LoseSurfaces();
    ASSERT_EQ(dd4->RestoreAllSurfaces(), DD_OK);
    const uint32_t restored = At(10, 10);
    EXPECT_NE(restored, 0xFF00FFFFu);
    EXPECT_EQ(At(400, 400), restored);
    Quad(0, 0, 50, 50, 0xFF00FFFF);
    ASSERT_EQ(device->EndScene(), D3D_OK);

    // Released with a draw pending: the draw is made.
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    Quad(500, 500, 600, 600, 0xFFFF00FF);
    viewport->Release();
    EXPECT_EQ(device->Release(), 0u);
    device = nullptr;
    EXPECT_EQ(At(550, 550), 0xFFFF00FFu);
    EXPECT_EQ(At(10, 10), 0xFF00FFFFu);
    target->Release();
    EXPECT_EQ(front->Release(), 0u);
}

// A texture that is also a render target: a draw that sampled it before it was
// drawn into shows it as it was, even when the drawing into it (enough to hand
// its own batches to the threads) is drawn before the sampling draw is.
TEST_P(DrawingTest, ATextureDrawnIntoIsSampledAsTheEarlierDrawSawIt) {
    SetUpDevice();
    DDSURFACEDESC2 desc =
        Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT, DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE, 16, 16);
    desc.ddpfPixelFormat = kArgb8888;
    IDirectDrawSurface4* canvas = nullptr;
    ASSERT_EQ(Create(desc, &canvas), DD_OK);
    Paint(canvas, Red);
    IDirect3DDevice3* painter = Device(canvas);
    ASSERT_NE(painter, nullptr);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    Clear(0xFF000000);
    TexturedQuad(canvas, 0, 0, 16, 16);  // recorded, not yet drawn
    ASSERT_EQ(painter->BeginScene(), D3D_OK);
    for (int i = 0; i < 3000; ++i) {
        D3DTLVERTEX q[4] = {};
        const float c[4][2] = {{0, 0}, {16, 0}, {0, 16}, {16, 16}};
        for (int k = 0; k < 4; ++k) q[k].sx = c[k][0], q[k].sy = c[k][1], q[k].rhw = 1, q[k].color = 0xFF0000FF;
        ASSERT_EQ(painter->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, 0), D3D_OK);
    }
    ASSERT_EQ(painter->EndScene(), D3D_OK);
    EXPECT_EQ(softdx::CaptureSurface(canvas).at(8, 8), 0xFF0000FFu);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(At(8, 8), 0xFFFF0000u) << "the earlier draw sampled the canvas before it was painted blue";
    EXPECT_EQ(painter->Release(), 0u);
    canvas->Release();
}

INSTANTIATE_TEST_SUITE_P(Threads, DrawingTest, ::testing::Values(1, 2, 8),
                         [](const ::testing::TestParamInfo<int>& p) { return std::to_string(p.param); });

}  // namespace
