// The host's draw-state slots: they only store, the values survive Close and a
// new open, and GetClipRect writes through the pointers it is given.
#include "DrawHarness.h"

#include "render/DrawState.h"

#include <array>

namespace {

class DrawStateTest : public DrawTest {};

TEST_F(DrawStateTest, ClipRectangleAndSwitchSurviveCloseAndReopen) {
    // Starting at -1 shows that GetClipRect really writes all four zeros, since untouched
    // variables would fail the comparison.
    int32_t x = -1, y = -1, w = -1, h = -1;
    display->GetClipRect(&x, &y, &w, &h);
    EXPECT_EQ((std::array<int32_t, 4>{x, y, w, h}), (std::array<int32_t, 4>{0, 0, 0, 0}));
    EXPECT_FALSE(display->IsClipEnabled());
    display->SetClipRect(10, 20, 300, 200);
    display->EnableClip(true);
    display->SetDrawPivot(1.5f, 2.5f);
    display->SetDrawScale(2.0f, -1.0f);
    display->SetDrawAngle(45.0f);
    // Nothing is set again after this point, so the values checked below must have come through
    // both the close and the reopen.
    ASSERT_EQ(display->Close(), 0);
    ASSERT_EQ(display->OpenWindowed(window, 1), 0);
    display->GetClipRect(&x, &y, &w, &h);
    EXPECT_EQ((std::array<int32_t, 4>{x, y, w, h}), (std::array<int32_t, 4>{10, 20, 300, 200}));
    EXPECT_TRUE(display->IsClipEnabled());
    // Exact comparison works because 1.5, 2.5, 2, -1 and 45 have exact float representations and
    // are expected back unchanged.
    EXPECT_EQ(RenderRecord.drawState.pivotX, 1.5f);
    EXPECT_EQ(RenderRecord.drawState.pivotY, 2.5f);
    EXPECT_EQ(RenderRecord.drawState.scaleX, 2.0f);
    EXPECT_EQ(RenderRecord.drawState.scaleY, -1.0f);
    EXPECT_EQ(RenderRecord.drawState.angle, 45.0f);
}

TEST_F(DrawStateTest, GetClipRectSkipsNullPointers) {
    display->SetClipRect(1, 2, 3, 4);
    int32_t y = 0, h = 0;
    // Alternating nulls show that a skipped pointer does not shift the rest: y still gets 2 and h
    // gets 4.
    display->GetClipRect(nullptr, &y, nullptr, &h);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(h, 4);
    // With no output to compare, this passes simply by returning without a crash.
    display->GetClipRect(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
