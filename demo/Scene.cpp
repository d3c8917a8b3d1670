// demo/Scene.cpp: the game scene. A night valley scrolls behind a ship that flies a loop, gems that spin
// along a wave, and a campfire throwing additive sparks; in front, an opaque panel with the frame time and a
// live chart, a chat box, a clipped scrolling log, a quest box and a line of text at growing sizes.
// Platform-neutral: only the display's headers and the standard library.
#include "Scene.h"

#include "WordWrap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

const SceneImageFile kSceneImageFiles[kSceneImageCount] = {
    {"backdrop.png", IMAGE_ARGB8888}, {"ship.png", IMAGE_ARGB8888},  {"gem.png", IMAGE_ARGB1555},
    {"spark.png", IMAGE_ARGB4444},    {"panel.png", IMAGE_ARGB1555}, {"floor.png", IMAGE_ARGB8888},
};

namespace {

// The texts, GBK bytes (the display's encoding) written as escapes; each has its text in a comment above.
// 星夜山谷：一个二维游戏场景
const char kSubtitle[] =
    "\xD0\xC7\xD2\xB9\xC9\xBD\xB9\xC8\xA3\xBA\xD2\xBB\xB8\xF6\xB6\xFE\xCE\xAC\xD3\xCE\xCF\xB7\xB3\xA1\xBE\xB0";
// ~C1[小雨]~C0 大家好！今晚一起去山谷吗？
const char kChat0[] =
    "~C1[\xD0\xA1\xD3\xEA]~C0 "
    "\xB4\xF3\xBC\xD2\xBA\xC3\xA3\xA1\xBD\xF1\xCD\xED\xD2\xBB\xC6\xF0\xC8\xA5\xC9\xBD\xB9\xC8\xC2\xF0\xA3\xBF";
// ~C2[Kai]~C0 ~F1Sure!~F0 我带上~C3火把~C0。
const char kChat1[] = "~C2[Kai]~C0 ~F1Sure!~F0 \xCE\xD2\xB4\xF8\xC9\xCF~C3\xBB\xF0\xB0\xD1~C0\xA1\xA3";
// ~C4[系统]~C0 ~F1平滑字体~F0和常规字体可以~C5混排~C0，~~ 是波浪号。
const char kChat2[] =
    "~C4[\xCF\xB5\xCD\xB3]~C0 "
    "~F1\xC6\xBD\xBB\xAC\xD7\xD6\xCC\xE5~F0\xBA\xCD\xB3\xA3\xB9\xE6\xD7\xD6\xCC\xE5\xBF\xC9\xD2\xD4~C5\xBB\xEC\xC5\xC5~"
    "C0\xA3\xAC~~ \xCA\xC7\xB2\xA8\xC0\xCB\xBA\xC5\xA1\xA3";
// ~C3[Mei]~C0 看，月亮好圆！ The moon is so round!
const char kChat3[] = "~C3[Mei]~C0 \xBF\xB4\xA3\xAC\xD4\xC2\xC1\xC1\xBA\xC3\xD4\xB2\xA3\xA1 The moon is so round!";
// ~C1[小雨]~C0 宝石跟着飞船跑，~C6快追~C0！
const char kChat4[] =
    "~C1[\xD0\xA1\xD3\xEA]~C0 "
    "\xB1\xA6\xCA\xAF\xB8\xFA\xD7\xC5\xB7\xC9\xB4\xAC\xC5\xDC\xA3\xAC~C6\xBF\xEC\xD7\xB7~C0\xA3\xA1";
// ~C2[Kai]~C0 ~F1GG, well played~F0 打得好
const char kChat5[] = "~C2[Kai]~C0 ~F1GG, well played~F0 \xB4\xF2\xB5\xC3\xBA\xC3";
// ~C4[系统]~C0 欢迎来到~C3星夜山谷~C0。 ~F1Welcome!~F0
const char kChat6[] =
    "~C4[\xCF\xB5\xCD\xB3]~C0 "
    "\xBB\xB6\xD3\xAD\xC0\xB4\xB5\xBD~C3\xD0\xC7\xD2\xB9\xC9\xBD\xB9\xC8~C0\xA1\xA3 ~F1Welcome!~F0";
// ~C3[Mei]~C0 ~F1Anyone seen my ~C6red gem~C0?~F0 红宝石不见了
const char kChat7[] =
    "~C3[Mei]~C0 ~F1Anyone seen my ~C6red gem~C0?~F0 \xBA\xEC\xB1\xA6\xCA\xAF\xB2\xBB\xBC\xFB\xC1\xCB";
// 聊天 Chat
const char kChatTitle[] = "\xC1\xC4\xCC\xEC Chat";
// 任务 Quest
const char kQuestTitle[] = "\xC8\xCE\xCE\xF1 Quest";
// 在天亮之前穿过山谷，收集 30 颗宝石，然后回到营火旁。
// Cross the valley, collect 30 gems and come back to the campfire before dawn.
const char kQuest[] =
    "\xD4\xDA\xCC\xEC\xC1\xC1\xD6\xAE\xC7\xB0\xB4\xA9\xB9\xFD\xC9\xBD\xB9\xC8\xA3\xAC\xCA\xD5\xBC\xAF 30 "
    "\xBF\xC5\xB1\xA6\xCA\xAF\xA3\xAC\xC8\xBB\xBA\xF3\xBB\xD8\xB5\xBD\xD3\xAA\xBB\xF0\xC5\xD4\xA1\xA3\n"
    "Cross the valley, collect 30 gems and come back to the campfire before dawn.";
// 日志 Log
const char kLogTitle[] = "\xC8\xD5\xD6\xBE Log";
// d3ddisplay 0.2
const char kLog0[] = "d3ddisplay 0.2";
// DirectDraw 4 + Direct3D 3
const char kLog1[] = "DirectDraw 4 + Direct3D 3";
// softdx：软件 DirectX 6
const char kLog2[] = "softdx\xA3\xBA\xC8\xED\xBC\xFE DirectX 6";
// 图片：枢轴 缩放 旋转 镜像
const char kLog3[] = "\xCD\xBC\xC6\xAC\xA3\xBA\xCA\xE0\xD6\xE1 \xCB\xF5\xB7\xC5 \xD0\xFD\xD7\xAA \xBE\xB5\xCF\xF1";
// 加法混合的火花 additive
const char kLog4[] = "\xBC\xD3\xB7\xA8\xBB\xEC\xBA\xCF\xB5\xC4\xBB\xF0\xBB\xA8 additive";
// GBK 点阵字体 12 / 16 px
const char kLog5[] = "GBK \xB5\xE3\xD5\xF3\xD7\xD6\xCC\xE5 12 / 16 px";
// 剪裁矩形 clip rectangle
const char kLog6[] = "\xBC\xF4\xB2\xC3\xBE\xD8\xD0\xCE clip rectangle";
// 谢谢观看 thanks for watching
const char kLog7[] = "\xD0\xBB\xD0\xBB\xB9\xDB\xBF\xB4 thanks for watching";
// 星夜
const char kStar[] = "\xD0\xC7\xD2\xB9";

const char* const kChat[] = {kChat0, kChat1, kChat2, kChat3, kChat4, kChat5, kChat6, kChat7};
const char* const kLog[] = {kLog0, kLog1, kLog2, kLog3, kLog4, kLog5, kLog6, kLog7};

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kMargin = 12;
constexpr uint32_t kFrameColour = 0xFF6A86C8;  // the boxes' frames
constexpr uint32_t kBoxColour = 0xB0101626;    // the boxes' half-transparent ground
constexpr uint32_t kHeaderColour = 0xFFFFD878;
constexpr int32_t kBackdropWidth = 1024;
constexpr int32_t kBackdropHeight = 512;
// The log box holds its longest line, "谢谢观看 thanks for watching" at 12 pixels, whole.
constexpr int32_t kLogWidth = 184;
// The line of sizes, and the most room between its words.
constexpr int32_t kSizes[] = {12, 14, 16, 18, 20, 22, 24};
constexpr int32_t kSizesGap = 14;

// Text colours the markup picks with ~C0 to ~C6.
constexpr uint32_t kTextColours[] = {0xFFF4F4F4, 0xFF70D0FF, 0xFFFFA050, 0xFFFFD850,
                                     0xFF80F080, 0xFFFF90E0, 0xFFFF5050};

uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}
double Random(uint32_t seed) {
    return (Hash(seed) & 0xFFFFFF) / double(0x1000000);
}

