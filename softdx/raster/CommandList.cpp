// softdx/raster/CommandList.cpp: recording, binning by screen bounds, and drawing
// the tiles on the pool, one batch in flight while the next records.
#include "raster/CommandList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "raster/ThreadPool.h"

namespace softdx::raster {

namespace {

// Pixels a primitive may touch: its vertices' box, one pixel wider on every side
// (vertices snap to 1/256 pixel; points and line ends round to a neighbour), within
// the target; the whole target when a coordinate is not finite. N, when not 0, is
// the count known at compile time (a quad's four: one unrolled run).
template <size_t N = 0>
[[gnu::always_inline]] inline Rect Bounds(const D3DTLVERTEX* v, size_t count, int width, int height) {
    if constexpr (N != 0) count = N;
#if defined(__SSE2__)
    // (sx, sy) as one pair: both coordinates' sums, minima and maxima at once.
    auto pair = [](const D3DTLVERTEX& p) {
        return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p.sx)));
    };
    const __m128 zero = _mm_setzero_ps();
    __m128 lo = pair(v[0]), hi = lo, sum = zero;  // sum stays 0 while every coordinate is finite
    for (size_t i = 0; i < count; ++i) {
        const __m128 p = pair(v[i]);
        sum = _mm_add_ps(sum, _mm_mul_ps(p, zero));  // x * 0 is NaN for NaN and infinity
        lo = _mm_min_ps(lo, p);
        hi = _mm_max_ps(hi, p);
    }
    if (_mm_movemask_ps(_mm_cmpneq_ps(sum, zero)) & 3) return {0, 0, width, height};
    // Clamped to [-2, size + 2], then floor of the minima and ceil of the maxima by
    // truncation and a compare (a true compare is -1), both coordinates at once.
    const __m128 margin = _mm_set1_ps(-2.0f), limit = _mm_setr_ps(float(width) + 2, float(height) + 2, 0, 0);
    lo = _mm_min_ps(_mm_max_ps(lo, margin), limit);
    hi = _mm_min_ps(_mm_max_ps(hi, margin), limit);
    const __m128i tlo = _mm_cvttps_epi32(lo), thi = _mm_cvttps_epi32(hi);
    const __m128i floors = _mm_add_epi32(tlo, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(tlo), lo)));
    const __m128i ceils = _mm_sub_epi32(thi, _mm_castps_si128(_mm_cmplt_ps(_mm_cvtepi32_ps(thi), hi)));
    const int fx = _mm_cvtsi128_si32(floors), fy = _mm_cvtsi128_si32(_mm_shuffle_epi32(floors, 1));
    const int cx = _mm_cvtsi128_si32(ceils), cy = _mm_cvtsi128_si32(_mm_shuffle_epi32(ceils, 1));
    return {std::max(fx - 1, 0), std::max(fy - 1, 0), std::min(cx + 2, width), std::min(cy + 2, height)};
#else
    float x0 = v[0].sx, x1 = v[0].sx, y0 = v[0].sy, y1 = v[0].sy;
    float sum = 0;  // stays 0 while every coordinate is finite: x * 0 is NaN for NaN and infinity
    for (size_t i = 0; i < count; ++i) {
        const float x = v[i].sx, y = v[i].sy;
        sum += x * 0.0f + y * 0.0f;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    if (sum != 0) return {0, 0, width, height};
    // Clamped to [-2, size + 2] first, so that floor and ceil are a truncation and a
    // compare (floor and clamp to whole bounds commute).
    auto floorIn = [](float f, int hi) {
        f = std::clamp(f, -2.0f, float(hi) + 2);
        const int t = int(f);
        return t - (float(t) > f);
    };
    auto ceilIn = [](float f, int hi) {
        f = std::clamp(f, -2.0f, float(hi) + 2);
        const int t = int(f);
        return t + (float(t) < f);
    };
    return {std::max(floorIn(x0, width) - 1, 0), std::max(floorIn(y0, height) - 1, 0),
            std::min(ceilIn(x1, width) + 2, width), std::min(ceilIn(y1, height) + 2, height)};
#endif
}
}  // namespace

