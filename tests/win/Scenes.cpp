// tests/win/Scenes.cpp: the conformance scenes. Each exercises one family of
// IDisplay calls (clears, fills, points and lines, polygons, pictures under each
// flag and transform, clipping, tiling, text) with coordinates chosen to land on
// the rules that matter: pixel centres, edges, half pixels, blending rounding.
// The same code runs on both platforms, so any difference in the frames comes
// from the platform, not from the scene.
#include "Scenes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Rows of pixel words in an Image, whatever its format.
void PutPixel(Image* image, int x, int y, uint32_t word) {
    uint8_t* row = image->pixels() + size_t(y) * size_t(image->pitch);
    if (image->format == IMAGE_ARGB8888) std::memcpy(row + size_t(x) * 4, &word, 4);
    else {
        uint16_t half = uint16_t(word);
        std::memcpy(row + size_t(x) * 2, &half, 2);
    }
}

uint16_t To1555(uint32_t argb) {
    return uint16_t(((argb >> 31) << 15) | (((argb >> 19) & 0x1F) << 10) | (((argb >> 11) & 0x1F) << 5) |
                    ((argb >> 3) & 0x1F));
}
uint16_t To4444(uint32_t argb) {
    return uint16_t(((argb >> 28) << 12) | (((argb >> 20) & 0xF) << 8) | (((argb >> 12) & 0xF) << 4) |
                    ((argb >> 4) & 0xF));
}

// The test card: red grows to the right, green downward, a blue checker of 8-pixel
// squares; alpha by quadrant: opaque, half, a left-to-right ramp, and a checker
// of fully transparent and opaque. Every texel differs from its neighbours, so a
// one-texel shift or a wrong filter shows.
uint32_t CardPixel(int x, int y, int width, int height) {
    uint32_t r = uint32_t(x * 255 / (width > 1 ? width - 1 : 1));
    uint32_t g = uint32_t(y * 255 / (height > 1 ? height - 1 : 1));
    uint32_t b = (((x / 8) + (y / 8)) & 1) ? 0xF0 : 0x30;
    bool right = x >= width / 2, bottom = y >= height / 2;
    uint32_t a = !bottom ? (right ? 0x80 : 0xFF)
                         : (right ? ((((x / 4) + (y / 4)) & 1) ? 0xFF : 0x00) : uint32_t(x * 255 / (width / 2)));
    return (a << 24) | (r << 16) | (g << 8) | b;
}

Image* MakeCard(const ImageFunctions& images, int width, int height, ImageFormat format) {
    Image* image = images.create(width, height, format);
    if (!image) return nullptr;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t argb = CardPixel(x, y, width, height);
            PutPixel(image, x, y,
                     format == IMAGE_ARGB1555   ? To1555(argb)
                     : format == IMAGE_ARGB4444 ? To4444(argb)
                                                : argb);
        }
    return image;
}

// A picture made from a card; the image is freed at once, as a host may.
int32_t MakeCardPicture(IDisplay& display, const ImageFunctions& images, int width, int height,
                        ImageFormat format = IMAGE_ARGB8888) {
    Image* image = MakeCard(images, width, height, format);
    if (!image) return 0;
    int32_t picture = display.CreatePicture(image);
    images.destroy(&image);
    return picture;
}

// Every scene starts from the same draw state, whatever the last one left.
void ResetDrawState(IDisplay& display) {
    display.SetDrawPivot(0, 0);
    display.SetDrawScale(1, 1);
    display.SetDrawAngle(0);
    display.SetClipRect(0, 0, 0, 0);
    display.EnableClip(false);
    display.SetSmoothFilter(false);
    display.SetFontStyle(0);
}

// Runs one frame: reset, clear, begin, draw, end.
template <class Draw>
void Frame(IDisplay& display, uint32_t background, Draw draw) {
    ResetDrawState(display);
    display.Clear(background);
    if (display.BeginScreen() != 0) std::fprintf(stderr, "BeginScreen failed\n");
    draw();
    display.EndScreen();
}

// A backdrop of vertical bars under the pictures, so blending shows against
// several destination colours.
void Bars(IDisplay& display) {
    const uint32_t colors[] = {0xFF000000, 0xFFFFFFFF, 0xFF3060C0, 0xFFC06030, 0xFF808080};
    for (int i = 0; i < 16; ++i) display.FillRect(i * 40, 0, 40, kSceneHeight, colors[i % 5]);
}

