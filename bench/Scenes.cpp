// bench/Scenes.cpp: building the scene data and its fingerprints.
#include "Scenes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bench {

namespace {

// Builds the inputs the scenes draw from integer formulas and fixed generator seeds, so that each
// run gets the same data. Data() calls Build() on first use and keeps the result for the life of
// the process; CheckFingerprints() hashes that copy and lists what differs. The order of the
// random draws is part of the data: an added, dropped or moved next() call shifts the later values
// of that generator and so changes the hashes.
std::vector<uint32_t> Sheet(int w) {
    std::vector<uint32_t> p(256 * 256);
    const int per = 256 / w;
    for (int c = 0; c < per * per; ++c) {
        const int cx = (c % per) * w, cy = (c / per) * w;
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < w; ++x) {
                // Distances from the cell centre are doubled to stay whole: for w = 32, x runs
                // from -31 to 31 in odd steps. The cell's inscribed circle is then d2 = w * w.
                const int dx2 = 2 * x + 1 - w, dy2 = 2 * y + 1 - w, d2 = dx2 * dx2 + dy2 * dy2;
                // Opaque up to half the radius, then falling to 0 at the circle. For w = 32, x =
                // 28, y = 18: d2 = 625 + 25 = 650 and a = 255 * 374 / 768 = 124.
                const int a = d2 >= w * w ? 0 : std::min(255, 255 * (w * w - d2) / (3 * w * w / 4));
                const uint32_t r = (c * 29 + x * (256 / w)) & 255, g = (c * 53 + y * (256 / w)) & 255,
                               b = (c * 97 + (x ^ y) * (256 / w)) & 255;
                p[size_t(cy + y) * 256 + cx + x] = uint32_t(a) << 24 | r << 16 | g << 8 | b;
            }
    }
    return p;
}

std::vector<uint8_t> Atlas() {
    std::vector<uint8_t> a(512 * 512, 0);
    XorShift rng{44};
    for (int g = 0; g < 882; ++g) {
        const uint32_t m1 = rng.next();
        // ANDing two draws leaves each bit set about one time in four, which keeps the glyphs
        // sparse.
        const uint32_t m = m1 & rng.next();
        // 42 cells of 12 pixels fill 504 of the 512 columns, and 882 glyphs make 21 rows; the rest
        // of the atlas stays 0.
        const int gx = 12 * (g % 42), gy = 12 * (g / 42);
        auto on = [&](int x, int y) {
            // Bits 0 to 24 of m form a 5 by 5 pattern of 2 by 2 pixel blocks. Pixel (3, 5) reads
            // bit 2 * 5 + 1 = 11. The outermost pixels of the cell are never on, which leaves room
            // for the halo.
            return x >= 1 && x <= 10 && y >= 1 && y <= 10 && ((m >> (((y - 1) / 2) * 5 + (x - 1) / 2)) & 1);
        };
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                uint8_t v = 0;
                if (on(x, y)) v = 15;
                else if ((x > 0 && on(x - 1, y)) || (x < 11 && on(x + 1, y)) || (y > 0 && on(x, y - 1)) ||
                         (y < 11 && on(x, y + 1)))
                    v = 6;
                a[size_t(gy + y) * 512 + gx + x] = v;
            }
    }
    return a;
}

SceneData Build() {
    SceneData d;
    d.sheet32 = Sheet(32);
    d.sheet64 = Sheet(64);
    d.atlas = Atlas();
    d.background.resize(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            d.background[size_t(y) * kWidth + x] =
                0xFF000000u | uint32_t((x ^ y) & 255) << 16 | uint32_t((x * 3) & 255) << 8 | uint32_t((y * 5) & 255);
    // One draw each for cell, x and y, in that order. 769 is 800 - 32 + 1 and 569 is 600 - 32 + 1,
    // so a 32 pixel sprite lies wholly on screen.
    auto sprites = [](uint32_t seed, int n) {
        XorShift r{seed};
        std::vector<Sprite> v;
        for (int i = 0; i < n; ++i) {
            Sprite s;
            s.cell = int(r.next() % 64);
            s.x = int(r.next() % 769);
            s.y = int(r.next() % 569);
            v.push_back(s);
        }
        return v;
    };
    d.s1 = sprites(1, 2000);
    d.s3 = sprites(3, 1000);
    XorShift r2{2};
    for (int i = 0; i < 500; ++i) {
        XformSprite s;
        s.cell = int(r2.next() % 16);
        s.cx = int(r2.next() % 800);
        s.cy = int(r2.next() % 600);
        // unit() is below 1, so the scale is from 0.5 up to but not including 2.
        s.scale = 0.5 + 1.5 * r2.unit();
        s.angle = 360 * r2.unit();
        d.s2.push_back(s);
    }
    XorShift r4{4};
    for (int run = 0; run < 250; ++run) {
        // A run is 20 glyphs of 12 pixels, 240 wide, so the last x0 that fits is 560; likewise 588
        // for y0.
        const int x0 = int(r4.next() % 561), y0 = int(r4.next() % 589);
        const uint32_t t = r4.next();
        // Forces the top alpha bit, so a tint is at least half opaque and never 0: 0x12345678
        // becomes 0x92345678.
        const uint32_t tint = (((t >> 24) | 0x80) << 24) | (t & 0xFFFFFF);
        for (int j = 0; j < 20; ++j) d.s4.push_back({int(r4.next() % 882), x0 + 12 * j, y0, tint});
    }
    // Rectangles and lines share this generator, so the rectangles have to be made first.
    XorShift r6{6};
    // Alpha lands in 64 to 255; a top byte of 255 gives 64 + 63 = 127.
    auto prim = [](uint32_t r) { return ((64 + (r >> 24) % 192) << 24) | (r & 0xFFFFFF); };
    for (int i = 0; i < 2000; ++i) {
        RectPrim p;
        p.x = int(r6.next() % 761);
        p.y = int(r6.next() % 571);
        p.w = 40;
        p.h = 30;
        p.colour = prim(r6.next());
        d.rects.push_back(p);
    }
    for (int i = 0; i < 2000; ++i) {
        LinePrim l;
        l.x0 = int(r6.next() % 800);
        l.y0 = int(r6.next() % 600);
        const int dx = int(r6.next() % 201) - 100;
        const int dy = int(r6.next() % 201) - 100;
        // Clamping keeps the end point on screen: x0 = 780 with dx = 50 ends at 799.
        l.x1 = std::clamp(l.x0 + dx, 0, 799);
        l.y1 = std::clamp(l.y0 + dy, 0, 599);
        l.colour = prim(r6.next());
        d.lines.push_back(l);
    }
    return d;
}

struct Fnv {
    uint64_t h = 0xcbf29ce484222325ull;
    void byte(uint8_t b) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    void word(uint32_t w) {
        // Low byte first by shifting, so the hash does not depend on the machine's byte order.
        for (int i = 0; i < 4; ++i) byte(uint8_t(w >> (8 * i)));
    }
};

}  // namespace

