// softdx/raster/Shader.h: the per-pixel pipeline every path shares. A draw's state
// is resolved once into a Shader: which texels to fetch and how, how texture stage
// 0 combines its arguments, and how the result blends into the target. Each step
// is a function chosen per draw and run over a chunk of pixels, so no loop switches
// on a format or an operation, and the fast paths reuse the very same arithmetic.
//
// Fixed-point conventions (one rounding everywhere):
// - texel coordinates are in 1/256 texel, s = floor(u * W * 256 + 0.5), wrapped into
//   [0, 256 W). A pixel centre that lands on a texel edge (within 1/512 texel) thus
//   always picks the texel to the right/below, never the one before it.
// - point sampling takes texel s >> 8; bilinear takes s - 128, its texel (>> 8) and the
//   next one, weighted with the top 7 bits of the fraction.
// - channels are bytes; products round as round(a * b / 255).
#pragma once

#include <cstdint>

#include "raster/Raster.h"

namespace softdx::raster {

inline constexpr int kChunk = 256;  // pixels per pipeline pass

struct TextureInfo {
    const uint8_t* bits = nullptr;
    int pitch = 0, width = 0, height = 0;
    Format format = Format::A8R8G8B8;
    bool pow2 = false;  // width and height are powers of two: wrapping is a mask
};

// Inputs of one chunk of pixels. Arrays are filled only where the shader needs them.
struct ChunkData {
    int32_t s[kChunk], t[kChunk];  // texel coordinates (1/256 texel), wrapped
    uint32_t tex[kChunk];          // fetched texels, 0xAARRGGBB
    uint32_t diffuse[kChunk];      // interpolated diffuse when it varies
    uint32_t specular[kChunk];     // interpolated specular when it varies and is used
    uint32_t src[kChunk];          // the stage's output, what gets blended
};

using FetchFn = void (*)(const TextureInfo& tex, const int32_t* s, const int32_t* t, uint32_t* out, int n);
// Point-samples n pixels whose 40.24 coordinates start at (qs, qt) and step by
// (dqs, dqt): texel s = (q >> 24) wrapped, exactly as the coordinate arrays would give.
using GatherFn = void (*)(const TextureInfo& tex, int64_t qs, int64_t dqs, int64_t qt, int64_t dqt, uint32_t* out,
                          int n);
// diffuse/specular: arrays, or one value when the stride is 0
struct CombineArgs {
    const uint32_t* tex;
    const uint32_t* diffuse;
    int diffuseStride;
    const uint32_t* specular;
    int specularStride;
    uint32_t tfactor;
};
struct Shader;
using CombineFn = void (*)(const Shader& sh, const CombineArgs& in, uint32_t* out, int n);
// Blends n source pixels into row[x .. x+n).
using BlendFn = void (*)(uint8_t* row, int x, const uint32_t* src, int n);

// One argument of the stage, resolved: source (D3DTA_DIFFUSE, TEXTURE, TFACTOR or
// SPECULAR; CURRENT is DIFFUSE at stage 0) and its modifiers.
struct StageArg {
    uint8_t source = D3DTA_DIFFUSE;
    bool complement = false;
    bool alphaReplicate = false;
};
enum class StageOp : uint8_t { Select1, Modulate, Modulate2x, Modulate4x, Add, AddSigned };
struct StageChannel {
    StageOp op = StageOp::Select1;
    StageArg arg1, arg2;
};

enum class BlendFactor : uint8_t {
    Zero,
    One,
    SrcAlpha,
    InvSrcAlpha,  // the four a 2D host uses; each has its own kernels
    SrcColor,
    InvSrcColor,
    DestAlpha,
    InvDestAlpha,
    DestColor,
    InvDestColor,
    SrcAlphaSat
};

struct Shader {
    bool textured = false;  // some operation reads the texture
    TextureInfo tex;
    bool bilinearMag = false, bilinearMin = false;
    FetchFn fetchMag = nullptr, fetchMin = nullptr;
    GatherFn gather = nullptr;          // for point sampling of power-of-two A8R8G8B8 textures
    GatherFn gatherBilinear = nullptr;  // and for bilinear sampling of them
    StageChannel color, alpha;
    bool usesDiffuse = false, usesSpecular = false;
    bool specularAdd = false;  // SPECULARENABLE: add specular rgb after the stage
    uint32_t tfactor = 0xFFFFFFFF;
    CombineFn combine = nullptr;
    BlendFn blend = nullptr;
    BlendFactor srcFactor = BlendFactor::One, destFactor = BlendFactor::Zero;
    bool flat = false;
    Format target = Format::X8R8G8B8;
    // What the stage computes, as the fast kernels see it. Tint: colour = texture x K
    // with K = tintSource (diffuse or TFACTOR); alpha from the texture, texture x K, or K.
    enum class Combine : uint8_t { Texture, Tint, Constant, Other } kind = Combine::Other;
    enum class TintAlpha : uint8_t { Texture, Modulate, Constant } tintAlpha = TintAlpha::Texture;
    uint8_t tintSource = D3DTA_DIFFUSE;
};

// Texture x white is the texture itself (x * 255 / 255 is exact): no work.
inline bool TintIsIdentity(const Shader& sh, uint32_t k) {
    return k == 0xFFFFFFFFu && sh.tintAlpha != Shader::TintAlpha::Constant;
}

// Source over an X8R8G8B8 target (SRCALPHA, INVSRCALPHA): the blend the fused
// kernels do.
inline bool SourceOverX8(const Shader& sh) {
    return sh.target == Format::X8R8G8B8 && sh.srcFactor == BlendFactor::SrcAlpha &&
           sh.destFactor == BlendFactor::InvSrcAlpha;
}

// The colour a constant stage (kind Constant) gives with this diffuse colour: the
// value RunCombine gives.
inline uint32_t ConstantColour(const Shader& sh, uint32_t diffuse) {
    const uint32_t cc = sh.color.arg1.source == D3DTA_TFACTOR ? sh.tfactor : diffuse;
    const uint32_t ca = sh.alpha.arg1.source == D3DTA_TFACTOR ? sh.tfactor : diffuse;
    return (cc & 0x00FFFFFFu) | (ca & 0xFF000000u);
}

// Per-primitive values: diffuse and specular when constant over it.
struct PixelConstants {
    bool diffuseVaries = false, specularVaries = false;
    uint32_t diffuse = 0xFFFFFFFF, specular = 0;
};

// Resolves the state for a target format; false if nothing can be drawn (P8 target).
bool MakeShader(const DrawState& state, Format target, Shader* out);

// The one shader cache: the shader of the last state resolved, kept while draws
// come under the same state, texture view and target format. Hosts draw runs of
// primitives under one state (sprites, glyphs of one colour), and a new texture of
// the same format and shape (the next picture tile) only swaps the texels the
// shader reads. A device keeps one for its draws, at once or recorded.
class ShaderCache {
public:
    // The shader for a state on a target format; null when nothing can be drawn.
    // Valid until the next call. Inline: a run of draws under one numbered state
    // costs a few compares.
    const Shader* Resolve(const DrawState& state, Format target) {
        if (valid_ && state.version != 0 && state.version == state_.version && target == target_ &&
            SameView(state.texture, hasTexture_ ? &texture_ : nullptr)) [[likely]]
            return &shader_;
        return Miss(state, target);
    }
    // Changes whenever the shader Resolve gives changes (the texture swapped
    // included), so that a recording can tell a new state by one compare.
    uint64_t Serial() const { return serial_; }

private:
    const Shader* Miss(const DrawState& state, Format target);
    bool valid_ = false;
    DrawState state_;
    SurfaceView texture_;
    bool hasTexture_ = false;
    Format target_ = Format::X8R8G8B8;
    Shader shader_;
    uint64_t serial_ = 0;
};

// Runs the stage on a chunk: c.tex must hold the texels if the shader is textured,
// c.diffuse / c.specular the interpolated colours where they vary. Writes c.src.
void RunCombine(const Shader& sh, ChunkData& c, const PixelConstants& k, int n);

}  // namespace softdx::raster