// ---- scenes ------------------------------------------------------------------

void ClearOpaque(IDisplay& display, const ImageFunctions&) {
    Frame(display, 0xFF336699, [] {});
}

void ClearAlpha(IDisplay& display, const ImageFunctions&) {
    // The target has no alpha: only the colour bytes may arrive.
    Frame(display, 0x00C08040, [] {});
}

void FillRects(IDisplay& display, const ImageFunctions&) {
    Frame(display, 0xFF202020, [&] {
        display.FillRect(10, 10, 100, 50, 0xFFFF0000);
        display.FillRect(120, 10, 1, 1, 0xFFFFFFFF);   // one pixel
        display.FillRect(130, 10, 0, 20, 0xFFFFFFFF);  // degenerate: nothing
        display.FillRect(140, 10, 20, 0, 0xFFFFFFFF);  // degenerate: nothing
        display.FillRect(10, 70, 300, 40, 0xFF00FF00);
        display.FillRect(630, 470, 20, 20, 0xFF00FFFF);  // past the right and bottom edges
        display.FillRect(-10, 400, 30, 30, 0xFFFFFF00);  // past the left edge
        // Blending of a primitive's colour alpha over several destinations.
        display.FillRect(50, 30, 100, 100, 0x800000FF);
        display.FillRect(200, 30, 100, 100, 0x40FFFFFF);
        display.FillRect(350, 30, 100, 100, 0xC0FF8000);
        display.FillRect(350, 150, 100, 100, 0x00FFFFFF);  // fully transparent
        for (int i = 0; i < 8; ++i) display.FillRect(20 + i * 70, 300, 60, 60, (uint32_t(i * 36) << 24) | 0x00FF40C0);
    });
}

void RectOutlines(IDisplay& display, const ImageFunctions&) {
    Frame(display, 0xFF000000, [&] {
        display.DrawRect(10, 10, 100, 50, 0xFFFFFFFF);
        display.DrawRect(130, 10, 1, 1, 0xFFFF0000);
        display.DrawRect(150, 10, 2, 2, 0xFF00FF00);
        display.DrawRect(170, 10, 0, 0, 0xFF0000FF);
        display.DrawRect(200, 100, 300, 200, 0x80FFFF00);
    });
}

void Points(IDisplay& display, const ImageFunctions&) {
    Frame(display, 0xFF000000, [&] {
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                display.DrawPoint(10 + x * 7, 10 + y * 5,
                                  0xFF000000 | uint32_t(x * 12) << 16 | uint32_t(y * 25) << 8 | 0xFF);
        display.DrawPoint(0, 0, 0xFFFFFFFF);
        display.DrawPoint(639, 479, 0xFFFFFFFF);
        display.DrawPoint(300, 200, 0x80FFFFFF);  // half alpha over black
    });
}

void Lines(IDisplay& display, const ImageFunctions&) {
    Frame(display, 0xFF000000, [&] {
        // A star of 16 directions about (160, 160): every octant, both ways.
        for (int i = 0; i < 16; ++i) {
            double a = i * 3.14159265358979 / 8;
            int x = 160 + int(std::lround(100 * std::cos(a))), y = 160 + int(std::lround(100 * std::sin(a)));
            display.DrawLine(160, 160, x, y, 0xFFFFFFFF);
        }
        display.DrawLine(300, 20, 600, 20, 0xFFFF0000);    // horizontal, left to right
        display.DrawLine(600, 30, 300, 30, 0xFF00FF00);    // horizontal, right to left
        display.DrawLine(310, 40, 310, 200, 0xFF0000FF);   // vertical, down
        display.DrawLine(320, 200, 320, 40, 0xFFFFFF00);   // vertical, up
        display.DrawLine(340, 50, 500, 130, 0xFF00FFFF);   // shallow
        display.DrawLine(340, 60, 380, 220, 0xFFFF00FF);   // steep
        display.DrawLine(400, 300, 400, 300, 0xFFFFFFFF);  // zero length
        display.DrawLine(420, 300, 421, 300, 0xFFFFFFFF);  // one pixel long
        display.DrawLine(20, 400, 620, 420, 0x80FFFFFF);   // half alpha
    });
}

