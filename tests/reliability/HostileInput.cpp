// tests/reliability/HostileInput.cpp: what a careless or hostile host passes,
// through every IDisplay slot and the image functions: negative, zero and huge
// sizes and coordinates, NaN and infinite floats, bad and released handles,
// megabyte texts of random bytes, pictures of 100000 x 1. Each row checks the
// result the slot documents; after it the display still draws a correct frame,
// nothing was drawn outside the window, and Close gives back every object.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/DisplayFixture.h"

namespace {

constexpr uint32_t kDesktop = 0xFF008080;  // the desktop where no window is
constexpr uint32_t kBlack = 0xFF000000, kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Row and Hostile need each other: a row's check takes the fixture, and the fixture derives from
// WithParamInterface<Row>. Declaring the class first breaks the circle, because std::function
// needs only a reference to it.
class Hostile;
// One hostile case. The name becomes the last part of the gtest name, so it must hold only
// letters, digits and underscores and be unique within its table. The check runs on a fixture
// whose SetUp has already opened the display in a window.
struct Row {
    const char* name;
    std::function<void(Hostile&)> check;
};

class Hostile : public DisplayFixture, public ::testing::WithParamInterface<Row> {
public:
    // The host's window is the top-left 640 x 480 of a 1024 x 768 desktop.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(BootWindowed({})); }

    // Row checks are lambdas outside the class, so they reach the fixture's display and window
    // through these two accessors.
    IDisplay* d() { return display; }
    HWND Window() const { return window; }

    // One frame: clear, draw, present. The frame calls must succeed whatever was drawn.
    softdx::Frame Frame(const std::function<void()>& draw, uint32_t background = kBlack) {
        return DrawFrame(draw, background);
    }

    // A one-colour 32-bit picture.
    int Picture(int width, int height, uint32_t color) {
        // The fill treats the pixels as one run of width * height, which holds because the pitch
        // of an ARGB8888 image is exactly width * 4, as the image tests below require. The image
        // is destroyed before returning, so the caller owns only the handle and must release it.
        Image* image = CreateImage(width, height, IMAGE_ARGB8888);
        // A function that returns a value cannot use ASSERT_NE, so the failure is recorded here
        // and the null image is handled by hand with handle 0, the value that stands for no
        // picture.
        EXPECT_NE(image, nullptr);
        if (!image) return 0;
        auto* pixels = reinterpret_cast<uint32_t*>(image->pixels());
        for (int i = 0; i < width * height; ++i) pixels[i] = color;
        const int handle = display->CreatePicture(image);
        DestroyImage(&image);
        return handle;
    }

