// softdx/raster/CommandList.cpp: recording, binning by screen bounds, and drawing
// the tiles on the pool.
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
// (points and line ends round to a neighbour), within the target; the whole target
// when a coordinate is not finite.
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

CommandList::CommandList() {
    arena_.resize(kArenaVertices);
    commands_.reserve(kMaxCommands);
    states_.reserve(256);
    textures_.reserve(64);
}

bool CommandList::Samples(const uint8_t* bits) const {
    return !Empty() && std::find(textures_.begin(), textures_.end(), bits) != textures_.end();
}

bool CommandList::Begin(const SurfaceView& target, size_t vertices) {
    if (!target.bits || target.width <= 0 || target.height <= 0) return false;
    if (!SameTarget(target, target_)) {
        Flush();
        target_ = target;
        tilesX_ = (target.width + kTileSize - 1) / kTileSize;
        tilesY_ = (target.height + kTileSize - 1) / kTileSize;
        bins_.resize(size_t(tilesX_) * size_t(tilesY_));
        for (auto& bin : bins_) bin.reserve(64);
        work_.reserve(bins_.size());
        haveLast_ = false;
    }
    // Full: draw what is there and start again.
    if (commands_.size() + 1 > kMaxCommands || arenaUsed_ + vertices > kArenaVertices ||
        binEntries_ + bins_.size() > kMaxBinEntries)
        Flush();
    return true;
}

void CommandList::Bin(const Rect& b) {
    if (b.left >= b.right || b.top >= b.bottom) return;
    const uint32_t index = uint32_t(commands_.size() - 1);
    const int tx0 = b.left / kTileSize, tx1 = (b.right - 1) / kTileSize;
    const int ty0 = b.top / kTileSize, ty1 = (b.bottom - 1) / kTileSize;
    for (int ty = ty0; ty <= ty1; ++ty)
        for (int tx = tx0; tx <= tx1; ++tx) bins_[size_t(ty) * tilesX_ + tx].push_back(index);
    binEntries_ += size_t(tx1 - tx0 + 1) * size_t(ty1 - ty0 + 1);
}

void CommandList::Draw(const SurfaceView& target, const DrawState& state, D3DPRIMITIVETYPE type,
                       const D3DTLVERTEX* v, size_t count) {
    if (!v || count == 0 || !Begin(target, count <= kArenaVertices ? count : 0)) return;
    if (!haveLast_ || !SameDrawState(state, lastState_)) {
        const Shader* sh = ResolveShader(state, target.format);
        if (!sh) return;
        lastState_ = state;
        if (state.texture) {
            lastTexture_ = *state.texture;
            lastState_.texture = &lastTexture_;
        }
        haveLast_ = true;
        states_.push_back({*sh, state.cullMode, state.lastPixel});
        if (sh->textured && std::find(textures_.begin(), textures_.end(), sh->tex.bits) == textures_.end())
            textures_.push_back(sh->tex.bits);
    }
    Command c{};
    c.state = uint32_t(states_.size() - 1);
    c.type = uint8_t(type);
    c.count = uint32_t(count);
    if (count <= kArenaVertices) {
        c.first = uint32_t(arenaUsed_);
        std::copy_n(v, count, arena_.data() + arenaUsed_);
        arenaUsed_ += count;
        commands_.push_back(c);
        Bin(Bounds(v, count, target.width, target.height));
        return;
    }
    // Too many vertices for the arena: drawn on the threads from the caller's memory, now.
    const State state0 = states_.back();
    Flush();
    c.first = 0;
    direct_ = v;
    states_.push_back(state0);
    c.state = 0;
    commands_.push_back(c);
    Bin(Bounds(v, count, target.width, target.height));
    Flush();
}

void CommandList::Fill(const SurfaceView& target, const Rect& rect, uint32_t argb) {
    if (!Begin(target, 0)) return;
    const Rect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, target.width),
                 std::min(rect.bottom, target.height)};
    if (r.left >= r.right || r.top >= r.bottom) return;
    Command c{};
    c.type = 0;
    c.argb = argb;
    c.rect = r;
    commands_.push_back(c);
    Bin(r);
}

void CommandList::RunTile(uint32_t tile) const {
    const int tx = int(tile % uint32_t(tilesX_)), ty = int(tile / uint32_t(tilesX_));
    const Rect clip{tx * kTileSize, ty * kTileSize, std::min((tx + 1) * kTileSize, target_.width),
                    std::min((ty + 1) * kTileSize, target_.height)};
    const D3DTLVERTEX* vertices = direct_ ? direct_ : arena_.data();
    for (uint32_t index : bins_[tile]) {
        const Command& c = commands_[index];
        if (c.type == 0) {
            const Rect r{std::max(c.rect.left, clip.left), std::max(c.rect.top, clip.top),
                         std::min(c.rect.right, clip.right), std::min(c.rect.bottom, clip.bottom)};
            if (r.left < r.right && r.top < r.bottom) raster::Fill(target_, r, c.argb);
            continue;
        }
        const State& s = states_[c.state];
        DrawResolved(target_, s.shader, s.cull, s.lastPixel, D3DPRIMITIVETYPE(c.type), vertices + c.first, c.count,
                     clip);
    }
}

void CommandList::RunTiles(void* self) {
    auto* list = static_cast<CommandList*>(self);
    const uint32_t n = uint32_t(list->work_.size());
    for (uint32_t i; (i = list->cursor_.fetch_add(1, std::memory_order_relaxed)) < n;) list->RunTile(list->work_[i]);
}

void CommandList::Flush() {
    if (!commands_.empty() && !SkipPixels()) {
        work_.clear();
        for (uint32_t t = 0; t < bins_.size(); ++t)
            if (!bins_[t].empty()) work_.push_back(t);
        cursor_.store(0, std::memory_order_relaxed);
        // A few commands are not worth waking the pool for; the pixels are the same.
        if (commands_.size() < 4 || work_.size() < 2) RunTiles(this);
        else RunOnAllThreads(&CommandList::RunTiles, this);
    }
    Discard();
}

void CommandList::Discard() {
    for (auto& bin : bins_) bin.clear();
    binEntries_ = 0;
    commands_.clear();
    states_.clear();
    textures_.clear();
    arenaUsed_ = 0;
    direct_ = nullptr;
    haveLast_ = false;
}

}  // namespace softdx::raster
