// bench/Scenes.h: the benchmark scenes' data, made exactly as described for the
// shared scene set (xorshift32 draw lists, sprite sheets, glyph atlas, background),
// with FNV-1a fingerprints to check it against the published ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

constexpr int kWidth = 800, kHeight = 600;
constexpr uint32_t kClear = 0xFF102030;

struct Sprite {
    int cell, x, y;
};  // S1, S3: top-left
struct XformSprite {
    int cell, cx, cy;
    double scale, angle;
};  // S2: degrees
struct Glyph {
    int g, x, y;
    uint32_t tint;
};  // S4
struct RectPrim {
    int x, y, w, h;
    uint32_t colour;
};
struct LinePrim {
    int x0, y0, x1, y1;
    uint32_t colour;
};

struct SceneData {
    std::vector<uint32_t> sheet32, sheet64;  // 256x256 0xAARRGGBB, straight alpha
    std::vector<uint8_t> atlas;              // 512x512 values 0..15
    std::vector<uint32_t> background;        // 800x600
    std::vector<Sprite> s1, s3;
    std::vector<XformSprite> s2;
    std::vector<Glyph> s4;
    std::vector<RectPrim> rects;
    std::vector<LinePrim> lines;
};
const SceneData& Data();  // built once

// FNV-1a 64 of the inputs, named as in the published list; "" when all match.
std::string CheckFingerprints();

// Game: a whole game frame of our own (background, sprites, rotated and additive
// ones, HUD primitives, text at two sizes), drawn only through the display.
enum class Scene { S0, S1, S2Nearest, S2Bilinear, S3, S4A8, S4_4444, S4_8888, S5, S6a, S6b, Game };
const char* SceneName(Scene s);
std::vector<Scene> AllScenes();

// xorshift32 (13, 17, 5): the scene set's generator, whose sequences the scene
// data and its fingerprints are made of. below() is for our own scenes.
struct XorShift {
    uint32_t s;
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    double unit() { return next() / 4294967296.0; }
    int below(int n) { return int(next() % uint32_t(n)); }
};

// 0xAARRGGBB straight -> premultiplied, c' = (c*a + 127) / 255.
uint32_t Premultiply(uint32_t argb);

}  // namespace bench
