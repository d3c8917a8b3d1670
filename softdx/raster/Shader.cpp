// softdx/raster/Shader.cpp: resolving a draw's state into its pipeline, and the
// scalar kernels of that pipeline (texel fetch, texture stage 0, blending). The
// SIMD kernels in SimdKernels.cpp compute exactly the same values.
#include "raster/Shader.h"

#include <algorithm>

#include "raster/Kernels.h"
#include "raster/Texel.h"

namespace softdx::raster {

namespace {

// ---- texel fetch ----------------------------------------------------------------
template <Format F>
void FetchPoint(const TextureInfo& tex, const int32_t* s, const int32_t* t, uint32_t* out, int n) {
    // The coordinates must already be wrapped, because nothing here checks a range: t = 700 reads
    // row 2, and a negative value would read before the texture. The row is widened before the
    // multiplication so that the byte offset is computed at pointer width.
    for (int i = 0; i < n; ++i) out[i] = DecodeTexel<F>(tex.bits + ptrdiff_t(t[i] >> 8) * tex.pitch, s[i] >> 8);
}

// Blends four texels channel by channel with weights fx and fy in 0..127 out of 128. The two
// passes scale by 128 * 128 = 16384, so adding 8192 before the shift by 14 rounds to nearest: 0
// and 255 at fx = 64, fy = 0 give (16320 * 128 + 8192) >> 14 = 128. The largest sum, 255 * 16384 +
// 8192, fits easily in 32 bits.
inline uint32_t Lerp2D(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t fx, uint32_t fy) {
    uint32_t r = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        uint32_t a = (t00 >> sh) & 255, b = (t10 >> sh) & 255, c = (t01 >> sh) & 255, d = (t11 >> sh) & 255;
        uint32_t top = a * (128 - fx) + b * fx, bottom = c * (128 - fx) + d * fx;
        r |= ((top * (128 - fy) + bottom * fy + 8192) >> 14) << sh;
    }
    return r;
}

template <Format F>
void FetchBilinear(const TextureInfo& tex, const int32_t* s, const int32_t* t, uint32_t* out, int n) {
    const int32_t spanS = tex.width << 8, spanT = tex.height << 8;
    for (int i = 0; i < n; ++i) {
        // Texel centres lie at 128 within each 256, so taking off half a texel makes the whole
        // part name the left or upper neighbour. In a texture 4 wide, s = 0 becomes -128, then 896
        // after adding the span: x0 = 3, x1 = 0, weight 64, an even mix across the wrapped edge.
        // One addition is enough because s and t come in wrapped.
        int32_t sb = s[i] - 128, tb = t[i] - 128;
        if (sb < 0) sb += spanS;
        if (tb < 0) tb += spanT;
        const int x0 = sb >> 8, y0 = tb >> 8;
        // The second neighbour wraps by a compare, which works for sizes that are not powers of
        // two. In a texture one texel wide both neighbours are texel 0.
        const int x1 = x0 + 1 == tex.width ? 0 : x0 + 1, y1 = y0 + 1 == tex.height ? 0 : y0 + 1;
        const uint8_t* r0 = tex.bits + ptrdiff_t(y0) * tex.pitch;
        const uint8_t* r1 = tex.bits + ptrdiff_t(y1) * tex.pitch;
        out[i] = Lerp2D(DecodeTexel<F>(r0, x0), DecodeTexel<F>(r0, x1), DecodeTexel<F>(r1, x0), DecodeTexel<F>(r1, x1),
                        uint32_t(sb & 255) >> 1, uint32_t(tb & 255) >> 1);
    }
}

// Turns the run-time format into a template argument once per draw, so that the chosen loop
// decodes texels without testing the format.
FetchFn ChooseFetch(Format f, bool bilinear) {
    FetchFn fn = nullptr;
    DispatchFormat(f, [&](auto fc) {
        constexpr Format F = decltype(fc)::value;
        fn = bilinear ? &FetchBilinear<F> : &FetchPoint<F>;
    });
    return fn;
}

// ---- texture stage 0 ---------------------------------------------------------------
template <StageOp Op>
inline uint32_t OpChannel(uint32_t x, uint32_t y) {
    if constexpr (Op == StageOp::Select1) return x;
    else if constexpr (Op == StageOp::Modulate) return Mul255(x, y);
    else if constexpr (Op == StageOp::Modulate2x) return std::min<uint32_t>(255, (2 * x * y + 127) / 255);
    else if constexpr (Op == StageOp::Modulate4x) return std::min<uint32_t>(255, (4 * x * y + 127) / 255);
    else if constexpr (Op == StageOp::Add) return std::min<uint32_t>(255, x + y);
    else {  // AddSigned: arg1 + arg2 - 0.5, with 0.5 taken as 128 as hardware does
        // The sum must become signed before 128 is taken off, or dark inputs would wrap to huge
        // values: 50 + 50 gives -28, which clamps to 0, and 255 + 255 gives 382, which clamps to
        // 255.
        int v = int(x + y) - 128;
        return uint32_t(std::clamp(v, 0, 255));
    }
}

// A stage argument bound to its data for one chunk. Stride 1 walks an array and stride 0 rereads
// one value, so constant and varying inputs share a loop. With both modifiers set, 0x80FF0000
// becomes 0x80808080 and then 0x7F7F7F7F.
struct ArgRef {
    const uint32_t* p;
    int stride;
    bool replicate;
    uint32_t complement;
    uint32_t at(int i) const {
        uint32_t v = p[i * stride];
        if (replicate) v = (v >> 24) * 0x01010101u;
        return v ^ complement;
    }
};

// Starts from diffuse, which the default case keeps. For TFACTOR the result points into the
// CombineArgs itself, so it must not outlive it.
ArgRef Resolve(const StageArg& a, const CombineArgs& in) {
    ArgRef r{in.diffuse, in.diffuseStride, a.alphaReplicate, a.complement ? 0xFFFFFFFFu : 0u};
    switch (a.source) {
    case D3DTA_TEXTURE:
        r.p = in.tex;
        r.stride = 1;
        break;
    case D3DTA_TFACTOR:
        r.p = &in.tfactor;
        r.stride = 0;
        break;
    case D3DTA_SPECULAR:
        r.p = in.specular;
        r.stride = in.specularStride;
        break;
    default: break;
    }
    return r;
}

// Runs colour and alpha as two separate operations and packs the results: the alpha byte of the
// colour arguments is dropped, and the alpha arguments contribute only their top byte. This is the
// path for whatever RunCombine has no shortcut for.
template <StageOp C, StageOp A>
void CombineGeneric(const Shader& sh, const CombineArgs& in, uint32_t* out, int n) {
    const ArgRef c1 = Resolve(sh.color.arg1, in), c2 = Resolve(sh.color.arg2, in);
    const ArgRef a1 = Resolve(sh.alpha.arg1, in), a2 = Resolve(sh.alpha.arg2, in);
    for (int i = 0; i < n; ++i) {
        // Select1 never reads its second argument; the test is on a template constant, so it costs
        // nothing per pixel.
        const uint32_t x = c1.at(i), y = C == StageOp::Select1 ? 0 : c2.at(i);
        const uint32_t ax = a1.at(i) >> 24, ay = A == StageOp::Select1 ? 0 : a2.at(i) >> 24;
        out[i] = OpChannel<A>(ax, ay) << 24 | OpChannel<C>((x >> 16) & 255, (y >> 16) & 255) << 16 |
                 OpChannel<C>((x >> 8) & 255, (y >> 8) & 255) << 8 | OpChannel<C>(x & 255, y & 255);
    }
}

// Together with PickCombine this maps a pair of run-time operations to one of 36 instantiations of
// CombineGeneric. The return after the switch covers values outside the enum. A new StageOp needs
// a case in both functions and a branch in OpChannel.
template <StageOp C>
CombineFn PickAlpha(StageOp a) {
    switch (a) {
    case StageOp::Select1: return &CombineGeneric<C, StageOp::Select1>;
    case StageOp::Modulate: return &CombineGeneric<C, StageOp::Modulate>;
    case StageOp::Modulate2x: return &CombineGeneric<C, StageOp::Modulate2x>;
    case StageOp::Modulate4x: return &CombineGeneric<C, StageOp::Modulate4x>;
    case StageOp::Add: return &CombineGeneric<C, StageOp::Add>;
    case StageOp::AddSigned: return &CombineGeneric<C, StageOp::AddSigned>;
    }
    return &CombineGeneric<C, StageOp::Select1>;
}

CombineFn PickCombine(StageOp c, StageOp a) {
    switch (c) {
    case StageOp::Select1: return PickAlpha<StageOp::Select1>(a);
    case StageOp::Modulate: return PickAlpha<StageOp::Modulate>(a);
    case StageOp::Modulate2x: return PickAlpha<StageOp::Modulate2x>(a);
    case StageOp::Modulate4x: return PickAlpha<StageOp::Modulate4x>(a);
    case StageOp::Add: return PickAlpha<StageOp::Add>(a);
    case StageOp::AddSigned: return PickAlpha<StageOp::AddSigned>(a);
    }
    return PickAlpha<StageOp::Select1>(a);
}

// The second argument counts only if the operation reads it, so a leftover TEXTURE there does not
// force texel fetches.
bool ReadsTexture(const StageChannel& ch) {
    return ch.arg1.source == D3DTA_TEXTURE || (ch.op != StageOp::Select1 && ch.arg2.source == D3DTA_TEXTURE);
}

StageArg ToArg(DWORD v) {
    StageArg a;
    DWORD s = v & D3DTA_SELECTMASK;
    // Selectors above SPECULAR fall back to diffuse as well, so Resolve meets only the four
    // sources it handles. The modifier bits are read from the original value and survive the
    // replacement.
    if (s == D3DTA_CURRENT || s > D3DTA_SPECULAR) s = D3DTA_DIFFUSE;  // stage 0: CURRENT is the diffuse colour
    a.source = uint8_t(s);
    a.complement = (v & D3DTA_COMPLEMENT) != 0;
    a.alphaReplicate = (v & D3DTA_ALPHAREPLICATE) != 0;
    return a;
}

// Unknown operations draw as SELECTARG1(CURRENT): the diffuse colour.
StageChannel ToChannel(DWORD op, DWORD arg1, DWORD arg2) {
    StageChannel ch;
    ch.arg1 = ToArg(arg1);
    ch.arg2 = ToArg(arg2);
    switch (op) {
    case D3DTOP_SELECTARG1: ch.op = StageOp::Select1; break;
    case D3DTOP_SELECTARG2:
        ch.op = StageOp::Select1;
        // Moving the second argument into the first leaves a single select operation for all later
        // code to handle.
        ch.arg1 = ch.arg2;
        break;
    case D3DTOP_MODULATE: ch.op = StageOp::Modulate; break;
    case D3DTOP_MODULATE2X: ch.op = StageOp::Modulate2x; break;
    case D3DTOP_MODULATE4X: ch.op = StageOp::Modulate4x; break;
    case D3DTOP_ADD: ch.op = StageOp::Add; break;
    case D3DTOP_ADDSIGNED: ch.op = StageOp::AddSigned; break;
    default:
        ch.op = StageOp::Select1;
        ch.arg1 = StageArg{};
        break;
    }
    // Clears the unread argument to plain diffuse. Code that lists the sources in use must
    // therefore test the operation first, or it would find a diffuse read that never happens.
    if (ch.op == StageOp::Select1) ch.arg2 = StageArg{};
    return ch;
}

bool Plain(const StageArg& a) {
    return !a.complement && !a.alphaReplicate;
}
// Sources that can be one value for a whole primitive. Diffuse may still vary between vertices,
// which is known only per primitive, so RunCombine checks that again.
bool IsConstSource(const StageArg& a) {
    return Plain(a) && (a.source == D3DTA_DIFFUSE || a.source == D3DTA_TFACTOR);
}

// Recognises the stage setups that have a shortcut in RunCombine. Each early return without a
// match leaves the kind at Other, which is correct for any stage, only slower. It relies on the
// channels being final and on textured telling whether either of them reads the texture.
void Classify(Shader& sh) {
    const StageChannel& c = sh.color;
    const StageChannel& a = sh.alpha;
    auto isTex = [](const StageArg& x) { return Plain(x) && x.source == D3DTA_TEXTURE; };
    sh.kind = Shader::Combine::Other;
    if (!sh.textured) {
        if (c.op == StageOp::Select1 && a.op == StageOp::Select1 && IsConstSource(c.arg1) && IsConstSource(a.arg1))
            sh.kind = Shader::Combine::Constant;
        return;
    }
    if (c.op == StageOp::Select1 && isTex(c.arg1) && a.op == StageOp::Select1 && isTex(a.arg1)) {
        sh.kind = Shader::Combine::Texture;
        return;
    }
    // Tint: colour = texture x K, alpha = texture alpha, texture x K or K.
    if (c.op != StageOp::Modulate) return;
    StageArg k;
    // Multiplication commutes, so the texture may be either argument. MODULATE(TEXTURE, DIFFUSE)
    // with alpha SELECTARG1(TEXTURE) gives K = diffuse and alpha from the texture.
    if (isTex(c.arg1) && IsConstSource(c.arg2)) k = c.arg2;
    else if (isTex(c.arg2) && IsConstSource(c.arg1)) k = c.arg1;
    else return;
    sh.tintSource = k.source;
    if (a.op == StageOp::Select1 && isTex(a.arg1)) sh.tintAlpha = Shader::TintAlpha::Texture;
    else if (a.op == StageOp::Select1 && IsConstSource(a.arg1) && a.arg1.source == k.source)
        sh.tintAlpha = Shader::TintAlpha::Constant;
    else if (a.op == StageOp::Modulate && ((isTex(a.arg1) && IsConstSource(a.arg2) && a.arg2.source == k.source) ||
                                           (isTex(a.arg2) && IsConstSource(a.arg1) && a.arg1.source == k.source)))
        sh.tintAlpha = Shader::TintAlpha::Modulate;
    else return;
    sh.kind = Shader::Combine::Tint;
}

BlendFactor ToFactor(DWORD v, bool src) {
    switch (v) {
    case D3DBLEND_ZERO: return BlendFactor::Zero;
    case D3DBLEND_ONE: return BlendFactor::One;
    case D3DBLEND_SRCALPHA: return BlendFactor::SrcAlpha;
    case D3DBLEND_INVSRCALPHA: return BlendFactor::InvSrcAlpha;
    case D3DBLEND_SRCCOLOR: return BlendFactor::SrcColor;
    case D3DBLEND_INVSRCCOLOR: return BlendFactor::InvSrcColor;
    case D3DBLEND_DESTALPHA: return BlendFactor::DestAlpha;
    case D3DBLEND_INVDESTALPHA: return BlendFactor::InvDestAlpha;
    case D3DBLEND_DESTCOLOR: return BlendFactor::DestColor;
    case D3DBLEND_INVDESTCOLOR: return BlendFactor::InvDestColor;
    case D3DBLEND_SRCALPHASAT: return BlendFactor::SrcAlphaSat;
    default: return src ? BlendFactor::One : BlendFactor::Zero;  // unknown values act as the defaults
    }
}

}  // namespace

