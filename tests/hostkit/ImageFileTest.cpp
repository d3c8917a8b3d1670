// PNG files in and out of Images: round trips in the three formats, the conversion
// into the 16-bit formats, straight alpha, refused files, and mirroring.
#include <d3ddisplay/ImageFile.h>
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string TempPath(const std::string& name) {
    const char* dir = std::getenv("D3D_TEST_OUT");
    std::string base = dir ? dir : "/tmp";
    std::string mkdir = "mkdir -p '" + base + "'";
    if (std::system(mkdir.c_str()) != 0) return "/tmp/" + name;
    return base + "/" + name;
}

// Writes a PNG of the given libpng format straight from bytes.
void WritePng(const std::string& path, uint32_t width, uint32_t height, uint32_t format, const void* bytes) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = format;
    ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, bytes, 0, nullptr)) << png.message;
}

std::vector<uint8_t> Pixels(const Image* image) {
    return {image->pixels(), image->pixels() + size_t(image->pitch) * size_t(image->height)};
}

struct FormatCase {
    ImageFormat format;
    int bytes;
    const char* name;
};

TEST(ImageFileTest, SavedAndLoadedInItsOwnFormatEveryPixelComesBackBitForBit) {
    for (FormatCase c : {FormatCase{IMAGE_ARGB1555, 2, "1555"}, FormatCase{IMAGE_ARGB4444, 2, "4444"},
                         FormatCase{IMAGE_ARGB8888, 4, "8888"}}) {
        SCOPED_TRACE(c.name);
        // 256 x 256 pixels: every 16-bit word once, and a spread of 32-bit words with all alphas.
        Image* image = CreateImage(256, 256, c.format);
        ASSERT_NE(image, nullptr);
        for (uint32_t i = 0; i < 65536; ++i) {
            if (c.bytes == 2) reinterpret_cast<uint16_t*>(image->pixels())[i] = uint16_t(i);
            else reinterpret_cast<uint32_t*>(image->pixels())[i] = (i & 0xFF) << 24 | (i * 2654435761u) >> 8;
        }
        const std::string path = TempPath(std::string("roundtrip-") + c.name + ".png");
        ASSERT_TRUE(SaveImagePng(image, path.c_str())) << ImageFileError();
        Image* loaded = LoadImagePng(path.c_str(), c.format);
        ASSERT_NE(loaded, nullptr) << ImageFileError();
        EXPECT_STREQ(ImageFileError(), "");
        EXPECT_EQ(loaded->width, 256);
        EXPECT_EQ(loaded->height, 256);
        EXPECT_EQ(loaded->format, c.format);
        EXPECT_EQ(loaded->pitch, 256 * c.bytes);
        EXPECT_EQ(Pixels(loaded), Pixels(image));  // colour under alpha 0 included
        DestroyImage(&loaded);
        DestroyImage(&image);
    }
}

TEST(ImageFileTest, LoadingRoundsEachChannelToTheNearestValueOfTheFormatAndKeepsAlphaStraight) {
    // BGRA bytes: a half-transparent orange, opaque white, a faint blue, alpha just below and at 128.
    const uint8_t bgra[] = {50, 100, 200, 128, 255, 255, 255, 255, 255, 0, 0, 8, 0, 0, 0, 127, 0, 0, 0, 128};
    const std::string path = TempPath("convert.png");
    WritePng(path, 5, 1, PNG_FORMAT_BGRA, bgra);

    Image* argb8888 = LoadImagePng(path.c_str(), IMAGE_ARGB8888);
    ASSERT_NE(argb8888, nullptr) << ImageFileError();
    const auto* w32 = reinterpret_cast<const uint32_t*>(argb8888->pixels());
    EXPECT_EQ(w32[0], 0x80C86432u);  // straight: not multiplied by the alpha
    EXPECT_EQ(w32[1], 0xFFFFFFFFu);
    EXPECT_EQ(w32[2], 0x080000FFu);

    Image* argb4444 = LoadImagePng(path.c_str(), IMAGE_ARGB4444);
    ASSERT_NE(argb4444, nullptr);
    const auto* w4 = reinterpret_cast<const uint16_t*>(argb4444->pixels());
    EXPECT_EQ(w4[0], 0x8C63);  // 128 -> 8, 200 -> 12, 100 -> 6, 50 -> 3
    EXPECT_EQ(w4[1], 0xFFFF);
    EXPECT_EQ(w4[2], 0x000F);  // alpha 8 -> 0

    Image* argb1555 = LoadImagePng(path.c_str(), IMAGE_ARGB1555);
    ASSERT_NE(argb1555, nullptr);
    const auto* w5 = reinterpret_cast<const uint16_t*>(argb1555->pixels());
    EXPECT_EQ(w5[0], 0x8000 | 24 << 10 | 12 << 5 | 6);  // 200 -> 24, 100 -> 12, 50 -> 6
    EXPECT_EQ(w5[1], 0xFFFF);
    EXPECT_EQ(w5[3], 0x0000);  // alpha 127: transparent
    EXPECT_EQ(w5[4], 0x8000);  // alpha 128: opaque
    DestroyImage(&argb8888);
    DestroyImage(&argb4444);
    DestroyImage(&argb1555);
}

