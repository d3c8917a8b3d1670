// The device hears only what changed: the state calls that picture, glyph and
// primitive draws make, read from softdx's trace.
#include "DrawHarness.h"

#include "image/HandleTable.h"
#include "image/Texture.h"
#include "render/DrawTextureRect.h"

namespace {

// A state call as its method's short name and its argument values in order:
// "SetRenderState 60 4294901760".
std::vector<std::string> StateCallsShort() {
    // Walks the whole trace in call order and keeps four methods, so the tests can compare
    // complete lists: an extra, missing or reordered call of these four fails. Calls to other
    // methods are dropped and go unnoticed here.
    std::vector<std::string> calls;
    for (const softdx::TraceCall& call : softdx::Trace()) {
        // Cuts after the last colon, so "IDirect3DDevice3::SetTexture" becomes "SetTexture". A
        // name without a colon stays whole, because npos + 1 wraps to 0.
        std::string name = call.method.substr(call.method.rfind(':') + 1);
        if (name != "SetRenderState" && name != "SetTextureStageState" && name != "SetTexture" &&
            name != "DrawPrimitive")
            continue;
        // These two keep the bare name, so the expected lists do not depend on which texture is
        // bound or which vertices are drawn. A bind and an unbind therefore look alike in the
        // list.
        if (name == "SetTexture" || name == "DrawPrimitive") {
            calls.push_back(name);
            continue;
        }
        // The cast to int64_t prints whole numbers and keeps a colour such as 0xFFFFFFFF as
        // 4294967295, where a signed 32-bit value would print as -1.
        for (const auto& [key, value] : call.args) name += " " + std::to_string(int64_t(value));
        calls.push_back(name);
    }
    return calls;
}

using Calls = std::vector<std::string>;

class DrawStateTraceTest : public DrawTest {
protected:
    // The picture is made and the screen begun before the trace starts, so their device calls stay
    // out of the lists. Tests run with the screen open; those that end it to capture a frame begin
    // it again before they return.
    void SetUp() override {
        DrawTest::SetUp();
        ImagePtr image = MakeImage32(32, 32, Distinct);
        picture = display->CreatePicture(image.get());
        ASSERT_EQ(display->BeginScreen(), 0);
        StartTrace();
    }
    void TearDown() override {
        // Tracing goes off before the base teardown, so the teardown's own calls are not recorded.
        softdx::EnableTrace(false);
        DrawTest::TearDown();
    }
    int32_t picture = 0;
};

TEST_F(DrawStateTraceTest, TheFirstDrawSetsModeColourAndTexture) {
    // White at full alpha would change nothing in a multiply, so the stage is expected to select
    // the texture alone: no second argument and no MODULATE, unlike the tinted draws below.
    display->DrawPicture(10, 10, picture, 0, 0xFFFFFFFF);
    EXPECT_EQ(StateCallsShort(), (Calls{
                                     "SetRenderState 60 4294967295",  // texture factor
                                     "SetTextureStageState 0 2 2",    // COLORARG1 = TEXTURE
                                     "SetTextureStageState 0 1 2",    // COLOROP = SELECTARG1
                                     "SetTextureStageState 0 5 2",    // ALPHAARG1 = TEXTURE
                                     "SetTextureStageState 0 4 2",    // ALPHAOP = SELECTARG1
                                     "SetRenderState 19 5",           // SRCBLEND = SRCALPHA
                                     "SetRenderState 20 6",           // DESTBLEND = INVSRCALPHA
                                     "SetTexture",
                                     "DrawPrimitive",
                                 }));
}

TEST_F(DrawStateTraceTest, ScaleAndRotateFlagsMakeNoStateCalls) {
    // This draw puts mode, colour and texture on the device, so what the loop records can come
    // only from the flags. The closing 0u checks that going back to no flags costs nothing either.
    display->DrawPicture(10, 10, picture, 0, 0xFFFFFFFF);
    for (uint32_t flags : {DRAW_SCALE, DRAW_ROTATE, DRAW_SCALE | DRAW_ROTATE, 0x100u, 0x200u, 0u}) {
        SCOPED_TRACE(flags);
        softdx::ClearTrace();
        display->DrawPicture(10, 10, picture, flags, 0xFFFFFFFF);
        EXPECT_EQ(StateCallsShort(), (Calls{"DrawPrimitive"}));
    }
}

TEST_F(DrawStateTraceTest, AColourChangeSetsTheColourOnly) {
    display->DrawPicture(10, 10, picture, 0, 0xFFFFFFFF);
    softdx::ClearTrace();
    display->DrawPicture(10, 10, picture, DRAW_SCALE, 0x80FF0000);
    // 0x80FF0000 is 2164195328 in decimal. The blend factors (states 19 and 20) and the texture
    // are absent from the list because mode and picture are those of the draw before. The stage
    // operations do appear, since a tint needs MODULATE where white needed SELECTARG1.
    EXPECT_EQ(StateCallsShort(), (Calls{
                                     "SetRenderState 60 2164195328",
                                     "SetTextureStageState 0 2 2",
                                     "SetTextureStageState 0 3 3",  // COLORARG2 = TFACTOR
                                     "SetTextureStageState 0 1 4",  // COLOROP = MODULATE
                                     "SetTextureStageState 0 5 2",
                                     "SetTextureStageState 0 6 3",  // ALPHAARG2 = TFACTOR
                                     "SetTextureStageState 0 4 4",  // ALPHAOP = MODULATE
                                     "DrawPrimitive",
                                 }));
}

TEST_F(DrawStateTraceTest, AModeChangeKeepsTheTintAndSwitchesBlending) {
    display->DrawPicture(10, 10, picture, 0, 0xFFFF0000);
    softdx::ClearTrace();
    display->DrawPicture(10, 10, picture, DRAW_ADDITIVE, 0xFFFF0000);
    // The colour is the same as in the first draw, yet state 60 and the stage setup are sent
    // again: a mode change sends the colour part along with the blend factors. Alpha is selected
    // from the texture alone here, so no ALPHAARG2 call is expected. The texture is still bound
    // and is not set again.
    EXPECT_EQ(StateCallsShort(), (Calls{
                                     "SetRenderState 60 4294901760",
                                     "SetTextureStageState 0 2 2",
                                     "SetTextureStageState 0 3 3",
                                     "SetTextureStageState 0 1 4",
                                     "SetTextureStageState 0 5 2",
                                     "SetTextureStageState 0 4 2",
                                     "SetRenderState 19 5",
                                     "SetRenderState 20 2",  // DESTBLEND = ONE
                                     "DrawPrimitive",
                                 }));
    softdx::ClearTrace();
    display->DrawPicture(10, 10, picture, DRAW_OPAQUE | DRAW_ROTATE, 0xFFFF0000);
    const Calls calls = StateCallsShort();
    // Stops the test before the subtractions below, which would wrap round on a shorter list. The
    // last entry is DrawPrimitive, so the two blend factors sit at size - 3 and size - 2.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 3], "SetRenderState 19 2");  // ONE
    EXPECT_EQ(calls[calls.size() - 2], "SetRenderState 20 1");  // ZERO
}

TEST_F(DrawStateTraceTest, APrimitiveUnbindsTheTextureAndThePictureBindsItAgain) {
    display->DrawPicture(10, 10, picture, 0, 0xFFFFFFFF);
    softdx::ClearTrace();
    display->FillRect(0, 0, 5, 5, 0xFF00FF00);
    display->DrawLine(0, 0, 5, 5, 0xFF00FF00);
    // The single SetTexture is the unbind made for the rectangle; the line finds no texture bound
    // and adds none. The green does not go through the texture factor, so the picture drawn next
    // needs its texture back but no colour or mode call.
    EXPECT_EQ(StateCallsShort(), (Calls{"SetTexture", "DrawPrimitive", "DrawPrimitive"}));
    softdx::ClearTrace();
    display->DrawPicture(10, 10, picture, 0, 0xFFFFFFFF);
    EXPECT_EQ(StateCallsShort(), (Calls{"SetTexture", "DrawPrimitive"}));
}

// The device keeps no reference to its bound texture, and a new texture may
// reuse a released one's address: releasing unbinds, and the next draw binds.
TEST_F(DrawStateTraceTest, AReleasedBoundTextureIsUnboundAndTheNextOneBound) {
    // Several rounds give a new texture more than one chance to land on the address of the one
    // just released.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        display->DrawPicture(10, 10, picture, 0, 0xFFFFFFFF);
        // Clearing here leaves the release alone in the trace, so the one SetTexture is the
        // unbind. The later clear drops whatever creating the new picture calls.
        softdx::ClearTrace();
        display->ReleasePicture(picture);
        EXPECT_EQ(StateCallsShort(), (Calls{"SetTexture"}));
        ImagePtr image = MakeImage32(32, 32, Distinct);
        picture = display->CreatePicture(image.get());
        softdx::ClearTrace();
        display->DrawPicture(10, 10, picture, 0, 0xFFFFFFFF);
        EXPECT_EQ(StateCallsShort(), (Calls{"SetTexture", "DrawPrimitive"}));
    }
    ASSERT_EQ(display->EndScreen(), 0);
    const softdx::Frame frame = softdx::CaptureWindow(window);
    // The lambda turns screen coordinates into picture coordinates: screen (10, 10) is picture
    // pixel (0, 0).
    EXPECT_TRUE(Matches(frame, 10, 10, 32, 32, [](int x, int y) { return Distinct(x - 10, y - 10); }));
    ASSERT_EQ(display->BeginScreen(), 0);
}