void Polygons(IDisplay& display, const ImageFunctions&) {
    Frame(display, 0xFF101010, [&] {
        FloatPoint triangle[] = {{20, 20}, {200, 40}, {60, 180}};
        display.FillPolygon(3, triangle, 0xFFFF8000);
        FloatPoint halves[] = {{220.5f, 20.5f}, {400.5f, 20.5f}, {220.5f, 180.5f}};  // on pixel centres
        display.FillPolygon(3, halves, 0xFF00C0FF);
        FloatPoint thin[] = {{420, 20}, {620, 21}, {420, 22}};  // a sliver two pixels high
        display.FillPolygon(3, thin, 0xFFFFFFFF);
        FloatPoint pentagon[5];
        for (int i = 0; i < 5; ++i) {
            double a = -3.14159265358979 / 2 + i * 2 * 3.14159265358979 / 5;
            pentagon[i] = {float(150 + 90 * std::cos(a)), float(330 + 90 * std::sin(a))};
        }
        display.FillPolygon(5, pentagon, 0xA040FF40);
        // Adjacent triangles sharing an edge: the shared edge must be drawn once.
        FloatPoint left[] = {{300, 250}, {400, 250}, {300, 400}};
        FloatPoint right[] = {{400, 250}, {400, 400}, {300, 400}};
        display.FillPolygon(3, left, 0x80FF0000);
        display.FillPolygon(3, right, 0x80FF0000);
        uint32_t outline = 0xFFFFFF00;
        display.DrawPolygon(5, pentagon, outline);
        FloatPoint square[] = {{450, 250}, {600, 250}, {600, 400}, {450, 400}};
        display.DrawPolygon(4, square, outline);
    });
}

void PicturePlain(IDisplay& display, const ImageFunctions& images) {
    int32_t card = MakeCardPicture(display, images, 64, 64);
    int32_t odd = MakeCardPicture(display, images, 37, 21);  // not a power of two: the surface is larger
    Frame(display, 0xFF000000, [&] {
        Bars(display);
        for (int i = 0; i < 8; ++i) display.DrawPicture(10 + i * 78, 20, card, 0, 0xFFFFFFFF);
        for (int i = 0; i < 8; ++i) display.DrawPicture(10 + i * 78, 120, odd, 0, 0xFFFFFFFF);
        display.DrawPicture(-20, 200, card, 0, 0xFFFFFFFF);  // off the left edge
        display.DrawPicture(600, 440, card, 0, 0xFFFFFFFF);  // off the right and bottom
    });
    display.ReleasePicture(card);
    display.ReleasePicture(odd);
}

void PictureTint(IDisplay& display, const ImageFunctions& images) {
    int32_t card = MakeCardPicture(display, images, 64, 64);
    const uint32_t colors[] = {0xFFFFFFFF, 0xFFFF0000, 0xFF80FF40, 0x80FFFFFF,
                               0x40FF8000, 0xFF000000, 0x00FFFFFF, 0xC0408080};
    Frame(display, 0xFF000000, [&] {
        Bars(display);
        for (int i = 0; i < 8; ++i) display.DrawPicture(10 + i * 78, 40, card, 0, colors[i]);
        // Same colours again after a different one, so a state cache that keeps
        // a stale colour shows.
        for (int i = 7; i >= 0; --i) display.DrawPicture(10 + i * 78, 200, card, 0, colors[i]);
    });
    display.ReleasePicture(card);
}

void PictureAdditive(IDisplay& display, const ImageFunctions& images) {
    int32_t card = MakeCardPicture(display, images, 64, 64);
    Frame(display, 0xFF000000, [&] {
        Bars(display);
        display.DrawPicture(20, 40, card, DRAW_ADDITIVE, 0xFFFFFFFF);
        display.DrawPicture(120, 40, card, DRAW_ADDITIVE, 0xFFFF0000);
        display.DrawPicture(220, 40, card, DRAW_ADDITIVE, 0x80FFFFFF);
        display.DrawPicture(320, 40, card, DRAW_ADDITIVE | DRAW_OPAQUE, 0xFFFFFFFF);  // additive wins
        // Overlapping additive draws saturate.
        for (int i = 0; i < 4; ++i) display.DrawPicture(420 + i * 8, 40 + i * 8, card, DRAW_ADDITIVE, 0xFFFFFFFF);
        // Back to ordinary blending after additive, same colour.
        display.DrawPicture(20, 200, card, 0, 0xFFFFFFFF);
    });
    display.ReleasePicture(card);
}

