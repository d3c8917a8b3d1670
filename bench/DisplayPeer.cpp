// bench/DisplayPeer.cpp: the scenes as a game draws them, through IDisplay on
// softdx at mode 1 (800 x 600, windowed): sprites as pictures cut from the sheets
// (DrawPicture, pivot, scale, angle, smooth filter, additive and opaque flags),
// glyph runs as DrawText with the real font sheets, rectangles and lines as
// FillRect and DrawLine, and each frame presented by EndScreen. Also the game
// frame: all of these at once, as a whole frame of a game.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <d3ddisplay/IDisplay.h>
#include <softdx/host.h>

#include "Peer.h"

namespace bench {

namespace {

// A picture of a w x h block of 0xAARRGGBB pixels at (x, y) in a sheet `stride` wide.
int32_t MakePicture(IDisplay* display, const uint32_t* sheet, int stride, int x, int y, int w, int h) {
    Image* image = CreateImage(w, h, IMAGE_ARGB8888);
    if (!image) return 0;
    for (int j = 0; j < h; ++j)
        std::memcpy(image->pixels() + ptrdiff_t(j) * image->pitch, sheet + ptrdiff_t(y + j) * stride + x,
                    size_t(w) * 4);
    const int32_t picture = display->CreatePicture(image);
    DestroyImage(&image);
    return picture;
}

// Glyph number g as its GBK code: the level-1 hanzi, 94 a row from 0xB0A1.
void PutGlyph(int g, char* out) {
    out[0] = char(0xB0 + g / 94);
    out[1] = char(0xA1 + g % 94);
}

// Twenty GBK characters for glyph numbers g: the first rows of the level-1 hanzi.
void GlyphText(const Glyph* glyphs, int n, char* out) {
    for (int i = 0; i < n; ++i) PutGlyph(glyphs[i].g, out + 2 * i);
    out[2 * n] = 0;
}

// n random characters of the first 882 level-1 hanzi.
void RandomText(XorShift& rng, int n, char* out) {
    for (int i = 0; i < n; ++i) PutGlyph(rng.below(882), out + 2 * i);
    out[2 * n] = 0;
}

class DisplayPeer : public Peer {
public:
    DisplayPeer() {
        EnsureMachine();
        window_ = softdx::CreateHostWindow(0, 0, kWidth, kHeight);
        display_ = CreateDisplayDXD3D();
        if (!display_ || display_->OpenWindowed(window_, 1) != 0) {
            std::fprintf(stderr, "bench: the display did not open (font sheets in res/?)\n");
            std::exit(1);
        }
        const SceneData& d = Data();
        for (int c = 0; c < 64; ++c)
            cells32_[c] = MakePicture(display_, d.sheet32.data(), 256, c % 8 * 32, c / 8 * 32, 32, 32);
        for (int c = 0; c < 16; ++c)
            cells64_[c] = MakePicture(display_, d.sheet64.data(), 256, c % 4 * 64, c / 4 * 64, 64, 64);
        background_ = MakePicture(display_, d.background.data(), kWidth, 0, 0, kWidth, kHeight);
        for (size_t run = 0; run < d.s4.size() / 20; ++run) GlyphText(&d.s4[run * 20], 20, text_[run]);
        MakeGame();
    }
    ~DisplayPeer() override {
        display_->Close();
        DestroyDisplayDXD3D(display_);
        softdx::DestroyHostWindow(window_);
    }
    const char* Name() const override { return "softdx-display"; }
    bool Supports(Scene s) const override {
        return s == Scene::S1 || s == Scene::S2Nearest || s == Scene::S2Bilinear || s == Scene::S3 ||
               s == Scene::S4_4444 || s == Scene::S5 || s == Scene::S6a || s == Scene::S6b || s == Scene::Game;
    }
    void Prepare(Scene s) override {
        scene_ = s;
        display_->SetSmoothFilter(s == Scene::S2Bilinear);
        display_->SetDrawPivot(0, 0);
        display_->EnableClip(false);
    }
    void Frame(Scene s) override {
        const SceneData& d = Data();
        if (s != Scene::S5) display_->Clear(kClear);
        display_->BeginScreen();
        switch (s) {
        case Scene::S1:
        case Scene::S3: {
            const uint32_t flags = s == Scene::S3 ? DRAW_ADDITIVE : 0;
            for (const Sprite& p : s == Scene::S1 ? d.s1 : d.s3)
                display_->DrawPicture(p.x, p.y, cells32_[p.cell], flags, 0xFFFFFFFF);
            break;
        }
        case Scene::S2Nearest:
        case Scene::S2Bilinear:
            display_->SetDrawPivot(32, 32);
            for (const XformSprite& p : d.s2) {
                display_->SetDrawScale(float(p.scale), float(p.scale));
                display_->SetDrawAngle(float(p.angle));
                display_->DrawPicture(p.cx, p.cy, cells64_[p.cell], DRAW_SCALE | DRAW_ROTATE, 0xFFFFFFFF);
            }
            display_->SetDrawPivot(0, 0);
            break;
        case Scene::S4_4444:
            for (size_t run = 0; run < d.s4.size() / 20; ++run) {
                const Glyph& g = d.s4[run * 20];
                display_->DrawText(g.x, g.y, text_[run], g.tint, 12);
            }
            break;
        case Scene::S5: display_->DrawPicture(0, 0, background_, DRAW_OPAQUE, 0xFFFFFFFF); break;
        case Scene::S6a:
            for (const RectPrim& r : d.rects) display_->FillRect(r.x, r.y, r.w, r.h, r.colour);
            break;
        case Scene::S6b:
            for (const LinePrim& l : d.lines) display_->DrawLine(l.x0, l.y0, l.x1, l.y1, l.colour);
            break;
        case Scene::Game: Game(); break;
        default: break;
        }
        display_->EndScreen();
    }
    std::vector<uint32_t> Pixels() override {
        softdx::Frame f = softdx::CaptureWindow(window_);
        for (auto& x : f.pixels) x &= 0xFFFFFF;
        return f.pixels;
    }

private:
    // The game frame's draw lists, made once (seed 7).
    struct Thing {
        int x, y, cell;
        float scale, angle;
        uint32_t colour;
    };
    void MakeGame() {
        XorShift rng{7};
        for (auto& t : sprites_) t = {rng.below(780) - 10, rng.below(580) - 10, rng.below(64), 1, 0, 0xFFFFFFFF};
        for (auto& t : rotated_)
            t = {rng.below(800),        rng.below(600), rng.below(16), 0.5f + rng.below(100) / 100.0f,
                 float(rng.below(360)), 0xFFFFFFFF};
        for (auto& t : particles_)
            t = {rng.below(800), rng.below(600), rng.below(64), 0.25f + rng.below(50) / 100.0f, 0, 0xFFFFFFFF};
        for (auto& t : small_) {
            t = {rng.below(700), rng.below(590), 0, 0, 0, (rng.next() | 0xFF000000u)};
            RandomText(rng, 20, small_text_[&t - small_]);
        }
        for (auto& t : big_) {
            t = {rng.below(600), rng.below(580), 0, 0, 0, (rng.next() | 0xFF000000u)};
            RandomText(rng, 16, big_text_[&t - big_]);
        }
    }
    void Game() {
        display_->DrawPicture(0, 0, background_, DRAW_OPAQUE, 0xFFFFFFFF);
        for (const Thing& t : sprites_) display_->DrawPicture(t.x, t.y, cells32_[t.cell], 0, t.colour);
        display_->SetSmoothFilter(true);
        display_->SetDrawPivot(32, 32);
        for (const Thing& t : rotated_) {
            display_->SetDrawScale(t.scale, t.scale);
            display_->SetDrawAngle(t.angle);
            display_->DrawPicture(t.x, t.y, cells64_[t.cell], DRAW_SCALE | DRAW_ROTATE, t.colour);
        }
        display_->SetSmoothFilter(false);
        display_->SetDrawPivot(16, 16);
        for (const Thing& t : particles_) {
            display_->SetDrawScale(t.scale, t.scale);
            display_->DrawPicture(t.x, t.y, cells32_[t.cell], DRAW_SCALE | DRAW_ADDITIVE, 0xFFFFC080);
        }
        display_->SetDrawPivot(0, 0);
        // HUD: panels, frames, a chart.
        display_->FillRect(0, 540, 800, 60, 0xC0202030);
        display_->FillRect(600, 0, 200, 540, 0x80101020);
        for (int i = 0; i < 8; ++i) display_->DrawRect(610, 10 + i * 60, 180, 50, 0xFFE0C060);
        for (int i = 0; i < 40; ++i)
            display_->DrawLine(20 + i * 14, 590 - (i * 37 % 40), 34 + i * 14, 590 - ((i + 1) * 37 % 40), 0xFF40FF40);
        for (int i = 0; i < 8; ++i) display_->FillRect(620, 20 + i * 60, 20 + i * 19, 12, 0xFF2080FF);
        // Text: 60 runs of 20 glyphs at 12 pixels and 20 of 16 at 16 pixels.
        for (int i = 0; i < kSmall; ++i)
            display_->DrawText(small_[i].x, small_[i].y, small_text_[i], small_[i].colour, 12);
        for (int i = 0; i < kBig; ++i) display_->DrawText(big_[i].x, big_[i].y, big_text_[i], big_[i].colour, 16);
    }

    static constexpr int kSmall = 60, kBig = 20;
    HWND window_ = nullptr;
    IDisplay* display_ = nullptr;
    int32_t cells32_[64] = {}, cells64_[16] = {}, background_ = 0;
    char text_[250][41] = {};
    Thing sprites_[400], rotated_[60], particles_[300], small_[kSmall], big_[kBig];
    char small_text_[kSmall][41] = {}, big_text_[kBig][33] = {};
    Scene scene_ = Scene::S0;
};

}  // namespace

std::unique_ptr<Peer> MakeDisplayPeer() {
    return std::make_unique<DisplayPeer>();
}

}  // namespace bench
