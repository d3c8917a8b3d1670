// softdx/raster/CommandList.cpp: recording, binning by screen bounds, publishing
// rows of tiles as they fill, and drawing them on whichever thread runs.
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

CommandList::CommandList()
    : commands_(std::make_unique<Command[]>(kMaxCommands)), states_(std::make_unique<State[]>(kMaxCommands)) {
    arena_.resize(kArenaVertices);
    textures_.reserve(64);
}

CommandList::~CommandList() {
    Flush();
    // A drawing thread late to this list's job may still look at its rows.
    if (started_) WaitForThreads();
}

bool CommandList::Samples(const uint8_t* bits) const {
    return std::find(textures_.begin(), textures_.end(), bits) != textures_.end();
}

bool CommandList::Begin(const SurfaceView& target, size_t vertices) {
    if (!target.bits || target.width <= 0 || target.height <= 0) return false;
    if (!SameView(target, recording_)) {
        Flush();
        if (started_) WaitForThreads();  // no thread still looks at the old rows
        target_ = recording_ = target;
        tilesX_ = (target.width + kTileWidth - 1) / kTileWidth;
        tilesY_ = (target.height + kTileHeight - 1) / kTileHeight;
        entries_ = std::make_unique<Entry[]>(size_t(tilesY_) * kMaxCommands);
        rows_ = std::make_unique<Row[]>(size_t(tilesY_));
        counts_ = std::make_unique<RowCount[]>(size_t(tilesY_));
        plans_ = std::make_unique<RowPlans[]>(size_t(tilesY_));
        lastCache_ = nullptr;
    }
    if (commandCount_ >= kMaxCommands || stateCount_ >= kMaxCommands || arenaUsed_ + vertices > kArenaVertices) Flush();
    return true;
}

// One entry a row of tiles the bounds touch: a sprite or a glyph is one or two
// stores, a clear one per row. Each row has room for every command of the list.
inline void CommandList::Bin(uint32_t index, const Rect& r) {
    if (r.left >= r.right || r.top >= r.bottom) return;
    // Bounds lie within the target, so tile numbers are unsigned shifts.
    const unsigned tx0 = unsigned(r.left) / kTileWidth, tx1 = unsigned(r.right - 1) / kTileWidth;
    const unsigned ty0 = unsigned(r.top) / kTileHeight, ty1 = unsigned(r.bottom - 1) / kTileHeight;
    const Entry e{index, uint16_t(tx0), uint16_t(tx1)};
    Entry* row = entries_.get() + ty0 * kMaxCommands;
    for (unsigned ty = ty0; ty <= ty1; ++ty, row += kMaxCommands) row[counts_[ty].n++] = e;
}

// The recorded state for a draw: the last one while the cache's shader is
// unchanged. The check is inlined into Draw; a new state is recorded out of line,
// so that a run of draws under one state pays no call and no spill.
inline bool CommandList::Record(const DrawState& state, Format format, ShaderCache& cache) {
    const Shader* sh = cache.Resolve(state, format);
    if (!sh) return false;
    if (lastCache_ == &cache && lastSerial_ == cache.Serial()) [[likely]]
        return true;
    lastCache_ = &cache;
    lastSerial_ = cache.Serial();
    NewState(*sh, state);
    return true;
}

void CommandList::NewState(const Shader& sh, const DrawState& state) {
    State& s = states_[stateCount_++];
    s.shader = sh;
    s.cull = state.cullMode;
    s.lastPixel = state.lastPixel;
    if (sh.textured && std::find(textures_.begin(), textures_.end(), sh.tex.bits) == textures_.end())
        textures_.push_back(sh.tex.bits);
}