// Texture addressing is WRAP, the device default and all a 2D host uses; CLAMP,
// MIRROR and BORDER are not implemented and draw as WRAP.
bool MakeShader(const DrawState& st, Format target, Shader* out) {
    if (target == Format::P8) return false;
    Shader sh;
    sh.target = target;
    const SurfaceView* t = st.texture;
    // A palettized, empty or oversized texture counts as no texture. The size limit keeps wrapped
    // coordinates within 65536 * 256 = 2^24, well inside int32_t.
    sh.textured = t && t->bits && t->format != Format::P8 && t->width > 0 && t->height > 0 && t->width <= (1 << 16) &&
                  t->height <= (1 << 16);
    if (sh.textured) {
        // A power of two has a single bit set, so 64 & 63 is 0 while 96 & 95 is 64. Zero would
        // pass this test too, but the size check above has excluded it.
        sh.tex = {t->bits,   t->pitch,  t->width,
                  t->height, t->format, (t->width & (t->width - 1)) == 0 && (t->height & (t->height - 1)) == 0};
    }
    // A DISABLE colour operation ends the cascade before stage 0: the output is CURRENT
    // (the diffuse colour), alpha included.
    if (st.colorOp == D3DTOP_DISABLE) {
        sh.color = ToChannel(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE);
        sh.alpha = sh.color;
    } else {
        sh.color = ToChannel(st.colorOp, st.colorArg1, st.colorArg2);
        sh.alpha = st.alphaOp == D3DTOP_DISABLE ? ToChannel(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE)
                                                : ToChannel(st.alphaOp, st.alphaArg1, st.alphaArg2);
    }
    // No usable texture: an operation that reads it becomes SELECTARG1(CURRENT), per channel.
    const StageChannel current = ToChannel(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE);
    if (!sh.textured) {
        if (ReadsTexture(sh.color)) sh.color = current;
        if (ReadsTexture(sh.alpha)) sh.alpha = current;
    }
    // Must follow the substitution above: a texture that is bound but read by neither channel ends
    // up as untextured, and no fetch function is chosen for it.
    sh.textured = sh.textured && (ReadsTexture(sh.color) || ReadsTexture(sh.alpha));
    sh.bilinearMag = st.magFilter == D3DTFG_LINEAR;
    sh.bilinearMin = st.minFilter == D3DTFN_LINEAR;
    if (sh.textured) {
        sh.fetchMag = ChooseFetch(sh.tex.format, sh.bilinearMag);
        sh.fetchMin = ChooseFetch(sh.tex.format, sh.bilinearMin);
        // The gather kernels are offered only where wrapping is a mask and each row starts a whole
        // number of 32-bit texels after the last. Otherwise both pointers stay null and fetchMag
        // and fetchMin remain.
        if (sh.tex.pow2 && sh.tex.format == Format::A8R8G8B8 && sh.tex.pitch % 4 == 0) {
            sh.gather = Simd().gather8888;
            sh.gatherBilinear = Simd().gatherBilinear8888;
        }
    }
    auto uses = [&](uint8_t src) {
        auto in = [&](const StageChannel& ch) {
            return ch.arg1.source == src || (ch.op != StageOp::Select1 && ch.arg2.source == src);
        };
        return in(sh.color) || in(sh.alpha);
    };
    sh.usesDiffuse = uses(D3DTA_DIFFUSE);
    sh.specularAdd = st.specularEnable;
    // The specular addition after the stage needs the interpolated colour even when neither
    // channel names SPECULAR as an argument.
    sh.usesSpecular = uses(D3DTA_SPECULAR) || sh.specularAdd;
    sh.tfactor = st.textureFactor;
    sh.flat = st.shadeMode == D3DSHADE_FLAT;
    sh.combine = PickCombine(sh.color.op, sh.alpha.op);
    Classify(sh);

    // Disabled blending is expressed as ONE and ZERO, plain replacement, so drawing always goes
    // through a blend function. The factors left in the state are ignored then.
    BlendFactor sf = BlendFactor::One, df = BlendFactor::Zero;
    if (st.alphaBlendEnable) {
        sf = ToFactor(st.srcBlend, true);
        df = ToFactor(st.destBlend, false);
    }
    sh.srcFactor = sf;
    sh.destFactor = df;
    sh.blend = ChooseBlend(target, sf, df);
    // The result is written only on success; on failure the caller's Shader keeps its old
    // contents.
    if (!sh.blend) return false;
    *out = sh;
    return true;
}

