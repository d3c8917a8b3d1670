// Pictures: the tile grid, the picture slots with good and bad handles, updates
// seen on the screen, and Close releasing everything.
#include <gtest/gtest.h>

#include <array>

#include "device/DeviceState.h"
#include "image/HandleTable.h"
#include "render/PixelRect.h"
#include "image/Texture.h"
#include "render/DrawHarness.h"
#include "render/Picture.h"

namespace {

// Pictures a host makes while the display is closed, before the first open as
// many hosts do, or between a Close and the next open: they draw after the open.
// They used to stay without tiles for good (handle 1, width 32, nothing shown).
class PictureBeforeOpenTest : public DrawTest {
protected:
    void SetUp() override { BootMachine({.windowX = 30, .windowY = 20}); }
};

TEST_F(PictureBeforeOpenTest, PicturesMadeWhileClosedDrawAfterTheOpen) {
    ImagePtr image = MakeImage32(32, 24, Distinct);
    const int32_t made = display->CreatePicture(image.get());
    EXPECT_EQ(made, 1);
    // A blank one filled while closed, and one released while closed.
    const int32_t blank = display->CreateBlankPicture(600, 20, IMAGE_ARGB8888);
    ImagePtr stripe = MakeImage32(600, 20, Blocks);
    display->UpdatePicture(blank, 0, 0, stripe.get());
    const int32_t released = display->CreateBlankPicture(8, 8, IMAGE_ARGB8888);
    display->ReleasePicture(released);
    EXPECT_EQ(display->GetPictureWidth(made), 32);
    EXPECT_EQ(display->GetPictureHeight(blank), 20);
    EXPECT_EQ(display->GetPictureWidth(released), 0);
    image.reset();  // the display keeps its own copy
    stripe.reset();

    for (const char* phase : {"after the first open", "made after a Close, after the next open"}) {
        SCOPED_TRACE(phase);
        ASSERT_EQ(display->OpenWindowed(window, 0), 0);
        const softdx::Frame frame = DrawFrame([&] {
            display->DrawPicture(10, 10, made, 0, 0xFFFFFFFF);
            display->DrawPicture(0, 100, blank, 0, 0xFFFFFFFF);
        });
        EXPECT_TRUE(Matches(frame, 0, 0, 640, 480, [](int x, int y) {
            if (x >= 10 && x < 42 && y >= 10 && y < 34) return Distinct(x - 10, y - 10);
            if (x < 600 && y >= 100 && y < 120) return Blocks(x, y - 100);
            return kBackground;
        }));
        ASSERT_EQ(display->Close(), 0);
        EXPECT_EQ(display->GetPictureWidth(made), 0);  // Close released them
        image = MakeImage32(32, 24, Distinct);
        ASSERT_EQ(display->CreatePicture(image.get()), made);
        stripe = MakeImage32(600, 20, Blocks);
        ASSERT_EQ(display->CreatePicture(stripe.get()), blank);
    }
}

// One tile: where its texels lie in the picture, which part of it it draws, and
// its surface.
struct TileLayout {
    PixelRect held, drawn;
    uint32_t surfaceWidth, surfaceHeight;
};

bool operator==(const PixelRect& a, const PixelRect& b) {
    return Equals(a, b);
}

struct TileCase {
    int32_t width, height;
    int32_t columns, rows;
    std::vector<TileLayout> tiles;
};

class PictureTest : public DrawTest {};

// Tiles of more than one step 510 pixels and hold one pixel of each neighbour,
// so that smooth filtering reads across the seam.
TEST_F(PictureTest, CutsPicturesIntoTilesOfAtMost512) {
    const TileCase cases[] = {
        {1000,
         300,
         2,
         1,
         {{{0, 0, 511, 300}, {0, 0, 510, 300}, 512, 512}, {{509, 0, 491, 300}, {510, 0, 490, 300}, 512, 512}}},
        {512, 512, 1, 1, {{{0, 0, 512, 512}, {0, 0, 512, 512}, 512, 512}}},
        {513, 1, 2, 1, {{{0, 0, 511, 1}, {0, 0, 510, 1}, 512, 1}, {{509, 0, 4, 1}, {510, 0, 3, 1}, 4, 1}}},
        {100,
         1030,
         1,
         3,
         {{{0, 0, 100, 511}, {0, 0, 100, 510}, 128, 512},
          {{0, 509, 100, 512}, {0, 510, 100, 510}, 128, 512},
          {{0, 1019, 100, 11}, {0, 1020, 100, 10}, 128, 16}}},
        {0, 10, 0, 0, {}},
        {10, -4, 0, 0, {}},
    };
    for (const TileCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const int32_t handle = CreateBlankPicture(c.width, c.height, IMAGE_ARGB8888);
        ASSERT_NE(handle, 0);
        EXPECT_EQ(GetPictureWidth(handle), c.width);
        EXPECT_EQ(GetPictureHeight(handle), c.height);
        const Picture* picture = RenderRecord.pictures.Find(handle);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->columns, c.columns);
        EXPECT_EQ(picture->rows, c.rows);
        ASSERT_EQ(picture->tiles.size(), c.tiles.size());
        for (size_t i = 0; i < c.tiles.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "tile " << i);
            const PictureTile& tile = picture->tiles[i];
            const Texture* texture = TextureTable.Find(tile.texture);
            ASSERT_NE(texture, nullptr);
            EXPECT_TRUE(tile.held == c.tiles[i].held);
            EXPECT_TRUE(tile.drawn == c.tiles[i].drawn);
            EXPECT_EQ(texture->width, uint32_t(tile.held.width));
            EXPECT_EQ(texture->surfaceWidth, c.tiles[i].surfaceWidth);
            EXPECT_EQ(texture->surfaceHeight, c.tiles[i].surfaceHeight);
        }
        DrawFrame([&] { DrawPicture(0, 0, handle, 0, 0xFFFFFFFF); });
        ReleasePicture(handle);
    }
}

