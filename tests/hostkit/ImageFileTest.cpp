// PNG files in and out of Images: the table of round trips, conversions and refusals that every build of
// the library is held to (ImageFileTable, also run by the Windows gate), samples taken as stored whatever
// the file's colour tags and interlace (files written with libpng), and mirroring. The same tests run
// against the libpng build and the stb build.
#include <d3ddisplay/ImageFile.h>
#include <gtest/gtest.h>

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hostkit/ImageFileTable.h"

namespace {

std::string Folder(const std::string& name) {
    const char* root = std::getenv("D3D_TEST_OUT");
    const std::string folder = std::string(root ? root : "/tmp") + "/" + name;
    const std::string mkdir = "mkdir -p '" + folder + "'";
    return std::system(mkdir.c_str()) == 0 ? folder : "/tmp";
}

std::string TempPath(const std::string& name) {
    return Folder(IMAGEFILE_TABLE_FOLDER) + "/" + name;
}

TEST(ImageFileTest, EveryRowOfTheTablePasses) {
    const std::vector<ImageFileRow> rows = RunImageFileTable(Folder(IMAGEFILE_TABLE_FOLDER));
    ASSERT_FALSE(rows.empty());
    for (const ImageFileRow& row : rows) EXPECT_TRUE(row.passed) << row.name << ": " << row.detail;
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
        // Entry i is the number of the original pixel that ends up at position i. The odd width
        // leaves a middle column that a horizontal mirror must keep in place.
        uint32_t expected[6];
    };
    // The two formats cover both pixel sizes, 2 and 4 bytes.
    for (ImageFormat format : {IMAGE_ARGB1555, IMAGE_ARGB8888}) {
        for (const Case& c : {Case{0, {1, 2, 3, 4, 5, 6}}, Case{MIRROR_HORIZONTAL, {3, 2, 1, 6, 5, 4}},
                              Case{MIRROR_VERTICAL, {4, 5, 6, 1, 2, 3}},
                              Case{MIRROR_HORIZONTAL | MIRROR_VERTICAL, {6, 5, 4, 3, 2, 1}}}) {
            SCOPED_TRACE(::testing::Message() << "format " << format << " axes " << c.axes);
            Image* image = CreateImage(3, 2, format);
            for (int i = 0; i < 6; ++i) {
                // Pixel 2 becomes 0x02020200, or 0x0202 in 16 bits. The zero low byte would expose
                // a mirror that reversed the bytes inside a 32-bit pixel. Indexing straight
                // through both rows relies on a pitch without padding.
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
