// PNG files in and out of Images: the table of round trips, conversions and refusals that every build of
// the library is held to (ImageFileTable, also run by the Windows gate), and mirroring. The same test runs
// against the libpng build and the stb build.
#include <d3ddisplay/ImageFile.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "hostkit/ImageFileTable.h"

namespace {

std::string Folder(const std::string& name) {
    const char* root = std::getenv("D3D_TEST_OUT");
    const std::string folder = std::string(root ? root : "/tmp") + "/" + name;
    const std::string mkdir = "mkdir -p '" + folder + "'";
    return std::system(mkdir.c_str()) == 0 ? folder : "/tmp";
}

TEST(ImageFileTest, EveryRowOfTheTablePasses) {
    const std::vector<ImageFileRow> rows = RunImageFileTable(Folder(IMAGEFILE_TABLE_FOLDER));
    ASSERT_FALSE(rows.empty());
    for (const ImageFileRow& row : rows) EXPECT_TRUE(row.passed) << row.name << ": " << row.detail;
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
