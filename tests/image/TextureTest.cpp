// Texture surfaces: sizes against the device limits, format choice with the
// 16-to-32-bit fallback, failures that leave nothing behind, and uploads read
// back from the surface (row pitch, placement, conversion, refusals).
#include <gtest/gtest.h>

#include "device/DeviceState.h"
#include "image/HandleTable.h"
#include "image/Texture.h"
#include "render/DrawHarness.h"

namespace {

// An exact power stays as it is (512 gives 512) and one more jumps to the next (513 gives 1024).
// Anything at or below 1, negatives included, gives 1, and 1 << 30 is the largest power of two an
// int32_t can hold.
TEST(NextPowerOfTwo, RoundsUpFromOne) {
    const std::pair<int32_t, int32_t> cases[] = {
        {-7, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {255, 256}, {512, 512}, {513, 1024}, {1 << 30, 1 << 30}};
    for (auto [n, power] : cases) EXPECT_EQ(NextPowerOfTwo(n), power) << n;
}

// A plain TEST, not a fixture test, so nothing here boots a device first; it needs the limits
// still at their start value.
TEST(CreateTexture, FailsBeforeAnyDisplayWasOpened) {
    // Limits are 0 until a device reports them.
    EXPECT_EQ(CreateTexture(16, 16, IMAGE_ARGB8888), 0);
    // An empty table hands out 1 first, so finding nothing there shows the refused creation added
    // no entry.
    EXPECT_EQ(TextureTable.Find(1), nullptr);
}

// Textures belong to the global TextureTable, which outlives each test. The fixture therefore
// remembers every handle it was given and empties those slots at the end, so that later tests
// again start from the lowest handles.
class TextureTest : public DrawTest {
protected:
    // Returns null when creation is refused: CreateTexture gives 0, and slot 0 of the table is
    // reserved and holds no object. The pointer is borrowed from the table, so it is good only
    // until the handle is removed and the texture deleted.
    Texture* Make(int32_t width, int32_t height, ImageFormat format, int32_t* handleOut = nullptr) {
        const int32_t handle = CreateTexture(width, height, format);
        if (handleOut) *handleOut = handle;
        handles.push_back(handle);
        return TextureTable.Find(handle);
    }
    void TearDown() override {
        for (int32_t handle : handles) {
            // Remove hands the object back once and then null, so a handle of 0, or one the test
            // already removed, passes through here harmlessly. ReleaseTexture drops the surfaces
            // first; the unique_ptr then frees the Texture itself.
            std::unique_ptr<Texture> texture(TextureTable.Remove(handle));
            if (texture) ReleaseTexture(*texture);
        }
        DrawTest::TearDown();
    }
    std::vector<int32_t> handles;
};

// When made is false the loop stops at the null texture, so the remaining fields of such a row are
// never compared.
struct SizeCase {
    int32_t width, height;
    ImageFormat format;
    bool made;
    uint32_t surfaceWidth, surfaceHeight;
    ImageFormat used;
    int32_t texelBytes;
};

// Each side is rounded up on its own before the limit check: 300 x 200 becomes 512 x 256, while
// 513 becomes 1024 and is refused although it is only one over.
TEST_F(TextureTest, SizesAndFormatsOnTheDefaultDevice) {
    // The default adapter reports 2048, which the device step caps at 512.
    const SizeCase cases[] = {
        {300, 200, IMAGE_ARGB8888, true, 512, 256, IMAGE_ARGB8888, 4},
        {512, 512, IMAGE_ARGB1555, true, 512, 512, IMAGE_ARGB1555, 2},
        {1, 1, IMAGE_ARGB4444, true, 1, 1, IMAGE_ARGB4444, 2},
        {12, 5, IMAGE_ARGB4444, true, 16, 8, IMAGE_ARGB4444, 2},
        {600, 10, IMAGE_ARGB8888, false, 0, 0, 0, 0},  // a 1024-wide surface is over the limit
        {10, 513, IMAGE_ARGB1555, false, 0, 0, 0, 0},
        {16, 16, 3, false, 0, 0, 0, 0},
        {16, 16, -1, false, 0, 0, 0, 0},
        {-5, 16, IMAGE_ARGB8888, false, 0, 0, 0, 0},  // would claim 4 billion texels on a 1-texel surface
        {16, INT32_MIN, IMAGE_ARGB8888, false, 0, 0, 0, 0},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << c.format);
        Texture* texture = Make(c.width, c.height, c.format);
        ASSERT_EQ(texture != nullptr, c.made);
        if (!texture) continue;
        EXPECT_TRUE(texture->created);
        EXPECT_NE(texture->dx.surface, nullptr);
        EXPECT_NE(texture->dx.texture, nullptr);
        // The texture keeps the requested width next to the rounded one, for example 300 beside a
        // surfaceWidth of 512.
        EXPECT_EQ(texture->width, uint32_t(c.width));
        EXPECT_EQ(texture->surfaceWidth, c.surfaceWidth);
        EXPECT_EQ(texture->surfaceHeight, c.surfaceHeight);
        EXPECT_EQ(texture->format, c.used);
        EXPECT_EQ(texture->texelBytes, c.texelBytes);
    }
}

// Adapters lacking formats: which layout each request ends in, or refusal.
TEST_F(TextureTest, MissingSixteenBitFormatsFallBackToThirtyTwo) {
    struct Case {
        const char* name;
        std::vector<DDPIXELFORMAT> formats;
        ImageFormat requested;
        bool made;
        ImageFormat used;
    };
    const softdx::Adapter normal = softdx::DefaultAdapter();
    // Copies the normal format list minus one layout. The alpha mask only has meaning when
    // DDPF_ALPHAPIXELS is set, so the flag is tested along with it. With 16 bits, mask 0x8000
    // picks out 1555 and 0xF000 picks out 4444.
    auto without = [&](DWORD bits, DWORD alphaMask) {
        std::vector<DDPIXELFORMAT> kept;
        for (const DDPIXELFORMAT& f : normal.textureFormats)
            if (!(f.dwRGBBitCount == bits && (f.dwFlags & DDPF_ALPHAPIXELS) && f.dwRGBAlphaBitMask == alphaMask))
                kept.push_back(f);
        return kept;
    };
    const std::vector<DDPIXELFORMAT> only32 = DefaultTextureFormatsOf(32), only16 = DefaultTextureFormatsOf(16);
    // The fallback goes one way. A missing 1555 becomes 8888 even while 4444 is on offer, and a
    // missing 8888 is refused rather than narrowed to 16 bits.
    const Case cases[] = {
        {"no 1555", without(16, 0x8000), IMAGE_ARGB1555, true, IMAGE_ARGB8888},
        {"no 1555, 4444 kept", without(16, 0x8000), IMAGE_ARGB4444, true, IMAGE_ARGB4444},
        {"no 4444", without(16, 0xF000), IMAGE_ARGB4444, true, IMAGE_ARGB8888},
        {"32-bit only", only32, IMAGE_ARGB1555, true, IMAGE_ARGB8888},
        {"16-bit only", only16, IMAGE_ARGB8888, false, 0},
        {"16-bit only, 1555", only16, IMAGE_ARGB1555, true, IMAGE_ARGB1555},
        {"nothing", {}, IMAGE_ARGB4444, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        softdx::Adapter adapter = normal;
        adapter.textureFormats = c.formats;
        // A refused case leaves its 0 in the list, because it skips the clean-up at the end of the
        // loop.
        handles.clear();
        Boot(&adapter);
        Texture* texture = Make(16, 16, c.requested);
        ASSERT_EQ(texture != nullptr, c.made);
        if (!texture) continue;
        EXPECT_EQ(texture->format, c.used);
        EXPECT_EQ(texture->texelBytes, c.used == IMAGE_ARGB8888 ? 4 : 2);
        EXPECT_EQ(texture->pixelFormat.dwRGBBitCount, c.used == IMAGE_ARGB8888 ? 32u : 16u);
        // Released and removed inside the loop, so no texture made on this adapter is still alive
        // when the next case boots another.
        ReleaseTexture(*texture);
        delete TextureTable.Remove(handles.back());
        handles.clear();
    }
}

TEST_F(TextureTest, AFailedCreationLeavesNothingBehind) {
    // The two calls fail at different depths. When QueryInterface fails the surface already
    // exists, so that round also checks that a half-built texture gives its surface back.
    for (const char* method : {"IDirectDraw4::CreateSurface", "IDirectDrawSurface4::QueryInterface"}) {
        SCOPED_TRACE(method);
        const int live = softdx::LiveObjectCount();
        int32_t expectedHandle = 0;
        {
            // The probe learns which handle is the lowest free one, then frees it again. If the
            // failed creation kept a slot, the later Make would get a higher handle than this.
            Texture* probe = Make(8, 8, IMAGE_ARGB8888, &expectedHandle);
            ASSERT_NE(probe, nullptr);
            ReleaseTexture(*probe);
            delete TextureTable.Remove(expectedHandle);
            handles.clear();
        }
        softdx::FailCall(method, E_FAIL);
        EXPECT_EQ(CreateTexture(8, 8, IMAGE_ARGB8888), 0);
        EXPECT_EQ(softdx::LiveObjectCount(), live);
        int32_t handle = 0;
        // The same request now succeeds, so the test relies on FailCall spoiling a single call.
        ASSERT_NE(Make(8, 8, IMAGE_ARGB8888, &handle), nullptr);
        EXPECT_EQ(handle, expectedHandle);
        ReleaseTexture(*TextureTable.Find(handle));
        delete TextureTable.Remove(handle);
        handles.clear();
    }
}

TEST_F(TextureTest, ReleaseTwiceDoesNothingTheSecondTime) {
    const int live = softdx::LiveObjectCount();
    int32_t handle = 0;
    Texture* texture = Make(32, 32, IMAGE_ARGB4444, &handle);
    ASSERT_NE(texture, nullptr);
    // Guards the later checks: if creation raised no count, returning to live would prove nothing.
    EXPECT_GT(softdx::LiveObjectCount(), live);
    ReleaseTexture(*texture);
    EXPECT_EQ(softdx::LiveObjectCount(), live);
    EXPECT_FALSE(texture->created);
    EXPECT_EQ(texture->dx.surface, nullptr);
    EXPECT_EQ(texture->dx.texture, nullptr);
    // The texture is still in the table, so TearDown will release it a third time; repeated
    // release has to stay harmless.
    ReleaseTexture(*texture);
    EXPECT_EQ(softdx::LiveObjectCount(), live);
    EXPECT_FALSE(UploadTexture(*texture, 0, 0, 1, 1, *MakeImage32(1, 1, Distinct), 0, 0));
}

// Uploads, read back from the surface in 0xAARRGGBB.
class UploadTest : public TextureTest {
protected:
    softdx::Frame Surface(const Texture& texture) { return softdx::CaptureSurface(texture.dx.surface); }
    // Fills every texel of the surface with one 32-bit colour.
    void Fill(Texture& texture, uint32_t colour) {
        // Sized to the surface, not to the texture, so the padding is coloured too: a 20 x 12
        // texture has all 32 x 16 texels filled. The image is 32-bit, so this works only on an
        // ARGB8888 texture; on another layout the upload would succeed and change nothing.
        ImagePtr image =
            MakeImage32(int(texture.surfaceWidth), int(texture.surfaceHeight), [&](int, int) { return colour; });
        // A failed ASSERT leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(UploadTexture(texture, 0, 0, image->width, image->height, *image, 0, 0));
    }
};

TEST_F(UploadTest, CopiesTheRectangleToItsPlaceRowByRow) {
    // 20 x 12 texels on a 32 x 16 surface: rows are at least 128 bytes apart,
    // more where softdx pads them.
    Texture* texture = Make(20, 12, IMAGE_ARGB8888);
    ASSERT_NE(texture, nullptr);
    Fill(*texture, 0xFF000000);
    ImagePtr image = MakeImage32(10, 8, Distinct);
    // Destination corner (5, 3), size 4 x 2, source corner (2, 1). Texel (5, 3) must hold
    // Distinct(2, 1) and the last one, (8, 4), Distinct(5, 2).
    ASSERT_TRUE(UploadTexture(*texture, 5, 3, 4, 2, *image, 2, 1));
    softdx::Frame surface = Surface(*texture);
    ASSERT_EQ(surface.width, 32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool inside = x >= 5 && x < 9 && y >= 3 && y < 5;
            EXPECT_EQ(surface.at(x, y), inside ? Distinct(x - 5 + 2, y - 3 + 1) : 0xFF000000u) << x << ", " << y;
        }
}

// Rectangles that reach past the surface or the image keep only the part inside
// both, in its place; nothing is written outside the surface (ASan builds
// would see it).
TEST_F(UploadTest, RectanglesAreCutToTheSurfaceAndTheImage) {
    // The written area is half-open: right and bottom are the first texels left untouched, and
    // equal edges mean nothing is written.
    struct Case {
        const char* name;
        int dstX, dstY, width, height, srcX, srcY;
        int left, top, right, bottom;  // surface texels written
    };
    // Cutting one side moves the other with it. A destination x of -3 with width 6 covers 0 to 3
    // and starts reading at source column 3; a source x of -2 moves the left edge from 2 to 4,
    // while the right edge stays at 2 + 5 = 7. In the first huge case INT32_MIN + INT32_MAX is -1,
    // so the rectangle ends before the surface begins.
    const Case cases[] = {
        {"past the right and bottom", 12, 6, 10, 10, 0, 0, 12, 6, 16, 8},
        {"before the left and top", -3, -2, 6, 5, 0, 0, 0, 0, 3, 3},
        {"past the image", 0, 0, 16, 8, 6, 4, 0, 0, 4, 4},
        {"before the image", 2, 2, 5, 5, -2, -1, 4, 3, 7, 7},
        {"wholly outside", 40, 0, 4, 4, 0, 0, 0, 0, 0, 0},
        {"huge", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0, 0, 0, 0, 0},
        {"huge the other way", 0, 0, INT32_MAX, INT32_MAX, 0, 0, 0, 0, 10, 8},
    };
    Texture* texture = Make(16, 8, IMAGE_ARGB8888);
    ASSERT_NE(texture, nullptr);
    ImagePtr image = MakeImage32(10, 8, Distinct);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(*texture, 0xFF000000);
        // An upload with nothing left after cutting still counts as a success.
        ASSERT_TRUE(UploadTexture(*texture, c.dstX, c.dstY, c.width, c.height, *image, c.srcX, c.srcY));
        const softdx::Frame surface = Surface(*texture);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool written = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                // Distinct is evaluated only for written texels, which also keeps x - c.dstX from
                // overflowing when dstX is INT32_MIN.
                const uint32_t want = written ? Distinct(x - c.dstX + c.srcX, y - c.dstY + c.srcY) : 0xFF000000u;
                EXPECT_EQ(surface.at(x, y), want) << x << ", " << y;
            }
    }
}