void PictureOpaque(IDisplay& display, const ImageFunctions& images) {
    int32_t card = MakeCardPicture(display, images, 64, 64);
    Frame(display, 0xFF000000, [&] {
        Bars(display);
        display.DrawPicture(20, 40, card, DRAW_OPAQUE, 0xFFFFFFFF);
        display.DrawPicture(120, 40, card, DRAW_OPAQUE, 0xFF40C0FF);
        display.DrawPicture(220, 40, card, DRAW_OPAQUE, 0x80FFFFFF);
        display.DrawPicture(320, 40, card, 0, 0xFFFFFFFF);
    });
    display.ReleasePicture(card);
}

// Every format under every flag and tint, 1:1: pixel centres fall on texel
// centres, so this compares the texel decoding, tint and blend arithmetic alone.
void PictureCentred(IDisplay& display, const ImageFunctions& images) {
    int32_t formats[3] = {MakeCardPicture(display, images, 64, 64, IMAGE_ARGB8888),
                          MakeCardPicture(display, images, 64, 64, IMAGE_ARGB1555),
                          MakeCardPicture(display, images, 64, 64, IMAGE_ARGB4444)};
    const uint32_t colors[] = {0xFFFFFFFF, 0xFFFF0000, 0x80FFFFFF, 0x40FF8000};
    const uint32_t flags[] = {0, DRAW_ADDITIVE, DRAW_OPAQUE};
    Frame(display, 0xFF000000, [&] {
        Bars(display);
        for (int f = 0; f < 3; ++f)
            for (int c = 0; c < 4; ++c) {
                display.DrawPicture(8 + c * 80, 8 + f * 78, formats[0], flags[f], colors[c]);
                display.DrawPicture(328 + c * 78, 8 + f * 78, formats[1 + (c & 1)], flags[f], colors[c]);
            }
        for (int c = 0; c < 4; ++c) display.DrawPicture(8 + c * 80, 250, formats[1], 0, colors[c]);
        for (int c = 0; c < 4; ++c) display.DrawPicture(328 + c * 78, 250, formats[2], 0, colors[c]);
    });
    for (int32_t picture : formats) display.ReleasePicture(picture);
}

void PictureScale(IDisplay& display, const ImageFunctions& images) {
    int32_t card = MakeCardPicture(display, images, 32, 32);
    Frame(display, 0xFF000000, [&] {
        Bars(display);
        display.SetDrawScale(2, 2);
        display.DrawPicture(20, 20, card, DRAW_SCALE, 0xFFFFFFFF);
        // Scales under which no pixel centre lands exactly on a texel edge; those
        // that do are picture_ties'.
        display.SetDrawScale(0.6f, 3);
        display.DrawPicture(120, 20, card, DRAW_SCALE, 0xFFFFFFFF);
        display.SetDrawScale(3, 0.6f);
        display.DrawPicture(160, 20, card, DRAW_SCALE, 0xFFFFFFFF);
        display.SetDrawScale(-1, -1);  // mirrored on both axes: turned by 180 degrees
        display.DrawPicture(320, 100, card, DRAW_SCALE, 0xFFFFFFFF);
        display.SetDrawScale(-1, 1);  // mirrored on one axis: counter-clockwise, culled
        display.DrawPicture(400, 100, card, DRAW_SCALE, 0xFFFFFFFF);
        display.SetDrawPivot(16, 16);
        display.SetDrawScale(2.6f, 2.6f);
        display.DrawPicture(500, 60, card, DRAW_SCALE, 0xFFFFFFFF);
        display.SetDrawScale(4, 4);  // scale flag absent: drawn at its own size
        display.DrawPicture(500, 160, card, 0, 0xFFFFFFFF);
    });
    display.ReleasePicture(card);
}

