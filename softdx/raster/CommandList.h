// softdx/raster/CommandList.h: a render target's recorded work. Draws and fills
// become small commands (the resolved state shared by consecutive draws under one
// state, the vertices copied into a bounded arena, the texture by reference),
// binned by the rows of screen tiles their bounds touch (one entry a row, naming
// the row's first and last tile it touches). The drawing threads draw the
// tiles, each tile running its commands in the order they were made, clipped to
// the tile; the pixels are those of drawing each call at once.
//
// Each thread draws the same rows of tiles every time (a fixed share, whole rows so
// that no two threads write into one cache line), so a tile's pixels stay in one
// core's cache from batch to batch and frame to frame; a thread done with its
// share takes tiles left in the others' (a thread the system put aside holds no
// one up). A tile is taken once per batch, and a batch is finished before the next
// starts, so each tile runs its commands in order.
//
// Two batches take turns: a full one is drawn by the pool while the caller goes on
// recording into the other, so the caller's own work per draw overlaps the
// drawing; the caller draws only the tiles the pool has not taken when the next
// batch is full (its recording is what the frame waits on). Flush draws
// everything and returns when it is done.
// The owner flushes before anything reads the target or changes what a pending
// command reads (see Samples). Storage grows to its bounds once and is reused: a
// warm list allocates nothing, and a full batch is handed to the pool.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "raster/Draw.h"

namespace softdx::raster {

// Pixels. Measured on 2000 sprites of 32 x 32 at 800 x 600: 128 x 32 beat 64 x 64,
// 32 x 32, 128 x 128 and 256 x 16 at 1, 2 and 8 threads (fewer pieces per sprite
// than small tiles, more rows to share out than tall ones).
inline constexpr int kTileWidth = 128, kTileHeight = 32;
inline constexpr size_t kArenaVertices = 1 << 15;  // 1 MB of vertices a batch
// A batch this big goes to the pool while the next records (384 and 1536 measured
// no better); no batch holds more, so a row of tiles holds at most this many entries.
inline constexpr size_t kHandOverCommands = 1024;
inline constexpr size_t kMaxCommands = kHandOverCommands;  // a batch
inline constexpr size_t kAloneCommands = 64;               // a flush of fewer is drawn by the caller alone
inline constexpr int kMaxShares = 64;                      // ThreadCount() at most

class CommandList {
public:
    CommandList();
    ~CommandList();
    CommandList(const CommandList&) = delete;
    CommandList& operator=(const CommandList&) = delete;
    bool Empty() const { return !drawing_ && batches_[current_].commands.empty(); }
    // What DrawPrimitive and Fill would draw into target, recorded. The state is
    // resolved by cache (a device's, shared with its draws at once), or by the
    // list's own when none is given.
    void Draw(const SurfaceView& target, const DrawState& state, D3DPRIMITIVETYPE type, const D3DTLVERTEX* v,
              size_t count, ShaderCache* cache = nullptr);
    void Fill(const SurfaceView& target, const Rect& rect, uint32_t argb);
    // Whether a pending command samples texels at bits (a texture's memory).
    bool Samples(const uint8_t* bits) const;
    // Draws everything recorded (nothing under SkipPixels) and empties the list.
    void Flush();
    // Drops what is recorded (after the batch being drawn, if any, is finished).
    void Discard();

private:
    struct State {
        Shader shader;
        DWORD cull;
        bool lastPixel;
    };
    struct Command {
        uint32_t state;         // for draws
        uint32_t first, count;  // vertices in the arena, or in `direct` for a draw too big for it
        uint8_t type;           // D3DPRIMITIVETYPE, or 0 for a fill
        uint32_t argb;          // fills
        Rect rect;              // fills: the rectangle, clipped to the target
    };
    struct Batch {
        const CommandList* list = nullptr;
        std::vector<State> states;
        std::vector<Command> commands;
        std::vector<D3DTLVERTEX> arena;
        size_t arenaUsed = 0;
        const D3DTLVERTEX* direct = nullptr;  // the caller's vertices of a draw drawn before it returns
        // A row of tiles' entries: rowEntries[row * kMaxCommands + i] for i below
        // rowCount[row]; columns[row] has bit tx set (63 for 63 and beyond) if a
        // command touches tile tx of the row.
        struct Entry {
            uint32_t command;
            uint16_t first, last;  // the tiles of the row it touches
        };
        std::vector<Entry> rowEntries;
        std::vector<uint32_t> rowCount;
        std::vector<uint64_t> columns;
        std::vector<uint32_t> work[kMaxShares];  // each thread's tiles with commands
        struct alignas(64) Cursor {
            std::atomic<uint32_t> next{0};
        } cursors[kMaxShares];  // the next tile of each share to take
        int shares = 1;
        std::vector<const uint8_t*> textures;
        void Clear();
    };
    bool Begin(const SurfaceView& target, size_t vertices);  // false: nothing can be recorded
    void Bin(Batch& b, uint32_t command, const Rect& bounds) const;
    [[gnu::noinline]] void DrawDirect(const SurfaceView& target, const DrawState& state, D3DPRIMITIVETYPE type,
                                      const D3DTLVERTEX* v, size_t count, ShaderCache& cache);
    const State* Record(Batch& b, const DrawState& state, Format target, ShaderCache& cache);  // null: nothing
    [[gnu::noinline]] const State* NewState(Batch& b, const Shader& shader, const DrawState& state);
    void Prepare(Batch& b);  // the tiles to draw
    void Finish();           // waits for the batch the pool is drawing
    void HandOver();         // the current batch to the pool, recording goes on in the other
    static void RunTiles(void* batch, int thread);
    static void RunShare(Batch& b, int share);
    void RunTile(const Batch& b, uint32_t tile) const;

    SurfaceView target_{};
    int tilesX_ = 0, tilesY_ = 0;
    Batch batches_[2];
    int current_ = 0;
    bool drawing_ = false;  // the other batch is on the pool
    // The cache and its serial of the last recorded state: a draw under the same
    // shares it.
    const ShaderCache* lastCache_ = nullptr;
    uint64_t lastSerial_ = 0;
    ShaderCache cache_;  // for callers without a cache of their own
};

}  // namespace softdx::raster