TEST_F(DrawStateTraceTest, EveryTileOfAPictureBindsItsOwnTexture) {
    ImagePtr image = MakeImage32(1100, 20, Distinct);
    const int32_t wide = display->CreatePicture(image.get());  // three tiles
    display->DrawPicture(0, 0, wide, 0, 0xFFFFFFFF);
    // The first draw has already paid for mode and colour, and it leaves the last tile's texture
    // bound. The second draw therefore starts with a bind for the first tile, and each tile pairs
    // one bind with one draw.
    softdx::ClearTrace();
    display->DrawPicture(0, 0, wide, 0, 0xFFFFFFFF);
    EXPECT_EQ(StateCallsShort(),
              (Calls{"SetTexture", "DrawPrimitive", "SetTexture", "DrawPrimitive", "SetTexture", "DrawPrimitive"}));
}

TEST_F(DrawStateTraceTest, ARebuiltDeviceStartsWithFreshRecords) {
    display->DrawPicture(10, 10, picture, 0, 0xFFFFFFFF);
    ASSERT_EQ(display->EndScreen(), 0);
    // Losing the surfaces is what makes the next BeginScreen rebuild. The draw before it filled
    // the records, so if they outlived the old device the repeated draw would wrongly count its
    // state as already set.
    softdx::LoseSurfaces();
    ASSERT_EQ(display->BeginScreen(), 0);  // rebuilds the device
    softdx::ClearTrace();
    display->DrawPicture(10, 10, picture, 0, 0xFFFFFFFF);
    const Calls calls = StateCallsShort();
    // Nine is one texture factor, four stage calls, two blend factors, one SetTexture and one
    // DrawPrimitive, as in the first-draw test.
    EXPECT_EQ(calls.size(), 9u);  // the whole mode, colour and texture again
    EXPECT_EQ(Count("IDirect3DDevice3::SetTexture"), 1);
    // And the frame shows the picture: the managed texture came back.
    ASSERT_EQ(display->EndScreen(), 0);
    const softdx::Frame frame = softdx::CaptureWindow(window);
    EXPECT_TRUE(Matches(frame, 10, 10, 32, 32, [](int x, int y) { return Distinct(x - 10, y - 10); }));
    ASSERT_EQ(display->BeginScreen(), 0);
}

