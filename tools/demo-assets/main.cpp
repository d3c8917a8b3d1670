// demo-assets: draws the demo's pictures (demo/assets/*.png) from code, so that every pixel of them is ours
// and they can be made again. The output depends only on this file: the same run gives the same pixels.
//
//   demo-assets DIR     writes backdrop.png, ship.png, gem.png, spark.png, panel.png and floor.png into DIR
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Each drawing function fills a Picture pixel by pixel, and main passes the result to Save before
// it draws the next. Colours are mixed as straight-alpha doubles and become bytes only in
// Picture::Set. Whatever looks random comes from Random or Hash with fixed seeds, so no drawing
// function depends on another having run. Within a picture, order matters: later mixes and
// assignments lie over earlier ones.
constexpr double kPi = 3.14159265358979323846;

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;  // 0..1, straight alpha
};

// Clamping t lets callers pass an unbounded distance as a blend: a pixel 0.3 past an edge gets 30
// percent of q, and one 50 past it gets exactly q.
Colour Mix(const Colour& p, const Colour& q, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
}

Colour Rgb(int r, int g, int b) {
    return {r / 255.0, g / 255.0, b / 255.0, 1};
}

// Rows run top first, four bytes a pixel, and start as transparent black. Set does not check x and
// y, so they must lie inside the picture; colour values may overshoot, as they are clamped before
// rounding.
struct Picture {
    int width, height;
    std::vector<uint8_t> rgba;
    Picture(int w, int h) : width(w), height(h), rgba(size_t(w) * h * 4) {}
    void Set(int x, int y, const Colour& c) {
        uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        const double v[4] = {c.r, c.g, c.b, c.a};
        for (int i = 0; i < 4; ++i) p[i] = uint8_t(std::lround(std::clamp(v[i], 0.0, 1.0) * 255.0));
    }
};

bool Save(const Picture& picture, const std::string& path) {
    png_image png;
    // libpng wants the whole structure zeroed before the version is set, with its opaque pointer
    // null.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(picture.width);
    png.height = png_uint_32(picture.height);
    png.format = PNG_FORMAT_RGBA;
    bool opaque = true;
    for (size_t i = 3; i < picture.rgba.size(); i += 4) opaque = opaque && picture.rgba[i] == 255;
    std::vector<uint8_t> rgb;
    const void* pixels = picture.rgba.data();
    if (opaque) {  // smaller files for the pictures without transparency
        png.format = PNG_FORMAT_RGB;
        // Copies bytes i to i + 2 of each pixel and drops the alpha at i + 3.
        for (size_t i = 0; i < picture.rgba.size(); i += 4)
            rgb.insert(rgb.end(), &picture.rgba[i], &picture.rgba[i + 3]);
        pixels = rgb.data();
    }
    // The first 0 keeps the samples as 8-bit; the second, the row stride, tells libpng that rows
    // are packed without gaps, which holds for both buffers.
    if (!png_image_write_to_file(&png, path.c_str(), 0, pixels, 0, nullptr)) {
        std::fprintf(stderr, "demo-assets: cannot write %s: %s\n", path.c_str(), png.message);
        return false;
    }
    return true;
}

// A small integer hash, for stars and noise that are the same on every run.
uint32_t Hash(uint32_t x) {
    // Unsigned arithmetic wraps, so the result is the same on every platform. An input of 0 gives
    // 0.
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}
// Keeps 24 bits and divides by 2^24, so the result is at least 0 and below 1. Backdrop relies on
// this: Random times kWidth truncates to 1023 at most, a valid column.
double Random(uint32_t seed) {
    return (Hash(seed) & 0xFFFFFF) / double(0x1000000);
}

// Sums of sines whose periods divide 1024, so the backdrop joins itself left to right.
double Ridge(double x, double base, std::initializer_list<std::array<double, 3>> waves) {
    double y = base;
    // A wave is amplitude in pixels, whole cycles across 1024 pixels, and phase in radians. A
    // fractional cycle count would leave a step where the picture's right edge meets its left.
    for (const auto& w : waves) y += w[0] * std::sin(2 * kPi * x * w[1] / 1024.0 + w[2]);
    return y;
}

// The sky from its top colour (the screen's clear colour) down to the glow at the horizon.
Colour Sky(double y) {
    struct Stop {
        double y;
        Colour c;
    };
    // Heights must ascend, as the search takes the first stop at or below y. The two equal stops
    // at 0 and 48 keep the top band flat. For example, y 109 lies between 48 and 170, so t is 61 /
    // 122 = 0.5.
    static const Stop stops[] = {{0, Rgb(12, 16, 48)},     {48, Rgb(12, 16, 48)},    {170, Rgb(34, 30, 88)},
                                 {250, Rgb(96, 48, 112)},  {300, Rgb(196, 92, 100)}, {340, Rgb(250, 160, 96)},
                                 {512, Rgb(255, 200, 120)}};
    for (size_t i = 1; i < std::size(stops); ++i)
        if (y <= stops[i].y)
            return Mix(stops[i - 1].c, stops[i].c, (y - stops[i - 1].y) / (stops[i].y - stops[i - 1].y));
    return stops[std::size(stops) - 1].c;
}

