// bench/Blend2DPeer.cpp: the scenes with Blend2D (built only when bench/run finds
// an install through BLEND2D_PREFIX), drawn as its own API is meant to be used:
// blit_image of premultiplied sheet cells for sprites (source-over, plus),
// fill_mask of the A8 glyph atlas under a colour for text, fill_rect, and the S2
// sprites through the context's transform at nearest or bilinear pattern quality.
// One synchronous context, and one of eight threads (its own pool), each frame
// ending with a synchronous flush so the pixels are there when the frame is.
#include <blend2d/blend2d.h>

#include <cmath>
#include <string>

#include "Peer.h"

namespace bench {

namespace {

class Blend2DPeer : public Peer {
public:
    explicit Blend2DPeer(int threads)
        : threads_(threads),
          name_(threads > 1 ? "blend2d@" + std::to_string(threads) : "blend2d"),
          target_(size_t(kWidth) * kHeight),
          back_(target_.size()) {
        const SceneData& d = Data();
        for (uint32_t p : d.sheet32) sheet32_.push_back(Premultiply(p));
        for (uint32_t p : d.sheet64) sheet64_.push_back(Premultiply(p));
        Wrap(targetImg_, kWidth, kHeight, BL_FORMAT_XRGB32, target_.data(), kWidth * 4);
        Wrap(backImg_, kWidth, kHeight, BL_FORMAT_XRGB32, back_.data(), kWidth * 4);
        Wrap(bgImg_, kWidth, kHeight, BL_FORMAT_XRGB32, const_cast<uint32_t*>(d.background.data()), kWidth * 4);
        for (int c = 0; c < 64; ++c)
            Wrap(cells32_[c], 32, 32, BL_FORMAT_PRGB32, &sheet32_[size_t((c / 8) * 32) * 256 + (c % 8) * 32], 1024);
        for (int c = 0; c < 16; ++c)
            Wrap(cells64_[c], 64, 64, BL_FORMAT_PRGB32, &sheet64_[size_t((c / 4) * 64) * 256 + (c % 4) * 64], 1024);
        a8_.resize(512 * 512);
        for (size_t i = 0; i < d.atlas.size(); ++i) a8_[i] = uint8_t(d.atlas[i] * 17);
        Wrap(atlas_, 512, 512, BL_FORMAT_A8, a8_.data(), 512);
        BLContextCreateInfo info{};
        info.thread_count = threads > 1 ? uint32_t(threads) : 0;
        ctx_.begin(targetImg_, info);
        backCtx_.begin(backImg_, info);
    }
    ~Blend2DPeer() override {
        ctx_.end();
        backCtx_.end();
    }
    const char* Name() const override { return name_.c_str(); }
    int Threads() const override { return threads_; }
    bool Supports(Scene s) const override {
        // No aliased one-pixel line primitive; the atlas as an A8 mask only.
        return s != Scene::S6b && s != Scene::Game && s != Scene::S4_4444 && s != Scene::S4_8888;
    }
    void Prepare(Scene s) override {
        ctx_.set_pattern_quality(s == Scene::S2Bilinear ? BL_PATTERN_QUALITY_BILINEAR : BL_PATTERN_QUALITY_NEAREST);
    }
    void Frame(Scene s) override {
        const SceneData& d = Data();
        if (s == Scene::S5) {
            backCtx_.set_comp_op(BL_COMP_OP_SRC_COPY);
            backCtx_.blit_image(BLPointI(0, 0), bgImg_);
            backCtx_.flush(BL_CONTEXT_FLUSH_SYNC);
            ctx_.set_comp_op(BL_COMP_OP_SRC_COPY);
            ctx_.blit_image(BLPointI(0, 0), backImg_);
            ctx_.flush(BL_CONTEXT_FLUSH_SYNC);
            return;
        }
        ctx_.set_comp_op(BL_COMP_OP_SRC_COPY);
        ctx_.fill_all(BLRgba32(kClear));
        ctx_.set_comp_op(s == Scene::S3 ? BL_COMP_OP_PLUS : BL_COMP_OP_SRC_OVER);
        switch (s) {
        case Scene::S1:
        case Scene::S3:
            for (const Sprite& p : s == Scene::S1 ? d.s1 : d.s3) ctx_.blit_image(BLPointI(p.x, p.y), cells32_[p.cell]);
            break;
        case Scene::S2Nearest:
        case Scene::S2Bilinear:
            for (const XformSprite& p : d.s2) {
                ctx_.reset_transform();
                ctx_.translate(p.cx, p.cy);
                ctx_.rotate(p.angle * M_PI / 180);
                ctx_.scale(p.scale);
                ctx_.blit_image(BLPointI(-32, -32), cells64_[p.cell]);
            }
            ctx_.reset_transform();
            break;
        case Scene::S4A8:
            for (const Glyph& g : d.s4)
                ctx_.fill_mask(BLPointI(g.x, g.y), atlas_, BLRectI(12 * (g.g % 42), 12 * (g.g / 42), 12, 12),
                               BLRgba32(g.tint));
            break;
        case Scene::S6a:
            for (const RectPrim& r : d.rects) ctx_.fill_rect(BLRectI(r.x, r.y, r.w, r.h), BLRgba32(r.colour));
            break;
        default: break;
        }
        ctx_.flush(BL_CONTEXT_FLUSH_SYNC);
    }
    std::vector<uint32_t> Pixels() override {
        std::vector<uint32_t> p = target_;
        for (auto& x : p) x &= 0xFFFFFF;
        return p;
    }

private:
    static void Wrap(BLImage& image, int w, int h, BLFormat format, void* pixels, intptr_t stride) {
        image.create_from_data(w, h, format, pixels, stride, BL_DATA_ACCESS_RW);
    }

    int threads_;
    std::string name_;
    std::vector<uint32_t> target_, back_, sheet32_, sheet64_;
    std::vector<uint8_t> a8_;
    BLImage targetImg_, backImg_, bgImg_, atlas_, cells32_[64], cells64_[16];
    BLContext ctx_, backCtx_;
};

}  // namespace

std::unique_ptr<Peer> MakeBlend2DPeer(int threads) {
    return std::make_unique<Blend2DPeer>(threads);
}

}  // namespace bench