TEST_F(DrawStateTraceTest, GlyphRunsFromOneAtlasMakeOneBindAndNoStateCalls) {
    const int32_t handle = CreateTexture(512, 512, IMAGE_ARGB4444);
    Texture* atlas = TextureTable.Find(handle);
    ASSERT_NE(atlas, nullptr);
    // The rectangle leaves no texture bound, so the first glyph has to bind the atlas.
    display->FillRect(0, 0, 1, 1, 0xFF000000);  // some earlier, untextured draw
    softdx::ClearTrace();
    // Glyph i steps 12 pixels along both the screen and the atlas, so the eight draws differ in
    // position but share texture, mode and colour.
    for (int i = 0; i < 8; ++i) DrawTextureRect(*atlas, 100 + 12 * i, 50, 12, 12, 12 * i, 0, 12, 12, 0xFF00FFFF);
    Calls calls = StateCallsShort();
    // At least one bind and eight draws must be there; the check also keeps calls.end() - 8 inside
    // the vector.
    ASSERT_GE(calls.size(), 9u);
    // Mode and colour once, the texture once, then only draws.
    Calls tail(calls.end() - 8, calls.end());
    EXPECT_EQ(tail, Calls(8, "DrawPrimitive"));
    EXPECT_EQ(Count("IDirect3DDevice3::SetTexture"), 1);
    EXPECT_EQ(Count("IDirect3DDevice3::DrawPrimitive"), 8);
    // The texture is released while the table still holds it; Remove then hands back the pointer
    // and the test deletes it.
    ReleaseTexture(*atlas);
    delete TextureTable.Remove(handle);
}