Picture Backdrop() {
    constexpr int kWidth = 1024, kHeight = 512;
    Picture picture(kWidth, kHeight);
    const double moonX = 300, moonY = 112, moonR = 30;
    std::vector<double> starLight(size_t(kWidth) * kHeight, 0.0);
    for (uint32_t i = 0; i < 420; ++i) {
        // The product of two random numbers crowds the stars towards the top. Rows stay within 56
        // to 255, so the index is always inside starLight.
        const int x = int(Random(i * 3 + 1) * kWidth), y = int(56 + Random(i * 3 + 2) * 200 * Random(i * 3 + 3));
        starLight[size_t(y) * kWidth + x] = 0.35 + 0.65 * Random(i * 7 + 5);
        if (i % 23 == 0) {  // a few bright ones with a cross
            for (int d : {-1, 1}) {
                // The horizontal arms wrap round the edge: a star in column 0 puts its left arm in
                // column 1023.
                starLight[size_t(y) * kWidth + (x + d + kWidth) % kWidth] = 0.5;
                if (y + d > 0) starLight[size_t(y + d) * kWidth + x] = 0.5;
            }
        }
    }
    // Pines along the near hills: a trunk position, height and width each.
    struct Pine {
        // The width is that of one side at the foot, so a pine with width 8 spreads 16 pixels
        // there.
        double x, height, width;
    };
    std::vector<Pine> pines;
    for (uint32_t i = 0; i < 70; ++i)
        pines.push_back({Random(i * 5 + 101) * kWidth, 14 + 26 * Random(i * 5 + 102), 5 + 6 * Random(i * 5 + 103)});

    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The layers go from back to front: sky, moon, stars, far mountains, near hills with
            // pines, windows. Moving one changes what hides what.
            Colour c = Sky(y);
            // The moon and its halo.
            const double d = std::hypot(x - moonX, y - moonY);
            // The halo is 0.35 over the disc and fades with distance from its rim: 40 pixels out
            // it is 0.35 / e, about 0.13.
            c = Mix(c, Rgb(255, 236, 200), 0.35 * std::exp(-std::max(0.0, d - moonR) / 40.0));
            if (d < moonR + 1) {
                const double crater =
                    std::hypot(x - moonX - 9, y - moonY + 6) < 7 || std::hypot(x - moonX + 8, y - moonY - 10) < 5 ? 0.9
                                                                                                                  : 1.0;
                // Softens the rim over one pixel: full cover up to distance 29.5, half at 30, none
                // from 30.5.
                c = Mix(c, Colour{1.0 * crater, 0.96 * crater, 0.84 * crater, 1},
                        std::clamp(moonR + 0.5 - d, 0.0, 1.0));
            }
            // Keeps stars from shining through the moon or touching its rim.
            if (d > moonR + 2) c = Mix(c, Rgb(255, 255, 240), starLight[size_t(y) * kWidth + x]);

            // Far mountains, hazed towards the glow behind them.
            const double far = Ridge(x, 262, {{{34, 2, 1.0}}, {{18, 5, 2.1}}, {{7, 13, 0.4}}, {{3, 29, 1.7}}});
            if (y + 0.5 > far) {
                Colour rock = Mix(Rgb(112, 66, 120), Rgb(58, 40, 92), (y - far) / 90.0);
                // The depth below the ridge serves as cover, so the first row is blended and the
                // rows under it are solid rock.
                c = Mix(c, rock, y + 0.5 - far);
            }
            // Near hills with pines and a few lit windows.
            const double hill = Ridge(x, 352, {{{22, 3, 0.5}}, {{12, 7, 1.3}}, {{5, 17, 2.2}}});
            Colour ground = Mix(Rgb(30, 34, 66), Rgb(10, 14, 30), (y - hill) / 120.0);
            double cover = std::clamp(y + 0.5 - hill, 0.0, 1.0);
            for (const Pine& p : pines) {
                // Takes the shorter way round the picture, so a pine at x 1020 also covers column
                // 2, 6 pixels away, and is not cut at the join.
                const double dx = std::min(std::abs(x - p.x), kWidth - std::abs(x - p.x));
                // These waves must match those of hill above, or the pines would float or sink.
                // The extra 4 pixels bury the foot where the ground slopes.
                const double foot = Ridge(p.x, 352, {{{22, 3, 0.5}}, {{12, 7, 1.3}}, {{5, 17, 2.2}}}) + 4;
                const double top = foot - p.height;
                if (y < top || y > foot) continue;
                const double halfWidth = p.width * (y - top) / p.height;
                // The largest cover wins, so overlapping pines and the hill merge into one
                // silhouette in the ground colour.
                cover = std::max(cover, std::clamp(halfWidth - dx + 0.5, 0.0, 1.0));
            }
            c = Mix(c, ground, cover);
            // All pixels of a 6 x 5 cell share this number, so a 2 x 2 window is lit or dark as
            // one. y / 5 is at most 102, below 131, so no two cells get the same number.
            const uint32_t cell = uint32_t(x / 6) * 131 + uint32_t(y / 5);
            if (y > hill + 14 && y < hill + 60 && x % 6 < 2 && y % 5 < 2 && Random(cell) < 0.018)
                c = Rgb(255, 210, 120);
            picture.Set(x, y, c);
        }
    return picture;
}