void CommandList::Batch::Clear() {
    std::fill(rowCount.begin(), rowCount.end(), 0u);
    std::fill(columns.begin(), columns.end(), uint64_t(0));
    commands.clear();
    states.clear();
    textures.clear();
    arenaUsed = 0;
    direct = nullptr;
}

CommandList::CommandList() {
    for (Batch& b : batches_) {
        b.list = this;
        b.arena.resize(kArenaVertices);
        b.commands.reserve(kMaxCommands);
        b.states.reserve(256);
        b.textures.reserve(64);
    }
}

CommandList::~CommandList() {
    Finish();
}

bool CommandList::Samples(const uint8_t* bits) const {
    for (int i = 0; i < 2; ++i) {
        const Batch& b = batches_[i];
        if (i != current_ && !drawing_) continue;
        if (std::find(b.textures.begin(), b.textures.end(), bits) != b.textures.end()) return true;
    }
    return false;
}

bool CommandList::Begin(const SurfaceView& target, size_t vertices) {
    if (!target.bits || target.width <= 0 || target.height <= 0) return false;
    if (!SameView(target, target_)) {
        Flush();
        target_ = target;
        tilesX_ = (target.width + kTileWidth - 1) / kTileWidth;
        tilesY_ = (target.height + kTileHeight - 1) / kTileHeight;
        for (Batch& b : batches_) {
            b.rowEntries.resize(size_t(tilesY_) * kMaxCommands);
            b.rowCount.assign(size_t(tilesY_), 0);
            b.columns.assign(size_t(tilesY_), 0);
            for (auto& w : b.work) w.reserve(size_t(tilesX_) * size_t(tilesY_));
        }
        lastCache_ = nullptr;
    }
    Batch& b = batches_[current_];
    if (b.commands.size() >= kHandOverCommands || b.arenaUsed + vertices > kArenaVertices) HandOver();
    return true;
}

// One entry a row of tiles the bounds touch: a sprite or a glyph is one or two
// stores, a clear one per row. Each row has room for every command of a batch.
inline void CommandList::Bin(Batch& b, uint32_t index, const Rect& r) const {
    if (r.left >= r.right || r.top >= r.bottom) return;
    // Bounds lie within the target, so tile numbers are unsigned shifts.
    const unsigned tx0 = unsigned(r.left) / kTileWidth, tx1 = unsigned(r.right - 1) / kTileWidth;
    const unsigned ty0 = unsigned(r.top) / kTileHeight, ty1 = unsigned(r.bottom - 1) / kTileHeight;
    // Bits tx0 .. tx1 (2 << 63 wraps to 0, which leaves bits tx0 .. 63).
    const uint64_t mask = (uint64_t(2) << std::min(tx1, 63u)) - (uint64_t(1) << std::min(tx0, 63u));
    const Batch::Entry e{index, uint16_t(tx0), uint16_t(tx1)};
    Batch::Entry* row = b.rowEntries.data() + ty0 * kMaxCommands;
    for (unsigned ty = ty0; ty <= ty1; ++ty, row += kMaxCommands) {
        row[b.rowCount[ty]++] = e;
        b.columns[ty] |= mask;
    }
}

// The recorded state for a draw: the last one while the cache's shader is
// unchanged. The check is inlined into Draw; a new state is recorded out of line,
// so that a run of draws under one state pays no call and no spill.
inline const CommandList::State* CommandList::Record(Batch& b, const DrawState& state, Format format,
                                                     ShaderCache& cache) {
    const Shader* sh = cache.Resolve(state, format);
    if (!sh) return nullptr;
    if (lastCache_ == &cache && lastSerial_ == cache.Serial()) [[likely]]
        return &b.states.back();
    lastCache_ = &cache;
    lastSerial_ = cache.Serial();
    return NewState(b, *sh, state);
}

