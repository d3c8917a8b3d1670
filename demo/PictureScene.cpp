// demo/PictureScene.cpp: one screen of pictures and primitives. Top row: the
// same sprite plain, tinted, half transparent, additive and opaque. Middle: a
// two-tile banner scrolling, arrows turned, scaled and mirrored about their
// pivot. Bottom left: a clip rectangle cutting a tiled picture and culling a
// turning one. Bottom right: 16-bit pictures and the primitives. Each row is
// captioned with what it shows.
#include "PictureScene.h"

#include <cmath>
#include <cstring>

#include <d3ddisplay/ImageFile.h>

namespace {

Image* Generate(int width, int height, ImageFormat format, uint32_t (*pixel)(int, int)) {
    Image* image = CreateImage(width, height, format);
    if (!image) return nullptr;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* at = image->pixels() + y * image->pitch;
            const uint32_t value = pixel(x, y);
            if (format == IMAGE_ARGB8888) std::memcpy(at + 4 * x, &value, 4);
            else std::memcpy(at + 2 * x, &value, 2);
        }
    return image;
}

// A horizontal band of colour with a stripe every 64 pixels; a seam between
// its tiles at 512 would break a stripe.
uint32_t BannerPixel(int x, int y) {
    const uint32_t r = uint32_t(128 + 127 * std::sin(x * 0.0125)), g = uint32_t(60 + y), b = uint32_t(255 - y);
    const bool stripe = x % 64 < 3;
    return stripe ? 0xFFFFFFFFu : 0xFF000000u | r << 16 | g << 8 | b;
}

// 4-bit alpha: a glass pane brighter towards its middle.
uint32_t GlassPixel(int x, int y) {
    const int dx = x - 40, dy = y - 30;
    const int alpha = 15 - std::min(15, (dx * dx + dy * dy) / 120);
    return uint32_t(alpha) << 12 | 0x0C << 8 | 0x0F << 4 | 0x0F;
}

// 1-bit alpha: a diamond badge, its corners cut away.
uint32_t BadgePixel(int x, int y) {
    const bool inside = std::abs(x - 32) + std::abs(y - 32) < 30;
    const uint32_t red = uint32_t(31 - y / 3), green = uint32_t(x / 3), blue = 8;
    return (inside ? 0x8000u : 0u) | red << 10 | green << 5 | blue;
}

int32_t FromPng(IDisplay* display, const std::string& path, bool& ok) {
    Image* image = LoadImagePng(path.c_str(), IMAGE_ARGB8888);
    if (!image) {
        ok = false;
        return 0;
    }
    const int32_t handle = display->CreatePicture(image);
    DestroyImage(&image);  // the picture keeps its own copy on the device
    return handle;
}

int32_t FromGenerated(IDisplay* display, int width, int height, ImageFormat format, uint32_t (*pixel)(int, int)) {
    Image* image = Generate(width, height, format, pixel);
    const int32_t handle = display->CreatePicture(image);
    DestroyImage(&image);
    return handle;
}

// A caption in the 12-pixel font, light on a dark shadow, so it reads over any
// of the pictures.
void Caption(IDisplay* display, int x, int y, const char* text) {
    display->DrawText(x + 1, y + 1, text, 0xFF000000, 12);
    display->DrawText(x, y, text, 0xFFFFF0C0, 12);
}

}  // namespace

bool PictureScene::Create(IDisplay* display, const std::string& assets) {
    bool ok = true;
    ball = FromPng(display, assets + "/ball.png", ok);
    arrow = FromPng(display, assets + "/arrow.png", ok);
    tiles = FromPng(display, assets + "/tiles.png", ok);
    banner = FromGenerated(display, 1000, 120, IMAGE_ARGB8888, BannerPixel);
    glass4444 = FromGenerated(display, 80, 60, IMAGE_ARGB4444, GlassPixel);
    badge1555 = FromGenerated(display, 64, 64, IMAGE_ARGB1555, BadgePixel);
    return ok;
}