// Shapes drawn with 4 x 4 samples a pixel: `shade` gives the colour of a sample point, alpha 0 outside.
Picture Supersampled(int width, int height, const std::function<Colour(double, double)>& shade) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const Colour c = shade(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
                    // Weighting by alpha keeps transparent samples from darkening the edges. With
                    // 4 of 16 samples opaque white, r and a are both 4, giving full white at alpha
                    // 0.25.
                    r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
                }
            picture.Set(x, y, a > 0 ? Colour{r / a, g / a, b / a, a / 16} : Colour{0, 0, 0, 0});
        }
    return picture;
}

// Tests which side of each edge the point is on. Either winding of the corners works, and a point
// on an edge counts as inside, since a zero is neither sign.
bool InTriangle(double x, double y, double ax, double ay, double bx, double by, double cx, double cy) {
    const double d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by), d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy),
                 d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay);
    return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

Picture Ship() {
    return Supersampled(64, 32, [](double x, double y) -> Colour {
        auto inEllipse = [&](double cx, double cy, double rx, double ry) {
            return (x - cx) * (x - cx) / (rx * rx) + (y - cy) * (y - cy) / (ry * ry) <= 1;
        };
        // The first shape that matches gives the colour, so the tests run from front to back:
        // glass over hull, hull over fins and nozzle.
        if (inEllipse(41, 12.5, 8, 4.2)) {  // the cockpit glass, lit from above
            return Mix(Rgb(200, 250, 255), Rgb(40, 120, 200), (y - 8.5) / 8);
        }
        if (inEllipse(33, 16, 27, 8.5) || InTriangle(x, y, 52, 10, 63.5, 16, 52, 22)) {  // the hull
            // Brightest at y 12, above the middle line at 16, so the hull looks lit from above; at
            // y 16 light is 1 - 4 / 14, about 0.71.
            const double light = 1 - std::abs(y - 12) / 14;
            Colour hull = Mix(Rgb(70, 80, 110), Rgb(230, 236, 245), light);
            if (x > 24 && x < 27) hull = Mix(hull, Rgb(200, 40, 50), 0.8);  // a red band
            return hull;
        }
        if (InTriangle(x, y, 8, 1, 26, 10, 14, 10) || InTriangle(x, y, 8, 31, 26, 22, 14, 22))  // fins
            return Mix(Rgb(230, 60, 60), Rgb(120, 20, 40), std::abs(y - 16) / 15);
        if (x >= 2 && x < 8 && y >= 12 && y < 20) return Rgb(60, 64, 72);  // the nozzle
        return {0, 0, 0, 0};
    });
}

Picture Gem() {
    // A cut stone in light greys, so that a tint colours it. One bit of alpha: a pixel is in or out.
    // Crown from the table (y 4, x 9..23) out to the girdle (y 12, x 2..30), pavilion down to the tip (16, 29).
    auto edges = [](double y, double& left, double& right) {
        // On false, left and right stay unset, so callers must test the result before reading
        // them. At y 8, t is 0.5 and the stone spans 5.5 to 26.5; both halves give 2 and 30 at y
        // 12.
        if (y < 4 || y > 29) return false;
        const double t = y < 12 ? (y - 4) / 8 : (y - 12) / 17;
        left = y < 12 ? 9 - 7 * t : 2 + 14 * t;
        right = y < 12 ? 23 + 7 * t : 30 - 14 * t;
        return true;
    };
    auto inside = [&](double x, double y) {
        double left, right;
        return edges(y, left, right) && x >= left && x <= right;
    };
    Picture picture(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            double left, right;
            // inside keeps its edges to itself, so the second call is there to fill left and right
            // for the facets below.
            if (!inside(px, py) || !edges(py, left, right)) {
                picture.Set(x, y, {0, 0, 0, 0});
                continue;
            }
            const double u = (px - left) / std::max(1.0, right - left);
            Colour c = py < 12 ? (u < 0.22   ? Rgb(176, 176, 190)
                                  : u > 0.78 ? Rgb(128, 128, 144)
                                  : py < 8   ? Rgb(252, 252, 255)
                                             : Rgb(216, 216, 228))
                               : (u < 0.4   ? Rgb(196, 196, 208)
                                  : u > 0.6 ? Rgb(100, 100, 116)
                                            : Rgb(150, 150, 166));
            // A dark rim where the stone meets the outside.
            if (!inside(px - 1, py) || !inside(px + 1, py) || !inside(px, py - 1) || !inside(px, py + 1))
                c = Rgb(56, 56, 70);
            picture.Set(x, y, c);
        }
    return picture;
}

