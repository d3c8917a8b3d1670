// The call trace and fault injection: every call the platform answers, with the
// object it was called on, its named arguments and its result; a failed call
// returns the injected result and changes nothing.
#include "Platform.h"

#include <cmath>

namespace {

// Drives the softdx platform through the PlatformTest helpers, then compares what softdx::Trace()
// recorded with the calls made. SetUp switches the trace on before a test opens its window, so
// even DirectDrawCreate is on record. The trace is one growing list that tests read by index;
// ClearTrace drops the preparation calls where only later ones matter. FailCall arms a fault for a
// method by its traced name, and the last test checks return values, out parameters and the
// live-object count around it.
class TraceTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        softdx::EnableTrace(true);
    }
    // A free function has no object, so its entry has nothing after the @, as in "GetClientRect@ =
    // 1". Arguments are left out here and checked through arg() or text().
    static std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (const softdx::TraceCall& call : softdx::Trace())
            lines.push_back(call.method + "@" + call.object + " = " + std::to_string(call.result));
        return lines;
    }
};

TEST_F(TraceTest, RecordsCallsInOrderWithObjectAndResult) {
    OpenWindowed();
    IDirectDrawSurface4* primary = Primary();
    IDirectDrawSurface4* back = Offscreen(64, 32);
    RECT client{};
    GetClientRect(window, &client);
    primary->Release();
    back->Release();
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "DirectDrawCreate@ = 0", "IDirectDraw::QueryInterface@ddraw = 0",
                           "IDirectDraw4::QueryInterface@ddraw4 = 0", "IDirectDraw4::SetCooperativeLevel@ddraw4 = 0",
                           "IDirectDraw4::CreateSurface@ddraw4 = 0", "IDirectDraw4::CreateSurface@ddraw4 = 0",
                           "GetClientRect@ = 1", "IDirectDrawSurface4::Release@primary = 0",
                           "IDirectDrawSurface4::Release@backbuffer = 0"}));
    // Entry 5 is the second CreateSurface, the 64x32 offscreen one; entry 4 made the primary.
    const softdx::TraceCall& create = softdx::Trace()[5];
    EXPECT_EQ(create.arg("dwSize"), double(sizeof(DDSURFACEDESC2)));
    EXPECT_EQ(create.arg("dwFlags"), DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT);
    EXPECT_EQ(create.arg("dwWidth"), 64);
    EXPECT_EQ(create.arg("dwHeight"), 32);
    EXPECT_EQ(create.arg("ddsCaps.dwCaps"), DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
    // An argument that was not recorded reads as NaN, so it cannot be mistaken for a recorded 0.
    EXPECT_TRUE(std::isnan(create.arg("absent")));
    EXPECT_EQ(softdx::Trace()[3].arg("flags"), DDSCL_NORMAL | DDSCL_FPUSETUP);
    // Entry 1 is the QueryInterface from ddraw to ddraw4; the interface id is recorded by its
    // Data1 field alone.
    EXPECT_EQ(softdx::Trace()[1].arg("iid"), IID_IDirectDraw4.Data1);
}

TEST_F(TraceTest, RecordsTheArgumentsOfDrawingCalls) {
    OpenWindowed();
    IDirectDrawSurface4* primary = Primary();
    IDirectDrawSurface4* back = Offscreen(64, 32);
    IDirect3DDevice3* device = Device(back);
    IDirect3DViewport3* viewport = nullptr;
    d3d->CreateViewport(&viewport, nullptr);
    device->AddViewport(viewport);
    // Eleven fields of four bytes each give the dwSize=44 expected below.
    D3DVIEWPORT2 data{sizeof(D3DVIEWPORT2), 0, 0, 64, 32, -1.0f, 1.0f, 2.0f, 2.0f, 0.0f, 1.0f};
    // Drops everything recorded while building the device, so index 0 is SetViewport2.
    softdx::ClearTrace();
    viewport->SetViewport2(&data);
    // Each coordinate of D3DRECT is a union, hence the inner braces.
    D3DRECT rect{{1}, {2}, {30}, {40}};
    viewport->Clear2(1, &rect, D3DCLEAR_TARGET, 0xFF102030, 0.0f, 0);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    device->BeginScene();
    D3DTLVERTEX v[4] = {};
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, D3DDP_WAIT | D3DDP_DONOTLIGHT);
    RECT dest{100, 50, 164, 82};
    primary->Blt(&dest, back, nullptr, DDBLT_WAIT, nullptr);

    const auto& t = softdx::Trace();
    // The calls from SetViewport2 to Blt; entry 4 is BeginScene, whose text is not compared.
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t[0].text(),
              "IDirect3DViewport3::SetViewport2(dwSize=44, dwX=0, dwY=0, dwWidth=64, dwHeight=32, dvClipX=-1, "
              "dvClipY=1, dvClipWidth=2, dvClipHeight=2, dvMinZ=0, dvMaxZ=1) = 0");
    // Values print in decimal: 0xFF102030 is 4279246896.
    EXPECT_EQ(t[1].text(),
              "IDirect3DViewport3::Clear2(count=1, x1=1, y1=2, x2=30, y2=40, flags=1, color=4279246896, "
              "z=0, stencil=0) = 0");
    EXPECT_EQ(t[2].text(), "IDirect3DDevice3::SetRenderState(state=27, value=1) = 0");
    EXPECT_EQ(t[3].text(), "IDirect3DDevice3::SetTextureStageState(stage=0, state=17, value=2) = 0");
    // 452 is 0x1C4, the D3DFVF_TLVERTEX bits, and 17 is D3DDP_WAIT (1) plus D3DDP_DONOTLIGHT (16).
    EXPECT_EQ(t[5].text(), "IDirect3DDevice3::DrawPrimitive(type=5, fvf=452, count=4, flags=17) = 0");
    EXPECT_EQ(t[6].text(),
              "IDirectDrawSurface4::Blt(dest.left=100, dest.top=50, dest.right=164, dest.bottom=82, "
              "source=1, flags=16777216) = 0");
    // text() leaves the object out, so the Blt target needs its own check.
    EXPECT_EQ(t[6].object, "primary");
}