TEST_F(UploadTest, SixteenBitTexelsGoInUnchanged) {
    Texture* texture = Make(4, 1, IMAGE_ARGB4444);
    ASSERT_NE(texture, nullptr);
    ImagePtr image(CreateImage(4, 1, IMAGE_ARGB4444));
    // The read-back doubles each 4-bit channel, so 0x8F80 shows as 88, FF, 88, 00. 0x0FFF checks
    // that colour survives under zero alpha.
    const uint16_t texels[4] = {0xF00F, 0x8F80, 0x0FFF, 0xF123};
    std::memcpy(image->pixels(), texels, sizeof texels);
    ASSERT_TRUE(UploadTexture(*texture, 0, 0, 4, 1, *image, 0, 0));
    softdx::Frame surface = Surface(*texture);
    EXPECT_EQ(surface.at(0, 0), 0xFF0000FFu);
    EXPECT_EQ(surface.at(1, 0), 0x88FF8800u);
    EXPECT_EQ(surface.at(2, 0), 0x00FFFFFFu);
    EXPECT_EQ(surface.at(3, 0), 0xFF112233u);
}

TEST_F(UploadTest, OtherLayoutsChangeNothingButSucceed) {
    Texture* texture = Make(8, 8, IMAGE_ARGB4444);
    ASSERT_NE(texture, nullptr);
    ImagePtr zero(CreateImage(8, 8, IMAGE_ARGB4444));
    // Gives the surface known contents through a matching 4444 image, since Fill would have no
    // effect on this layout.
    ASSERT_TRUE(UploadTexture(*texture, 0, 0, 8, 8, *zero, 0, 0));
    const softdx::Frame before = Surface(*texture);
    ImagePtr wide = MakeImage32(8, 8, Distinct);
    EXPECT_TRUE(UploadTexture(*texture, 0, 0, 8, 8, *wide, 0, 0));
    ImagePtr other(CreateImage(8, 8, IMAGE_ARGB1555));
    std::memset(other->pixels(), 0xFF, size_t(other->pitch) * 8);
    EXPECT_TRUE(UploadTexture(*texture, 0, 0, 8, 8, *other, 0, 0));
    EXPECT_TRUE(UploadTexture(*texture, 0, 0, 0, 8, *other, 0, 0));
    EXPECT_TRUE(UploadTexture(*texture, 0, 0, -3, -3, *other, 0, 0));
    EXPECT_EQ(Surface(*texture).pixels, before.pixels);
}