Picture Spark() {
    Picture picture(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double r = std::hypot(x + 0.5 - 16, y + 0.5 - 16) / 16;
            // The max is needed because the corners lie beyond r 1, and pow of a negative base
            // with exponent 2.2 is not a number. The core, under about 2.9 pixels from the centre,
            // gets 0.4 more, capped below.
            const double glow = std::pow(std::max(0.0, 1 - r), 2.2) + (r < 0.18 ? 0.4 : 0);
            picture.Set(x, y, {1, 1, 1, std::min(1.0, glow)});
        }
    return picture;
}

Picture Panel() {
    Picture picture(256, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 256; ++x) {
            Colour c = Mix(Rgb(66, 78, 102), Rgb(30, 36, 52), y / 79.0);
            // The hash takes only the row, so each streak runs the full width, with 0, 4 or 8
            // percent white.
            c = Mix(c, Rgb(255, 255, 255), 0.04 * (Hash(uint32_t(y)) % 3));  // brushed
            const bool inset = x >= 6 && x < 250 && y >= 6 && y < 74;
            if (inset) c = Mix(Rgb(14, 18, 30), Rgb(22, 28, 44), (y - 6) / 68.0);
            // A dark line at the top and left with a light one at the bottom and right makes the
            // inset look sunken. The outer border does the reverse and looks raised.
            if ((x == 5 || y == 5) && x >= 5 && x < 251 && y >= 5 && y < 75) c = Rgb(10, 12, 20);
            if ((x == 250 || y == 74) && x >= 5 && x < 251 && y >= 5 && y < 75) c = Rgb(96, 108, 136);
            if (x < 2 || y < 2) c = Rgb(150, 162, 186);
            if (x >= 254 || y >= 78) c = Rgb(12, 14, 22);
            // The rivets come last, so the bevel lines do not cut them. Their centres are pixel
            // corners, and radius 1.6 gives a 4 x 4 block without its corners.
            for (int cx : {3, 252})
                for (int cy : {3, 76})
                    if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) < 1.6) c = Rgb(200, 206, 220);
            picture.Set(x, y, c);
        }
    return picture;
}

Picture Floor() {
    Picture picture(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Dark where just one coordinate is in its first half: top right and bottom left.
            // Copies laid side by side therefore continue the checks.
            const bool dark = (x < 16) != (y < 16);
            Colour c = dark ? Rgb(22, 44, 58) : Rgb(30, 58, 74);
            c = Mix(c, Rgb(0, 0, 0), 0.08 * Random(uint32_t(y * 32 + x) + 999));
            if (x % 16 == 0 || y % 16 == 0) c = Rgb(46, 86, 104);
            // Follows the light seam, so the dark one wins where they cross, as at (0, 15).
            if (x % 16 == 15 || y % 16 == 15) c = Rgb(12, 24, 34);
            picture.Set(x, y, c);
        }
    return picture;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::puts("Usage: demo-assets DIR\nDraws the demo's pictures and writes them into DIR (demo/assets).");
        return 0;
    }
    // A leading '-' is read as an option, so a folder of such a name must be given as ./-name.
    // Usage errors exit with 2, failed writes with 1.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "demo-assets: %s\nTry 'demo-assets --help'.\n",
                     argc == 2 ? "unknown option" : "give one folder");
        return 2;
    }
    const std::string dir = argv[1];
    const struct {
        const char* name;
        Picture (*draw)();
    } assets[] = {{"backdrop.png", Backdrop}, {"ship.png", Ship},   {"gem.png", Gem},
                  {"spark.png", Spark},       {"panel.png", Panel}, {"floor.png", Floor}};
    // Stops at the first failure, leaving the pictures already written in place. The folder must
    // exist, since nothing here creates it.
    for (const auto& asset : assets)
        if (!Save(asset.draw(), dir + "/" + asset.name)) return 1;
    std::printf("demo-assets: %zu pictures written to %s\n", std::size(assets), dir.c_str());
    return 0;
}
