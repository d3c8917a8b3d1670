// softdx/raster/CommandList.cpp: recording, binning by screen bounds, and drawing
// the tiles on the pool, one batch in flight while the next records.
#include "raster/CommandList.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "raster/ThreadPool.h"

namespace softdx::raster {

namespace {
bool SameTarget(const SurfaceView& a, const SurfaceView& b) {
    return a.bits == b.bits && a.pitch == b.pitch && a.width == b.width && a.height == b.height &&
           a.format == b.format;
}

// Pixels a primitive may touch: its vertices' box, one pixel wider on every side
// (vertices snap to 1/256 pixel; points and line ends round to a neighbour), within
// the target; the whole target when a coordinate is not finite.
Rect Bounds(const D3DTLVERTEX* v, size_t count, int width, int height) {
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
    for (size_t i = 0; i < commands.size(); ++i) planned[i].store(0, std::memory_order_relaxed);
    for (auto& bin : bins) bin.clear();
    binEntries = 0;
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
        b.plans.resize(kMaxCommands);
        b.planned = std::make_unique<std::atomic<uint8_t>[]>(kMaxCommands);
    }
}

CommandList::~CommandList() { Finish(); }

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
    if (!SameTarget(target, target_)) {
        Flush();
        target_ = target;
        tilesX_ = (target.width + kTileWidth - 1) / kTileWidth;
        tilesY_ = (target.height + kTileHeight - 1) / kTileHeight;
        for (Batch& b : batches_) {
            b.bins.resize(size_t(tilesX_) * size_t(tilesY_));
            for (auto& bin : b.bins) bin.reserve(64);
            for (auto& w : b.work) w.reserve(b.bins.size());
        }
        haveLast_ = false;
    }
    Batch& b = batches_[current_];
    if (b.commands.size() + 1 > kMaxCommands || b.arenaUsed + vertices > kArenaVertices ||
        b.binEntries + b.bins.size() > kMaxBinEntries || b.commands.size() >= kHandOverCommands)
        HandOver();
    return true;
}

void CommandList::Bin(Batch& b, const Rect& r) {
    if (r.left >= r.right || r.top >= r.bottom) return;
    const uint32_t index = uint32_t(b.commands.size() - 1);
    // Bounds lie within the target, so tile numbers are unsigned shifts; the bins
    // of a row are walked by pointer.
    const unsigned tx0 = unsigned(r.left) / kTileWidth, tx1 = unsigned(r.right - 1) / kTileWidth;
    const unsigned ty0 = unsigned(r.top) / kTileHeight, ty1 = unsigned(r.bottom - 1) / kTileHeight;
    const size_t stride = size_t(tilesX_);
    std::vector<uint32_t>* row = b.bins.data() + ty0 * stride;
    for (unsigned ty = ty0; ty <= ty1; ++ty, row += stride)
        for (unsigned tx = tx0; tx <= tx1; ++tx) row[tx].push_back(index);
    b.binEntries += size_t(tx1 - tx0 + 1) * size_t(ty1 - ty0 + 1);
}

void CommandList::Draw(const SurfaceView& target, const DrawState& state, D3DPRIMITIVETYPE type,
                       const D3DTLVERTEX* v, size_t count) {
    if (!v || count == 0 || !Begin(target, count <= kArenaVertices ? count : 0)) return;
    Batch* b = &batches_[current_];
    if (!haveLast_ || !SameDrawState(state, lastState_)) {
        const Shader* sh = ResolveShader(state, target.format);
        if (!sh) return;
        lastState_ = state;
        if (state.texture) {
            lastTexture_ = *state.texture;
            lastState_.texture = &lastTexture_;
        }
        haveLast_ = true;
        b->states.push_back({*sh, state.cullMode, state.lastPixel});
        if (sh->textured && std::find(b->textures.begin(), b->textures.end(), sh->tex.bits) == b->textures.end())
            b->textures.push_back(sh->tex.bits);
    }
    Command c{};
    c.state = uint32_t(b->states.size() - 1);
    c.type = uint8_t(type);
    c.count = uint32_t(count);
    if (count <= kArenaVertices) {
        c.first = uint32_t(b->arenaUsed);
        std::copy_n(v, count, b->arena.data() + b->arenaUsed);
        b->arenaUsed += count;
        b->commands.push_back(c);
        Bin(*b, Bounds(v, count, target.width, target.height));
        return;
    }
    // Too many vertices for the arena: drawn on the threads from the caller's memory, now.
    const State s = b->states.back();
    Flush();
    b = &batches_[current_];
    b->direct = v;
    b->states.push_back(s);
    c.state = 0;
    c.first = 0;
    b->commands.push_back(c);
    Bin(*b, Bounds(v, count, target.width, target.height));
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
    Bin(b, r);
}