void PictureScene::Draw(IDisplay* display, int frame, int frames) const {
    const float t = frames > 1 ? float(frame) / float(frames - 1) : 1.0f;
    display->SetDrawPivot(0, 0);
    display->EnableClip(false);

    // Top row: one sprite in five modes over a striped ground that shows blending.
    display->FillRect(0, 0, 640, 84, 0xFF303848);
    for (int x = 0; x < 640; x += 16) display->FillRect(x, 0, 8, 84, 0xFF505868);
    const struct {
        uint32_t flags, colour;
    } modes[] = {{0, 0xFFFFFFFF},           {0, 0xFFFF4040},
                 {0, 0x80FFFFFF},           {DRAW_ADDITIVE, 0xFFFFFFFF},
                 {DRAW_OPAQUE, 0xFFFFFFFF}, {DRAW_ADDITIVE | DRAW_OPAQUE, 0xFF80FF80}};
    for (int i = 0; i < 6; ++i) display->DrawPicture(16 + i * 104, 10, ball, modes[i].flags, modes[i].colour);

    // The banner scrolls across its seam between the two tiles.
    display->DrawPicture(-int(t * 360.0f), 92, banner, 0, 0xFFFFFFFF);

    // Arrows about their pivot (the arrow's centre), which stays on the marks.
    display->SetDrawPivot(24, 16);
    const struct {
        uint32_t flags;
        float scaleX, scaleY, angle;
    } arrows[] = {{0, 1, 1, 0},
                  {DRAW_ROTATE, 1, 1, 90.0f},
                  {DRAW_ROTATE, 1, 1, 360.0f * t},
                  {DRAW_SCALE, 2.0f, 0.5f, 0},
                  {DRAW_SCALE, -1, -1, 0},  // mirrored on both axes: turned
                  {DRAW_SCALE, -1, 1, 0},   // mirrored on one: culled, only its mark shows
                  {DRAW_SCALE | DRAW_ROTATE, 1.5f, 1.5f, -30.0f}};
    for (int i = 0; i < 7; ++i) {
        const int x = 50 + i * 90, y = 262;
        display->SetDrawScale(arrows[i].scaleX, arrows[i].scaleY);
        display->SetDrawAngle(arrows[i].angle);
        display->DrawPicture(x, y, arrow, arrows[i].flags, 0xFFFFFFFF);
        display->DrawLine(x - 3, y, x + 3, y, 0xFFFFFFFF);
        display->DrawLine(x, y - 3, x, y + 3, 0xFFFFFFFF);
    }

    // A clip rectangle: the tiled picture is cut at its edge, the turning ball
    // is drawn whole while it touches the rectangle and skipped once it is out.
    display->SetDrawPivot(0, 0);
    display->DrawRect(19, 319, 201, 141, 0xFFFFFF00);
    display->SetClipRect(20, 320, 200, 140);
    display->EnableClip(true);
    display->DrawPicture(-10 + int(t * 40), 300, tiles, 0, 0xFFFFFFFF);
    display->DrawPicture(110 + int(t * 40), 390, tiles, 0, 0x80FFFFFF);
    display->SetDrawPivot(32, 32);
    display->SetDrawAngle(720.0f * t);
    display->DrawPicture(210 + int(t * 60), 350, ball, DRAW_ROTATE, 0xFFFFFFFF);
    display->EnableClip(false);
    display->SetDrawPivot(0, 0);

    // 16-bit pictures: an additive badge, a 1-bit alpha badge and 4-bit alpha
    // glass over it. The primitives below keep the blending of the last
    // picture drawn, so ordinary alpha blending comes last.
    display->DrawPicture(250, 400, badge1555, DRAW_ADDITIVE, 0xFF4080FF);
    display->DrawPicture(250, 330, badge1555, 0, 0xFFFFFFFF);
    display->DrawPicture(280, 350, glass4444, 0, 0xFFFFFFFF);

    // Primitives: outline and filled polygons, a star of lines, points, an
    // alpha-blended rectangle over all of them.
    FloatPoint hexagon[6];
    FloatPoint star[9];
    for (int i = 0; i < 6; ++i)
        hexagon[i] = {float(440 + 36 * std::cos(i * 1.0471976 + t)), float(380 + 36 * std::sin(i * 1.0471976 + t))};
    for (int i = 0; i < 9; ++i) {
        const double a = i * 2.0 * 3.14159265 / 9 - 1.5707963, r = i % 2 ? 18 : 40;
        star[i] = {float(560 + r * std::cos(a)), float(380 + r * std::sin(a))};
    }
    display->FillPolygon(6, hexagon, 0xFF2080C0);
    const uint32_t outline = 0xFFFFFFFF;
    display->DrawPolygon(6, hexagon, outline);
    const uint32_t starColour = 0xFFFFD040;
    display->DrawPolygon(9, star, starColour);
    for (int i = 0; i < 12; ++i) {
        const double a = i * 0.5235988;
        display->DrawLine(440, 450, 440 + int(24 * std::cos(a)), 450 + int(24 * std::sin(a)), 0xFF80FF80);
    }
    for (int i = 0; i < 40; ++i) display->DrawPoint(500 + (i * 37) % 130, 430 + (i * 53) % 45, 0xFFFFFFFF);
    display->FillRect(400, 340, 230, 40, 0x60FF0000);

    // What each row shows; drawn last, so that the primitives above keep the
    // blending of the pictures before them.
    const char* const modeNames[] = {"plain", "tint red", "alpha 50%", "additive", "opaque", "add+opaque"};
    for (int i = 0; i < 6; ++i) Caption(display, 16 + i * 104, 72, modeNames[i]);
    Caption(display, 8, 214, "1000 x 120 in two 512 tiles: white stripes every 64 px run across the seam");
    const char* const arrowNames[] = {"1:1",          "turned 90",  "turning", "scaled 2, 0.5",
                                      "mirrored x+y", "mirrored x", "1.5, -30"};
    for (int i = 0; i < 7; ++i) Caption(display, 50 + i * 90 - 3 * int(std::strlen(arrowNames[i])), 302, arrowNames[i]);
    Caption(display, 20, 466, "clip: cut, culled when out");
    Caption(display, 236, 466, "16-bit 1555, 4444");
    Caption(display, 400, 466, "polygons, lines, points, alpha fill");
}

void PictureScene::Release(IDisplay* display) {
    for (int32_t* handle : {&ball, &arrow, &tiles, &banner, &glass4444, &badge1555}) {
        display->ReleasePicture(*handle);
        *handle = 0;
    }
}