namespace {
// Whether two states draw alike, the texture aside: by the device's number for
// them, else field by field.
bool SameState(const DrawState& a, const DrawState& b) {
    // Zero means unnumbered, so two zeros prove nothing and the fields decide. A field added to
    // DrawState that affects drawing must join the comparison below, or the cache would return a
    // stale shader.
    if (a.version != 0 && a.version == b.version) return true;
    return a.cullMode == b.cullMode && a.shadeMode == b.shadeMode && a.alphaBlendEnable == b.alphaBlendEnable &&
           a.srcBlend == b.srcBlend && a.destBlend == b.destBlend && a.lastPixel == b.lastPixel &&
           a.specularEnable == b.specularEnable && a.textureFactor == b.textureFactor && a.colorOp == b.colorOp &&
           a.colorArg1 == b.colorArg1 && a.colorArg2 == b.colorArg2 && a.alphaOp == b.alphaOp &&
           a.alphaArg1 == b.alphaArg1 && a.alphaArg2 == b.alphaArg2 && a.addressU == b.addressU &&
           a.addressV == b.addressV && a.magFilter == b.magFilter && a.minFilter == b.minFilter;
}
}  // namespace

// Tries the cheapest answer first: the same shader, then the same shader on new texels, then a
// full rebuild. The serial moves only in the last two cases.
const Shader* ShaderCache::Miss(const DrawState& state, Format target) {
    const SurfaceView* t = state.texture;
    if (valid_ && target == target_ && SameState(state, state_)) {
        // The fields match under a different number, so the new number is adopted and the next
        // draw with it passes the inline test in Resolve.
        state_.version = state.version;
        if (SameView(t, hasTexture_ ? &texture_ : nullptr)) return &shader_;
        // Everything MakeShader reads of a texture but its memory is the same: the
        // shader stays, reading the new texels.
        if (t && hasTexture_ && t->bits && texture_.bits && t->pitch == texture_.pitch && t->width == texture_.width &&
            t->height == texture_.height && t->format == texture_.format) {
            // A null pointer here means that MakeShader rejected the texture, for example as P8.
            // With the same format and shape the new one would be rejected too, so it stays null.
            if (shader_.tex.bits) shader_.tex.bits = t->bits;
            texture_.bits = t->bits;
            ++serial_;
            return &shader_;
        }
    }
    ++serial_;
    // After a failure the cache holds nothing valid, so the next call cannot match and resolves
    // afresh.
    valid_ = MakeShader(state, target, &shader_);
    if (!valid_) return nullptr;
    state_ = state;
    // The view is kept by value in texture_, with hasTexture_ telling an absent view from one
    // whose memory is null. The cache thus never holds on to the caller's pointer.
    state_.texture = nullptr;
    target_ = target;
    hasTexture_ = t != nullptr;
    if (t) texture_ = *t;
    return &shader_;
}