void CommandList::Draw(const SurfaceView& target, const DrawState& state, D3DPRIMITIVETYPE type, const D3DTLVERTEX* v,
                       size_t count, ShaderCache* cache) {
    if (!v || count == 0) return;
    ShaderCache& shaders = cache ? *cache : cache_;
    if (count > kArenaVertices) return DrawDirect(target, state, type, v, count, shaders);
    // The same target with room left is the common case: no call.
    if (!recording_.bits || !SameView(target, recording_) || commandCount_ >= kMaxCommands ||
        stateCount_ >= kMaxCommands || arenaUsed_ + count > kArenaVertices) {
        if (!Begin(target, count)) return;
    }
    if (!Record(state, target.format, shaders)) return;
    const uint32_t index = commandCount_++;
    Command& c = commands_[index];
    c.state = stateCount_ - 1;
    c.type = uint8_t(type);
    c.count = uint32_t(count);
    c.first = uint32_t(arenaUsed_);
    D3DTLVERTEX* to = arena_.data() + arenaUsed_;
    arenaUsed_ += count;
    if (count == 4) {  // a quad: a fixed copy and an unrolled box
        std::memcpy(to, v, 4 * sizeof *v);
        Bin(index, Bounds<4>(v, 4, target.width, target.height));
    } else {
        std::copy_n(v, count, to);
        Bin(index, Bounds(v, count, target.width, target.height));
    }
    if (++sincePublished_ >= kPublishEvery) Publish();
}

// Too many vertices for the arena: drawn on the threads from the caller's memory, now.
void CommandList::DrawDirect(const SurfaceView& target, const DrawState& state, D3DPRIMITIVETYPE type,
                             const D3DTLVERTEX* v, size_t count, ShaderCache& cache) {
    if (!Begin(target, 0)) return;
    Flush();
    if (!Record(state, target.format, cache)) return;
    direct_ = v;
    Command& c = commands_[commandCount_++];
    c = Command{};
    c.state = stateCount_ - 1;
    c.type = uint8_t(type);
    c.count = uint32_t(count);
    Bin(0, Bounds(v, count, target.width, target.height));
    Flush();
}

void CommandList::Fill(const SurfaceView& target, const Rect& rect, uint32_t argb) {
    if (!Begin(target, 0)) return;
    const Rect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, target.width),
                 std::min(rect.bottom, target.height)};
    if (r.left >= r.right || r.top >= r.bottom) return;
    const uint32_t index = commandCount_++;
    Command& c = commands_[index];
    c = Command{};
    c.argb = argb;
    c.rect = r;
    Bin(index, r);
    if (++sincePublished_ >= kPublishEvery) Publish();
}

// The entries recorded become drawable (their commands, states and vertices are
// written before each watermark's release), and the pool's threads are called.
void CommandList::Publish() {
    sincePublished_ = 0;
    if (SkipPixels()) return Reset();
    for (int ty = 0; ty < tilesY_; ++ty) {
        Row& row = rows_[ty];
        if (row.published.load(std::memory_order_relaxed) != counts_[ty].n)
            row.published.store(counts_[ty].n, std::memory_order_release);
    }
    if (Offer(&CommandList::Drain, this)) started_ = true;
}

// Draws the next unit of one row, held by this thread: up to kUnit entries not
// drawn yet, each quad planned once for the row, then tile by tile, so that each
// tile's pixels stay in cache while its commands run.
void CommandList::DrawRow(unsigned ty) {
    Row& row = rows_[ty];
    const uint32_t from = row.drawn.load(std::memory_order_relaxed);
    const uint32_t to = std::min(row.published.load(std::memory_order_acquire), from + uint32_t(kUnit));
    if (from >= to) return;
    const Entry* entries = entries_.get() + ty * kMaxCommands;
    const D3DTLVERTEX* vertices = direct_ ? direct_ : arena_.data();
    QuadPlan* plans = plans_[ty].plan;
    unsigned lo = unsigned(tilesX_), hi = 0;
    uint64_t fast = 0;
    for (uint32_t i = from; i < to; ++i) {
        lo = std::min<unsigned>(lo, entries[i].first);
        hi = std::max<unsigned>(hi, entries[i].last);
        const Command& c = commands_[entries[i].command];
        if (c.type != 0 && IsQuad(D3DPRIMITIVETYPE(c.type), c.count)) {
            const State& s = states_[c.state];
            plans[i - from] = PlanQuad(target_, s.shader, D3DPRIMITIVETYPE(c.type), vertices + c.first, s.cull);
            fast += plans[i - from].verdict == QuadPlan::Verdict::Fast;
        }
    }
    CountFastDraws(fast);
    ChunkData chunk;
    const int y = int(ty) * kTileHeight, bottom = std::min(y + kTileHeight, target_.height);
    for (unsigned tx = lo; tx <= hi; ++tx) {
        const int x = int(tx) * kTileWidth;
        const Rect clip{x, y, std::min(x + kTileWidth, target_.width), bottom};
        for (uint32_t i = from; i < to; ++i) {
            if (tx < entries[i].first || tx > entries[i].last) continue;
            const Command& c = commands_[entries[i].command];
            if (c.type == 0) {
                const Rect r{std::max(c.rect.left, clip.left), std::max(c.rect.top, clip.top),
                             std::min(c.rect.right, clip.right), std::min(c.rect.bottom, clip.bottom)};
                if (r.left < r.right && r.top < r.bottom) raster::Fill(target_, r, c.argb);
                continue;
            }
            const State& s = states_[c.state];
            const D3DPRIMITIVETYPE type = D3DPRIMITIVETYPE(c.type);
            DrawCommand(target_, s.shader, s.cull, s.lastPixel, type, vertices + c.first, c.count,
                        IsQuad(type, c.count) ? &plans[i - from] : nullptr, clip, chunk);
        }
    }
    row.drawn.store(to, std::memory_order_release);
}