// Pictures beyond what one picture may ask get handle 0 before anything is made
// (once, 100000 x 100000 allocated until the host was killed, and INT32_MAX x 1
// took hours of tile creation); those at the bounds are made.
TEST_F(PictureTest, PicturesBeyondTheBoundsGetNoHandleAtOnce) {
    struct Case {
        const char* name;
        int32_t width, height;
        ImageFormat format;
        DWORD maxTexture;  // the device's largest texture side
        bool made;
    };
    const Case cases[] = {
        {"100000 x 100000", 100000, 100000, IMAGE_ARGB8888, 2048, false},
        {"INT32_MAX x 1", INT32_MAX, 1, IMAGE_ARGB8888, 2048, false},
        {"1 x INT32_MAX", 1, INT32_MAX, IMAGE_ARGB4444, 2048, false},
        {"INT32_MAX x INT32_MAX, no format", INT32_MAX, INT32_MAX, 3, 2048, false},
        {"more texture memory than allowed", 8193, 8192, IMAGE_ARGB8888, 2048, false},
        {"the most texture memory allowed", 8160, 8160, IMAGE_ARGB8888, 2048, true},
        // 128 x 128 tiles of 14 pixels' step on textures of 16 x 16.
        {"one column of tiles too many on a device of 16 x 16 textures", 1793, 1792, IMAGE_ARGB8888, 16, false},
        {"as many tiles as allowed there", 1792, 1792, IMAGE_ARGB8888, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        softdx::Adapter adapter = softdx::DefaultAdapter();
        adapter.maxTextureWidth = adapter.maxTextureHeight = c.maxTexture;
        Boot(&adapter);
        const size_t textureSlots = TextureTable.SlotCount(), pictureSlots = RenderRecord.pictures.SlotCount();
        const int objects = softdx::LiveObjectCount();
        const int32_t blank = display->CreateBlankPicture(c.width, c.height, c.format);
        if (!c.made) {
            EXPECT_EQ(blank, 0);
            EXPECT_EQ(TextureTable.SlotCount(), textureSlots);
            EXPECT_EQ(RenderRecord.pictures.SlotCount(), pictureSlots);
            EXPECT_EQ(softdx::LiveObjectCount(), objects);
            continue;
        }
        ASSERT_NE(blank, 0);
        const Picture* picture = RenderRecord.pictures.Find(blank);
        for (const PictureTile& tile : picture->tiles) EXPECT_NE(TextureTable.Find(tile.texture), nullptr);
        display->ReleasePicture(blank);
    }
    // An image is no way around it.
    ImagePtr image(CreateImage(8193, 8192, IMAGE_ARGB8888));
    EXPECT_EQ(display->CreatePicture(image.get()), 0);
}

// A side may be as long as the tile and memory bounds allow: a strip of 100000 x 2
// (197 tiles, 0.8 MB of textures) shows its far end. Sides over 16384 used to be
// refused whatever their cost.
TEST_F(PictureTest, LongStripsAreMadeAndDrawn) {
    const int32_t thin = CreateBlankPicture(100000, 1, IMAGE_ARGB4444);
    EXPECT_NE(thin, 0);
    EXPECT_EQ(GetPictureWidth(thin), 100000);
    ImagePtr image = MakeImage32(100000, 2, Distinct);
    const int32_t strip = display->CreatePicture(image.get());
    ASSERT_NE(strip, 0);
    EXPECT_EQ(RenderRecord.pictures.Find(strip)->columns, 197);
    const softdx::Frame frame = DrawFrame([&] { display->DrawPicture(-99400, 50, strip, 0, 0xFFFFFFFF); });
    EXPECT_TRUE(Matches(frame, 0, 0, 640, 480, [](int x, int y) {
        return x < 600 && y >= 50 && y < 52 ? Distinct(x + 99400, y - 50) : kBackground;
    }));
}

TEST_F(PictureTest, TilesThatCannotBeMadeAreSkipped) {
    // Format 3 has no texture format: a picture with a size and empty tiles.
    const int32_t handle = CreateBlankPicture(600, 20, 3);
    ASSERT_NE(handle, 0);
    const Picture* picture = RenderRecord.pictures.Find(handle);
    ASSERT_EQ(picture->tiles.size(), 2u);
    EXPECT_EQ(picture->tiles[0].texture, 0);
    EXPECT_EQ(picture->tiles[1].texture, 0);
    ImagePtr image(CreateImage(600, 20, 3));
    UpdatePicture(handle, image.get());
    const softdx::Frame frame = DrawFrame([&] { DrawPicture(0, 0, handle, 0, 0xFFFFFFFF); });
    EXPECT_TRUE(Blank(frame));
}

TEST_F(PictureTest, BadHandlesDoNothing) {
    const int32_t handle = CreateBlankPicture(10, 10, IMAGE_ARGB8888);
    ImagePtr image = MakeImage32(10, 10, Distinct);
    // Zero and the negatives would index before the first slot, handle + 1 is just past the
    // picture made above, and 1000 is far beyond it.
    for (int32_t bad : {0, -1, INT32_MIN, handle + 1, 1000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(GetPictureWidth(bad), 0);
        EXPECT_EQ(GetPictureHeight(bad), 0);
        UpdatePicture(bad, image.get());
        ReleasePicture(bad);
        const softdx::Frame frame = DrawFrame([&] { DrawPicture(0, 0, bad, 0, 0xFFFFFFFF); });
        EXPECT_TRUE(Blank(frame));
    }
    EXPECT_EQ(CreatePicture(nullptr), 0);
    UpdatePicture(handle, nullptr);
    // The good picture has come through every bad release and the null update.
    EXPECT_EQ(GetPictureWidth(handle), 10);
}

TEST_F(PictureTest, ReleasedHandlesAreReusedLowestFirst) {
    const int32_t a = CreateBlankPicture(8, 8, IMAGE_ARGB8888);
    const int32_t b = CreateBlankPicture(8, 8, IMAGE_ARGB8888);
    const int32_t c = CreateBlankPicture(8, 8, IMAGE_ARGB8888);
    EXPECT_EQ(b, a + 1);
    ReleasePicture(b);
    // The second release must neither disturb c nor free the slot twice.
    ReleasePicture(b);
    EXPECT_EQ(GetPictureWidth(b), 0);
    EXPECT_EQ(GetPictureWidth(c), 8);
    // The free slot is taken before the table grows, so an old copy of b now names the new 4 x 4
    // picture.
    EXPECT_EQ(CreateBlankPicture(4, 4, IMAGE_ARGB8888), b);
    EXPECT_EQ(GetPictureWidth(b), 4);
}

TEST_F(PictureTest, APictureOutlivesTheImageItWasMadeFrom) {
    // Ownership leaves the smart pointer here because DestroyImage frees the image below; keeping
    // both would free it twice.
    Image* image = MakeImage32(64, 48, Distinct).release();
    const int32_t handle = display->CreatePicture(image);
    DestroyImage(&image);
    const softdx::Frame frame = DrawFrame([&] { display->DrawPicture(100, 80, handle, 0, 0xFFFFFFFF); });
    EXPECT_TRUE(Matches(frame, 100, 80, 64, 48, [](int x, int y) { return Distinct(x - 100, y - 80); }));
}

// UpdatePicture on a 1000 x 300 picture drawn at (-300, 0): the window shows
// picture columns 300..939, across the seam between the tiles at 512.
TEST_F(PictureTest, UpdatesReplaceOnlyThePixelsTheImageCovers) {
    struct Case {
        const char* name;
        int width, height;
        ImageFormat format;
        std::function<bool(int, int)> changed;  // in picture pixels
    };
    const Case cases[] = {
        {"smaller", 400, 100, IMAGE_ARGB8888, [](int x, int y) { return x < 400 && y < 100; }},
        {"larger", 2000, 2000, IMAGE_ARGB8888, [](int, int y) { return y < 300; }},
        {"other format", 1000, 300, IMAGE_ARGB1555, [](int, int) { return false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePtr first = MakeImage32(1000, 300, Distinct);
        const int32_t handle = display->CreatePicture(first.get());
        ImagePtr second(CreateImage(c.width, c.height, c.format));
        for (int i = 0; i < c.width * c.height; ++i) {
            // In memory order the bytes are blue, green, red, alpha, which read back as
            // 0xFF777777. The 16-bit format takes two bytes a pixel, so its stride differs.
            if (c.format == IMAGE_ARGB8888) std::memcpy(second->pixels() + 4 * i, "\x77\x77\x77\xFF", 4);
            else std::memcpy(second->pixels() + 2 * i, "\xFF\xFF", 2);
        }
        // The 5 and 6 do not shift the image: the expected change starts at picture pixel (0, 0).
        // In the smaller case that is picture columns 300 to 399 on screen, or window columns 0 to
        // 99.
        display->UpdatePicture(handle, 5, 6, second.get());
        const softdx::Frame frame = DrawFrame([&] { display->DrawPicture(-300, 0, handle, 0, 0xFFFFFFFF); });
        EXPECT_TRUE(Matches(
            frame, 0, 0, 640, 480,
            [&](int x, int y) {
                const int px = x + 300, py = y;
                // The picture is 300 rows high in a 480-row window, so the rows below it keep the
                // background. Columns need no such test, as 939 is still inside the picture.
                if (py >= 300) return kBackground;
                return c.changed(px, py) ? 0xFF777777u : Distinct(px, py);
            },
            0, c.name));
        display->ReleasePicture(handle);
    }
}

TEST_F(PictureTest, CloseReleasesEveryPictureAndTexture) {
    const int32_t sizes[][2] = {{1, 1}, {300, 200}, {1000, 300}, {513, 1}, {1500, 1100}, {64, 64}};
    std::vector<int32_t> handles, tiles;
    for (auto [w, h] : sizes) {
        ImagePtr image = MakeImage32(w, h, Distinct);
        handles.push_back(display->CreatePicture(image.get()));
        for (const PictureTile& tile : RenderRecord.pictures.Find(handles.back())->tiles) tiles.push_back(tile.texture);
    }
    display->ReleasePicture(handles[1]);  // a hole in the table
    EXPECT_EQ(display->Close(), 0);
    for (int32_t handle : handles) EXPECT_EQ(RenderRecord.pictures.Find(handle), nullptr);
    for (int32_t tile : tiles) EXPECT_EQ(TextureTable.Find(tile), nullptr);
    DestroyDisplayDXD3D(display);
    display = nullptr;
    // TearDown checks that softdx holds no more objects than before the display.
}

TEST_F(PictureTest, PicturesCanBeMadeAgainAfterCloseAndReopen) {
    ImagePtr image = MakeImage32(50, 40, Distinct);
    display->CreatePicture(image.get());
    ASSERT_EQ(display->Close(), 0);
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    const int32_t handle = display->CreatePicture(image.get());
    // The first picture was never released by hand, so getting handle 1 again shows that Close
    // freed its slot.
    EXPECT_EQ(handle, 1);
    const softdx::Frame frame = DrawFrame([&] { display->DrawPicture(10, 10, handle, 0, 0xFFFFFFFF); });
    EXPECT_TRUE(Matches(frame, 10, 10, 50, 40, [](int x, int y) { return Distinct(x - 10, y - 10); }));
}

}  // namespace