// Expects n to be at most kChunk, the size of the arrays. Shortcuts run where the inputs are
// constant over the primitive; the rest goes to the combine function picked by MakeShader.
void RunCombine(const Shader& sh, ChunkData& c, const PixelConstants& k, int n) {
    uint32_t kTint = sh.tintSource == D3DTA_TFACTOR ? sh.tfactor : k.diffuse;
    const bool tintConst = sh.tintSource == D3DTA_TFACTOR || !k.diffuseVaries;
    switch (sh.kind) {
    case Shader::Combine::Texture: std::copy_n(c.tex, n, c.src); break;
    case Shader::Combine::Tint:
        // A diffuse colour that varies has no single K to multiply by, so the tint falls back to
        // the per-pixel path.
        if (!tintConst) goto generic;
        if (TintIsIdentity(sh, kTint)) std::copy_n(c.tex, n, c.src);
        else TintKernel(sh.tintAlpha, c.tex, kTint, c.src, n);
        break;
    case Shader::Combine::Constant: {
        // Constant describes the sources, not their values: with a varying diffuse the fill is
        // right only if both channels take TFACTOR. Colour from 0x80FF8040 and alpha from
        // 0x40000000 fill with 0x40FF8040.
        if (!k.diffuseVaries || (sh.color.arg1.source == D3DTA_TFACTOR && sh.alpha.arg1.source == D3DTA_TFACTOR)) {
            const uint32_t cc = sh.color.arg1.source == D3DTA_TFACTOR ? sh.tfactor : k.diffuse;
            const uint32_t ca = sh.alpha.arg1.source == D3DTA_TFACTOR ? sh.tfactor : k.diffuse;
            std::fill_n(c.src, n, (cc & 0x00FFFFFFu) | (ca & 0xFF000000u));
            break;
        }
        goto generic;
    }
    case Shader::Combine::Other:
    generic : {
        // Constant colours are passed as a pointer to one value with stride 0, so the arrays in
        // the chunk need not be filled for them.
        CombineArgs in{c.tex,
                       k.diffuseVaries ? c.diffuse : &k.diffuse,
                       k.diffuseVaries ? 1 : 0,
                       k.specularVaries ? c.specular : &k.specular,
                       k.specularVaries ? 1 : 0,
                       sh.tfactor};
        sh.combine(sh, in, c.src, n);
        break;
    }
    }
    // Comes after the switch so that it applies to every kind, shortcuts included. Each channel
    // saturates and alpha is kept: 0x80C81000 plus 0x00640000 gives 0x80FF1000, as 200 + 100 stops
    // at 255.
    if (sh.specularAdd) {
        for (int i = 0; i < n; ++i) {
            const uint32_t s = c.src[i], p = k.specularVaries ? c.specular[i] : k.specular;
            uint32_t r = std::min<uint32_t>(255, ((s >> 16) & 255) + ((p >> 16) & 255));
            uint32_t g = std::min<uint32_t>(255, ((s >> 8) & 255) + ((p >> 8) & 255));
            uint32_t b = std::min<uint32_t>(255, (s & 255) + (p & 255));
            c.src[i] = (s & 0xFF000000u) | r << 16 | g << 8 | b;
        }
    }
}

}  // namespace softdx::raster