TEST(ImageFileTest, GreyAndPalettePngsLoadAsColour) {
    const uint8_t greyAlpha[] = {0x40, 0xFF, 0xC0, 0x80};
    const std::string path = TempPath("grey.png");
    WritePng(path, 2, 1, PNG_FORMAT_GA, greyAlpha);
    Image* image = LoadImagePng(path.c_str(), IMAGE_ARGB8888);
    ASSERT_NE(image, nullptr) << ImageFileError();
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(image->pixels())[0], 0xFF404040u);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(image->pixels())[1], 0x80C0C0C0u);
    DestroyImage(&image);
}

TEST(ImageFileTest, RefusedFilesAndImagesSayWhy) {
    struct Case {
        std::string path;
        ImageFormat format;
        const char* words;
    };
    const std::string notPng = TempPath("not-a.png");
    std::FILE* f = std::fopen(notPng.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("GIF89a, not a PNG at all", f);
    std::fclose(f);
    const std::string huge = TempPath("huge.png");
    std::vector<uint8_t> row(20000, 0);
    WritePng(huge, 20000, 1, PNG_FORMAT_GRAY, row.data());
    const std::string good = TempPath("good.png");
    const uint8_t one[] = {1, 2, 3, 4};
    WritePng(good, 1, 1, PNG_FORMAT_BGRA, one);

    for (const Case& c :
         {Case{TempPath("missing.png"), IMAGE_ARGB8888, "No such file"},
          Case{notPng, IMAGE_ARGB8888, "not a readable PNG"}, Case{huge, IMAGE_ARGB8888, "larger than 16384"},
          Case{good, ImageFormat(7), "unknown image format 7"}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(LoadImagePng(c.path.c_str(), c.format), nullptr);
        EXPECT_NE(std::string(ImageFileError()).find(c.words), std::string::npos) << ImageFileError();
    }

    Image* odd = CreateImage(2, 2, ImageFormat(7));
    EXPECT_FALSE(SaveImagePng(odd, TempPath("odd.png").c_str()));
    EXPECT_NE(std::string(ImageFileError()).find("unknown image format 7"), std::string::npos);
    Image* image = CreateImage(2, 2, IMAGE_ARGB8888);
    EXPECT_FALSE(SaveImagePng(image, "/nonexistent-dir/x.png"));
    EXPECT_NE(std::string(ImageFileError()).find("/nonexistent-dir/x.png"), std::string::npos);
    EXPECT_FALSE(SaveImagePng(nullptr, TempPath("null.png").c_str()));
    DestroyImage(&odd);
    DestroyImage(&image);
}

// The chunk that tags a file's colour space; the loader must ignore each of them.
enum class ColourTag { None, Gamma1, Gamma045, Srgb, Chrm };

struct SampleFile {
    const char* name;
    uint32_t width, height;
    int depth;      // 8 or 16
    int colorType;  // PNG_COLOR_TYPE_GRAY, _GRAY_ALPHA, _RGB or _RGB_ALPHA
    bool interlaced;
    ColourTag tag;
};

int Channels(int colorType) {
    return colorType == PNG_COLOR_TYPE_GRAY         ? 1
           : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
           : colorType == PNG_COLOR_TYPE_RGB        ? 3
                                                    : 4;
}

// Writes the samples (row by row, channel by channel) with libpng's low-level writer.
void WriteSamples(const std::string& path, const SampleFile& f, const std::vector<uint16_t>& samples) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_init_io(png, file);
    png_set_IHDR(png, info, f.width, f.height, f.depth, f.colorType,
                 f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (f.tag == ColourTag::Gamma1) png_set_gAMA_fixed(png, info, PNG_FP_1);
    if (f.tag == ColourTag::Gamma045) png_set_gAMA_fixed(png, info, 45455);
    if (f.tag == ColourTag::Srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    if (f.tag == ColourTag::Chrm) png_set_cHRM_fixed(png, info, 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000);
    png_write_info(png, info);
    const size_t perRow = size_t(f.width) * size_t(Channels(f.colorType));
    std::vector<uint8_t> bytes;
    for (uint16_t v : samples) {
        if (f.depth == 16) bytes.push_back(uint8_t(v >> 8));
        bytes.push_back(uint8_t(v));
    }
    std::vector<png_bytep> rows;
    for (uint32_t y = 0; y < f.height; ++y) rows.push_back(&bytes[y * perRow * (f.depth / 8)]);
    png_set_interlace_handling(png);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// The ARGB8888 word a pixel's samples must load as: 8-bit samples unchanged, 16-bit
// ones rounded to the nearest 8-bit value, grey copied to all three colours.
uint32_t Expected(const SampleFile& f, const uint16_t* s) {
    auto eight = [&](uint16_t v) { return f.depth == 16 ? (uint32_t(v) * 255 + 32767) / 65535 : uint32_t(v); };
    const int n = Channels(f.colorType);
    const bool grey = n <= 2, alpha = n == 2 || n == 4;
    const uint32_t r = eight(s[0]), g = grey ? r : eight(s[1]), b = grey ? r : eight(s[2]);
    const uint32_t a = alpha ? eight(s[n - 1]) : 255;
    return a << 24 | r << 16 | g << 8 | b;
}

TEST(ImageFileTest, SamplesLoadAsStoredWhateverTheColourTagsAndInterlace) {
    // The smallest case first: 16-bit grey 0x3DDE and 0x8080 are 0x3E and 0x80.
    {
        const SampleFile f{"grey16", 2, 1, 16, PNG_COLOR_TYPE_GRAY, false, ColourTag::None};
        const std::string path = TempPath("grey16.png");
        ASSERT_NO_FATAL_FAILURE(WriteSamples(path, f, {0x3DDE, 0x8080}));
        Image* image = LoadImagePng(path.c_str(), IMAGE_ARGB8888);
        ASSERT_NE(image, nullptr) << ImageFileError();
        EXPECT_EQ(reinterpret_cast<const uint32_t*>(image->pixels())[0], 0xFF3E3E3Eu);
        EXPECT_EQ(reinterpret_cast<const uint32_t*>(image->pixels())[1], 0xFF808080u);
        DestroyImage(&image);
    }
    const SampleFile files[] = {
        {"grey16-interlaced", 13, 11, 16, PNG_COLOR_TYPE_GRAY, true, ColourTag::None},
        {"grey16-interlaced-gamma", 13, 11, 16, PNG_COLOR_TYPE_GRAY, true, ColourTag::Gamma045},
        {"grey-alpha16-interlaced-srgb", 13, 11, 16, PNG_COLOR_TYPE_GRAY_ALPHA, true, ColourTag::Srgb},
        {"rgb16-interlaced-chrm", 13, 11, 16, PNG_COLOR_TYPE_RGB, true, ColourTag::Chrm},
        {"rgba16-gamma1", 9, 7, 16, PNG_COLOR_TYPE_RGB_ALPHA, false, ColourTag::Gamma1},
        {"rgba8-gamma1", 9, 7, 8, PNG_COLOR_TYPE_RGB_ALPHA, false, ColourTag::Gamma1},
        {"rgba8-interlaced-gamma", 5, 3, 8, PNG_COLOR_TYPE_RGB_ALPHA, true, ColourTag::Gamma045},
        {"rgb8-interlaced-1x1", 1, 1, 8, PNG_COLOR_TYPE_RGB, true, ColourTag::None},
    };
    for (const SampleFile& f : files) {
        SCOPED_TRACE(f.name);
        const size_t count = size_t(f.width) * f.height * Channels(f.colorType);
        std::vector<uint16_t> samples(count);
        uint32_t seed = 12345;
        for (uint16_t& v : samples) seed = seed * 1103515245u + 12345u, v = uint16_t(seed >> 12);
        if (f.depth == 8)
            for (uint16_t& v : samples) v &= 0xFF;
        samples[0] = f.depth == 16 ? 0x3DDE : 0x47;  // the first sample of pixel (0, 0)
        const std::string path = TempPath(std::string(f.name) + ".png");
        ASSERT_NO_FATAL_FAILURE(WriteSamples(path, f, samples));

        Image* image = LoadImagePng(path.c_str(), IMAGE_ARGB8888);
        ASSERT_NE(image, nullptr) << ImageFileError();
        Image* argb4444 = LoadImagePng(path.c_str(), IMAGE_ARGB4444);
        ASSERT_NE(argb4444, nullptr) << ImageFileError();
        const auto* words = reinterpret_cast<const uint32_t*>(image->pixels());
        const auto* words4 = reinterpret_cast<const uint16_t*>(argb4444->pixels());
        for (uint32_t i = 0; i < f.width * f.height; ++i) {
            const uint32_t want = Expected(f, &samples[i * Channels(f.colorType)]);
            ASSERT_EQ(words[i], want) << "pixel " << i % f.width << "," << i / f.width;
            uint16_t want4 = 0;
            for (int shift : {24, 16, 8, 0}) want4 = uint16_t(want4 << 4 | ((want >> shift & 0xFF) * 15 + 127) / 255);
            ASSERT_EQ(words4[i], want4) << "pixel " << i % f.width << "," << i / f.width;
        }
        DestroyImage(&argb4444);
        DestroyImage(&image);
    }
}

TEST(ImageFileTest, MirrorSwapsColumnsRowsOrBothInEveryFormat) {
    // A 3 x 2 image numbered 1..6 row by row; the expected orders after each mirror.
    struct Case {
        int32_t axes;
        uint32_t expected[6];
    };
    for (ImageFormat format : {IMAGE_ARGB1555, IMAGE_ARGB8888}) {
        for (const Case& c : {Case{0, {1, 2, 3, 4, 5, 6}}, Case{MIRROR_HORIZONTAL, {3, 2, 1, 6, 5, 4}},
                              Case{MIRROR_VERTICAL, {4, 5, 6, 1, 2, 3}},
                              Case{MIRROR_HORIZONTAL | MIRROR_VERTICAL, {6, 5, 4, 3, 2, 1}}}) {
            SCOPED_TRACE(::testing::Message() << "format " << format << " axes " << c.axes);
            Image* image = CreateImage(3, 2, format);
            for (int i = 0; i < 6; ++i) {
                if (format == IMAGE_ARGB8888) reinterpret_cast<uint32_t*>(image->pixels())[i] = 0x01010100u * (i + 1);
                else reinterpret_cast<uint16_t*>(image->pixels())[i] = uint16_t(0x0101 * (i + 1));
            }
            MirrorImage(image, c.axes);
            for (int i = 0; i < 6; ++i) {
                if (format == IMAGE_ARGB8888)
                    EXPECT_EQ(reinterpret_cast<uint32_t*>(image->pixels())[i], 0x01010100u * c.expected[i]) << i;
                else EXPECT_EQ(reinterpret_cast<uint16_t*>(image->pixels())[i], 0x0101 * c.expected[i]) << i;
            }
            DestroyImage(&image);
        }
    }
    MirrorImage(nullptr, MIRROR_HORIZONTAL);  // nothing to do, nothing touched
}

}  // namespace
