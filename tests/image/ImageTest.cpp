// The exported image functions: sizes and refusals, ownership, and BltImage's
// placement, including sources that do not fit the destination.
#include <d3ddisplay/Image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct ImageDeleter {
    void operator()(Image* image) const { DestroyImage(&image); }
};
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;

ImagePtr Make(int32_t width, int32_t height, ImageFormat format) {
    return ImagePtr(CreateImage(width, height, format));
}

// 32-bit pixel access by coordinates; 16-bit images are read through Pixel16.
uint32_t& Pixel32(Image& image, int x, int y) {
    return reinterpret_cast<uint32_t*>(image.pixels() + y * image.pitch)[x];
}
uint16_t& Pixel16(Image& image, int x, int y) {
    return reinterpret_cast<uint16_t*>(image.pixels() + y * image.pitch)[x];
}

bool AllZero(const Image& image) {
    const uint8_t* p = image.pixels();
    for (int i = 0; i < image.pitch * image.height; ++i)
        if (p[i]) return false;
    return true;
}

struct CreateCase {
    int32_t width, height;
    ImageFormat format;
    bool made;
    int32_t pitch;
};

TEST(CreateImage, SizesFormatsAndRefusals) {
    const CreateCase cases[] = {
        {3, 2, IMAGE_ARGB8888, true, 12},
        {3, 2, IMAGE_ARGB1555, true, 6},
        {3, 2, IMAGE_ARGB4444, true, 6},
        {4, 4, 7, true, 8},  // unknown codes are kept and sized at 2 bytes a pixel
        {0, 10, IMAGE_ARGB1555, false, 0},
        {10, 0, IMAGE_ARGB8888, false, 0},
        {-1, 10, IMAGE_ARGB8888, false, 0},
        {10, -3, IMAGE_ARGB1555, false, 0},
        {INT32_MIN, INT32_MIN, IMAGE_ARGB1555, false, 0},
        // 16 + w x h x bpp must fit in 32 bits
        {65536, 16384, IMAGE_ARGB8888, false, 0},   // exactly 2^32 pixel bytes
        {32768, 32768, IMAGE_ARGB8888, false, 0},   // 2^32 again, by another road
        {0x7FFFFFFF, 1, IMAGE_ARGB1555, false, 0},  // pitch alone overflows 32 signed bits
        {1073741823, 1, IMAGE_ARGB8888, false, 0},  // pitch 4 x (2^30 - 1) does not fit a signed pitch
    };
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << c.format);
        ImagePtr image = Make(c.width, c.height, c.format);
        ASSERT_EQ(image != nullptr, c.made);
        if (!image) continue;
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        EXPECT_EQ(image->pitch, c.pitch);
        EXPECT_EQ(image->format, c.format);
        EXPECT_TRUE(AllZero(*image));
    }
}

TEST(CreateImage, HeaderIsSixteenBytesBeforeThePixels) {
    ImagePtr image = Make(3, 2, IMAGE_ARGB8888);
    ASSERT_TRUE(image);
    const auto* bytes = reinterpret_cast<const uint8_t*>(image.get());
    EXPECT_EQ(image->pixels(), bytes + 16);
    int32_t header[4];
    std::memcpy(header, bytes, 16);
    EXPECT_EQ(header[0], 3);
    EXPECT_EQ(header[1], 2);
    EXPECT_EQ(header[2], 12);
    EXPECT_EQ(header[3], 2);
}

TEST(DestroyImage, ClearsTheHolderAndIgnoresNull) {
    Image* image = CreateImage(2, 2, IMAGE_ARGB8888);
    ASSERT_TRUE(image);
    DestroyImage(&image);
    EXPECT_EQ(image, nullptr);
    DestroyImage(&image);  // a holder that holds null
    EXPECT_EQ(image, nullptr);
    DestroyImage(nullptr);
}

TEST(DuplicateImage, CopiesHeaderAndPixelsIntoANewBlock) {
    ImagePtr source = Make(5, 3, IMAGE_ARGB4444);
    ASSERT_TRUE(source);
    for (int i = 0; i < source->pitch * source->height; ++i) source->pixels()[i] = uint8_t(i * 7 + 1);
    ImagePtr copy(DuplicateImage(source.get()));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), source.get());
    EXPECT_EQ(0, std::memcmp(copy.get(), source.get(), 16 + size_t(source->pitch) * source->height));
    EXPECT_EQ(DuplicateImage(nullptr), nullptr);
}

TEST(ClearImage, ZeroesPixelsKeepsHeader) {
    ImagePtr image = Make(4, 4, IMAGE_ARGB8888);
    ASSERT_TRUE(image);
    std::memset(image->pixels(), 0xAB, size_t(image->pitch) * image->height);
    ClearImage(image.get());
    EXPECT_TRUE(AllZero(*image));
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->pitch, 16);
    ClearImage(nullptr);
}