// Each primitive is one DrawPrimitive of its type and vertex count, with
// pre-transformed vertices, D3DDP_WAIT | D3DDP_DONOTLIGHT.
TEST_F(DrawStateTraceTest, PrimitivesDrawTheirTypeAndVertexCount) {
    FloatPoint points[10];
    for (int i = 0; i < 10; ++i) points[i] = {float(10 * i), float(5 * (i % 3))};
    const uint32_t colour = 0xFF00FF00;
    struct Case {
        const char* name;
        std::function<HRESULT()> draw;
        int type, count;
    };
    // An outline of n points takes n + 1 vertices, because the line strip repeats the first point
    // to close: 3 gives 4 and 9 gives 10. The rectangle's outline closes the same way, 4 corners
    // giving 5. A filled polygon is a fan of exactly n, and a filled rectangle is a strip of 4.
    // The lambdas hold points and colour by reference, so they must run within this test.
    const Case cases[] = {
        {"point", [&] { return display->DrawPoint(1, 2, colour); }, D3DPT_POINTLIST, 1},
        {"line", [&] { return display->DrawLine(1, 2, 3, 4, colour); }, D3DPT_LINELIST, 2},
        {"outline of 3", [&] { return display->DrawPolygon(3, points, colour); }, D3DPT_LINESTRIP, 4},
        {"outline of 9", [&] { return display->DrawPolygon(9, points, colour); }, D3DPT_LINESTRIP, 10},
        {"fill of 3", [&] { return display->FillPolygon(3, points, colour); }, D3DPT_TRIANGLEFAN, 3},
        {"fill of 10", [&] { return display->FillPolygon(10, points, colour); }, D3DPT_TRIANGLEFAN, 10},
        {"filled rectangle", [&] { return display->FillRect(1, 2, 3, 4, colour); }, D3DPT_TRIANGLESTRIP, 4},
        {"rectangle", [&] { return display->DrawRect(1, 2, 3, 4, colour); }, D3DPT_LINESTRIP, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        softdx::ClearTrace();
        EXPECT_EQ(c.draw(), 0);
        // Exactly one draw must be recorded, so the loop below cannot pass by finding nothing to
        // check.
        ASSERT_EQ(Count("IDirect3DDevice3::DrawPrimitive"), 1);
        for (const softdx::TraceCall& call : softdx::Trace()) {
            if (call.method != "IDirect3DDevice3::DrawPrimitive") continue;
            EXPECT_EQ(call.arg("type"), c.type);
            EXPECT_EQ(call.arg("count"), c.count);
            EXPECT_EQ(call.arg("fvf"), double(D3DFVF_TLVERTEX));
            EXPECT_EQ(call.arg("flags"), 0x11);
        }
    }
}

TEST_F(DrawStateTraceTest, SmoothFilterReachesTheDeviceOnlyWhenItChanges) {
    // Switching to the value already in force sends nothing, which also shows that a fresh device
    // starts with the filter off.
    EXPECT_TRUE(display->SetSmoothFilter(false));
    EXPECT_EQ(StateCallsShort(), Calls{});
    EXPECT_TRUE(display->SetSmoothFilter(true));
    // Stage states 17 and 16 are the minifying and magnifying filters; 2 is linear and 1 is point.
    // Both change together, so each real switch costs two calls.
    EXPECT_EQ(StateCallsShort(), (Calls{"SetTextureStageState 0 17 2", "SetTextureStageState 0 16 2"}));
    softdx::ClearTrace();
    EXPECT_TRUE(display->SetSmoothFilter(true));
    EXPECT_EQ(StateCallsShort(), Calls{});
    EXPECT_TRUE(display->SetSmoothFilter(false));
    EXPECT_EQ(StateCallsShort(), (Calls{"SetTextureStageState 0 17 1", "SetTextureStageState 0 16 1"}));
}

}  // namespace