uint32_t WithAlpha(uint32_t colour, double alpha) {
    return uint32_t(std::clamp(alpha, 0.0, 1.0) * 255.0 + 0.5) << 24 | (colour & 0xFFFFFF);
}

// Glyphs a text puts on the screen: one per character that is not a space, markup left out.
int32_t CountGlyphs(const char* text, bool markup) {
    int32_t count = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        if (markup && p[0] == '~' && p[1]) {
            if (p[1] == '~') ++count;
            p += 2;
            continue;
        }
        if (*p >= 0x80 && p[1]) {
            ++count;
            p += 2;
            continue;
        }
        if (*p > ' ') ++count;
        ++p;
    }
    return count;
}

// The display, counting what is drawn on it.
struct Pen {
    IDisplay* display;
    int32_t calls = 0, glyphs = 0;

    void Picture(int32_t x, int32_t y, int32_t picture, uint32_t flags, uint32_t colour) {
        display->DrawPicture(x, y, picture, flags, colour);
        ++calls;
    }
    void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
        display->FillRect(x, y, w, h, colour);
        ++calls;
    }
    void Frame(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
        display->DrawRect(x, y, w, h, colour);
        ++calls;
    }
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
        display->DrawLine(x1, y1, x2, y2, colour);
        ++calls;
    }
    void Point(int32_t x, int32_t y, uint32_t colour) {
        display->DrawPoint(x, y, colour);
        ++calls;
    }
    void Polygon(int32_t count, FloatPoint* points, uint32_t colour, bool filled) {
        if (filled) display->FillPolygon(count, points, colour);
        else display->DrawPolygon(count, points, colour);
        ++calls;
    }
    void Text(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t size) {
        display->DrawText(x, y, text, colour, size);
        ++calls;
        glyphs += CountGlyphs(text, false);
    }
    void TextBox(const SceneRect& r, const char* text, int32_t size, int32_t spacing, uint32_t colour, uint32_t align) {
        display->DrawTextBox(r.x, r.y, r.width, r.height, text, size, spacing, colour, align);
        ++calls;
        glyphs += CountGlyphs(text, false);
    }
    void MarkedBox(const SceneRect& r, const char* text, int32_t size, int32_t spacing, uint32_t align) {
        display->DrawMarkedTextBox(r.x, r.y, r.width, r.height, text, size, spacing, align);
        ++calls;
        glyphs += CountGlyphs(text, true);
    }
};