// A 4 x 4 destination of 1s and a 2 x 2 source of 2s; which destination pixels
// end up 2 for each placement. Sources that do not fit keep only what lands inside.
struct BltCase {
    int32_t x, y;
    std::vector<int> changed;  // y * 4 + x of every pixel that becomes 2
};

TEST(BltImage, PlacesTheSourceAndClipsToTheDestination) {
    const BltCase cases[] = {
        {1, 1, {5, 6, 9, 10}},
        {0, 0, {0, 1, 4, 5}},
        {2, 2, {10, 11, 14, 15}},
        {3, 3, {15}},
        {-1, -1, {0}},
        {3, -1, {3}},
        {-1, 2, {8, 12}},
        {4, 0, {}},
        {0, 4, {}},
        {-2, 0, {}},
        {0, -2, {}},
        {INT32_MAX, INT32_MAX, {}},
        {INT32_MIN, INT32_MIN, {}},
    };
    for (ImageFormat format : {IMAGE_ARGB8888, IMAGE_ARGB1555}) {
        for (const BltCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "format " << format << " at " << c.x << ", " << c.y);
            ImagePtr destination = Make(4, 4, format);
            ImagePtr source = Make(2, 2, format);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    if (format == IMAGE_ARGB8888) Pixel32(*destination, x, y) = 1;
                    else Pixel16(*destination, x, y) = 1;
                }
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x) {
                    if (format == IMAGE_ARGB8888) Pixel32(*source, x, y) = 2;
                    else Pixel16(*source, x, y) = 2;
                }
            BltImage(destination.get(), c.x, c.y, source.get());
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    const bool expectChanged =
                        std::find(c.changed.begin(), c.changed.end(), y * 4 + x) != c.changed.end();
                    const uint32_t value =
                        format == IMAGE_ARGB8888 ? Pixel32(*destination, x, y) : Pixel16(*destination, x, y);
                    EXPECT_EQ(value, expectChanged ? 2u : 1u) << "pixel " << x << ", " << y;
                }
        }
    }
}

TEST(BltImage, CopiesTheSourcePixelsInOrderAlphaIncluded) {
    ImagePtr destination = Make(4, 3, IMAGE_ARGB8888);
    ImagePtr source = Make(3, 2, IMAGE_ARGB8888);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) Pixel32(*destination, x, y) = 0xFFFFFFFF;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) Pixel32(*source, x, y) = uint32_t(0x00102030 + y * 16 + x);
    BltImage(destination.get(), 1, 1, source.get());
    EXPECT_EQ(Pixel32(*destination, 1, 1), 0x00102030u);  // alpha 0 overwrites, no blending
    EXPECT_EQ(Pixel32(*destination, 3, 1), 0x00102032u);
    EXPECT_EQ(Pixel32(*destination, 1, 2), 0x00102040u);
    EXPECT_EQ(Pixel32(*destination, 3, 2), 0x00102042u);
    EXPECT_EQ(Pixel32(*destination, 0, 1), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel32(*destination, 3, 0), 0xFFFFFFFFu);
}

// An image copied onto itself, shifted every way (rows and columns overlapping),
// ends as if copied from an untouched duplicate; with the old top-down memcpy,
// 62 of 63 rows came out wrong and ASan reported memcpy-param-overlap.
TEST(BltImage, OntoItselfCopiesFromTheUnchangedSource) {
    const std::pair<int, int> shifts[] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {3, 5}, {-3, -5}, {4, -2}, {-4, 2}, {0, 0}};
    for (auto [dx, dy] : shifts) {
        SCOPED_TRACE(testing::Message() << "shift " << dx << ", " << dy);
        ImagePtr image = Make(17, 64, IMAGE_ARGB8888);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 17; ++x) Pixel32(*image, x, y) = uint32_t(y << 8 | x);
        ImagePtr expected(DuplicateImage(image.get()));
        ImagePtr untouched(DuplicateImage(image.get()));
        BltImage(expected.get(), dx, dy, untouched.get());
        BltImage(image.get(), dx, dy, image.get());
        EXPECT_EQ(std::memcmp(image->pixels(), expected->pixels(), size_t(image->pitch) * 64), 0);
    }
}

TEST(BltImage, RefusesNullAndMismatchedFormats) {
    ImagePtr a1555 = Make(4, 4, IMAGE_ARGB1555);
    ImagePtr b4444 = Make(2, 2, IMAGE_ARGB4444);
    std::memset(b4444->pixels(), 0xFF, size_t(b4444->pitch) * b4444->height);
    BltImage(a1555.get(), 0, 0, b4444.get());  // both 16-bit, still different formats
    EXPECT_TRUE(AllZero(*a1555));
    BltImage(a1555.get(), 0, 0, nullptr);
    BltImage(nullptr, 0, 0, b4444.get());
    EXPECT_TRUE(AllZero(*a1555));
}

}  // namespace