TEST_F(UploadTest, AFailedLockCopiesNothing) {
    Texture* texture = Make(8, 8, IMAGE_ARGB8888);
    ASSERT_NE(texture, nullptr);
    Fill(*texture, 0xFF102030);
    // Set up after Fill, whose own upload would otherwise meet the failure. Unlike a layout
    // mismatch, a failed lock is reported as false.
    softdx::FailCall("IDirectDrawSurface4::Lock", DDERR_SURFACEBUSY);
    ImagePtr image = MakeImage32(8, 8, Distinct);
    EXPECT_FALSE(UploadTexture(*texture, 0, 0, 8, 8, *image, 0, 0));
    EXPECT_EQ(Surface(*texture).at(3, 3), 0xFF102030u);
}

// A 16-bit image in a texture that fell back to 32 bits is widened by repeating
// each channel's top bits: 0 stays 0, full stays full.
TEST_F(UploadTest, SixteenBitImagesAreWidenedAfterAFallback) {
    // Boots again with only 32-bit formats, before any texture is made, so that every 16-bit
    // request below has to fall back.
    softdx::Adapter adapter = softdx::DefaultAdapter();
    adapter.textureFormats = DefaultTextureFormatsOf(32);
    Boot(&adapter);

    struct Case {
        ImageFormat format;
        uint16_t texel;
        uint32_t widened;
    };
    // In 1555, 0x0210 has green 16 and blue 16. Five bits widen as (16 << 3) | (16 >> 2) = 132, or
    // 0x84, giving 0x00008484. In 4444 each digit simply repeats, so 0x1234 becomes 0x11223344.
    const Case cases[] = {
        {IMAGE_ARGB1555, 0xFFFF, 0xFFFFFFFF}, {IMAGE_ARGB1555, 0x0000, 0x00000000},
        {IMAGE_ARGB1555, 0xFC00, 0xFFFF0000}, {IMAGE_ARGB1555, 0x0210, 0x00008484},
        {IMAGE_ARGB4444, 0xF00F, 0xFF0000FF}, {IMAGE_ARGB4444, 0x8F80, 0x88FF8800},
        {IMAGE_ARGB4444, 0x1234, 0x11223344},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " texel " << std::hex << c.texel);
        Texture* texture = Make(3, 2, c.format);
        ASSERT_NE(texture, nullptr);
        // Without the fallback the texel would go in unconverted and the widening would not be
        // tested.
        ASSERT_EQ(texture->format, IMAGE_ARGB8888);
        ImagePtr image(CreateImage(3, 2, c.format));
        // A row of three 2-byte texels has a pitch of 6 with no padding, so the six texels can be
        // written as one run of 12 bytes.
        for (int i = 0; i < 6; ++i) std::memcpy(image->pixels() + 2 * i, &c.texel, 2);
        ASSERT_TRUE(UploadTexture(*texture, 0, 0, 3, 2, *image, 0, 0));
        softdx::Frame surface = Surface(*texture);
        EXPECT_EQ(surface.at(0, 0), c.widened);
        // The last texel of the second row shows that the conversion also steps correctly from row
        // to row.
        EXPECT_EQ(surface.at(2, 1), c.widened);
    }
}

}  // namespace
