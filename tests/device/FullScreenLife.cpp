// Full screen through its whole life, with a picture (a texture of the device) on
// the screen: open, draw, close and open again; lose the primary and draw on.
// Why the device goes before the flip chain's surfaces at close and at restore is
// softdx's DeadChainDeathTest.
#include "DeviceFixture.h"

#include "device/DeviceState.h"

namespace {

constexpr uint32_t kClearColor = 0xFF203040;
constexpr int kPictureX = 40, kPictureY = 30, kPictureWidth = 32, kPictureHeight = 16;

// One frame with the picture on the cleared screen; checks what the screen shows.
void DrawAndCheckFrame(IDisplay* display, int32_t picture, uint32_t pictureColor) {
    // BeginScreen first: a clear of a lost back buffer would be lost with it.
    EXPECT_EQ(display->BeginScreen(), 0);
    EXPECT_EQ(display->Clear(kClearColor), 0);
    display->DrawPicture(kPictureX, kPictureY, picture, 0, 0xFFFFFFFF);
    EXPECT_EQ(display->EndScreen(), 0);
    const softdx::Frame screen = softdx::CaptureScreen();
    const int right = kPictureX + kPictureWidth - 1, bottom = kPictureY + kPictureHeight - 1;
    EXPECT_EQ(screen.at(kPictureX, kPictureY), pictureColor);
    EXPECT_EQ(screen.at(right, bottom), pictureColor);
    EXPECT_EQ(screen.at(kPictureX - 1, kPictureY), kClearColor);
    EXPECT_EQ(screen.at(right + 1, bottom), kClearColor);
    EXPECT_EQ(screen.at(639, 479), kClearColor);
}

TEST_F(DeviceTest, FullScreenOpensDrawsClosesAndOpensAgain) {
    for (uint32_t color : {0xFFE0A010u, 0xFF10A0E0u}) {
        SCOPED_TRACE(color == 0xFFE0A010u ? "first opening" : "second opening");
        ASSERT_EQ(display->OpenFullScreen(window, 0), 0);
        const int32_t picture = SolidPicture(display, kPictureWidth, kPictureHeight, color);
        ASSERT_NE(picture, 0);
        DrawAndCheckFrame(display, picture, color);
        DrawAndCheckFrame(display, picture, color);
        EXPECT_EQ(display->Close(), 0);
        EXPECT_EQ(softdx::LiveObjectCount(), liveAtStart);
    }
}

// The primary is lost twice; each BeginScreen rebuilds the chain and the device,
// and the picture (a managed texture) keeps its pixels.
TEST_F(DeviceTest, FullScreenDrawsOnAfterEachLostPrimary) {
    ASSERT_EQ(display->OpenFullScreen(window, 0), 0);
    const int32_t picture = SolidPicture(display, kPictureWidth, kPictureHeight, 0xFF60C020);
    DrawAndCheckFrame(display, picture, 0xFF60C020);
    for (int loss = 0; loss < 2; ++loss) {
        softdx::LoseSurfaces();
        StartTrace();
        DrawAndCheckFrame(display, picture, 0xFF60C020);
        EXPECT_GE(Count("IDirect3D3::CreateDevice"), 1) << "the device is made again";
    }
    EXPECT_EQ(display->Close(), 0);
    EXPECT_EQ(softdx::LiveObjectCount(), liveAtStart);
}

}  // namespace