// A box: half-transparent ground, a frame with a lighter top edge, a small diamond and a header.
void DrawBox(Pen& pen, const SceneRect& r, const char* header) {
    pen.Fill(r.x, r.y, r.width, r.height, kBoxColour);
    pen.Frame(r.x, r.y, r.width, r.height, kFrameColour);
    pen.Line(r.x + 1, r.y + 1, r.x + r.width - 1, r.y + 1, 0x80B0C8FF);
    pen.Line(r.x + 4, r.y + 19, r.x + r.width - 4, r.y + 19, 0x606A86C8);
    FloatPoint diamond[4] = {{float(r.x + 10), float(r.y + 5)},
                             {float(r.x + 15), float(r.y + 10)},
                             {float(r.x + 10), float(r.y + 15)},
                             {float(r.x + 5), float(r.y + 10)}};
    pen.Polygon(4, diamond, kHeaderColour, true);
    pen.Polygon(4, diamond, 0xFFFFFFFF, false);
    pen.display->SetFontStyle(0);
    pen.Text(r.x + 20, r.y + 4, header, kHeaderColour, 12);
}

struct ShipPose {
    double x, y, vx, vy;
};

// The ship's loop: across the sky and back, dipping and climbing. t in seconds.
ShipPose ShipPath(double t, const SceneLayout& layout, int32_t width, double speed, double phase) {
    const double skyTop = layout.panel.y + layout.panel.height + 28, skyBottom = layout.chat.y - 110;
    const double centre = (skyTop + skyBottom) / 2, amplitude = std::max(10.0, (skyBottom - skyTop) / 2);
    const double reach = width / 2.0 - 50;
    const double a = t * speed + phase;
    return {width / 2.0 + reach * std::sin(a), centre + amplitude * std::sin(2 * a + 0.6), reach * speed * std::cos(a),
            2 * amplitude * speed * std::cos(2 * a + 0.6)};
}