const CommandList::State* CommandList::NewState(Batch& b, const Shader& sh, const DrawState& state) {
    b.states.push_back({sh, state.cullMode, state.lastPixel});
    if (sh.textured && std::find(b.textures.begin(), b.textures.end(), sh.tex.bits) == b.textures.end())
        b.textures.push_back(sh.tex.bits);
    return &b.states.back();
}

void CommandList::Draw(const SurfaceView& target, const DrawState& state, D3DPRIMITIVETYPE type, const D3DTLVERTEX* v,
                       size_t count, ShaderCache* cache) {
    if (!v || count == 0) return;
    ShaderCache& shaders = cache ? *cache : cache_;
    if (count > kArenaVertices) return DrawDirect(target, state, type, v, count, shaders);
    Batch* b = &batches_[current_];
    // The same target with room left is the common case: no call.
    if (!target_.bits || !SameView(target, target_) || b->commands.size() >= kHandOverCommands ||
        b->arenaUsed + count > kArenaVertices) {
        if (!Begin(target, count)) return;
        b = &batches_[current_];
    }
    if (!Record(*b, state, target.format, shaders)) return;
    const uint32_t index = uint32_t(b->commands.size());
    Command& c = b->commands.emplace_back();
    c.state = uint32_t(b->states.size() - 1);
    c.type = uint8_t(type);
    c.count = uint32_t(count);
    c.first = uint32_t(b->arenaUsed);
    D3DTLVERTEX* to = b->arena.data() + b->arenaUsed;
    b->arenaUsed += count;
    if (count == 4) {  // a quad: a fixed copy and an unrolled box
        std::memcpy(to, v, 4 * sizeof *v);
        Bin(*b, index, Bounds<4>(v, 4, target.width, target.height));
    } else {
        std::copy_n(v, count, to);
        Bin(*b, index, Bounds(v, count, target.width, target.height));
    }
}

// Too many vertices for the arena: drawn on the threads from the caller's memory, now.
void CommandList::DrawDirect(const SurfaceView& target, const DrawState& state, D3DPRIMITIVETYPE type,
                             const D3DTLVERTEX* v, size_t count, ShaderCache& cache) {
    if (!Begin(target, 0)) return;
    const State* s = Record(batches_[current_], state, target.format, cache);
    if (!s) return;
    const State kept = *s;
    Flush();
    Batch& b = batches_[current_];
    b.direct = v;
    b.states.push_back(kept);
    Command c{};
    c.type = uint8_t(type);
    c.count = uint32_t(count);
    b.commands.push_back(c);
    Bin(b, 0, Bounds(v, count, target.width, target.height));
    Flush();
}

void CommandList::Fill(const SurfaceView& target, const Rect& rect, uint32_t argb) {
    if (!Begin(target, 0)) return;
    const Rect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, target.width),
                 std::min(rect.bottom, target.height)};
    if (r.left >= r.right || r.top >= r.bottom) return;
    Batch& b = batches_[current_];
    Command c{};
    c.type = 0;
    c.argb = argb;
    c.rect = r;
    b.commands.push_back(c);
    Bin(b, uint32_t(b.commands.size() - 1), r);
}

