// bench/SoftdxPeers.cpp: the scenes on softdx, as a 2D host draws them through
// Direct3D: one DrawPrimitive per sprite, glyph, rectangle or line, textures
// uploaded once, corners half a pixel up and left so texel centres land on pixel
// centres. The same vertices also go straight to the rasterizer, which shows what
// the COM layer costs.
#include <cmath>
#include <cstring>

#include <softdx/host.h>

#include "Peer.h"
#include "raster/Raster.h"

namespace bench {

namespace {

namespace r = softdx::raster;

// Turns the scenes into already transformed Direct3D vertices and sends the same sequence of calls
// down two routes. Setup() and RunFrame() know only the Sink interface; RasterPeer implements it
// with a DrawState and direct rasterizer calls, SoftdxPeer with IDirect3DDevice3 calls. Each of
// the two is both a Peer and a Sink and passes itself in. Prepare() leaves behind the texture and
// states that Frame() draws with, so it has to run first for each scene.
D3DTLVERTEX Vtx(double x, double y, uint32_t c, double u, double v) {
    D3DTLVERTEX t{};
    t.sx = float(x);
    t.sy = float(y);
    // With rhw at 1 there is no perspective, so texture coordinates run linearly across a quad;
    // the depth stays 0 from the initializer.
    t.rhw = 1;
    t.color = c;
    t.tu = float(u);
    t.tv = float(v);
    return t;
}
// Strip order left-bottom, left-top, right-bottom, right-top.
void Quad(D3DTLVERTEX* q, double l, double t, double rr, double b, uint32_t c, double u0, double v0, double u1,
          double v1) {
    // The strip's two triangles, vertices 0 1 2 and 1 2 3, share the diagonal from left-top to
    // right-bottom.
    q[0] = Vtx(l, b, c, u0, v1);
    q[1] = Vtx(l, t, c, u0, v0);
    q[2] = Vtx(rr, b, c, u1, v1);
    q[3] = Vtx(rr, t, c, u1, v0);
}
void XformQuad(D3DTLVERTEX* q, const XformSprite& s) {
    const double a = s.angle * M_PI / 180, c = std::cos(a), sn = std::sin(a);
    // Four cells of 64 texels to a row: cell 6 starts at (128, 64) in the sheet.
    const double cu = (s.cell % 4) * 64, cv = (s.cell / 4) * 64;
    auto at = [&](double tx, double ty) {
        // Scales and rotates about the cell's centre, texel (32, 32), which lands on (cx, cy).
        // With y pointing down, a positive angle turns clockwise. Unrotated at scale 1 with cx =
        // 100, the left edge is at 100 - 32 - 0.5 = 67.5.
        const double dx = (tx - 32) * s.scale, dy = (ty - 32) * s.scale;
        // Our pixel centres sit on integers, the scenes' on halves.
        return Vtx(s.cx + c * dx - sn * dy - 0.5, s.cy + sn * dx + c * dy - 0.5, 0xFFFFFFFF, (cu + tx) / 256,
                   (cv + ty) / 256);
    };
    // Same corner order as in Quad().
    q[0] = at(0, 64);
    q[1] = at(0, 0);
    q[2] = at(64, 64);
    q[3] = at(64, 0);
}

// The draw calls of a scene, independent of how they reach the rasterizer.
struct Sink {
    virtual ~Sink() = default;
    virtual void Clear() = 0;
    virtual void Texture(int which) = 0;  // 0 none, 1 sheet32, 2 sheet64, 3 atlas
    virtual void State(D3DRENDERSTATETYPE s, DWORD v) = 0;
    virtual void Stage(D3DTEXTURESTAGESTATETYPE s, DWORD v) = 0;
    // RunFrame() reuses one vertex array for its draws, so an implementation must be done with v
    // when it returns.
    virtual void Draw(D3DPRIMITIVETYPE type, D3DTLVERTEX* v, DWORD n) = 0;
    virtual void Background() = 0;  // S5
};

void Setup(Sink& k, Scene scene) {
    // Quads are drawn whichever way their corners wind.
    k.State(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    k.State(D3DRENDERSTATE_ALPHABLENDENABLE, scene != Scene::S5);
    k.State(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    // S3 adds the source, weighted by its alpha, to the target; the other blended scenes also fade
    // the target by the inverse alpha.
    k.State(D3DRENDERSTATE_DESTBLEND, scene == Scene::S3 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
    const bool linear = scene == Scene::S2Bilinear;
    // S2 scales from 0.5 to almost 2, so both shrinking and enlarging occur and the two filters
    // have to agree.
    k.Stage(D3DTSS_MAGFILTER, linear ? D3DTFG_LINEAR : D3DTFG_POINT);
    k.Stage(D3DTSS_MINFILTER, linear ? D3DTFN_LINEAR : D3DTFN_POINT);
    switch (scene) {
    case Scene::S1:
    case Scene::S3: k.Texture(1); break;
    case Scene::S2Nearest:
    case Scene::S2Bilinear: k.Texture(2); break;
    case Scene::S4_4444:
    case Scene::S4_8888:
        // Must come before the stage states: RasterPeer's Texture() sets the alpha operation
        // itself, and the MODULATE below has to replace it or the tint's alpha would be lost.
        k.Texture(3);
        // Texture times texture factor, for colour and alpha alike. The atlas texels are white, so
        // the colour is the tint's, and a texel alpha of 102 with a tint alpha of 128 gives about
        // 51.
        k.Stage(D3DTSS_COLOROP, D3DTOP_MODULATE);
        k.Stage(D3DTSS_COLORARG1, D3DTA_TEXTURE);
        k.Stage(D3DTSS_COLORARG2, D3DTA_TFACTOR);
        k.Stage(D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        k.Stage(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        k.Stage(D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
        break;
    default: k.Texture(0); break;
    }
}

void RunFrame(Sink& k, Scene scene) {
    const SceneData& d = Data();
    D3DTLVERTEX q[4];
    if (scene != Scene::S5) k.Clear();
    switch (scene) {
    case Scene::S1:
    case Scene::S3:
        for (const Sprite& s : scene == Scene::S1 ? d.s1 : d.s3) {
            // Cell 19 is column 3, row 2, so u = 96 / 256 = 0.375 and v = 64 / 256 = 0.25; 0.125
            // is one cell of 32 texels.
            const double u = (s.cell % 8) * 32 / 256.0, v = (s.cell / 8) * 32 / 256.0;
            // The quad stays 32 wide: for x = 10 it runs from 9.5 to 41.5, so pixel centre 10
            // falls half a texel into the cell.
            Quad(q, s.x - 0.5, s.y - 0.5, s.x + 31.5, s.y + 31.5, 0xFFFFFFFF, u, v, u + 0.125, v + 0.125);
            k.Draw(D3DPT_TRIANGLESTRIP, q, 4);
        }
        break;
    case Scene::S2Nearest:
    case Scene::S2Bilinear:
        for (const XformSprite& s : d.s2) {
            XformQuad(q, s);
            k.Draw(D3DPT_TRIANGLESTRIP, q, 4);
        }
        break;
    case Scene::S4_4444:
    case Scene::S4_8888: {
        // No tint in the data is 0, because its top alpha bit is set, so the first run of each
        // frame always sets the texture factor, whatever the last frame left.
        uint32_t tint = 0;
        for (size_t i = 0; i < d.s4.size(); ++i) {
            const Glyph& g = d.s4[i];
            // The tint can change only at the start of a run of 20, and the state is skipped when
            // two runs in a row share it.
            if (i % 20 == 0 && g.tint != tint) k.State(D3DRENDERSTATE_TEXTUREFACTOR, tint = g.tint);
            // Glyph 100 is column 16, row 2, so u = 192 / 512 and v = 24 / 512.
            const double u = 12 * (g.g % 42) / 512.0, v = 12 * (g.g / 42) / 512.0;
            Quad(q, g.x - 0.5, g.y - 0.5, g.x + 11.5, g.y + 11.5, 0xFFFFFFFF, u, v, u + 12 / 512.0, v + 12 / 512.0);
            k.Draw(D3DPT_TRIANGLESTRIP, q, 4);
        }
        break;
    }
    case Scene::S5: k.Background(); break;
    case Scene::S6a:
        for (const RectPrim& p : d.rects) {
            // No texture is bound, so no half pixel shift is needed to line up texels, and the
            // texture coordinates are left at 0.
            Quad(q, p.x, p.y, p.x + p.w, p.y + p.h, p.colour, 0, 0, 0, 0);
            k.Draw(D3DPT_TRIANGLESTRIP, q, 4);
        }
        break;
    case Scene::S6b:
        for (const LinePrim& l : d.lines) {
            q[0] = Vtx(l.x0, l.y0, l.colour, 0, 0);
            q[1] = Vtx(l.x1, l.y1, l.colour, 0, 0);
            k.Draw(D3DPT_LINELIST, q, 2);
        }
        break;
    default: break;
    }
}

bool Supported(Scene s) {
    return s != Scene::S4A8 && s != Scene::Game;
}  // no 8-bit alpha texture format in Direct3D 3

// Texel data as the scene's textures, in the peer's formats.
std::vector<uint8_t> TextureBytes(int which, Scene scene, int* w, int* h, r::Format* f) {
    const SceneData& d = Data();
    std::vector<uint8_t> out;
    // The sheets are already 32-bit ARGB words in memory order, so a plain copy will do. Rows are
    // packed without padding here and below, which lets callers work out the row length as width
    // times bytes per pixel.
    if (which == 1 || which == 2) {
        *w = *h = 256;
        *f = r::Format::A8R8G8B8;
        const auto& src = which == 1 ? d.sheet32 : d.sheet64;
        out.resize(src.size() * 4);
        std::memcpy(out.data(), src.data(), out.size());
    } else {
        *w = *h = 512;
        // Only the atlas depends on the scene, so callers have to pass the scene being prepared.
        if (scene == Scene::S4_8888) {
            *f = r::Format::A8R8G8B8;
            out.resize(512 * 512 * 4);
            for (size_t i = 0; i < d.atlas.size(); ++i) {
                // Multiplying by 17 spreads 0 to 15 over 0 to 255: a value of 6 becomes alpha 102,
                // texel 0x66FFFFFF.
                const uint32_t p = uint32_t(d.atlas[i] * 17) << 24 | 0xFFFFFF;
                std::memcpy(&out[i * 4], &p, 4);
            }
        } else {
            *f = r::Format::A4R4G4B4;
            out.resize(512 * 512 * 2);
            for (size_t i = 0; i < d.atlas.size(); ++i) {
                // The value goes into the top four bits as alpha over white: 6 becomes 0x6FFF.
                const uint16_t p = uint16_t(d.atlas[i] << 12 | 0xFFF);
                std::memcpy(&out[i * 2], &p, 2);
            }
        }
    }
    return out;
}

// ---- straight to the rasterizer --------------------------------------------------
class RasterPeer : public Peer, Sink {
public:
    RasterPeer() : target_(size_t(kWidth) * kHeight), front_(target_.size()) {
        // The views point into the vectors, so those must keep their size for as long as the peer
        // lives.
        view_ = {reinterpret_cast<uint8_t*>(target_.data()), kWidth * 4, kWidth, kHeight, r::Format::X8R8G8B8};
        // The view type takes a mutable pointer, but the shared scene data must not change; bg_ is
        // used only as a blit source.
        bg_ = {reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(Data().background.data())), kWidth * 4, kWidth, kHeight,
               r::Format::X8R8G8B8};
        frontView_ = {reinterpret_cast<uint8_t*>(front_.data()), kWidth * 4, kWidth, kHeight, r::Format::X8R8G8B8};
    }
    const char* Name() const override { return "softdx-raster"; }
    bool Supports(Scene s) const override { return Supported(s); }
    void Prepare(Scene s) override {
        // Starts from defaults, so no state of the previous scene carries over.
        state_ = r::DrawState{};
        // Set before Setup(), whose call to Texture() reads scene_ to pick the atlas format.
        scene_ = s;
        Setup(*this, s);
    }
    void Frame(Scene s) override { RunFrame(*this, s); }
    std::vector<uint32_t> Pixels() override {
        // S5 ends with a copy to the front buffer, so that is where its result is read.
        std::vector<uint32_t> p = scene_ == Scene::S5 ? front_ : target_;
        for (auto& x : p) x &= 0xFFFFFF;
        return p;
    }

private:
    void Clear() override { r::Fill(view_, {0, 0, kWidth, kHeight}, kClear); }
    void Texture(int which) override {
        if (!which) {
            state_.texture = nullptr;
            return;
        }
        int w, h;
        r::Format f;
        // Kept in a member because tex_, and through it state_, only point at these bytes while
        // frames are drawn.
        texels_ = TextureBytes(which, scene_, &w, &h, &f);
        tex_ = {texels_.data(), w * r::BytesPerPixel(f), w, h, f};
        state_.texture = &tex_;
        // The device's legacy MODULATE: alpha from the texture when it has alpha.
        state_.alphaOp = D3DTOP_SELECTARG1;
    }
    void State(D3DRENDERSTATETYPE s, DWORD v) override {
        switch (s) {
        case D3DRENDERSTATE_CULLMODE: state_.cullMode = v; break;
        case D3DRENDERSTATE_ALPHABLENDENABLE: state_.alphaBlendEnable = v; break;
        case D3DRENDERSTATE_SRCBLEND: state_.srcBlend = v; break;
        case D3DRENDERSTATE_DESTBLEND: state_.destBlend = v; break;
        case D3DRENDERSTATE_TEXTUREFACTOR: state_.textureFactor = v; break;
        default: break;
        }
    }
    void Stage(D3DTEXTURESTAGESTATETYPE s, DWORD v) override {
        switch (s) {
        case D3DTSS_COLOROP: state_.colorOp = v; break;
        case D3DTSS_COLORARG1: state_.colorArg1 = v; break;
        case D3DTSS_COLORARG2: state_.colorArg2 = v; break;
        case D3DTSS_ALPHAOP: state_.alphaOp = v; break;
        case D3DTSS_ALPHAARG1: state_.alphaArg1 = v; break;
        case D3DTSS_ALPHAARG2: state_.alphaArg2 = v; break;
        case D3DTSS_MAGFILTER: state_.magFilter = v; break;
        case D3DTSS_MINFILTER: state_.minFilter = v; break;
        default: break;
        }
    }
    void Draw(D3DPRIMITIVETYPE type, D3DTLVERTEX* v, DWORD n) override { r::DrawPrimitive(view_, state_, type, v, n); }
    void Background() override {
        const r::Rect all{0, 0, kWidth, kHeight};
        // The background has to reach the target first, because the second copy takes the finished
        // target to the front buffer.
        r::Blit(view_, all, bg_, all, all);
        r::Blit(frontView_, all, view_, all, all);
    }

    // front_ takes its size from target_ in the constructor, so target_ has to be declared first.
    std::vector<uint32_t> target_, front_;
    r::SurfaceView view_, bg_, frontView_, tex_;
    std::vector<uint8_t> texels_;
    r::DrawState state_;
    Scene scene_ = Scene::S0;
};

// ---- through IDirect3DDevice3 ------------------------------------------------------
DDSURFACEDESC2 Desc(DWORD flags, DWORD caps, DWORD w, DWORD h) {
    DDSURFACEDESC2 d;
    // Zeroed so that unset fields hold no garbage; DirectDraw also expects dwSize to be filled in
    // before a call.
    std::memset(&d, 0, sizeof d);
    d.dwSize = sizeof d;
    d.dwFlags = flags;
    d.ddsCaps.dwCaps = caps;
    d.dwWidth = w;
    d.dwHeight = h;
    return d;
}

void Upload(IDirectDrawSurface4* s, const uint8_t* bytes, int rowBytes, int rows) {
    DDSURFACEDESC2 d = Desc(0, 0, 0, 0);
    // When the lock fails there is no memory to write to, and the surface keeps what it had.
    if (s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) return;
    // Copied row by row because the surface's pitch may be larger than a packed row.
    for (int y = 0; y < rows; ++y)
        std::memcpy(static_cast<uint8_t*>(d.lpSurface) + ptrdiff_t(y) * d.lPitch, bytes + ptrdiff_t(y) * rowBytes,
                    size_t(rowBytes));
    s->Unlock(nullptr);
}

class SoftdxPeer : public Peer, Sink {
public:
    SoftdxPeer() {
        // The platform has to be set up before the window and the DirectDraw object are made.
        EnsureMachine();
        HWND window = softdx::CreateHostWindow(0, 0, kWidth, kHeight);
        DirectDrawCreate(nullptr, &dd_, nullptr);
        dd_->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4_));
        dd4_->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&d3d_));
        // DirectDraw wants a cooperative level before it will create surfaces.
        dd4_->SetCooperativeLevel(window, DDSCL_NORMAL);
        // Only the back surface is a render target, so only it needs the 3D device capability, and
        // it has to exist before CreateDevice().
        back_ = Offscreen(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
        front_ = Offscreen(DDSCAPS_OFFSCREENPLAIN);
        bg_ = Offscreen(DDSCAPS_OFFSCREENPLAIN);
        Upload(bg_, reinterpret_cast<const uint8_t*>(Data().background.data()), kWidth * 4, kHeight);
        d3d_->CreateDevice(IID_IDirect3DHALDevice, back_, &device_, nullptr);
        d3d_->CreateViewport(&viewport_, nullptr);
        // The viewport has to belong to the device before its data is set and it is made current.
        device_->AddViewport(viewport_);
        D3DVIEWPORT2 vp;
        std::memset(&vp, 0, sizeof vp);
        vp.dwSize = sizeof vp;
        vp.dwWidth = kWidth;
        vp.dwHeight = kHeight;
        // A clip volume from -1 to 1 in x and y. The vertices arrive in screen coordinates, so
        // they are not mapped through it.
        vp.dvClipX = -1;
        vp.dvClipY = 1;
        vp.dvClipWidth = 2;
        vp.dvClipHeight = 2;
        vp.dvMaxZ = 1;
        viewport_->SetViewport2(&vp);
        device_->SetCurrentViewport(viewport_);
    }
    ~SoftdxPeer() override {
        // A texture interface and its surface each hold a reference of their own, so both are
        // released.
        for (auto* t : textures_) t->Release();
        for (auto* s : texSurfaces_) s->Release();
        // Released roughly in reverse order of creation, the device before the surface it renders
        // to. The null checks cover objects that were not created.
        if (viewport_) viewport_->Release();
        if (device_) device_->Release();
        for (auto* s : {bg_, front_, back_})
            if (s) s->Release();
        if (d3d_) d3d_->Release();
        if (dd4_) dd4_->Release();
        if (dd_) dd_->Release();
    }
    const char* Name() const override { return "softdx"; }
    bool Supports(Scene s) const override { return Supported(s); }
    void Prepare(Scene s) override {
        // As in RasterPeer, Texture() reads scene_ during Setup().
        scene_ = s;
        Setup(*this, s);
    }
    void Frame(Scene s) override {
        device_->BeginScene();
        RunFrame(*this, s);
        device_->EndScene();
        // Lock reads the target, so what was recorded is drawn within the frame.
        DDSURFACEDESC2 d = Desc(0, 0, 0, 0);
        if (back_->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) == DD_OK) back_->Unlock(nullptr);
    }
    std::vector<uint32_t> Pixels() override {
        softdx::Frame f = softdx::CaptureSurface(scene_ == Scene::S5 ? front_ : back_);
        for (auto& x : f.pixels) x &= 0xFFFFFF;
        return f.pixels;
    }

private:
    // The caller owns the returned reference; the result is null if creation fails.
    IDirectDrawSurface4* Offscreen(DWORD caps) {
        IDirectDrawSurface4* s = nullptr;
        DDSURFACEDESC2 d = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, caps, kWidth, kHeight);
        dd4_->CreateSurface(&d, &s, nullptr);
        return s;
    }
    void Clear() override {
        D3DRECT all{};
        all.x2 = kWidth;
        all.y2 = kHeight;
        // Only the colour target is cleared, so the depth and stencil arguments have no effect.
        viewport_->Clear2(1, &all, D3DCLEAR_TARGET, kClear, 1, 0);
    }
    void Texture(int which) override {
        if (!which) {
            device_->SetTexture(0, nullptr);
            return;
        }
        int w, h;
        r::Format f;
        const std::vector<uint8_t> bytes = TextureBytes(which, scene_, &w, &h, &f);
        DDSURFACEDESC2 d =
            Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT, DDSCAPS_TEXTURE, DWORD(w), DWORD(h));
        d.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
        // Given explicitly, since a surface without its own format takes the display's, which
        // would not suit the alpha texels.
        d.ddpfPixelFormat = r::PixelFormatOf(f);
        IDirectDrawSurface4* s = nullptr;
        if (dd4_->CreateSurface(&d, &s, nullptr) != DD_OK) return;
        Upload(s, bytes.data(), w * r::BytesPerPixel(f), h);
        IDirect3DTexture2* t = nullptr;
        // Asks the same surface for its texture interface, which is what SetTexture() takes. Both
        // pointers are kept until the destructor releases them.
        s->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&t));
        texSurfaces_.push_back(s);
        textures_.push_back(t);
        device_->SetTexture(0, t);
    }
    void State(D3DRENDERSTATETYPE s, DWORD v) override { device_->SetRenderState(s, v); }
    void Stage(D3DTEXTURESTAGESTATETYPE s, DWORD v) override { device_->SetTextureStageState(0, s, v); }
    void Draw(D3DPRIMITIVETYPE type, D3DTLVERTEX* v, DWORD n) override {
        // n counts vertices, not primitives: 4 for a quad's strip, 2 for a line. The format tells
        // Direct3D that the vertices are already transformed and coloured.
        device_->DrawPrimitive(type, D3DFVF_TLVERTEX, v, n, D3DDP_WAIT | D3DDP_DONOTLIGHT);
    }
    void Background() override {
        // Null rectangles mean the whole surface, and the sizes match, so nothing is stretched.
        back_->Blt(nullptr, bg_, nullptr, DDBLT_WAIT, nullptr);
        front_->Blt(nullptr, back_, nullptr, DDBLT_WAIT, nullptr);
    }

    IDirectDraw* dd_ = nullptr;
    IDirectDraw4* dd4_ = nullptr;
    IDirect3D3* d3d_ = nullptr;
    IDirectDrawSurface4 *back_ = nullptr, *front_ = nullptr, *bg_ = nullptr;
    IDirect3DDevice3* device_ = nullptr;
    IDirect3DViewport3* viewport_ = nullptr;
    std::vector<IDirectDrawSurface4*> texSurfaces_;
    std::vector<IDirect3DTexture2*> textures_;
    Scene scene_ = Scene::S0;
};

}  // namespace

void EnsureMachine() {
    static bool booted = false;
    // The reset happens once per process, so later peers leave the running platform alone.
    if (booted) return;
    softdx::ResetPlatform({1024, 768, 32});
    booted = true;
}

std::unique_ptr<Peer> MakeSoftdxPeer() {
    return std::make_unique<SoftdxPeer>();
}
std::unique_ptr<Peer> MakeRasterPeer() {
    // Works without EnsureMachine(), as this peer creates no window or DirectDraw object.
    return std::make_unique<RasterPeer>();
}

}  // namespace bench