TEST_F(TraceTest, ReferenceCallsRecordTheNewCount) {
    OpenWindowed();
    softdx::ClearTrace();
    dd->AddRef();
    d3d->Release();
    ASSERT_EQ(softdx::Trace().size(), 2u);
    // AddRef through dd gives 4 and Release through d3d then gives 3, as with one count behind
    // both interfaces.
    EXPECT_EQ(softdx::Trace()[0].text(), "IDirectDraw::AddRef() = 4");
    EXPECT_EQ(softdx::Trace()[1].text(), "IDirect3D3::Release() = 3");
    softdx::EnableTrace(false);
    dd->AddRef();
    // Switching the trace off keeps the two earlier entries and adds none for the AddRef just
    // made.
    EXPECT_EQ(softdx::Trace().size(), 2u);
}

TEST_F(TraceTest, FailedCallReturnsTheFaultAndChangesNothing) {
    OpenWindowed();
    // The 2 lets the next CreateSurface through and fails the one after it.
    softdx::FailCall("IDirectDraw4::CreateSurface", DDERR_OUTOFVIDEOMEMORY, 2);
    const int live = softdx::LiveObjectCount();
    int sentinel = 0;
    // The sentinel address is only compared, never dereferenced; a failed call that wrote even a
    // null to its out pointer would be noticed.
    IDirectDrawSurface4 *first = nullptr, *second = reinterpret_cast<IDirectDrawSurface4*>(&sentinel), *third = nullptr;
    DDSURFACEDESC2 desc = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN, 8, 8);
    EXPECT_EQ(dd4->CreateSurface(&desc, &first, nullptr), DD_OK);
    EXPECT_EQ(dd4->CreateSurface(&desc, &second, nullptr), DDERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(second, reinterpret_cast<IDirectDrawSurface4*>(&sentinel)) << "as a refused surface, left as it was";
    EXPECT_EQ(softdx::LiveObjectCount(), live + 1);
    EXPECT_EQ(dd4->CreateSurface(&desc, &third, nullptr), DD_OK) << "a fault fires once";
    EXPECT_EQ(softdx::Trace().back().result, DD_OK);
    // The third call succeeded after the failed one, so the failure is the last entry but one.
    EXPECT_EQ(softdx::Trace()[softdx::Trace().size() - 2].result, DDERR_OUTOFVIDEOMEMORY) << "failed calls are traced";

    // Any method by its traced name, free functions and Release included.
    softdx::FailCall("GetClientRect", FALSE);
    softdx::FailCall("IDirectDrawSurface4::Release", 7);
    // A working GetClientRect would overwrite all four values, so a -1 left in place shows that
    // nothing was written.
    RECT client{-1, -1, -1, -1};
    EXPECT_FALSE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, -1);
    // 7 is the injected result, not a count: the real Release below returns 0, so only one
    // reference was held.
    EXPECT_EQ(first->Release(), 7u);
    EXPECT_EQ(softdx::LiveObjectCount(), live + 2) << "the faulted Release released nothing";
    EXPECT_EQ(first->Release(), 0u);

    softdx::FailCall("IDirect3DDevice3::BeginScene", D3DERR_SCENE_IN_SCENE);
    // The BeginScene fault has not fired yet; clearing must disarm it, or the call below would
    // return D3DERR_SCENE_IN_SCENE.
    softdx::ClearFaults();
    IDirect3DDevice3* device = Device(Offscreen(8, 8));
    EXPECT_EQ(device->BeginScene(), D3D_OK);
}

}  // namespace