bool CommandList::DrawSome(int thread, int threads) {
    bool any = false;
    const unsigned n = unsigned(tilesY_);
    // Own rows (those numbered thread mod threads) first, then everyone's.
    for (int pass = 0; pass < 2; ++pass) {
        for (unsigned ty = pass == 0 ? unsigned(thread) : 0; ty < n; ty += pass == 0 ? unsigned(threads) : 1) {
            Row& row = rows_[ty];
            if (row.drawn.load(std::memory_order_relaxed) >= row.published.load(std::memory_order_relaxed)) continue;
            if (row.busy.load(std::memory_order_relaxed) || row.busy.exchange(1, std::memory_order_acquire)) continue;
            DrawRow(ty);
            row.busy.store(0, std::memory_order_release);
            any = true;
        }
    }
    return any;
}

// A drawing thread's job: rows with work, until none is left; the next
// publication calls it back.
void CommandList::Drain(void* context, int thread) {
    auto* list = static_cast<CommandList*>(context);
    const int threads = std::max(ThreadCount(), 1);
    while (list->DrawSome(thread % threads, threads)) {}
}

void CommandList::Reset() {
    // Each row is taken as a drawing thread would take it, so that none is drawing
    // from it while it is emptied.
    for (int ty = 0; ty < tilesY_; ++ty) {
        Row& row = rows_[ty];
        while (row.busy.exchange(1, std::memory_order_acquire)) Pause();
        row.published.store(0, std::memory_order_relaxed);
        row.drawn.store(0, std::memory_order_relaxed);
        counts_[ty].n = 0;
        row.busy.store(0, std::memory_order_release);
    }
    commandCount_ = stateCount_ = sincePublished_ = 0;
    arenaUsed_ = 0;
    direct_ = nullptr;
    textures_.clear();
    lastCache_ = nullptr;
}

void CommandList::Flush() {
    if (commandCount_ == 0) return;
    if (SkipPixels()) return Reset();
    for (int ty = 0; ty < tilesY_; ++ty) rows_[ty].published.store(counts_[ty].n, std::memory_order_release);
    sincePublished_ = 0;
    // The caller draws what no thread has taken, then waits for the rows others
    // hold (each at most one unit).
    std::chrono::steady_clock::time_point waiting{};
    for (;;) {
        DrawSome(0, 1);
        bool done = true;
        for (int ty = 0; ty < tilesY_ && done; ++ty) {
            const Row& row = rows_[ty];
            done = row.drawn.load(std::memory_order_acquire) >= counts_[ty].n &&
                   row.busy.load(std::memory_order_acquire) == 0;
        }
        if (done) break;
        if (waiting == std::chrono::steady_clock::time_point{}) waiting = std::chrono::steady_clock::now();
        Pause();
    }
    if (waiting != std::chrono::steady_clock::time_point{}) NoteWait(std::chrono::steady_clock::now() - waiting);
    Reset();
}

void CommandList::Discard() {
    Reset();
}

}  // namespace softdx::raster
