// bench/PixmanPeer.cpp: the scenes with pixman, as the shared scene set draws them:
// one premultiplied image per sheet cell, solid fills as sources, the atlas as a mask.
#include <pixman.h>

#include <cmath>
#include <cstring>

#include "Peer.h"

namespace bench {

namespace {

// Pixman's solid colours are premultiplied with 16 bits a channel. Multiplying by 257 maps the
// full range exactly: 255 becomes 65535 and 128 becomes 32896.
pixman_color_t Color16(uint32_t straight) {
    const uint32_t p = Premultiply(straight);
    auto w = [](uint32_t c) { return uint16_t(c * 257); };
    return {w((p >> 16) & 255), w((p >> 8) & 255), w(p & 255), w(p >> 24)};
}

class PixmanPeer : public Peer {
public:
    // back_ takes its size from target_, so target_ must stay declared first.
    PixmanPeer() : target_(size_t(kWidth) * kHeight), back_(target_.size()) {
        const SceneData& d = Data();
        // Pixman draws straight into the vector's storage without a copy, so target_ must not be
        // resized while the image lives. Strides here are in bytes.
        dst_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, target_.data(), kWidth * 4);
        backImg_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, back_.data(), kWidth * 4);
        // The function takes a non-const pointer, but bg_ serves only as a source, so the shared
        // scene data is not written.
        bg_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, const_cast<uint32_t*>(d.background.data()),
                                       kWidth * 4);
        // Both sheets are converted in full before the cells below point into them; a later
        // push_back could move the storage and leave those pointers dangling.
        for (uint32_t p : d.sheet32) sheet32_.push_back(Premultiply(p));
        for (uint32_t p : d.sheet64) sheet64_.push_back(Premultiply(p));
        // Each cell is a view into the 256-pixel-wide sheet, hence the 1024-byte stride. Cell 10
        // is row 1, column 2, and starts at pixel 32 * 256 + 64 = 8256.
        for (int c = 0; c < 64; ++c)
            cells32_.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, 32, 32,
                                                        &sheet32_[size_t((c / 8) * 32) * 256 + (c % 8) * 32], 1024));
        for (int c = 0; c < 16; ++c)
            cells64_.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, 64, 64,
                                                        &sheet64_[size_t((c / 4) * 64) * 256 + (c % 4) * 64], 1024));
        a8_.resize(512 * 512);
        a4444_.resize(512 * 512);
        a8888_.resize(512 * 512);
        // The 4-bit coverage is widened by repeating its digit: 8 becomes 0x88, 0x8888 and
        // 0x88888888, and 15 becomes full coverage in each format.
        for (size_t i = 0; i < d.atlas.size(); ++i) {
            const uint32_t v = d.atlas[i];
            a8_[i] = uint8_t(v * 17);
            a4444_[i] = uint16_t(v * 0x1111);
            a8888_[i] = (v * 17) * 0x01010101u;
        }
        maskA8_ = pixman_image_create_bits(PIXMAN_a8, 512, 512, reinterpret_cast<uint32_t*>(a8_.data()), 512);
        mask4444_ =
            pixman_image_create_bits(PIXMAN_a4r4g4b4, 512, 512, reinterpret_cast<uint32_t*>(a4444_.data()), 1024);
        mask8888_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, 512, 512, a8888_.data(), 2048);
        // One fill serves a run of 20 glyphs and takes the first glyph's tint; Frame finds it
        // again as tints_[i / 20].
        for (size_t i = 0; i < d.s4.size(); i += 20) {
            pixman_color_t c = Color16(d.s4[i].tint);
            tints_.push_back(pixman_image_create_solid_fill(&c));
        }
        for (const RectPrim& p : d.rects) {
            pixman_color_t c = Color16(p.colour);
            rectFills_.push_back(pixman_image_create_solid_fill(&c));
        }
    }
    // Releasing an image does not free pixel memory supplied by the caller. The vectors are
    // destroyed after this body, so the pixels outlive the images.
    ~PixmanPeer() override {
        for (auto* i : cells32_) pixman_image_unref(i);
        for (auto* i : cells64_) pixman_image_unref(i);
        for (auto* i : tints_) pixman_image_unref(i);
        for (auto* i : rectFills_) pixman_image_unref(i);
        for (auto* i : {dst_, backImg_, bg_, maskA8_, mask4444_, mask8888_}) pixman_image_unref(i);
    }
    const char* Name() const override { return "pixman"; }
    bool Supports(Scene s) const override { return s != Scene::S6b && s != Scene::Game; }  // no line primitive
    // The filter stays on the image until changed, and only the rotated scenes draw cells64_, so
    // setting it here covers every frame that follows.
    void Prepare(Scene s) override {
        const bool bilinear = s == Scene::S2Bilinear;
        for (auto* i : cells64_)
            pixman_image_set_filter(i, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    void Frame(Scene s) override {
        const SceneData& d = Data();
        uint32_t* frame = s == Scene::S5 ? back_.data() : target_.data();
        // pixman_fill counts its stride in 32-bit words, not bytes. S5 needs no clear because its
        // copy covers the whole target.
        if (s != Scene::S5) pixman_fill(frame, kWidth, 32, 0, 0, kWidth, kHeight, kClear);
        switch (s) {
        case Scene::S1:
        case Scene::S3:
            for (const Sprite& p : s == Scene::S1 ? d.s1 : d.s3)
                pixman_image_composite32(s == Scene::S1 ? PIXMAN_OP_OVER : PIXMAN_OP_ADD, cells32_[size_t(p.cell)],
                                         nullptr, dst_, 0, 0, 0, 0, p.x, p.y, 32, 32);
            break;
        case Scene::S2Nearest:
        case Scene::S2Bilinear:
            for (const XformSprite& p : d.s2) {
                const double a = p.angle * M_PI / 180, c = std::cos(a), sn = std::sin(a);
                // Half the side of the box around the turned 64 x 64 cell: at scale 1 and 45
                // degrees, 32 * 1.414 is about 45.3. Compositing only this box avoids scanning the
                // whole target per sprite.
                const double ext = 32 * p.scale * (std::fabs(c) + std::fabs(sn));
                const int x0 = std::max(0, int(std::floor(p.cx - ext))),
                          x1 = std::min(kWidth, int(std::ceil(p.cx + ext)));
                const int y0 = std::max(0, int(std::floor(p.cy - ext))),
                          y1 = std::min(kHeight, int(std::ceil(p.cy + ext)));
                // A sprite wholly outside the target leaves an empty range after clamping.
                if (x0 >= x1 || y0 >= y1) continue;
                // Source point of destination point q (composited with src = dest origin).
                pixman_transform_t t;
                const double k = 1 / p.scale;
                // Pixman wants the map from destination to source, so this is the inverse rotation
                // with scale 1 / p.scale. The offsets send (p.cx, p.cy) to (32, 32), the middle of
                // the cell.
                t.matrix[0][0] = pixman_double_to_fixed(c * k);
                t.matrix[0][1] = pixman_double_to_fixed(sn * k);
                t.matrix[0][2] = pixman_double_to_fixed(32 - (c * p.cx + sn * p.cy) * k);
                t.matrix[1][0] = pixman_double_to_fixed(-sn * k);
                t.matrix[1][1] = pixman_double_to_fixed(c * k);
                t.matrix[1][2] = pixman_double_to_fixed(32 - (-sn * p.cx + c * p.cy) * k);
                t.matrix[2][0] = t.matrix[2][1] = 0;
                t.matrix[2][2] = pixman_fixed_1;
                pixman_image_t* cell = cells64_[size_t(p.cell)];
                pixman_image_set_transform(cell, &t);
                // The source origin equals the destination origin, so the transform receives
                // target coordinates. Box corners that map outside the cell read as transparent,
                // since no repeat is set.
                pixman_image_composite32(PIXMAN_OP_OVER, cell, nullptr, dst_, x0, y0, 0, 0, x0, y0, x1 - x0, y1 - y0);
            }
            break;
        case Scene::S4A8:
        case Scene::S4_4444:
        case Scene::S4_8888: {
            pixman_image_t* mask = s == Scene::S4A8 ? maskA8_ : s == Scene::S4_4444 ? mask4444_ : mask8888_;
            for (size_t i = 0; i < d.s4.size(); ++i) {
                const Glyph& g = d.s4[i];
                // The atlas holds 42 glyphs of 12 pixels a row: glyph 100 is column 16, row 2, at
                // (192, 24).
                pixman_image_composite32(PIXMAN_OP_OVER, tints_[i / 20], mask, dst_, 0, 0, 12 * (g.g % 42),
                                         12 * (g.g / 42), g.x, g.y, 12, 12);
            }
            break;
        }
        case Scene::S5:
            // Two full copies, background to back buffer and back buffer to target, so the result
            // ends up where Pixels reads it.
            pixman_image_composite32(PIXMAN_OP_SRC, bg_, nullptr, backImg_, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
            pixman_image_composite32(PIXMAN_OP_SRC, backImg_, nullptr, dst_, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
            break;
        case Scene::S6a:
            for (size_t i = 0; i < d.rects.size(); ++i) {
                const RectPrim& p = d.rects[i];
                pixman_image_composite32(PIXMAN_OP_OVER, rectFills_[i], nullptr, dst_, 0, 0, 0, 0, p.x, p.y, p.w, p.h);
            }
            break;
        default: break;
        }
    }
    std::vector<uint32_t> Pixels() override {
        std::vector<uint32_t> p = target_;
        // The top byte of an x8r8g8b8 pixel carries no meaning, so it is cleared to give the
        // 0x00RRGGBB form that Peer promises.
        for (auto& x : p) x &= 0xFFFFFF;
        return p;
    }

private:
    std::vector<uint32_t> target_, back_, sheet32_, sheet64_, a8888_;
    std::vector<uint8_t> a8_;
    std::vector<uint16_t> a4444_;
    pixman_image_t *dst_, *backImg_, *bg_, *maskA8_, *mask4444_, *mask8888_;
    std::vector<pixman_image_t*> cells32_, cells64_, tints_, rectFills_;
};

}  // namespace

std::unique_ptr<Peer> MakePixmanPeer() {
    return std::make_unique<PixmanPeer>();
}

}  // namespace bench