// The quest's text area inside its box.
SceneRect QuestText(const SceneLayout& layout) {
    return {layout.quest.x + 8, layout.quest.y + 22, layout.quest.width - 16, layout.quest.height - 26};
}

// The chat's text area inside its box.
SceneRect ChatText(const SceneLayout& layout) {
    return {layout.chat.x + 6, layout.chat.y + 22, layout.chat.width - 12, layout.chat.height - 25};
}

}  // namespace

SceneLayout LayoutScene(int32_t width, int32_t height) {
    SceneLayout l{};
    l.title = {kMargin, kMargin, 220, 52};
    l.panel = {width - 256 - kMargin, kMargin, 256, 80};
    l.chart = {l.panel.x + 132, l.panel.y + 12, 112, 56};
    const int32_t boxTop = height - 200, boxHeight = 150, gap = 10;
    const int32_t room = width - 2 * kMargin - 2 * gap;
    const int32_t clipWidth = std::max(kLogWidth, room * 26 / 100);
    const int32_t chatWidth = (room - clipWidth) * 38 / 74;
    l.chat = {kMargin, boxTop, chatWidth, boxHeight};
    l.clipArea = {l.chat.x + chatWidth + gap, boxTop, clipWidth, boxHeight};
    l.quest = {l.clipArea.x + clipWidth + gap, boxTop, room - chatWidth - clipWidth, boxHeight};
    l.sizes = {kMargin, height - 40, width - 2 * kMargin, 30};
    l.fountainX = width * 56 / 100;
    l.fountainY = boxTop - 16;
    l.backdropY = height - kBackdropHeight;
    return l;
}

int32_t BackdropScroll(int32_t frame) {
    return int32_t((int64_t(frame) * 2) % kBackdropWidth);
}

bool GameScene::Create(IDisplay* display, Image* const images[kSceneImageCount], std::string& error) {
    for (int i = 0; i < kSceneImageCount; ++i) {
        const Image* image = images[i];
        if (!image) {
            error = std::string("no image for ") + kSceneImageFiles[i].name;
            return false;
        }
        if (image->format != kSceneImageFiles[i].format) {
            error = std::string(kSceneImageFiles[i].name) + " is in format " + std::to_string(image->format) +
                    ", the scene wants " + std::to_string(kSceneImageFiles[i].format);
            return false;
        }
    }
    for (int i = 0; i < kSceneImageCount; ++i) pictures[i] = display->CreatePicture(images[i]);
    for (int i = 0; i < kSceneImageCount; ++i)
        if (!pictures[i]) {
            error = std::string("the display could not make a picture of ") + kSceneImageFiles[i].name;
            Release(display);
            return false;
        }
    for (int i = 0; i < int(std::size(kTextColours)); ++i) display->SetTextColor(i, kTextColours[i]);
    return true;
}

void GameScene::Release(IDisplay* display) {
    for (int32_t& picture : pictures) {
        if (picture) display->ReleasePicture(picture);
        picture = 0;
    }
}

// The boxes' texts with line feeds at word boundaries, made again only when the boxes change size. The
// quest is drawn at 16 pixels where that fits its box, else at 12.
void GameScene::WrapTexts(IDisplay* display, const SceneLayout& layout) {
    const SceneRect chat = ChatText(layout), quest = QuestText(layout);
    if (wrapped.chatWidth == chat.width && wrapped.questWidth == quest.width) return;
    wrapped.chatWidth = chat.width, wrapped.questWidth = quest.width;
    for (size_t i = 0; i < std::size(kChat); ++i) wrapped.chat[i] = WrapWords(display, kChat[i], chat.width, 12, true);
    for (int32_t size : {16, 12}) {
        wrapped.questSize = size;
        wrapped.quest = WrapWords(display, kQuest, quest.width, size, false);
        if (display->WrapText(wrapped.quest.c_str(), quest.width, size, 3) <= quest.height) break;
    }
}

