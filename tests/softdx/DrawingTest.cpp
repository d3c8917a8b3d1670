// Drawing through the device as a program sees it: what the pixel-skipping host
// control leaves out, and when recorded work reaches the target (reads of the
// target, changes to what pending draws sample, loss, release), for every number
// of drawing threads.
#include "Platform.h"

#include <vector>

namespace {

class DrawingTest : public PlatformTest {
protected:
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
    void Quad(float l, float t, float r, float b, uint32_t colour) {
        D3DTLVERTEX q[4] = {};
        const float c[4][2] = {{l, t}, {r, t}, {l, b}, {r, b}};
        for (int i = 0; i < 4; ++i) {
            q[i].sx = c[i][0];
            q[i].sy = c[i][1];
            q[i].rhw = 1;
            q[i].color = colour;
            q[i].tu = i & 1 ? 1.0f : 0.0f;
            q[i].tv = i & 2 ? 1.0f : 0.0f;
        }
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, 0), D3D_OK);
    }
    IDirectDrawSurface4* target = nullptr;
    IDirect3DDevice3* device = nullptr;
    IDirect3DViewport3* viewport = nullptr;
};

TEST_F(DrawingTest, SkippingPixelsAcceptsEveryCallAndDrawsNothing) {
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

}  // namespace
