// bench/SdlPeer.cpp: the scenes with SDL2's software renderer over our buffer, one
// SDL_RenderCopy / FillRect / DrawLine per draw, as the shared scene set does.
#include <SDL.h>

#include <cmath>
#include <cstring>

#include "Peer.h"

namespace bench {

namespace {

// Draws the scenes with an SDL software renderer whose target is an ordinary vector of pixels. The
// constructor wraps the vectors in surfaces and uploads the textures once; Prepare() sets the
// blend and scale modes, which stay in force across frames; Frame() issues the draws and flushes
// them; Pixels() reads the vector back. Prepare() therefore has to run for a scene before its
// Frame(), or the modes of the previous scene still apply.
class SdlPeer : public Peer {
public:
    SdlPeer() : target_(size_t(kWidth) * kHeight), front_(target_.size()) {
        const SceneData& d = Data();
        // The surface borrows the vector's memory and does not own it, so target_ and front_ must
        // not be resized while the surfaces exist.
        surface_ =
            SDL_CreateRGBSurfaceWithFormatFrom(target_.data(), kWidth, kHeight, 32, kWidth * 4, SDL_PIXELFORMAT_RGB888);
        frontSurface_ =
            SDL_CreateRGBSurfaceWithFormatFrom(front_.data(), kWidth, kHeight, 32, kWidth * 4, SDL_PIXELFORMAT_RGB888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        auto tex = [&](Uint32 format, int w, int h, const void* px, int pitch) {
            SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, w, h);
            SDL_UpdateTexture(t, nullptr, px, pitch);
            return t;
        };
        // The last argument is the row length in bytes: 256 texels of 4 bytes here, 512 of 2 or 4
        // bytes for the atlases.
        sheet32_ = tex(SDL_PIXELFORMAT_ARGB8888, 256, 256, d.sheet32.data(), 1024);
        sheet64_ = tex(SDL_PIXELFORMAT_ARGB8888, 256, 256, d.sheet64.data(), 1024);
        std::vector<uint16_t> a4444(512 * 512);
        std::vector<uint32_t> a8888(512 * 512);
        for (size_t i = 0; i < d.atlas.size(); ++i) {
            // The atlas value becomes the alpha of a white texel, so the colour can come from the
            // texture's colour modulation. A value of 6 gives 0x6FFF here and 6 * 17 = 102, or
            // 0x66FFFFFF, in the 8-bit format.
            a4444[i] = uint16_t(d.atlas[i] << 12 | 0xFFF);
            a8888[i] = uint32_t(d.atlas[i] * 17) << 24 | 0xFFFFFF;
        }
        atlas4444_ = tex(SDL_PIXELFORMAT_ARGB4444, 512, 512, a4444.data(), 1024);
        atlas8888_ = tex(SDL_PIXELFORMAT_ARGB8888, 512, 512, a8888.data(), 2048);
        bg_ = tex(SDL_PIXELFORMAT_RGB888, kWidth, kHeight, d.background.data(), kWidth * 4);
    }
    ~SdlPeer() override {
        // Textures go first because destroying the renderer also frees its textures. The renderer
        // goes before the surface it draws on, and the vectors outlive both, since members are
        // destroyed after this body.
        for (SDL_Texture* t : {sheet32_, sheet64_, atlas4444_, atlas8888_, bg_}) SDL_DestroyTexture(t);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
        SDL_FreeSurface(frontSurface_);
    }
    const char* Name() const override { return "sdl2-sw"; }
    bool Supports(Scene s) const override { return s != Scene::S4A8 && s != Scene::Game; }  // no 8-bit alpha texture
    void Prepare(Scene s) override {
        // S1 and S3 share this texture, so the mode is set for every scene, which undoes what an
        // earlier S3 left.
        SDL_SetTextureBlendMode(sheet32_, s == Scene::S3 ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        SDL_SetTextureBlendMode(sheet64_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(sheet64_, s == Scene::S2Bilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(atlas4444_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureBlendMode(atlas8888_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureBlendMode(bg_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    void Frame(Scene s) override {
        const SceneData& d = Data();
        // S5 covers the whole target with the background, so a clear would be wasted work.
        if (s != Scene::S5) {
            SDL_SetRenderDrawColor(renderer_, 0x10, 0x20, 0x30, 0xFF);
            SDL_RenderClear(renderer_);
        }
        switch (s) {
        case Scene::S1:
        case Scene::S3:
            for (const Sprite& p : s == Scene::S1 ? d.s1 : d.s3) {
                // Eight cells to a row: cell 19 is column 3, row 2, so its source starts at (96,
                // 64).
                SDL_Rect src{(p.cell % 8) * 32, (p.cell / 8) * 32, 32, 32}, dst{p.x, p.y, 32, 32};
                SDL_RenderCopy(renderer_, sheet32_, &src, &dst);
            }
            break;
        case Scene::S2Nearest:
        case Scene::S2Bilinear:
            for (const XformSprite& p : d.s2) {
                SDL_Rect src{(p.cell % 4) * 64, (p.cell / 4) * 64, 64, 64};
                // Half the side of the scaled 64 pixel cell: a scale of 1.5 gives 48 and a 96
                // pixel square centred on (cx, cy). The null centre below makes SDL rotate about
                // the middle of that square.
                const float h = float(32 * p.scale);
                SDL_FRect dst{float(p.cx) - h, float(p.cy) - h, 2 * h, 2 * h};
                SDL_RenderCopyExF(renderer_, sheet64_, &src, &dst, p.angle, nullptr, SDL_FLIP_NONE);
            }
            break;
        case Scene::S4_4444:
        case Scene::S4_8888: {
            SDL_Texture* atlas = s == Scene::S4_4444 ? atlas4444_ : atlas8888_;
            for (size_t i = 0; i < d.s4.size(); ++i) {
                const Glyph& g = d.s4[i];
                // Glyphs come in runs of 20 with one tint, so the modulation is set only at the
                // start of a run.
                if (i % 20 == 0) {
                    SDL_SetTextureColorMod(atlas, (g.tint >> 16) & 255, (g.tint >> 8) & 255, g.tint & 255);
                    SDL_SetTextureAlphaMod(atlas, g.tint >> 24);
                }
                SDL_Rect src{12 * (g.g % 42), 12 * (g.g / 42), 12, 12}, dst{g.x, g.y, 12, 12};
                SDL_RenderCopy(renderer_, atlas, &src, &dst);
            }
            break;
        }
        case Scene::S5:
            SDL_RenderCopy(renderer_, bg_, nullptr, nullptr);
            // The renderer queues its commands, and the blit reads the surface directly, so
            // without this flush it could copy old pixels.
            SDL_RenderFlush(renderer_);
            SDL_BlitSurface(surface_, nullptr, frontSurface_, nullptr);
            break;
        case Scene::S6a:
        case Scene::S6b:
            if (s == Scene::S6a)
                for (const RectPrim& p : d.rects) {
                    SDL_SetRenderDrawColor(renderer_, (p.colour >> 16) & 255, (p.colour >> 8) & 255, p.colour & 255,
                                           p.colour >> 24);
                    SDL_Rect r{p.x, p.y, p.w, p.h};
                    SDL_RenderFillRect(renderer_, &r);
                }
            else
                for (const LinePrim& l : d.lines) {
                    SDL_SetRenderDrawColor(renderer_, (l.colour >> 16) & 255, (l.colour >> 8) & 255, l.colour & 255,
                                           l.colour >> 24);
                    SDL_RenderDrawLine(renderer_, l.x0, l.y0, l.x1, l.y1);
                }
            break;
        default: break;
        }
        // Makes the queued draws happen within this call, so that they are timed and Pixels() sees
        // them.
        SDL_RenderFlush(renderer_);
    }
    std::vector<uint32_t> Pixels() override {
        std::vector<uint32_t> p = target_;
        // The top byte of this format carries no colour, so it is cleared to make images
        // comparable.
        for (auto& x : p) x &= 0xFFFFFF;
        return p;
    }

private:
    std::vector<uint32_t> target_, front_;
    SDL_Surface *surface_, *frontSurface_;
    SDL_Renderer* renderer_;
    SDL_Texture *sheet32_, *sheet64_, *atlas4444_, *atlas8888_, *bg_;
};

}  // namespace

std::unique_ptr<Peer> MakeSdlPeer() {
    return std::make_unique<SdlPeer>();
}

}  // namespace bench
