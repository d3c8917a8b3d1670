// softdx/raster/CommandList.h: a render target's recorded work. Draws and fills
// become small commands (the resolved state shared by consecutive draws under one
// state, the vertices copied into a bounded arena, the texture by reference),
// binned into every screen tile their bounds touch. Flush draws the tiles on the
// drawing threads, each tile running its commands in the order they were made,
// clipped to the tile; the pixels are those of drawing each call at once.
//
// The owner flushes before anything reads the target or changes what a pending
// command reads (see Samples). Storage grows to its bounds once and is reused:
// a warm list allocates nothing, and a full one flushes itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "raster/Shader.h"

namespace softdx::raster {

inline constexpr int kTileSize = 64;               // pixels a side; measured (32 and 128 were slower)
inline constexpr size_t kArenaVertices = 1 << 16;  // 2 MB of vertices
inline constexpr size_t kMaxCommands = 1 << 15;
inline constexpr size_t kMaxBinEntries = 1 << 20;

class CommandList {
public:
    CommandList();
    bool Empty() const { return commands_.empty(); }
    // What DrawPrimitive and Fill would draw into target, recorded.
    void Draw(const SurfaceView& target, const DrawState& state, D3DPRIMITIVETYPE type, const D3DTLVERTEX* v,
              size_t count);
    void Fill(const SurfaceView& target, const Rect& rect, uint32_t argb);
    // Whether a pending command samples texels at bits (a texture's memory).
    bool Samples(const uint8_t* bits) const;
    // Draws everything recorded (nothing under SkipPixels) and empties the list.
    void Flush();
    void Discard();

private:
    struct State {
        Shader shader;
        DWORD cull;
        bool lastPixel;
    };
    struct Command {
        uint32_t state;  // for draws
        uint32_t first, count;  // vertices in the arena, or in `direct` for a draw too big for it
        uint8_t type;           // D3DPRIMITIVETYPE, or 0 for a fill
        uint32_t argb;          // fills
        Rect rect;              // fills: the rectangle, clipped to the target
    };
    bool Begin(const SurfaceView& target, size_t vertices);  // false: nothing can be recorded
    void Bin(const Rect& bounds);
    static void RunTiles(void* self);
    void RunTile(uint32_t tile) const;

    SurfaceView target_{};
    int tilesX_ = 0, tilesY_ = 0;
    std::vector<State> states_;
    std::vector<Command> commands_;
    std::vector<D3DTLVERTEX> arena_;
    size_t arenaUsed_ = 0;
    const D3DTLVERTEX* direct_ = nullptr;  // the caller's vertices of a draw flushed before it returns
    std::vector<std::vector<uint32_t>> bins_;
    size_t binEntries_ = 0;
    std::vector<uint32_t> work_;        // tiles with commands, for the threads to take
    std::vector<const uint8_t*> textures_;
    // The last recorded state, to tell whether the next draw shares it.
    DrawState lastState_{};
    SurfaceView lastTexture_{};
    bool haveLast_ = false;
    std::atomic<uint32_t> cursor_{0};  // the next entry of work_ to take
};

}  // namespace softdx::raster