    // The display draws a plain frame correctly, and the desktop outside the
    // window shows nothing of what was drawn.
    void ExpectWorking() {
        // Clear serves as the probe: on a closed display it returns a negative value. Closing once
        // more before the open does no harm, since a second Close returns 0.
        if (display->Clear(kBlue) != 0) {  // a row that closed the display leaves it to be opened again
            display->Close();
            ASSERT_EQ(display->OpenWindowed(window, 0), 0);
        }
        // Clip, pivot, scale and angle stay set from one frame to the next. A row such as the NaN
        // one ends with clipping on and 3.4e38 in every transform, so all of them go back to plain
        // values before the test frame.
        display->EnableClip(false);
        display->SetDrawPivot(0, 0);
        display->SetDrawScale(1, 1);
        display->SetDrawAngle(0);
        const int picture = Picture(4, 4, kGreen);
        // The picture, drawn with flags 0, also puts back the usual blending for
        // the rectangle after it, whatever the row left.
        const softdx::Frame frame = Frame(
            [&] {
                display->DrawPicture(600, 400, picture, 0, 0xFFFFFFFF);
                EXPECT_EQ(display->FillRect(10, 10, 4, 4, kRed), 0);
            },
            kBlue);
        display->ReleasePicture(picture);
        // The 4 x 4 picture at 600,400 ends at 603,403, so this reads its last pixel, and 11,11
        // lies inside the red rectangle covering 10 to 13. The two blue points show that the
        // background between them and the window's last pixel were left alone.
        EXPECT_EQ(frame.at(603, 403), kGreen);
        EXPECT_EQ(frame.at(11, 11), kRed);
        EXPECT_EQ(frame.at(20, 20), kBlue);
        EXPECT_EQ(frame.at(639, 479), kBlue);
        const softdx::Frame screen = softdx::CaptureScreen();
        for (int y = 0; y < screen.height; ++y)
            for (int x = y < 480 ? 640 : 0; x < screen.width; ++x)
                ASSERT_EQ(screen.at(x, y), kDesktop) << "drawn outside the window at " << x << "," << y;
    }
};

// gtest finds this by argument-dependent lookup, so it must stay in Row's namespace. Without it, a
// failing test would print the row as raw bytes.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// Makes the same text for the same seed on every run, because the standard fixes the sequence of
// mt19937; a failure can therefore be repeated.
std::string RandomBytes(size_t size, unsigned seed, bool markup) {
    std::mt19937 random(seed);
    std::string text(size, ' ');
    for (char& c : text) c = char(1 + random() % 255);  // no zero before the end
    // Controls are written over the noise at steps of 1 to 40 bytes. A step shorter than a control
    // cuts the previous one: ~C5 at 0 and then ~F1 at 1 leaves ~~F1, so broken sequences turn up
    // as well as whole ones. The bound i + 3 < size keeps the longest control, 3 bytes, inside the
    // text.
    if (markup)
        for (size_t i = 0; i + 3 < size; i += 1 + random() % 40) {
            constexpr const char* kControls[] = {"~C5", "~F1", "~F0", "~~", "~C", "~Cz", "~F9"};
            // The 7 must match the number of entries in kControls.
            const char* control = kControls[random() % 7];
            // Copying strlen bytes leaves out the terminator, which would otherwise end the
            // megabyte text at the first control.
            std::memcpy(&text[i], control, std::strlen(control));
        }
    return text;
}

// Both texts, 1048576 bytes each, are built on the first call and kept until the program ends, so
// the rows can share them and hold on to the reference.
const std::string& Megabyte(bool markup) {
    static const std::string plain = RandomBytes(1 << 20, 7, false), marked = RandomBytes(1 << 20, 8, true);
    return markup ? marked : plain;
}

// The one test body behind all three tables: the row's own check first, then the proof that the
// display still works.
TEST_P(Hostile, GivesItsResultAndLeavesTheDisplayWorking) {
    GetParam().check(*this);
    // An ASSERT inside a row's lambda leaves only the lambda, so the fatal failure has to be
    // looked for here. Failures from EXPECT do not stop the test, and ExpectWorking still runs
    // after them.
    if (HasFatalFailure() || IsSkipped()) return;
    ExpectWorking();
}

// ---- open, close and the frame cycle -------------------------------------------------
const Row kOpenRows[] = {
    {"NegativeModesAreInvalid",
     [](Hostile& t) {
         // SetUp left the display open. Closing it first makes each refusal below an answer to the
         // mode itself; ExpectWorking opens the display again afterwards.
         ASSERT_EQ(t.d()->Close(), 0);
         for (int32_t mode : {-1, -640, INT_MIN}) {
             EXPECT_EQ(t.d()->OpenWindowed(t.Window(), mode), E_INVALIDARG) << mode;
             EXPECT_EQ(t.d()->OpenFullScreen(t.Window(), mode), E_INVALIDARG) << mode;
         }
     }},
    {"WindowedScreensNoSurfaceCanHoldAreRefused",
     [](Hostile& t) {
         ASSERT_EQ(t.d()->Close(), 0);
         // 16385 is one more than 16384, and INT_MAX catches size arithmetic that overflows. In
         // ddraw.h, DDERR_INVALIDPARAMS has the same value as E_INVALIDARG.
         for (int32_t mode : {16385, 40000, INT_MAX}) {
             EXPECT_EQ(t.d()->OpenWindowed(t.Window(), mode), DDERR_INVALIDPARAMS) << mode;
             // Close must succeed even after a refused open, and it gives the next size a closed
             // display to start from.
             EXPECT_EQ(t.d()->Close(), 0);
         }
     }},
    {"FullScreensLargerThanTheDisplayModeAreRefused",
     [](Hostile& t) {
         ASSERT_EQ(t.d()->Close(), 0);
         // 1025 is one more than the desktop's width of 1024, the smallest step past it.
         for (int32_t mode : {1025, 40000, INT_MAX}) {
             EXPECT_EQ(t.d()->OpenFullScreen(t.Window(), mode), DDERR_INVALIDPARAMS) << mode;
             EXPECT_EQ(t.d()->Close(), 0);
         }
     }},
    {"WindowsThatDoNotExistAreRefused",
     [](Hostile& t) {
         ASSERT_EQ(t.d()->Close(), 0);
         // Two kinds of bad handle: one that named a real window until it was destroyed, and one
         // that is just a number. Only the sign of the result is checked, since any negative
         // HRESULT means failure.
         HWND gone = softdx::CreateHostWindow(700, 0, 100, 100);
         softdx::DestroyHostWindow(gone);
         for (HWND bad : {gone, reinterpret_cast<HWND>(uintptr_t(0x7FFFFFFF))}) {
             EXPECT_LT(t.d()->OpenWindowed(bad, 0), 0);
             t.d()->Close();
             EXPECT_LT(t.d()->OpenFullScreen(bad, 0), 0);
             t.d()->Close();
         }
     }},
    {"EveryCallOnAClosedDisplayFailsOrDoesNothing",
     [](Hostile& t) {
         // The picture is made before the close so that its handle is stale afterwards; the width
         // of 0 and the draw below depend on that.
         const int picture = t.Picture(8, 8, kRed);
         ASSERT_EQ(t.d()->Close(), 0);
         EXPECT_EQ(t.d()->Close(), 0) << "closing twice";
         EXPECT_LT(t.d()->Clear(kRed), 0);
         EXPECT_LT(t.d()->BeginScreen(), 0);
         EXPECT_LT(t.d()->EndScreen(), 0);
         FloatPoint points[3] = {{1, 1}, {5, 1}, {1, 5}};
         // With no device the primitives give E_FAIL, unlike calls outside a frame on an open
         // display, which pass on the device's own scene error.
         EXPECT_EQ(t.d()->DrawPoint(1, 1, kRed), E_FAIL);
         EXPECT_EQ(t.d()->DrawLine(1, 1, 5, 5, kRed), E_FAIL);
         EXPECT_EQ(t.d()->FillRect(1, 1, 5, 5, kRed), E_FAIL);
         EXPECT_EQ(t.d()->DrawRect(1, 1, 5, 5, kRed), E_FAIL);
         EXPECT_EQ(t.d()->DrawPolygon(3, points, kRed), E_FAIL);
         EXPECT_EQ(t.d()->FillPolygon(3, points, kRed), E_FAIL);
         EXPECT_EQ(t.d()->DrawText(1, 1, "AB", kRed, 16), 0)
             << "the fonts stay open; their atlases went with the device";
         EXPECT_EQ(t.d()->GetPictureWidth(picture), 0) << "Close released the picture";
         t.d()->DrawPicture(0, 0, picture, 0, kRed);
         EXPECT_TRUE(t.d()->SetSmoothFilter(true));
         EXPECT_TRUE(t.d()->SetSmoothFilter(false));
         // Whether a closed display hands out a handle here is left open; drawing and releasing
         // must cope with whatever comes back.
         const int blank = t.d()->CreateBlankPicture(10, 10, IMAGE_ARGB8888);
         t.d()->DrawPicture(0, 0, blank, 0, kRed);
         t.d()->ReleasePicture(blank);
     }},
    {"ASecondDisplayIsRefusedAndChangesNothingOfTheFirst",
     [](Hostile& t) {
         // The fixture's display is still open in the same window, so both opens must fail. The
         // second object must still close with 0 after opening nothing, and ExpectWorking then
         // shows that the first was not disturbed.
         IDisplay* second = CreateDisplayDXD3D();
         ASSERT_NE(second, nullptr);
         EXPECT_EQ(second->OpenWindowed(t.Window(), 0), E_FAIL);
         EXPECT_EQ(second->OpenFullScreen(t.Window(), 1), E_FAIL);
         EXPECT_EQ(second->Close(), 0);
         DestroyDisplayDXD3D(second);
     }},
    {"ReservedSlotsAndTheModuleFunctionsAnswerAnything",
     [](Hostile& t) {
         EXPECT_EQ(t.d()->Reserved5(), E_NOTIMPL);
         EXPECT_EQ(t.d()->Reserved7(), E_NOTIMPL);
         for (uint32_t v : {0u, 1u, 0x80000000u, 0xFFFFFFFFu}) {
             EXPECT_EQ(t.d()->Reserved21(v, v, v, v), 0);
             EXPECT_EQ(t.d()->Reserved22(v, v, v, v), 0);
             t.d()->Reserved28(v);
             t.d()->Reserved44(v, v, v);
             EXPECT_EQ(t.d()->Reserved45(v, v, v, v), 0);
             EXPECT_EQ(t.d()->Reserved46(v, v, v), 0);
             // A name must come back for arbitrary codes too, so callers can print the result
             // without testing for null.
             EXPECT_NE(D3DResultName(HRESULT(v)), nullptr);
         }
         char buffer[8] = "unset";
         // 4 is the first index tried past the upper end and -1 the first below the lower one.
         // Both give -1, which cannot be mistaken for a length.
         for (int32_t index : {INT_MIN, -1, 4, INT_MAX}) EXPECT_EQ(GetFontSheetPath(t.d(), index, buffer, 8), -1);
         EXPECT_EQ(GetFontSheetPath(nullptr, 0, buffer, 8), -1);
         EXPECT_GT(GetFontSheetPath(t.d(), 0, nullptr, 0), 0) << "the length, with nowhere to copy to";
         EXPECT_GT(GetFontSheetPath(t.d(), 1, buffer, INT_MIN), 0);
         // The full length is returned however little was copied, so a caller can ask with a null
         // buffer first and then allocate. With size 1 there is room for 1 - 1 = 0 characters, and
         // the terminator replaces the 'u' of "unset".
         EXPECT_EQ(GetFontSheetPath(t.d(), 1, buffer, 1), GetFontSheetPath(t.d(), 1, nullptr, 0));
         EXPECT_EQ(buffer[0], 0) << "cut to size - 1 bytes";
     }},
    {"EndScreenWithoutBeginScreenLeavesNoLastingDamage",
     [](Hostile& t) {
         // The results are not checked, because either answer is acceptable; what counts is the
         // correct frame that ExpectWorking draws next.
         t.d()->EndScreen();
         t.d()->EndScreen();
     }},
    {"BeginScreenTwiceEndsTheOpenSceneFirst",
     [](Hostile& t) {
         // Direct3D does not nest scenes, so the second call has to end the first scene before
         // starting its own. One EndScreen is then enough to balance both.
         ASSERT_EQ(t.d()->BeginScreen(), 0);
         EXPECT_EQ(t.d()->BeginScreen(), 0);
         EXPECT_EQ(t.d()->EndScreen(), 0);
     }},
    {"DrawingOutsideAFrameIsRefusedByTheDevice",
     [](Hostile& t) {
         // The primitives hand the device's error back to the caller, while DrawText below returns
         // 0 even though no scene is open.
         EXPECT_EQ(t.d()->DrawPoint(1, 1, kRed), D3DERR_SCENE_NOT_IN_SCENE);
         EXPECT_EQ(t.d()->FillRect(1, 1, 5, 5, kRed), D3DERR_SCENE_NOT_IN_SCENE);
         const int picture = t.Picture(8, 8, kRed);
         t.d()->DrawPicture(0, 0, picture, 0, 0xFFFFFFFF);
         EXPECT_EQ(t.d()->DrawText(0, 0, "AB", kRed, 12), 0);
     }},
};
// The prefix keeps the tables apart and the generator adds the row's name instead of a number, as
// in Open/Hostile.GivesItsResultAndLeavesTheDisplayWorking/NegativeModesAreInvalid.
INSTANTIATE_TEST_SUITE_P(Open, Hostile, ::testing::ValuesIn(kOpenRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- pictures ------------------------------------------------------------------------
struct PictureSize {
    int32_t width, height;
    bool handle;  // a handle (with no tiles where a side is 0 or less), or 0 beyond the bounds
};

const Row kPictureRows[] = {
    {"BlankPicturesOfEverySize",
     [](Hostile& t) {
         for (const PictureSize& s :
              {PictureSize{0, 10, true}, PictureSize{10, 0, true}, PictureSize{-1, -1, true},
               PictureSize{INT_MIN, 5, true}, PictureSize{5, INT_MIN, true}, PictureSize{100000, 1, true},
               PictureSize{1, 100000, true}, PictureSize{100000, 100000, false}, PictureSize{INT_MAX, 1, false},
               PictureSize{INT_MAX, INT_MAX, false}, PictureSize{16384, 1, true}}) {
             SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
             const int handle = t.d()->CreateBlankPicture(s.width, s.height, IMAGE_ARGB8888);
             EXPECT_EQ(handle != 0, s.handle);
             // A picture reports the size it was asked for, even a negative one: -1 x -1 gives a
             // handle whose width reads -1. A width of 0 alone therefore does not prove that a
             // handle is bad, since 0 x 10 has a handle too.
             EXPECT_EQ(t.d()->GetPictureWidth(handle), s.handle ? s.width : 0);
             EXPECT_EQ(t.d()->GetPictureHeight(handle), s.handle ? s.height : 0);
             // Drawn with both transform flags whether the handle is empty, huge or 0; the frame
             // must still succeed.
             t.Frame([&] { t.d()->DrawPicture(0, 0, handle, DRAW_SCALE | DRAW_ROTATE, 0xFFFFFFFF); });
             t.d()->ReleasePicture(handle);
         }
     }},
    {"PicturesFrom100000x1And1x100000ImagesAreMade",
     [](Hostile& t) {
         for (auto [width, height] : {std::pair{100000, 1}, std::pair{1, 100000}}) {
             Image* image = CreateImage(width, height, IMAGE_ARGB8888);
             ASSERT_NE(image, nullptr);
             const int handle = t.d()->CreatePicture(image);
             EXPECT_NE(handle, 0);
             t.d()->ReleasePicture(handle);
             DestroyImage(&image);
         }
         EXPECT_EQ(t.d()->CreatePicture(nullptr), 0);
     }},
    {"FormatCodesNoTextureHasMakePicturesThatDrawNothing",
     [](Hostile& t) {
         // An unknown format still yields a handle that knows its width, so the failure shows only
         // when drawing: the frame keeps its black background.
         for (ImageFormat format : {-1, 3, 7, INT_MAX, INT_MIN}) {
             const int handle = t.d()->CreateBlankPicture(32, 16, format);
             EXPECT_NE(handle, 0) << format;
             EXPECT_EQ(t.d()->GetPictureWidth(handle), 32);
             const softdx::Frame frame = t.Frame([&] { t.d()->DrawPicture(0, 0, handle, 0, 0xFFFFFFFF); });
             EXPECT_EQ(frame.at(5, 5), kBlack) << format;
             t.d()->ReleasePicture(handle);
         }
     }},
    {"BadAndReleasedHandlesDoNothing",
     [](Hostile& t) {
         const int kept = t.Picture(16, 16, kGreen);
         const int released = t.Picture(16, 16, kRed);
         t.d()->ReleasePicture(released);
         // Made before the trace starts, so that the counts below cover only the calls with bad
         // handles and the frames around them.
         Image* image = CreateImage(16, 16, IMAGE_ARGB8888);
         StartTrace();
         // Includes a handle that was valid once, so the loop releases it a second time. That must
         // not free a slot that belongs to another picture, which the checks on kept confirm at
         // the end.
         for (int32_t handle : {0, -1, -5, INT_MIN, INT_MAX, 12345, released}) {
             EXPECT_EQ(t.d()->GetPictureWidth(handle), 0) << handle;
             EXPECT_EQ(t.d()->GetPictureHeight(handle), 0) << handle;
             t.d()->UpdatePicture(handle, INT_MIN, INT_MAX, image);
             t.d()->ReleasePicture(handle);
             t.Frame([&] { t.d()->DrawPicture(0, 0, handle, 0xFFFFFFFF, 0xFFFFFFFF); });
         }
         // Clearing and presenting issue no DrawPrimitive, so a count of 0 proves that no bad
         // handle reached the device. No texture lock likewise means that no update wrote to a
         // picture.
         EXPECT_EQ(Count("IDirect3DDevice3::DrawPrimitive"), 0);
         EXPECT_EQ(Count("IDirectDrawSurface4::Lock", "texture"), 0);
         softdx::EnableTrace(false);
         DestroyImage(&image);
         EXPECT_EQ(t.d()->GetPictureWidth(kept), 16);
         EXPECT_EQ(t.Frame([&] { t.d()->DrawPicture(0, 0, kept, 0, 0xFFFFFFFF); }).at(15, 15), kGreen);
     }},
    {"UpdatesWithOddImagesChangeOnlyWhatTheyCover",
     [](Hostile& t) {
         const int picture = t.Picture(100, 100, kBlue);
         t.d()->UpdatePicture(picture, 0, 0, nullptr);
         Image* other = CreateImage(100, 100, IMAGE_ARGB4444);
         // All bits set would show as white over the blue picture if the update went through. At 2
         // bytes a pixel the pitch is 200, so 20000 bytes are filled.
         std::memset(other->pixels(), 0xFF, size_t(other->pitch) * 100);
         t.d()->UpdatePicture(picture, 0, 0, other);  // another format: nothing
         DestroyImage(&other);
         // Each line is far longer than the picture and has to be cut at 100 pixels: the first
         // covers only row 0, the second only column 0.
         for (auto [width, height] : {std::pair{100000, 1}, std::pair{1, 100000}}) {
             Image* line = CreateImage(width, height, IMAGE_ARGB8888);
             auto* pixels = reinterpret_cast<uint32_t*>(line->pixels());
             std::fill(pixels, pixels + size_t(width) * size_t(height), kRed);
             t.d()->UpdatePicture(picture, 0, 0, line);
             DestroyImage(&line);
         }
         const softdx::Frame frame = t.Frame([&] { t.d()->DrawPicture(0, 0, picture, 0, 0xFFFFFFFF); });
         // The far ends of the row and the column are red, points off both lines keep their blue,
         // and x = 100, just past the picture, stays background.
         EXPECT_EQ(frame.at(99, 0), kRed);
         EXPECT_EQ(frame.at(0, 99), kRed);
         EXPECT_EQ(frame.at(1, 1), kBlue);
         EXPECT_EQ(frame.at(99, 99), kBlue);
         EXPECT_EQ(frame.at(100, 0), kBlack);
     }},
    {"PicturesAtExtremePositionsWithAnyFlags",
     [](Hostile& t) {
         const int picture = t.Picture(600, 40, kRed);  // two tiles
         t.Frame([&] {
             // None of these places touches the window, so no pixel is compared. The limits are
             // there because adding the picture's width of 600 to INT_MAX does not fit in 32 bits.
             for (int32_t x : {INT_MIN, -100000, 100000, INT_MAX})
                 for (int32_t y : {INT_MIN, 0, INT_MAX})
                     for (uint32_t flags : {0u, 0xFFFFFFFFu, DRAW_SCALE | DRAW_ROTATE, DRAW_ADDITIVE | DRAW_OPAQUE})
                         t.d()->DrawPicture(x, y, picture, flags, 0xFFFFFFFF);
         });
     }},
    {"NaNAndInfiniteTransforms",
     [](Hostile& t) {
         const int picture = t.Picture(64, 64, kRed);
         // Beside the values that are not finite, 3.4e38 lies just under the largest float, so
         // multiplying it by the picture's 64 gives infinity, and squaring 1e30 does the same.
         // Negative zero makes a scale of no size.
         constexpr float kOdd[] = {kNaN, kInf, -kInf, 1e30f, -1e30f, -0.0f, 3.4e38f};
         for (float a : kOdd) {
             t.d()->SetDrawPivot(a, -a);
             t.d()->SetDrawScale(a, a);
             t.d()->SetDrawAngle(a);
             // Each value is drawn with and without clipping, the clip rectangle being the whole
             // window, so that clipping too has to deal with corners that are not numbers.
             for (bool clip : {false, true}) {
                 t.d()->EnableClip(clip);
                 t.d()->SetClipRect(0, 0, 640, 480);
                 t.Frame([&] {
                     t.d()->DrawPicture(100, 100, picture, DRAW_SCALE, 0xFFFFFFFF);
                     t.d()->DrawPicture(100, 100, picture, DRAW_ROTATE, 0xFFFFFFFF);
                     t.d()->DrawPicture(100, 100, picture, DRAW_SCALE | DRAW_ROTATE, 0xFFFFFFFF);
                 });
             }
         }
     }},
    {"ClipRectanglesAtTheIntegerLimits",
     [](Hostile& t) {
         const int picture = t.Picture(64, 64, kRed);
         t.d()->EnableClip(true);
         struct Clip {
             int32_t x, y, width, height;
         };
         // The first rectangle ends at INT_MIN + INT_MAX = -1, left of and above the window. The
         // second starts at INT_MAX and its far edge overflows, as does INT_MIN - 1 in the fourth.
         // Negative sizes hold nothing. The last runs from -10 to 2147483637 and covers the whole
         // window.
         for (const Clip& c : {Clip{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, Clip{INT_MAX, INT_MAX, INT_MAX, INT_MAX},
                               Clip{0, 0, -5, -5}, Clip{INT_MIN, INT_MIN, -1, -1}, Clip{-10, -10, INT_MAX, INT_MAX}}) {
             t.d()->SetClipRect(c.x, c.y, c.width, c.height);
             int32_t x = 0, y = 0, w = 0, h = 0;
             t.d()->GetClipRect(&x, &y, &w, &h);
             // The rectangle comes back exactly as it was set, with no clamping to the window and
             // no correction of a negative size.
             EXPECT_EQ(x, c.x);
             EXPECT_EQ(h, c.height);
             t.d()->GetClipRect(nullptr, nullptr, &w, nullptr);  // only what was asked for
             const softdx::Frame frame = t.Frame([&] {
                 t.d()->DrawPicture(0, 0, picture, 0, 0xFFFFFFFF);
                 t.d()->DrawPicture(INT_MAX, INT_MIN, picture, DRAW_SCALE, 0xFFFFFFFF);
             });
             // Only the last rectangle takes in the picture's place.
             EXPECT_EQ(frame.at(5, 5), c.x == -10 ? kRed : kBlack) << c.x << "," << c.y;
         }
     }},
};
INSTANTIATE_TEST_SUITE_P(Pictures, Hostile, ::testing::ValuesIn(kPictureRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- primitives ----------------------------------------------------------------------
const Row kPrimitiveRows[] = {
    {"PrimitivesAtTheIntegerLimits",
     [](Hostile& t) {
         // Using the same values as position and size makes the far edge overflow, as in INT_MAX +
         // INT_MAX, and also gives negative and empty rectangles. Inside a frame all of them must
         // return 0: drawing nothing is not an error.
         t.Frame([&] {
             for (int32_t a : {INT_MIN, -1, 0, INT_MAX})
                 for (int32_t b : {INT_MIN, 0, INT_MAX}) {
                     EXPECT_EQ(t.d()->DrawPoint(a, b, kRed), 0);
                     EXPECT_EQ(t.d()->DrawLine(a, b, b, a, kRed), 0);
                     EXPECT_EQ(t.d()->FillRect(a, b, a, b, kRed), 0);
                     EXPECT_EQ(t.d()->DrawRect(b, a, b, a, kRed), 0);
                 }
         });
     }},
    {"PolygonCountsOutsideTheBuffersAreInvalid",
     [](Hostile& t) {
         // The limits differ: DrawPolygon takes at most 9 points and FillPolygon at most 10. A
         // count such as INT_MAX has to be refused before any point is read, since the array holds
         // only 11.
         FloatPoint points[11] = {};
         t.Frame([&] {
             for (int32_t count : {INT_MIN, -1, 0, 10, 11, INT_MAX})
                 EXPECT_EQ(t.d()->DrawPolygon(count, points, kRed), E_INVALIDARG) << count;
             for (int32_t count : {INT_MIN, -1, 0, 11, INT_MAX})
                 EXPECT_EQ(t.d()->FillPolygon(count, points, kRed), E_INVALIDARG) << count;
             EXPECT_EQ(t.d()->DrawPolygon(3, nullptr, kRed), E_INVALIDARG);
             EXPECT_EQ(t.d()->FillPolygon(3, nullptr, kRed), E_INVALIDARG);
             EXPECT_EQ(t.d()->DrawPolygon(9, points, kRed), 0);
             EXPECT_EQ(t.d()->FillPolygon(10, points, kRed), 0);
         });
     }},
    {"PolygonsWithNaNInfiniteAndHugePoints",
     [](Hostile& t) {
         constexpr float kOdd[] = {kNaN, kInf, -kInf, 3.4e38f, -3.4e38f, 1e20f};
         t.Frame([&] {
             for (float a : kOdd)
                 for (float b : kOdd) {
                     // Odd values are mixed with ordinary ones, so edges run from inside the
                     // window to infinity or NaN instead of the whole shape being out of range.
                     // The call with points + 2 does the same for a single triangle.
                     FloatPoint points[10] = {{a, 10},    {600, b}, {b, a}, {10, 400}, {a, a},
                                              {320, 240}, {b, b},   {0, a}, {a, 0},    {5, 5}};
                     EXPECT_EQ(t.d()->DrawPolygon(9, points, kRed), 0);
                     EXPECT_EQ(t.d()->FillPolygon(10, points, kRed), 0);
                     EXPECT_EQ(t.d()->FillPolygon(3, points + 2, kRed), 0);
                 }
         });
     }},
};
INSTANTIATE_TEST_SUITE_P(Primitives, Hostile, ::testing::ValuesIn(kPrimitiveRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- text ----------------------------------------------------------------------------
const Row kTextRows[] = {
    {"ColourIndicesAndStylesOutsideTheirRanges",
     [](Hostile& t) {
         // Valid indices are 0 to 9, so 10 is the first past the end. A refused index gives 0, and
         // the loop after this one shows that no refused write changed an entry: all ten are still
         // opaque white.
         for (int32_t index : {INT_MIN, -1, 10, INT_MAX}) {
             EXPECT_EQ(t.d()->SetTextColor(index, kRed), 0u) << index;
             EXPECT_EQ(t.d()->GetTextColor(index), 0u) << index;
         }
         for (int32_t index = 0; index < 10; ++index) EXPECT_EQ(t.d()->GetTextColor(index), 0xFFFFFFFFu);
         for (int32_t style : {INT_MIN, -1, 2, INT_MAX}) EXPECT_EQ(t.d()->SetFontStyle(style), 0) << style;
         EXPECT_EQ(t.d()->SetFontStyle(0), 0) << "a style outside 0 and 1 is not kept";
     }},
    {"TextsAtAnySizeAndPosition",
     [](Hostile& t) {
         t.Frame([&] {
             for (int32_t size : {INT_MIN, -16, -1, 0, 1, 2, 1000, 100000, INT_MAX})
                 for (int32_t x : {INT_MIN, 0, INT_MAX}) {
                     // ~x puts y at the opposite limit: INT_MIN gives INT_MAX and 0 gives -1. Read
                     // as double-byte text, the string ends in a first byte with no second, so
                     // code that always steps by two would run past the terminator.
                     const int32_t result = t.d()->DrawText(x, ~x, "AB\xB0\xA1\xB0", kRed, size);
                     EXPECT_TRUE(result == 0 || result == 1) << size;
                 }
         });
     }},
    {"MegabyteTextsOfRandomBytes",
     [](Hostile& t) {
         for (bool markup : {false, true}) {
             const std::string& text = Megabyte(markup);
             t.Frame([&] {
                 EXPECT_EQ(t.d()->DrawText(0, 0, text.c_str(), kRed, 16), 0);
                 t.d()->DrawTextBox(0, 0, 640, 480, text.c_str(), 12, 2, kRed, ALIGN_HCENTER | ALIGN_VCENTER);
                 t.d()->DrawMarkedTextBox(0, 0, 640, 480, text.c_str(), 16, 0, ALIGN_RIGHT | ALIGN_BOTTOM);
             });
             EXPECT_GT(t.d()->WrapText(text.c_str(), 640, 16, 0), 0);
             int32_t width = -1, height = -1;
             // EXPECT_EQ takes width by reference, so the comparison sees the value after the call
             // has written it. Starting both sizes at -1 makes the checks below fail if either is
             // left unwritten.
             EXPECT_EQ(t.d()->MeasureText(text.c_str(), 16, 0, &width, &height), width);
             EXPECT_GE(width, 0);
             EXPECT_GE(height, 0);
             t.d()->MeasureText(text.c_str(), 16, 0, nullptr, nullptr);
             // The buffer has room for the whole text and a terminator and is filled with a byte
             // that is not zero. If ParseMarkup wrote no terminator, strlen would run on to the
             // string's own, giving text.size() + 1 and failing the check.
             std::string plain(text.size() + 1, '\x7F');
             t.d()->ParseMarkup(text.c_str(), plain.data());
             EXPECT_LE(std::strlen(plain.c_str()), text.size()) << "the plain text fits where the text did";
         }
     }},
    {"TextBoxesOfExtremeSizesAndSpacings",
     [](Hostile& t) {
         t.Frame([&] {
             for (int32_t box : {INT_MIN, -1, 0, 1, INT_MAX})
                 for (int32_t size : {INT_MIN, 0, 12, INT_MAX})
                     for (int32_t spacing : {INT_MIN, -12, 0, INT_MAX}) {
                         t.d()->DrawTextBox(box, box, box, box, "Hello \xB0\xA1 world", size, spacing, kRed, 0xFF);
                         t.d()->DrawMarkedTextBox(box, box, box, box, "~C3Hi~F1\nthere~~", size, spacing, 0xFF);
                         t.d()->WrapText("Hello \xB0\xA1 world", box, size, spacing);
                         int32_t w = 0, h = 0;
                         t.d()->MeasureText("a\nbb\nccc", size, spacing, &w, &h);
                     }
         });
     }},
    {"EmptyAndNullTexts",
     [](Hostile& t) {
         t.Frame([&] {
             EXPECT_EQ(t.d()->DrawText(0, 0, "", kRed, 16), 0);
             EXPECT_EQ(t.d()->DrawTextBox(0, 0, 100, 100, "", 16, 0, kRed, 0), 0);
             EXPECT_EQ(t.d()->DrawMarkedTextBox(0, 0, 100, 100, "", 16, 0, 0), 0);
             // A null text must give the same result as the empty one above.
             EXPECT_EQ(t.d()->DrawText(0, 0, nullptr, kRed, 16), 0);
             EXPECT_EQ(t.d()->DrawTextBox(0, 0, 100, 100, nullptr, 16, 0, kRed, 0), 0);
             EXPECT_EQ(t.d()->DrawMarkedTextBox(0, 0, 100, 100, nullptr, 16, 0, 0), 0);
         });
         EXPECT_EQ(t.d()->WrapText(nullptr, 100, 16, 0), 0);
         int32_t w = -1, h = -1;
         EXPECT_EQ(t.d()->MeasureText(nullptr, 16, 0, &w, &h), 0);
         char plain[4] = "xyz";
         // ParseMarkup is given a null on each side in turn; it has no result to check, so
         // returning at all is the test.
         t.d()->ParseMarkup(nullptr, plain);
         t.d()->ParseMarkup("~C1ab", nullptr);
     }},
};
INSTANTIATE_TEST_SUITE_P(Text, Hostile, ::testing::ValuesIn(kTextRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the image functions -------------------------------------------------------------
TEST(HostileImages, SizesWhoseBlockDoesNotFitGiveNoImage) {
    struct Case {
        int32_t width, height;
        ImageFormat format;
        bool made;
    };
    // 65536 x 65536 is 2^32 pixels, and 32768 x 32768 at 4 bytes a pixel is 2^32 bytes; in 32 bits
    // both wrap to 0 and would pass as a tiny block. The last two cases show that an unknown
    // format code is no reason to refuse an image.
    for (const Case& c : {Case{0, 10, 0, false}, Case{10, 0, 2, false}, Case{-1, 10, 2, false}, Case{10, -1, 0, false},
                          Case{INT_MIN, 1, 2, false}, Case{INT_MIN, INT_MIN, 2, false}, Case{INT_MAX, 1, 0, false},
                          Case{65536, 65536, 0, false}, Case{32768, 32768, 2, false}, Case{100000, 1, 2, true},
                          Case{1, 100000, 2, true}, Case{4, 4, 7, true}, Case{4, 4, -1, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " format " +
                     std::to_string(c.format));
        Image* image = CreateImage(c.width, c.height, c.format);
        EXPECT_EQ(image != nullptr, c.made);
        if (!image) continue;
        // Rows have no padding, and every format other than ARGB8888 counts as 2 bytes a pixel, so
        // the 4 x 4 image of format 7 has a pitch of 8.
        EXPECT_EQ(image->pitch, c.width * (c.format == IMAGE_ARGB8888 ? 4 : 2));
        Image* copy = DuplicateImage(image);
        ASSERT_NE(copy, nullptr);
        // The pixels follow a 16-byte header in the same block, so one comparison covers both: 16
        // + 8 * 4 = 48 bytes for the 4 x 4 image of format 7. A change to the header's size has to
        // be made here too.
        EXPECT_EQ(std::memcmp(copy, image, 16 + size_t(image->pitch) * size_t(image->height)), 0);
        ClearImage(copy);
        DestroyImage(&copy);
        DestroyImage(&image);
        EXPECT_EQ(image, nullptr);
    }
}

TEST(HostileImages, NullArgumentsDoNothing) {
    Image* none = nullptr;
    // Two different nulls: a valid pointer to an empty image variable, and no variable at all.
    DestroyImage(&none);
    DestroyImage(nullptr);
    EXPECT_EQ(DuplicateImage(nullptr), nullptr);
    ClearImage(nullptr);
    Image* image = CreateImage(2, 2, IMAGE_ARGB8888);
    BltImage(nullptr, 0, 0, image);
    BltImage(image, 0, 0, nullptr);
    DestroyImage(&image);
}

// A pixel of the source landing at every destination position the copy covers,
// and nothing outside the destination written, wherever the source is placed.
TEST(HostileImages, BltAnywhereWritesOnlyInsideTheDestination) {
    constexpr int kSide = 8;
    // With a source 5 wide and a destination 8 wide, x = -7 misses on the left, -3 leaves 2
    // columns, 5 leaves 3, 7 leaves 1 and 8 misses on the right. For y, -7 misses above and 6
    // leaves 2 rows.
    for (int32_t x : {INT_MIN, -100, -7, -3, 0, 5, 7, 8, INT_MAX})
        for (int32_t y : {INT_MIN, -7, 0, 6, INT_MAX}) {
            Image* destination = CreateImage(kSide, kSide, IMAGE_ARGB8888);
            Image* source = CreateImage(5, 4, IMAGE_ARGB8888);
            auto* to = reinterpret_cast<uint32_t*>(destination->pixels());
            auto* from = reinterpret_cast<uint32_t*>(source->pixels());
            // Each source pixel gets its own value, 1 to 20 under full alpha, so a pixel copied to
            // the wrong place can be told from the right one.
            for (int i = 0; i < 20; ++i) from[i] = 0xFF000000u | uint32_t(i + 1);
            BltImage(destination, x, y, source);
            for (int py = 0; py < kSide; ++py)
                for (int px = 0; px < kSide; ++px) {
                    // Worked out in 64 bits, because subtracting INT_MIN from px would overflow an
                    // int.
                    const int64_t sx = int64_t(px) - x, sy = int64_t(py) - y;
                    // For x = 7, y = 6, the pixel at 7,6 maps to source 0,0 and expects
                    // 0xFF000001. Where the source does not reach, the pixel must still hold 0,
                    // the content of a new image.
                    const uint32_t landed = sx >= 0 && sx < 5 && sy >= 0 && sy < 4 ? from[sy * 5 + sx] : 0;
                    const uint32_t got = to[py * kSide + px];
                    EXPECT_TRUE(got == landed || got == 0) << x << "," << y << " at " << px << "," << py;
                }
            DestroyImage(&source);
            DestroyImage(&destination);
        }
}

TEST(HostileImages, BltOfAnImageOntoItselfCopiesFromTheUnchangedSource) {
    // Overlapping moves need different copy orders. Moving right by 1 from left to right would
    // smear the first pixel along the row, and moving down from the top would repeat the first
    // row; moves up and to the left need the reverse.
    for (auto [x, y] : {std::pair{1, 1}, std::pair{-1, -1}, std::pair{0, 1}, std::pair{1, 0}, std::pair{3, -2}}) {
        Image* image = CreateImage(9, 7, IMAGE_ARGB8888);
        auto* pixels = reinterpret_cast<uint32_t*>(image->pixels());
        for (int i = 0; i < 63; ++i) pixels[i] = uint32_t(i + 1);
        // A separate copy taken before the move, because the image itself is both source and
        // destination and loses its old content.
        Image* before = DuplicateImage(image);
        const auto* original = reinterpret_cast<const uint32_t*>(before->pixels());
        BltImage(image, x, y, image);
        for (int py = 0; py < 7; ++py)
            for (int px = 0; px < 9; ++px) {
                const int sx = px - x, sy = py - y;
                const bool covered = sx >= 0 && sx < 9 && sy >= 0 && sy < 7;
                // Pixels the moved image does not reach keep their old value. For a move by 3,-2,
                // the pixel at 3,0 takes original[2 * 9 + 0], which is 19, while the one at 0,0
                // would need column -3 and stays 1.
                EXPECT_EQ(pixels[py * 9 + px], covered ? original[sy * 9 + sx] : original[py * 9 + px])
                    << "moved by " << x << "," << y << " at " << px << "," << py;
            }
        DestroyImage(&before);
        DestroyImage(&image);
    }
}

}  // namespace