void GameScene::Draw(IDisplay* display, int32_t frame, double lastFrameMs) {
    const int32_t width = display->GetScreenWidth(), height = display->GetScreenHeight();
    const SceneLayout layout = LayoutScene(width, height);
    const double t = frame / 60.0;
    if (frame > 0) {
        history[historyCount % kHistory] = lastFrameMs;
        ++historyCount;
    }
    lastDrawCalls = drawCalls;
    lastGlyphs = glyphs;
    Pen pen{display};
    display->Clear(kSkyColour);
    display->EnableClip(false);
    display->SetDrawPivot(0, 0);

    display->SetSmoothFilter(false);
    // The backdrop: two tiles wide, laid end to end as it scrolls.
    for (int32_t x = -BackdropScroll(frame); x < width; x += kBackdropWidth)
        pen.Picture(x, layout.backdropY, pictures[kBackdropImage], DRAW_OPAQUE, 0xFFFFFFFF);

    // Stars twinkling in the sky above the backdrop, where the screen is taller than it; they drift at half
    // its speed.
    for (int32_t i = 0, count = width * std::max(0, layout.backdropY + 48) / 5000; i < count; ++i) {
        const int32_t y = int32_t(Random(uint32_t(i) * 3 + 11) * (layout.backdropY + 48));
        const int32_t x = int32_t(Random(uint32_t(i) * 3 + 12) * width + width - frame / 2 % width) % width;
        const double light = 0.55 + 0.45 * std::sin(t * (1.5 + 3 * Random(uint32_t(i) * 3 + 13)) + i);
        const uint32_t level = uint32_t(120 + 135 * light);
        pen.Point(x, y, 0xFF000000 | level << 16 | level << 8 | std::min(255u, level + 20));
    }

    // A second ship far away, small, bluish and half lost in the haze; then the gems; then the near ship.
    // The ship faces right; flying left it is mirrored by a negative horizontal scale about its centre,
    // then tilted along its path.
    auto drawShip = [&](const ShipPose& pose, double scale, uint32_t colour) {
        const bool left = pose.vx < 0;
        const double heading = std::atan2(pose.vy, std::abs(pose.vx)) * 180 / kPi;
        display->SetDrawPivot(32, 16);
        display->SetDrawScale(float(left ? -scale : scale), float(scale));
        display->SetDrawAngle(float(std::clamp(left ? -heading : heading, -35.0, 35.0)));
        pen.Picture(int32_t(pose.x), int32_t(pose.y), pictures[kShipImage], DRAW_SCALE | DRAW_ROTATE, colour);
    };
    auto drawExhaust = [&](double speed, double phase, double scale, uint32_t colour) {
        display->SetDrawPivot(16, 16);
        for (int k = 1; k <= 10; ++k) {
            const ShipPose p = ShipPath(t - k * 0.035, layout, width, speed, phase);
            const double length = std::max(1.0, std::hypot(p.vx, p.vy));
            const double back = 30 * scale;
            const double s = scale * (0.9 - k * 0.07);
            display->SetDrawScale(float(s), float(s));
            pen.Picture(int32_t(p.x - p.vx / length * back), int32_t(p.y - p.vy / length * back), pictures[kSparkImage],
                        DRAW_ADDITIVE | DRAW_SCALE, WithAlpha(colour, 1.0 - k * 0.085));
        }
    };
    display->SetSmoothFilter(smooth);
    const ShipPose farShip = ShipPath(t, layout, width, -0.31, 2.0);
    drawExhaust(-0.31, 2.0, 0.55, 0xFF6090FF);
    drawShip(farShip, 0.55, 0xB0A0B8FF);

    display->SetDrawPivot(16, 16);
    const uint32_t gemColours[] = {0xFFFF4060, 0xFF50FF80, 0xFF5090FF, 0xFFFFC040, 0xFFC070FF, 0xFF40E0E0, 0xFFFFFFFF};
    for (int i = 0; i < 7; ++i) {
        const double spacing = width / 7.0;
        double x = std::fmod(i * spacing - frame * 1.5, double(width) + 40);
        if (x < -20) x += width + 40;
        const double y = layout.chat.y - 80 + 22 * std::sin(t * 2.2 + i * 0.9);
        const double pulse = 1.0 + 0.25 * std::sin(t * 4 + i);
        display->SetDrawScale(float(pulse), float(pulse));
        display->SetDrawAngle(float(std::fmod(frame * 3.0 + i * 40, 360.0)));
        pen.Picture(int32_t(x), int32_t(y), pictures[kGemImage], DRAW_SCALE | DRAW_ROTATE, gemColours[i]);
    }

    const ShipPose ship = ShipPath(t, layout, width, 0.45, 0.0);
    drawExhaust(0.45, 0.0, 1.0, 0xFFFF9040);
    drawShip(ship, 1.25 + 0.1 * std::sin(t * 3), 0xFFFFFFFF);

    // The campfire: crossed logs, a steady glow and sparks that rise, drift and fade, all added to the night.
    const int32_t fx = layout.fountainX, fy = layout.fountainY;
    FloatPoint logA[4] = {{float(fx - 16), float(fy + 2)},
                          {float(fx + 14), float(fy + 10)},
                          {float(fx + 13), float(fy + 14)},
                          {float(fx - 17), float(fy + 6)}};
    FloatPoint logB[4] = {{float(fx + 16), float(fy + 2)},
                          {float(fx + 17), float(fy + 6)},
                          {float(fx - 13), float(fy + 14)},
                          {float(fx - 14), float(fy + 10)}};
    pen.Polygon(4, logA, 0xFF5A3418, true);
    pen.Polygon(4, logB, 0xFF6E4220, true);
    display->SetDrawPivot(16, 16);
    display->SetDrawAngle(0);
    const double flicker = 0.8 + 0.2 * std::sin(t * 17) * std::sin(t * 5.3);
    display->SetDrawScale(3.0f, 2.2f);
    pen.Picture(fx, fy - 6, pictures[kSparkImage], DRAW_ADDITIVE | DRAW_SCALE, WithAlpha(0xFFFF7020, 0.55 * flicker));
    display->SetDrawScale(1.2f, 1.6f);
    pen.Picture(fx, fy - 8, pictures[kSparkImage], DRAW_ADDITIVE | DRAW_SCALE, WithAlpha(0xFFFFD060, flicker));
    constexpr int kSparks = 56, kLife = 70;
    for (int i = 0; i < kSparks; ++i) {
        const int32_t clock = frame + i * kLife / kSparks;
        const int32_t age = clock % kLife, generation = clock / kLife;
        const uint32_t seed = uint32_t(i) * 7919u + uint32_t(generation) * 104729u;
        const double vx = (Random(seed) - 0.5) * 1.6, vy = -1.6 - 1.8 * Random(seed + 1);
        const double wobble = 4 * std::sin(age * 0.15 + i);
        const double x = fx + vx * age + wobble, y = fy - 8 + vy * age + 0.022 * age * age;
        const double life = double(age) / kLife;
        const double s = 0.55 * (1 - life) + 0.12;
        const uint32_t colour = life < 0.3 ? 0xFFFFE080 : life < 0.65 ? 0xFFFF9030 : 0xFFFF4020;
        display->SetDrawScale(float(s), float(s));
        pen.Picture(int32_t(x), int32_t(y), pictures[kSparkImage], DRAW_ADDITIVE | DRAW_SCALE,
                    WithAlpha(colour, 1 - life));
    }
    display->SetDrawScale(1, 1);
    display->SetDrawAngle(0);
    display->SetDrawPivot(0, 0);
    display->SetSmoothFilter(false);

    // The title, with a shadow.
    display->SetFontStyle(1);
    pen.Text(layout.title.x + 2, layout.title.y + 2, "d3ddisplay", 0xA0000000, 24);
    pen.Text(layout.title.x, layout.title.y, "d3ddisplay", 0xFFFFFFFF, 24);
    display->SetFontStyle(0);
    pen.Text(layout.title.x + 1, layout.title.y + 31, kSubtitle, 0xA0000000, 16);
    pen.Text(layout.title.x, layout.title.y + 30, kSubtitle, 0xFFFFD878, 16);

    // The panel, opaque, with the readout and the chart of the last frame times.
    const SceneRect& panel = layout.panel;
    pen.Picture(panel.x, panel.y, pictures[kPanelImage], DRAW_OPAQUE, 0xFFFFFFFF);
    double worst = 0;
    const int32_t shown = std::min(historyCount, kHistory);
    for (int i = 0; i < shown; ++i) worst = std::max(worst, history[i]);
    char line[64];
    std::snprintf(line, sizeof line, "frame %d", frame);
    pen.Text(panel.x + 12, panel.y + 10, line, 0xFFB0C4E8, 12);
    std::snprintf(line, sizeof line, "%.2f ms", lastFrameMs);
    pen.Text(panel.x + 12, panel.y + 25, line, 0xFF80F080, 12);
    std::snprintf(line, sizeof line, "draws %d", lastDrawCalls);
    pen.Text(panel.x + 12, panel.y + 40, line, 0xFFF0F0F0, 12);
    std::snprintf(line, sizeof line, "glyphs %d", lastGlyphs);
    pen.Text(panel.x + 12, panel.y + 55, line, 0xFFF0F0F0, 12);

    const SceneRect& chart = layout.chart;
    const double top = std::max(4.0, std::ceil(worst / 2) * 2);  // ms at the chart's top, even
    pen.Fill(chart.x, chart.y, chart.width, chart.height, 0xFF080C18);
    for (int i = 1; i < 4; ++i)
        for (int x = chart.x + 1; x < chart.x + chart.width - 1; x += 3)
            pen.Point(x, chart.y + chart.height * i / 4, 0xFF304060);
    const int32_t barWidth = 2, bars = std::min(shown, (chart.width - 2) / barWidth);
    for (int i = 0; i < bars; ++i) {
        const double ms = history[(historyCount - bars + i + kHistory * 2) % kHistory];
        const int32_t h = std::clamp(int32_t(ms / top * (chart.height - 2) + 0.5), 1, chart.height - 2);
        const uint32_t colour = ms < 8.0 ? 0xFF50D070 : ms < 16.7 ? 0xFFE0C040 : 0xFFE05040;
        pen.Fill(chart.x + 1 + i * barWidth, chart.y + chart.height - 1 - h, barWidth - 1, h, colour);
    }
    pen.Frame(chart.x, chart.y, chart.width, chart.height, 0xFF7080A0);
    std::snprintf(line, sizeof line, "%.0f", top);
    pen.Text(chart.x + 3, chart.y + 2, line, 0xFF8090B0, 12);

    // The chat: the newest messages at the bottom, older ones above as far as they fit. A new one every
    // 50 frames, four at the start; it slides in from below, and the box's clip rectangle cuts what
    // stands out at either edge while it does.
    DrawBox(pen, layout.chat, kChatTitle);
    const SceneRect chatText = ChatText(layout);
    display->SetClipRect(chatText.x, chatText.y, chatText.width, chatText.height);
    display->EnableClip(true);
    constexpr int32_t kSlide = 12;  // frames a new message takes to slide in
    int32_t bottom = chatText.y + chatText.height;
    WrapTexts(display, layout);
    char plain[256];
    for (int32_t k = 3 + frame / 50; k >= 0 && bottom > chatText.y; --k) {
        const char* message = wrapped.chat[k % std::size(kChat)].c_str();
        display->ParseMarkup(message, plain);
        const int32_t h = display->WrapText(plain, chatText.width, 12, 2);
        if (h <= 0) break;
        if (k == 3 + frame / 50 && frame >= 50 && frame % 50 < kSlide)
            bottom += (h + 3) * (kSlide - frame % 50) / kSlide;
        bottom -= h;
        pen.MarkedBox({chatText.x, bottom, chatText.width, h}, message, 12, 2, 0);
        display->SetFontStyle(0);
        bottom -= 3;
    }
    display->EnableClip(false);

    // The log: floor tiles and lines of text scrolling through a clip rectangle that cuts them at its edges.
    DrawBox(pen, layout.clipArea, kLogTitle);
    const SceneRect clip = {layout.clipArea.x + 1, layout.clipArea.y + 20, layout.clipArea.width - 2,
                            layout.clipArea.height - 21};
    display->SetClipRect(clip.x, clip.y, clip.width, clip.height);
    display->EnableClip(true);
    const int32_t tileX = frame % 32, tileY = (frame / 2) % 32;
    for (int32_t y = clip.y - tileY; y < clip.y + clip.height; y += 32)
        for (int32_t x = clip.x - tileX; x < clip.x + clip.width; x += 32)
            pen.Picture(x, y, pictures[kFloorImage], 0, 0xC0FFFFFF);
    constexpr int32_t kLogLine = 18;
    const int32_t logHeight = int32_t(std::size(kLog)) * kLogLine;
    const int32_t scroll = (frame * 2 / 3) % logHeight;
    for (int32_t i = 0; i < int32_t(std::size(kLog)) * 2; ++i) {
        const int32_t y = clip.y + clip.height - scroll + i * kLogLine - logHeight;
        if (y + kLogLine < clip.y || y > clip.y + clip.height) continue;
        display->SetFontStyle(i % 2);
        pen.Text(clip.x + 6, y, kLog[i % std::size(kLog)], i % 2 ? 0xFFB0E8FF : 0xFFFFFFFF, 12);
    }
    display->SetFontStyle(0);
    display->EnableClip(false);

    // The quest: plain Chinese and ASCII in one colour, wrapped and centred both ways.
    DrawBox(pen, layout.quest, kQuestTitle);
    display->SetFontStyle(1);
    pen.TextBox(QuestText(layout), wrapped.quest.c_str(), wrapped.questSize, 3, 0xFFF6EAD2,
                ALIGN_HCENTER | ALIGN_VCENTER);
    display->SetFontStyle(0);

    // One line, the size growing from 12 to 24 pixels on a common baseline, the two styles taking turns.
    // The words move closer on a narrow screen, and the largest sizes stay out when even that is too wide.
    const int32_t* const sizes = kSizes;
    char words[std::size(kSizes)][32];
    int32_t widths[std::size(kSizes)];
    int32_t inked = 0;
    for (size_t i = 0; i < std::size(kSizes); ++i) {
        std::snprintf(words[i], sizeof words[i], "%s %dpx", kStar, sizes[i]);
        int32_t w = 0, h = 0;
        display->MeasureText(words[i], sizes[i], 0, &w, &h);
        widths[i] = w;
        inked += w;
    }
    size_t count = std::size(kSizes);
    while (count > 1 && inked > layout.sizes.width) inked -= widths[--count];
    const int32_t gap = count > 1 ? std::min(kSizesGap, (layout.sizes.width - inked) / int32_t(count - 1)) : 0;
    const int32_t lineWidth = inked + gap * int32_t(count - 1);
    int32_t x = layout.sizes.x + std::max(0, (layout.sizes.width - lineWidth) / 2);
    const int32_t baseline = layout.sizes.y + layout.sizes.height - 2;
    for (size_t i = 0; i < count; ++i) {
        // Sky blue at 12 pixels to gold at 24, a light running along the line.
        const double u = i / double(std::size(kSizes) - 1), glow = 0.85 + 0.15 * std::sin(t * 3 - i * 0.7);
        auto channel = [&](int from, int to, int shift) { return uint32_t((from + (to - from) * u) * glow) << shift; };
        const uint32_t colour = 0xFF000000 | channel(0x70, 0xFF, 16) | channel(0xD0, 0xD8, 8) | channel(0xFF, 0x50, 0);
        display->SetFontStyle(int32_t(i % 2));
        pen.Text(x + 1, baseline - sizes[i] + 1, words[i], 0xA0000000, sizes[i]);
        pen.Text(x, baseline - sizes[i], words[i], colour, sizes[i]);
        x += widths[i] + gap;
    }
    display->SetFontStyle(0);

    drawCalls = pen.calls;
    glyphs = pen.glyphs;
}