void CommandList::RunTile(const Batch& b, uint32_t tile) const {
    const unsigned tx = tile % unsigned(tilesX_), ty = tile / unsigned(tilesX_);
    const int x = int(tx) * kTileWidth, y = int(ty) * kTileHeight;
    const Rect clip{x, y, std::min(x + kTileWidth, target_.width), std::min(y + kTileHeight, target_.height)};
    const D3DTLVERTEX* vertices = b.direct ? b.direct : b.arena.data();
    ChunkData chunk;
    const Batch::Entry* row = b.rowEntries.data() + ty * kMaxCommands;
    for (uint32_t i = 0, n = b.rowCount[ty]; i < n; ++i) {
        if (tx < row[i].first || tx > row[i].last) continue;
        const uint32_t index = row[i].command;
        const Command& c = b.commands[index];
        if (c.type == 0) {
            const Rect r{std::max(c.rect.left, clip.left), std::max(c.rect.top, clip.top),
                         std::min(c.rect.right, clip.right), std::min(c.rect.bottom, clip.bottom)};
            if (r.left < r.right && r.top < r.bottom) raster::Fill(target_, r, c.argb);
            continue;
        }
        const State& s = b.states[c.state];
        const D3DPRIMITIVETYPE type = D3DPRIMITIVETYPE(c.type);
        const D3DTLVERTEX* v = vertices + c.first;
        // A quad is planned by the thread that draws it, in each tile it touches: the
        // recording thread, which the frame waits on, does no more than record.
        QuadPlan plan;
        if (IsQuad(type, c.count)) plan = PlanQuad(target_, s.shader, type, v, s.cull);
        DrawCommand(target_, s.shader, s.cull, s.lastPixel, type, v, c.count, IsQuad(type, c.count) ? &plan : nullptr,
                    clip, chunk);
    }
}

void CommandList::RunShare(Batch& b, int share) {
    const std::vector<uint32_t>& work = b.work[share];
    const uint32_t n = uint32_t(work.size());
    for (uint32_t i; (i = b.cursors[share].next.fetch_add(1, std::memory_order_relaxed)) < n;)
        b.list->RunTile(b, work[i]);
}

// Each thread draws its own share, then helps with the others'.
void CommandList::RunTiles(void* batch, int thread) {
    auto* b = static_cast<Batch*>(batch);
    RunShare(*b, thread);
    for (int k = 1; k < b->shares; ++k) RunShare(*b, (thread + k) % b->shares);
}

void CommandList::Prepare(Batch& b) {
    b.shares = std::min(ThreadCount(), kMaxShares);
    for (int i = 0; i < b.shares; ++i) {
        b.work[i].clear();
        b.cursors[i].next.store(0, std::memory_order_relaxed);
    }
    for (unsigned ty = 0; ty < unsigned(tilesY_); ++ty) {
        if (b.rowCount[ty] == 0) continue;
        std::vector<uint32_t>& work = b.work[ty % unsigned(b.shares)];
        for (unsigned tx = 0; tx < unsigned(tilesX_); ++tx)
            if ((b.columns[ty] >> std::min(tx, 63u)) & 1) work.push_back(ty * unsigned(tilesX_) + tx);
    }
}

// The caller, which records while the pool draws, takes what tiles are left
// rather than wait idle: nothing when the pool kept up, a share when it did not.
void CommandList::Finish() {
    if (!drawing_) return;
    Batch& b = batches_[1 - current_];
    for (int k = 0; k < b.shares; ++k) RunShare(b, k);
    WaitForThreads();
    drawing_ = false;
    batches_[1 - current_].Clear();
}

void CommandList::HandOver() {
    Finish();
    lastCache_ = nullptr;  // states are kept per batch
    Batch& b = batches_[current_];
    if (b.commands.empty()) return;
    if (SkipPixels()) {
        b.Clear();
        return;
    }
    Prepare(b);
    if (!StartOnThreads(&CommandList::RunTiles, &b)) return Flush();  // no pool: drawn here and now
    drawing_ = true;
    current_ = 1 - current_;
}

void CommandList::Flush() {
    Finish();
    Batch& b = batches_[current_];
    if (!b.commands.empty() && !SkipPixels()) {
        Prepare(b);
        // A few commands (the glyphs drawn between two glyph-cache uploads, say) are
        // drawn sooner by the caller alone than by waking the pool; same pixels.
        if (b.commands.size() < kAloneCommands) {
            for (int i = 0; i < b.shares; ++i) RunShare(b, i);
        } else {
            RunOnAllThreads(&CommandList::RunTiles, &b);
        }
    }
    b.Clear();
    lastCache_ = nullptr;
}

void CommandList::Discard() {
    Finish();
    batches_[current_].Clear();
    lastCache_ = nullptr;
}

}  // namespace softdx::raster