const SceneData& Data() {
    static const SceneData d = Build();
    return d;
}

std::string CheckFingerprints() {
    const SceneData& d = Data();
    std::string bad;
    auto check = [&](const char* name, const Fnv& f, uint64_t want) {
        if (f.h != want) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "%s %016llx (want %016llx) ", name, (unsigned long long)f.h,
                          (unsigned long long)want);
            bad += buf;
        }
    };
    Fnv a, b, c, e, l1, l2, l3, l4, l6;
    for (uint32_t p : d.sheet32) a.word(p);
    for (uint32_t p : d.sheet64) b.word(p);
    for (uint8_t v : d.atlas) c.byte(v);
    for (uint32_t p : d.background) e.word(p);
    for (auto& s : d.s1) l1.word(s.cell), l1.word(s.x), l1.word(s.y);
    for (auto& s : d.s3) l3.word(s.cell), l3.word(s.x), l3.word(s.y);
    // Scale and angle are hashed as rounded millionths, so tiny floating point differences rarely
    // reach the hash.
    for (auto& s : d.s2)
        l2.word(s.cell), l2.word(s.cx), l2.word(s.cy), l2.word(uint32_t(std::lround(s.scale * 1e6))),
            l2.word(uint32_t(std::lround(s.angle * 1e6)));
    for (auto& g : d.s4) l4.word(g.g), l4.word(g.x), l4.word(g.y), l4.word(g.tint);
    // Both primitive lists go into one hash, rectangles before lines, as they were generated.
    for (auto& r : d.rects) l6.word(r.x), l6.word(r.y), l6.word(r.w), l6.word(r.h), l6.word(r.colour);
    for (auto& l : d.lines) l6.word(l.x0), l6.word(l.y0), l6.word(l.x1), l6.word(l.y1), l6.word(l.colour);
    check("sheet32", a, 0xa90d525d9ea54325ull);
    check("sheet64", b, 0xb7cb02fc4a678f25ull);
    check("glyph_a4", c, 0xf4d1cd13526cd777ull);
    check("background", e, 0x2ce80af4492462e5ull);
    check("list-S1", l1, 0xcfba5a339e09d2eaull);
    check("list-S2", l2, 0xab311c01bc1b7bc0ull);
    check("list-S3", l3, 0x2e60fb5d7b9796c6ull);
    check("list-S4", l4, 0xc9a143368261e214ull);
    check("list-S6", l6, 0xc6a5e209df1c00dbull);
    return bad;
}

const char* SceneName(Scene s) {
    switch (s) {
    case Scene::S0: return "S0 clear";
    case Scene::S1: return "S1 sprites";
    case Scene::S2Nearest: return "S2 nearest";
    case Scene::S2Bilinear: return "S2 bilinear";
    case Scene::S3: return "S3 additive";
    case Scene::S4A8: return "S4 text A8";
    case Scene::S4_4444: return "S4 text 4444";
    case Scene::S4_8888: return "S4 text 8888";
    case Scene::S5: return "S5 bg+present";
    case Scene::S6a: return "S6a rects";
    case Scene::S6b: return "S6b lines";
    case Scene::Game: return "game frame";
    }
    return "?";
}

std::vector<Scene> AllScenes() {
    return {Scene::S0,      Scene::S1,      Scene::S2Nearest, Scene::S2Bilinear, Scene::S3,  Scene::S4A8,
            Scene::S4_4444, Scene::S4_8888, Scene::S5,        Scene::S6a,        Scene::S6b, Scene::Game};
}

uint32_t Premultiply(uint32_t c) {
    const uint32_t a = c >> 24;
    // Adding 127 rounds to nearest: v = 100 with a = 128 gives 12927 / 255 = 50. An alpha of 255
    // leaves v unchanged and 0 gives 0.
    auto m = [&](uint32_t v) { return (v * a + 127) / 255; };
    return a << 24 | m((c >> 16) & 255) << 16 | m((c >> 8) & 255) << 8 | m(c & 255);
}

}  // namespace bench