void PictureRotate(IDisplay& display, const ImageFunctions& images) {
    int32_t card = MakeCardPicture(display, images, 64, 64);
    Frame(display, 0xFF000000, [&] {
        Bars(display);
        display.SetDrawPivot(32, 32);
        const float angles[] = {0, 30, 45, 90, 180, 270, -15};
        for (int i = 0; i < 7; ++i) {
            display.SetDrawAngle(angles[i]);
            display.DrawPicture(60 + i * 85, 80, card, DRAW_ROTATE, 0xFFFFFFFF);
        }
        display.SetDrawPivot(0, 0);
        display.SetDrawAngle(30);
        display.SetDrawScale(2, 1);
        display.DrawPicture(100, 250, card, DRAW_ROTATE | DRAW_SCALE, 0xFFFFFFFF);
        display.SetDrawAngle(10);
        display.DrawPicture(400, 250, card, DRAW_ROTATE | DRAW_ADDITIVE, 0xFFFF8080);
    });
    display.ReleasePicture(card);
}

void PictureSmooth(IDisplay& display, const ImageFunctions& images) {
    int32_t card = MakeCardPicture(display, images, 32, 32);
    Frame(display, 0xFF000000, [&] {
        Bars(display);
        display.SetSmoothFilter(true);
        display.DrawPicture(20, 20, card, 0, 0xFFFFFFFF);  // 1:1 with bilinear filtering
        display.SetDrawScale(4, 4);
        display.DrawPicture(80, 20, card, DRAW_SCALE, 0xFFFFFFFF);
        display.SetDrawScale(0.75f, 0.75f);
        display.DrawPicture(240, 20, card, DRAW_SCALE, 0xFFFFFFFF);
        display.SetDrawScale(3, 3);
        display.SetDrawPivot(16, 16);
        display.SetDrawAngle(20);
        display.DrawPicture(420, 120, card, DRAW_SCALE | DRAW_ROTATE, 0xFFFFFFFF);
        display.SetSmoothFilter(false);
        display.DrawPicture(420, 320, card, DRAW_SCALE | DRAW_ROTATE, 0xFFFFFFFF);
    });
    display.ReleasePicture(card);
}

void PictureFormats(IDisplay& display, const ImageFunctions& images) {
    int32_t formats[3] = {MakeCardPicture(display, images, 64, 64, IMAGE_ARGB1555),
                          MakeCardPicture(display, images, 64, 64, IMAGE_ARGB4444),
                          MakeCardPicture(display, images, 64, 64, IMAGE_ARGB8888)};
    Frame(display, 0xFF000000, [&] {
        Bars(display);
        for (int i = 0; i < 3; ++i) {
            display.DrawPicture(20 + i * 100, 40, formats[i], 0, 0xFFFFFFFF);
            display.DrawPicture(20 + i * 100, 140, formats[i], 0, 0x80FF8040);
            display.DrawPicture(20 + i * 100, 240, formats[i], DRAW_ADDITIVE, 0xFFFFFFFF);
            display.DrawPicture(20 + i * 100, 340, formats[i], DRAW_OPAQUE, 0xFFFFFFFF);
        }
    });
    for (int32_t picture : formats) display.ReleasePicture(picture);
}

void PictureTiles(IDisplay& display, const ImageFunctions& images) {
    int32_t wide = MakeCardPicture(display, images, 700, 150);  // two tiles across
    int32_t tall = MakeCardPicture(display, images, 90, 600);   // two tiles down
    Frame(display, 0xFF000000, [&] {
        display.DrawPicture(-30, 10, wide, 0, 0xFFFFFFFF);
        display.DrawPicture(540, -40, tall, 0, 0xFFFFFFFF);
        display.SetDrawScale(0.6f, 0.6f);
        display.DrawPicture(10, 200, wide, DRAW_SCALE, 0xFFFFFFFF);
        display.SetDrawPivot(350, 75);
        display.SetDrawAngle(10);
        display.SetDrawScale(0.6f, 0.6f);
        display.DrawPicture(260, 380, wide, DRAW_SCALE | DRAW_ROTATE, 0xFFFFFFFF);
    });
    display.ReleasePicture(wide);
    display.ReleasePicture(tall);
}

// A smooth gradient larger than one texture, smooth-filtered scaled and turned:
// no line may show where its tiles meet (at 510 and 1020 across, 510 down).
void PictureSmoothTiles(IDisplay& display, const ImageFunctions& images) {
    Image* image = images.create(1100, 700, IMAGE_ARGB8888);
    if (!image) return;
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 1100; ++x)
            PutPixel(image, x, y, 0xFF000080u | uint32_t(x * 255 / 1099) << 16 | uint32_t(y * 255 / 699) << 8);
    int32_t gradient = display.CreatePicture(image);
    images.destroy(&image);
    Frame(display, 0xFF000000, [&] {
        display.SetSmoothFilter(true);
        display.SetDrawScale(0.37f, 0.37f);
        display.DrawPicture(5, 5, gradient, DRAW_SCALE, 0xFFFFFFFF);
        display.SetDrawPivot(550, 350);
        display.SetDrawAngle(30);
        display.SetDrawScale(0.25f, 0.25f);
        display.DrawPicture(470, 330, gradient, DRAW_SCALE | DRAW_ROTATE, 0xFFFFFFFF);
    });
    display.ReleasePicture(gradient);
}

