// Lost surfaces: which surfaces another program's taking the display loses, what
// a lost surface answers, and what Restore and RestoreAllSurfaces bring back.
#include "Platform.h"

namespace {

// Picks how Make creates the surface under test; WindowedPrimary is also the one kind whose test
// opens in windowed mode.
enum class Kind { WindowedPrimary, FrontBuffer, BackBuffer, VideoOffscreen, SystemOffscreen, ManagedTexture };

struct LossCase {
    const char* name;
    Kind kind;
    // Whether the surface should answer DDERR_SURFACELOST after LoseSurfaces: true for the
    // primaries, the back buffer and video memory, false for system memory and managed textures.
    bool lost;
};

class LossTest : public PlatformTest, public ::testing::WithParamInterface<LossCase> {
protected:
    // Goes through dd4, so the test must have called an Open helper first. A failed creation is
    // recorded by the helper and comes back as null.
    IDirectDrawSurface4* Make(Kind kind) {
        switch (kind) {
        case Kind::WindowedPrimary: return Primary();
        case Kind::FrontBuffer: return FlipChain();
        case Kind::BackBuffer: {
            DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
            IDirectDrawSurface4* back = nullptr;
            // The front buffer's pointer is dropped here without a Release on purpose: releasing
            // it would destroy the chain and the returned back buffer with it.
            EXPECT_EQ(FlipChain()->GetAttachedSurface(&caps, &back), DD_OK);
            return back;
        }
        case Kind::VideoOffscreen: return Offscreen(32, 32, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY);
        case Kind::SystemOffscreen: return Offscreen(32, 32, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
        case Kind::ManagedTexture: return Texture(32, 32, kArgb8888);
        }
        return nullptr;
    }
};

TEST_P(LossTest, LostSurfacesRefuseUntilRestored) {
    const LossCase& c = GetParam();
    // The mode must be set before Make, because a flip chain can only be created in exclusive
    // mode.
    c.kind == Kind::WindowedPrimary ? OpenWindowed() : OpenFullScreen();
    IDirectDrawSurface4* surface = Make(c.kind);
    // Kept in system memory so that it survives the loss; a refused blit can then only come from
    // the surface under test.
    IDirectDrawSurface4* source = Offscreen(16, 16, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    Paint(surface, [](int, int) { return 0xFF123456u; });
    softdx::LoseSurfaces();

    // One expected answer serves IsLost, Blt in both directions and Lock.
    const HRESULT lost = c.lost ? DDERR_SURFACELOST : DD_OK;
    DDSURFACEDESC2 desc = Desc(0, 0);
    // On a surface that is not lost the next blit succeeds and overwrites x and y from 0 to 15, so
    // the check that contents are kept has to read a pixel beyond that.
    RECT small{0, 0, 16, 16};  // (20, 20) is outside it
    EXPECT_EQ(surface->IsLost(), lost);
    EXPECT_EQ(surface->Blt(&small, source, nullptr, DDBLT_WAIT, nullptr), lost);
    EXPECT_EQ(source->Blt(nullptr, surface, &small, DDBLT_WAIT, nullptr), lost) << "as a source too";
    HRESULT locked = surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    EXPECT_EQ(locked, lost);
    // A kept surface really is locked at this point, and has to be unlocked before it is captured
    // and locked again below.
    if (SUCCEEDED(locked)) surface->Unlock(nullptr);
    if (c.kind == Kind::FrontBuffer) {
        DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
        // Starts as a non-null dummy, never dereferenced, so that the null check after the call
        // proves GetAttachedSurface cleared it.
        IDirectDrawSurface4* back = reinterpret_cast<IDirectDrawSurface4*>(&caps);
        EXPECT_EQ(surface->GetAttachedSurface(&caps, &back), DDERR_SURFACELOST);
        EXPECT_EQ(back, nullptr);
        EXPECT_EQ(surface->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
    }
    if (!c.lost) {
        EXPECT_EQ(softdx::CaptureSurface(surface).at(20, 20), 0xFF123456u) << "contents are kept";
    }

    // Must succeed for the kept kinds too, where the surface under test has nothing to restore.
    EXPECT_EQ(dd4->RestoreAllSurfaces(), DD_OK);
    EXPECT_EQ(surface->IsLost(), DD_OK);
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
    // Restoring must leave surfaces that were never lost untouched. For the lost kinds only access
    // is checked, not what the pixels hold.
    if (!c.lost) {
        EXPECT_EQ(softdx::CaptureSurface(surface).at(20, 20), 0xFF123456u);
    }
}

// The name becomes the test's suffix, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Surfaces, LossTest,
                         ::testing::Values(LossCase{"WindowedPrimary", Kind::WindowedPrimary, true},
                                           LossCase{"FrontBuffer", Kind::FrontBuffer, true},
                                           LossCase{"BackBuffer", Kind::BackBuffer, true},
                                           LossCase{"VideoOffscreen", Kind::VideoOffscreen, true},
                                           LossCase{"SystemOffscreen", Kind::SystemOffscreen, false},
                                           LossCase{"ManagedTexture", Kind::ManagedTexture, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlatformTest, RestoreBringsBackOneSurfaceOrTheWholeChain) {
    OpenFullScreen();
    IDirectDrawSurface4* front = FlipChain();
    IDirectDrawSurface4* other = Offscreen(8, 8);
    DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
    softdx::LoseSurfaces();
    // Has to come before GetAttachedSurface, which a lost front buffer answers with
    // DDERR_SURFACELOST.
    EXPECT_EQ(front->Restore(), DD_OK);
    IDirectDrawSurface4* back = nullptr;
    ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
    EXPECT_EQ(back->IsLost(), DD_OK) << "the chain is restored with its front buffer";
    EXPECT_EQ(other->IsLost(), DDERR_SURFACELOST) << "other surfaces wait for their own Restore";
    EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
}

// Here the loss comes from the change of cooperative level alone, without LoseSurfaces. The first
// surface uses Offscreen's default caps, which name no memory, and is still expected to be lost.
TEST_F(PlatformTest, TakingExclusiveModeLosesVideoMemory) {
    OpenWindowed();
    IDirectDrawSurface4* video = Offscreen(8, 8);
    IDirectDrawSurface4* system = Offscreen(8, 8, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    ASSERT_EQ(dd4->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    EXPECT_EQ(video->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(system->IsLost(), DD_OK);
}

TEST_F(PlatformTest, DeviceStatesSurviveLoss) {
    OpenWindowed();
    IDirectDrawSurface4* target = Offscreen(8, 8);
    IDirect3DDevice3* device = Device(target);
    // Both values differ from Direct3D's defaults (D3DBLEND_ONE and D3DTFG_POINT), so a device
    // that fell back to its defaults would be noticed.
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR), D3D_OK);
    softdx::LoseSurfaces();
    ASSERT_EQ(target->Restore(), DD_OK);
    // Neither expected constant is 0, so a getter that fails and writes nothing fails the
    // comparison below.
    DWORD blend = 0, filter = 0;
    device->GetRenderState(D3DRENDERSTATE_SRCBLEND, &blend);
    device->GetTextureStageState(0, D3DTSS_MAGFILTER, &filter);
    EXPECT_EQ(blend, DWORD(D3DBLEND_SRCALPHA));
    EXPECT_EQ(filter, DWORD(D3DTFG_LINEAR));
}

}  // namespace
