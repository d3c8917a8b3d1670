// softdx/raster/CommandList.cpp: recording, binning by screen bounds, and drawing
// the tiles on the pool, one batch in flight while the next records.
#include "raster/CommandList.h"

#include <algorithm>
#include <cmath>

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
    float x0 = v[0].sx, x1 = v[0].sx, y0 = v[0].sy, y1 = v[0].sy;
    for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(v[i].sx) || !std::isfinite(v[i].sy)) return {0, 0, width, height};
        x0 = std::min(x0, v[i].sx);
        x1 = std::max(x1, v[i].sx);
        y0 = std::min(y0, v[i].sy);
        y1 = std::max(y1, v[i].sy);
    }
    auto clamp = [](float f, int hi) { return int(std::clamp(f, -2.0f, float(hi) + 2)); };
    return {std::max(clamp(std::floor(x0), width) - 1, 0), std::max(clamp(std::floor(y0), height) - 1, 0),
            std::min(clamp(std::ceil(x1), width) + 2, width), std::min(clamp(std::ceil(y1), height) + 2, height)};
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
    const int tx0 = r.left / kTileWidth, tx1 = (r.right - 1) / kTileWidth;
    const int ty0 = r.top / kTileHeight, ty1 = (r.bottom - 1) / kTileHeight;
    for (int ty = ty0; ty <= ty1; ++ty)
        for (int tx = tx0; tx <= tx1; ++tx) b.bins[size_t(ty) * tilesX_ + tx].push_back(index);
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