void PictureClip(IDisplay& display, const ImageFunctions& images) {
    int32_t card = MakeCardPicture(display, images, 64, 64);
    Frame(display, 0xFF000000, [&] {
        display.FillRect(100, 100, 300, 200, 0xFF303030);  // shows where the clip lies
        display.SetClipRect(100, 100, 300, 200);
        display.EnableClip(true);
        display.DrawPicture(70, 70, card, 0, 0xFFFFFFFF);    // straddles the top-left corner: cut
        display.DrawPicture(370, 250, card, 0, 0xFFFFFFFF);  // straddles the bottom-right corner: cut
        display.DrawPicture(200, 150, card, 0, 0xFFFFFFFF);  // inside: whole
        display.DrawPicture(450, 150, card, 0, 0xFFFFFFFF);  // outside: nothing
        display.SetDrawScale(2, 2);
        display.DrawPicture(300, 60, card, DRAW_SCALE, 0xFFFFFFFF);  // scaled and cut
        display.SetDrawScale(1, 1);
        display.SetDrawPivot(32, 32);
        display.SetDrawAngle(30);
        display.DrawPicture(110, 290, card, DRAW_ROTATE, 0xFFFFFFFF);  // rotated, straddling: whole
        display.EnableClip(false);
        display.DrawPicture(520, 400, card, DRAW_ROTATE, 0xFFFFFFFF);
    });
    display.ReleasePicture(card);
}

void PrimitivesAfterPictures(IDisplay& display, const ImageFunctions& images) {
    // A primitive unbinds the texture; the stage state stays as the picture left it.
    int32_t card = MakeCardPicture(display, images, 64, 64);
    Frame(display, 0xFF000000, [&] {
        display.DrawPicture(20, 20, card, 0, 0xFFFF0000);
        display.FillRect(100, 20, 64, 64, 0xFF00FF00);
        display.DrawPicture(180, 20, card, DRAW_ADDITIVE, 0x80FFFFFF);
        display.FillRect(260, 20, 64, 64, 0x8000FF00);
        display.DrawLine(20, 120, 300, 120, 0xFFFFFFFF);
        display.DrawPicture(20, 140, card, DRAW_OPAQUE, 0xFFFFFFFF);
        display.FillRect(100, 140, 64, 64, 0x80FF00FF);
    });
    display.ReleasePicture(card);
}

// GBK text: ASCII, then the double-byte characters for "middle", "text", "test".
const char kTextSample[] = "Hello, d3ddisplay! 0123456789 \xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4";

void TextPlain(IDisplay& display, const ImageFunctions&) {
    Frame(display, 0xFF000000, [&] {
        display.DrawText(10, 10, kTextSample, 0xFFFFFFFF, 12);
        display.DrawText(10, 30, kTextSample, 0xFFFFFFFF, 16);
        display.DrawText(10, 60, kTextSample, 0xFFFF8040, 16);
        display.DrawText(10, 90, kTextSample, 0x80FFFFFF, 16);
        display.DrawText(10, 120, kTextSample, 0xFFFFFFFF, 32);  // scaled from the 16-pixel font
        display.SetFontStyle(1);
        display.DrawText(10, 160, kTextSample, 0xFF80FF80, 12);
        display.DrawText(10, 180, kTextSample, 0xFF80FF80, 16);
        display.SetFontStyle(0);
    });
}