void CommandList::RunTile(const Batch& b, uint32_t tile) const {
    const int tx = int(tile % uint32_t(tilesX_)), ty = int(tile / uint32_t(tilesX_));
    const Rect clip{tx * kTileWidth, ty * kTileHeight, std::min((tx + 1) * kTileWidth, target_.width),
                    std::min((ty + 1) * kTileHeight, target_.height)};
    const D3DTLVERTEX* vertices = b.direct ? b.direct : b.arena.data();
    for (uint32_t index : b.bins[tile]) {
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
        if (c.count == 4 && (type == D3DPT_TRIANGLESTRIP || type == D3DPT_TRIANGLEFAN) && FastPathsOn()) {
            // The selector is asked once per quad, not once per tile it touches.
            std::atomic<uint8_t>& planned = b.planned[index];
            QuadPlan local;
            const QuadPlan* plan = &b.plans[index];
            uint8_t seen = planned.load(std::memory_order_acquire);
            if (seen != 2) {
                local = PlanQuad(target_, s.shader, type, v, s.cull);
                plan = &local;
                if (seen == 0 && planned.compare_exchange_strong(seen, 1, std::memory_order_acq_rel)) {
                    b.plans[index] = local;  // only this thread writes it, before it is published
                    planned.store(2, std::memory_order_release);
                }
            }
            if (plan->verdict == QuadPlan::Verdict::Empty) continue;
            if (plan->verdict == QuadPlan::Verdict::Fast) {
                ChunkData chunk;
                RunQuad(plan->kernel, target_, s.shader, plan->q, plan->m, clip, chunk);
                CountFastDraw();
                continue;
            }
            DrawResolved(target_, s.shader, s.cull, s.lastPixel, type, v, c.count, clip, false);
            continue;
        }
        DrawResolved(target_, s.shader, s.cull, s.lastPixel, type, v, c.count, clip);
    }
}

void CommandList::RunShare(Batch& b, int share) {
    const std::vector<uint32_t>& work = b.work[share];
    const uint32_t n = uint32_t(work.size());
    for (uint32_t i; (i = b.cursors[share].next.fetch_add(1, std::memory_order_relaxed)) < n;)
        b.list->RunTile(b, work[i]);
}

// Thread 0 (the caller) draws its own share only when it hands a batch over and goes
// on recording; every other thread, and the caller in Flush, then helps the others.
void CommandList::RunTiles(void* batch, int thread) {
    auto* b = static_cast<Batch*>(batch);
    RunShare(*b, thread);
    if (thread == 0 && b->list->drawing_) return;
    for (int k = 1; k < b->shares; ++k) RunShare(*b, (thread + k) % b->shares);
}

void CommandList::Prepare(Batch& b) {
    b.shares = std::min(ThreadCount(), kMaxShares);
    for (int i = 0; i < b.shares; ++i) {
        b.work[i].clear();
        b.cursors[i].next.store(0, std::memory_order_relaxed);
    }
    for (uint32_t t = 0; t < b.bins.size(); ++t)
        if (!b.bins[t].empty()) b.work[(t / uint32_t(tilesX_)) % uint32_t(b.shares)].push_back(t);
}

void CommandList::Finish() {
    if (!drawing_) return;
    WaitForThreads();
    drawing_ = false;
    batches_[1 - current_].Clear();
}

void CommandList::HandOver() {
    Finish();
    haveLast_ = false;  // states are kept per batch
    Batch& b = batches_[current_];
    if (b.commands.empty()) return;
    if (SkipPixels()) {
        b.Clear();
        return;
    }
    Prepare(b);
    if (!StartOnThreads(&CommandList::RunTiles, &b)) return Flush();  // no pool: drawn here and now
    drawing_ = true;
    RunTiles(&b, 0);  // the caller's share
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
    haveLast_ = false;
}

void CommandList::Discard() {
    Finish();
    batches_[current_].Clear();
    haveLast_ = false;
}

}  // namespace softdx::raster
