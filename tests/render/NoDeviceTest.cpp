// Drawing while no device exists (before an open, after Close, after a restore
// that lost the device): primitives report E_FAIL, pictures and texture
// rectangles draw nothing, the smooth-filter switch only stores its flag, and
// nothing touches the missing device.
#include "DrawHarness.h"

#include "device/DeviceState.h"
#include "image/HandleTable.h"
#include "image/Texture.h"
#include "render/DrawTextureRect.h"

namespace {

// Every drawing call once; the primitives' results are returned in order.
std::vector<HRESULT> DrawEverything(IDisplay* display, int32_t picture) {
    FloatPoint points[3] = {{0, 0}, {10, 0}, {0, 10}};
    const uint32_t colour = 0xFFFFFFFF;
    display->DrawPicture(0, 0, picture, 0, 0xFFFFFFFF);
    display->DrawPicture(0, 0, picture, DRAW_ROTATE | DRAW_ADDITIVE, 0x80FFFFFF);
    if (Texture* texture = TextureTable.Find(1)) DrawTextureRect(*texture, 0, 0, 8, 8, 0, 0, 8, 8, 0xFFFFFFFF);
    return {display->DrawPoint(1, 1, colour),        display->DrawLine(0, 0, 5, 5, colour),
            display->DrawPolygon(3, points, colour), display->FillPolygon(3, points, colour),
            display->FillRect(0, 0, 5, 5, colour),   display->DrawRect(0, 0, 5, 5, colour)};
}

const std::vector<HRESULT> kAllFailed(6, E_FAIL);

class NoDeviceTest : public DrawTest {};

TEST_F(NoDeviceTest, BeforeAnOpen) {
    Shutdown();
    IDisplay* closed = CreateDisplayDXD3D();
    softdx::ClearTrace();
    softdx::EnableTrace(true);
    EXPECT_EQ(DrawEverything(closed, 1), kAllFailed);
    EXPECT_TRUE(closed->SetSmoothFilter(true));
    EXPECT_TRUE(softdx::Trace().empty());
    softdx::EnableTrace(false);
    // The flag was stored: once a device exists, switching back reaches it.
    HWND other = softdx::CreateHostWindow(0, 0, 640, 480);
    ASSERT_EQ(closed->OpenWindowed(other, 0), 0);
    softdx::ClearTrace();
    softdx::EnableTrace(true);
    EXPECT_TRUE(closed->SetSmoothFilter(false));
    EXPECT_EQ(Count("IDirect3DDevice3::SetTextureStageState"), 2);
    softdx::EnableTrace(false);
    closed->Close();
    DestroyDisplayDXD3D(closed);
}

TEST_F(NoDeviceTest, AfterClose) {
    ImagePtr image = MakeImage32(16, 16, Distinct);
    const int32_t picture = display->CreatePicture(image.get());
    ASSERT_EQ(display->Close(), 0);
    softdx::ClearTrace();
    softdx::EnableTrace(true);
    EXPECT_EQ(DrawEverything(display, picture), kAllFailed);
    EXPECT_TRUE(display->SetSmoothFilter(true));
    EXPECT_TRUE(softdx::Trace().empty());
    softdx::EnableTrace(false);
}

TEST_F(NoDeviceTest, AfterARestoreThatLostTheDevice) {
    ImagePtr image = MakeImage32(16, 16, Distinct);
    const int32_t picture = display->CreatePicture(image.get());
    const int32_t atlas = CreateTexture(64, 64, IMAGE_ARGB4444);
    ASSERT_EQ(display->BeginScreen(), 0);
    display->DrawPicture(0, 0, picture, 0, 0xFFFFFFFF);
    ASSERT_EQ(display->EndScreen(), 0);
    // The restore fails in its device step: surfaces come back, the device does not.
    softdx::LoseSurfaces();
    softdx::FailCall("IDirect3D3::CreateDevice", E_FAIL, 1);
    softdx::FailCall("IDirect3D3::CreateDevice", E_FAIL, 2);
    ASSERT_EQ(display->BeginScreen(), E_FAIL);
    ASSERT_EQ(DeviceRecord.dx.device, nullptr);
    // The pictures and textures still exist; drawing them draws nothing.
    EXPECT_NE(TextureTable.Find(atlas), nullptr);
    EXPECT_EQ(display->GetPictureWidth(picture), 16);
    EXPECT_EQ(DrawEverything(display, picture), kAllFailed);
    EXPECT_TRUE(display->SetSmoothFilter(true));
    // Close still releases everything (checked by TearDown).
    std::unique_ptr<Texture> texture(TextureTable.Remove(atlas));
    ReleaseTexture(*texture);
}

}  // namespace