// Scales under which pixel centres land exactly on texel edges (a half-pixel
// corner plus k + 1/2 pixels over a scale of 1/2 or 3/2 is a whole texel).
// Which texel a sample on the edge takes is the platform's choice: softdx takes
// the one after the edge in both directions; Wine agrees across and takes the
// one before down the rows (its y is flipped and nudged by 63/128 of a pixel).
void PictureTies(IDisplay& display, const ImageFunctions& images) {
    int32_t card = MakeCardPicture(display, images, 32, 32);
    Frame(display, 0xFF000000, [&] {
        Bars(display);
        display.SetDrawScale(0.5f, 0.5f);
        display.DrawPicture(20, 20, card, DRAW_SCALE, 0xFFFFFFFF);
        display.SetDrawScale(1.5f, 1.5f);
        display.DrawPicture(60, 20, card, DRAW_SCALE, 0xFFFFFFFF);
        display.SetDrawScale(3, 0.5f);
        display.DrawPicture(140, 20, card, DRAW_SCALE, 0xFFFFFFFF);
        display.DrawText(10, 100, kTextSample, 0xFFFFFFFF, 24);  // 16-pixel glyphs at 3/2
    });
    display.ReleasePicture(card);
}

void TextBoxes(IDisplay& display, const ImageFunctions&) {
    Frame(display, 0xFF000000, [&] {
        display.FillRect(20, 20, 280, 120, 0xFF202040);
        display.DrawTextBox(20, 20, 280, 120, "A box of text that wraps over several lines, \xD6\xD0\xCE\xC4 included.",
                            16, 2, 0xFFFFFFFF, ALIGN_HCENTER | ALIGN_VCENTER);
        display.FillRect(320, 20, 280, 120, 0xFF402020);
        display.DrawTextBox(320, 20, 280, 120, "Right and bottom aligned.", 12, 4, 0xFFFFFF00,
                            ALIGN_RIGHT | ALIGN_BOTTOM);
        display.SetTextColor(1, 0xFFFF4040);
        display.SetTextColor(2, 0xFF40FF40);
        display.DrawMarkedTextBox(20, 200, 600, 100, "Plain ~C1red~C0 plain ~C2green ~F1style~F0 back", 16, 2, 0);
        display.SetTextColor(1, 0xFFFFFFFF);
        display.SetTextColor(2, 0xFFFFFFFF);
    });
}

// Every 8-bit level of each channel, two pixels a level, written in each way a
// pixel reaches the target: a fill, a fill with alpha over black, a picture 1:1,
// the same picture added twice (which shows whether a 16-bit target keeps more
// than its own bits between draws), tinted and half transparent. On a 16-bit
// desktop it shows how the target narrows a channel and widens it again.
constexpr int kRampLeft = 64, kRampBand = 32;

void Ramps(IDisplay& display, const ImageFunctions& images) {
    Image* image = images.create(512, kRampBand, IMAGE_ARGB8888);
    int32_t ramp = 0;
    if (image) {
        for (int y = 0; y < kRampBand; ++y)
            for (int x = 0; x < 512; ++x) {
                uint32_t c = uint32_t(x / 2);
                PutPixel(
                    image, x, y,
                    y < kRampBand / 2 ? 0xFF000000u | c * 0x010101u : 0xFF000000u | c << 16 | (255 - c) << 8 | c / 2);
            }
        ramp = display.CreatePicture(image);
        images.destroy(&image);
    }
    Frame(display, 0xFF000000, [&] {
        const uint32_t channels[] = {0x010000, 0x000100, 0x000001, 0x010101};
        for (int band = 0; band < 4; ++band)
            for (uint32_t c = 0; c < 256; ++c)
                display.FillRect(kRampLeft + int(c) * 2, band * kRampBand, 2, kRampBand,
                                 0xFF000000u | c * channels[band]);
        for (uint32_t c = 0; c < 256; ++c)
            display.FillRect(kRampLeft + int(c) * 2, 4 * kRampBand, 2, kRampBand, c << 24 | 0xFFFFFF);
        display.DrawPicture(kRampLeft, 5 * kRampBand, ramp, 0, 0xFFFFFFFF);
        display.DrawPicture(kRampLeft, 6 * kRampBand, ramp, DRAW_ADDITIVE, 0xFFFFFFFF);
        display.DrawPicture(kRampLeft, 6 * kRampBand, ramp, DRAW_ADDITIVE, 0xFFFFFFFF);
        display.DrawPicture(kRampLeft, 7 * kRampBand, ramp, 0, 0xFF8080FF);
        display.DrawPicture(kRampLeft, 8 * kRampBand, ramp, 0, 0x80FFFFFF);
    });
    display.ReleasePicture(ramp);
}

// A ramp under ramps of the other colours at four alphas: every result is the
// sum of two products (source and destination, each times its factor).
void RampsBlended(IDisplay& display, const ImageFunctions&) {
    Frame(display, 0xFF000000, [&] {
        const uint32_t alphas[] = {0x40, 0x80, 0xC0, 0xE0};
        for (int band = 0; band < 4; ++band)
            for (uint32_t c = 0; c < 256; ++c) {
                int x = kRampLeft + int(c) * 2;
                display.FillRect(x, band * kRampBand, 2, kRampBand, 0xFF000000u | c * 0x010101u);
                display.FillRect(x, band * kRampBand, 2, kRampBand,
                                 alphas[band] << 24 | (255 - c) << 16 | c << 8 | 0x80);
            }
    });
}

constexpr Scene kScenes[] = {
    {"clear_opaque", "Clear 0xFF336699", ClearOpaque},
    {"clear_alpha", "Clear with alpha 0 on a target without alpha", ClearAlpha},
    {"fill_rects", "FillRect: opaque, degenerate, off-screen, alpha-blended", FillRects},
    {"rect_outlines", "DrawRect outlines (line strips)", RectOutlines},
    {"points", "DrawPoint grid, corners, half alpha", Points},
    {"lines", "DrawLine: 16 directions, both ways, zero and one pixel long", Lines},
    {"polygons", "FillPolygon / DrawPolygon: fans, half pixels, shared edges", Polygons},
    {"picture_plain", "DrawPicture flags 0, 64x64 and 37x21, off the edges", PicturePlain},
    {"picture_tint", "DrawPicture colours: modulate RGB and alpha", PictureTint},
    {"picture_additive", "DRAW_ADDITIVE, with tint, with DRAW_OPAQUE, saturating", PictureAdditive},
    {"picture_opaque", "DRAW_OPAQUE, with tint and alpha", PictureOpaque},
    {"picture_centred", "1:1: every format, flag and tint", PictureCentred},
    {"picture_scale", "DRAW_SCALE: 2x, anisotropic, mirrored, pivot", PictureScale},
    {"picture_rotate", "DRAW_ROTATE about the centre, with scale and additive", PictureRotate},
    {"picture_smooth", "SetSmoothFilter: bilinear at 1:1, magnified, minified, rotated", PictureSmooth},
    {"picture_formats", "ARGB1555, ARGB4444, ARGB8888 pictures", PictureFormats},
    {"picture_tiles", "pictures of several 512-pixel tiles, scaled and rotated", PictureTiles},
    {"picture_smooth_tiles", "a tiled gradient smooth-filtered, scaled and turned: no seams", PictureSmoothTiles},
    {"picture_clip", "clip rectangle: cut, culled, rotated whole", PictureClip},
    {"primitives_after_pictures", "primitives between pictures: texture unbound, stage state kept",
     PrimitivesAfterPictures},
    {"text_plain", "DrawText 12, 16, 32 pixels, tinted, both styles, GBK", TextPlain},
    {"picture_ties", "scales 1/2 and 3/2, text at 24: samples exactly on texel edges", PictureTies},
    {"text_boxes", "DrawTextBox alignment, DrawMarkedTextBox colour and style", TextBoxes},
    {"ramps", "every level of each channel: filled, alpha, pictures, added, tinted", Ramps},
    {"ramps_blended", "ramps blended over a grey ramp at four alphas", RampsBlended},
};

// A colour no scene clears to. Only a clear: a drawn block would take whatever
// blend state the scene before left, which is the scenes' business, not the marker's.
constexpr uint32_t kMarkerColor = 0xFF123456u;

}  // namespace

std::span<const Scene> Scenes() {
    return kScenes;
}

void PresentMarker(IDisplay& display) {
    display.Clear(kMarkerColor);
    if (display.BeginScreen() == 0) display.EndScreen();
}

// Within one level of a 5-bit channel of the marker colour: a 16-bit desktop
// shows it narrowed.
bool IsMarker(const FramePixels& frame) {
    if (frame.width != kSceneWidth || frame.height != kSceneHeight) return false;
    for (uint32_t p : frame.pixels)
        for (int shift : {0, 8, 16}) {
            int d = int((p >> shift) & 0xFF) - int((kMarkerColor >> shift) & 0xFF);
            if (d < -8 || d > 8) return false;
        }
    return true;
}
