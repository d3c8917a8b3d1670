// softdx/raster/CommandList.h: a render target's recorded work, drawn as it is
// recorded. Draws and fills become small commands (the resolved state shared by
// consecutive draws under one state, the vertices copied into a bounded arena,
// the texture by reference), binned by the rows of screen tiles their bounds touch
// (one entry a row, naming the row's first and last tile it touches). Within a
// tile, commands run in the order they were made, clipped to the tile; the pixels
// are those of drawing each call at once.
//
// Drawing streams: every few commands the recording thread publishes what each
// row holds (a watermark per row), and the drawing threads take rows with work
// published and not yet drawn, a small unit at a time (the next kUnit entries of
// one row), so the first tiles are drawn while the host still records. A row is held by one thread while it draws it, so its
// commands keep their order; a thread put aside by the system holds up that row
// alone. Each thread looks at its own rows first (the same ones every frame, so
// their pixels stay in its core's cache), then at anyone's. Flush publishes the
// rest, draws what no thread has taken and returns when every row is drawn;
// nothing waits on a barrier between batches.
//
// The owner flushes before anything reads the target or changes what a pending
// command reads (see Samples). Storage is made once and reused: a warm list
// allocates nothing. A list that fills up (commands, states or vertices) is
// flushed and goes on.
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
inline constexpr size_t kArenaVertices = 1 << 16;  // 2 MB of vertices
inline constexpr size_t kMaxCommands = 8192;       // a row of tiles holds at most this many entries
// Commands recorded between two publications: drawing starts after the first
// few draws, and publishing costs the recording thread little. Measured at 8
// threads: every 32 left text too few rows to share (a publication's glyphs fall
// in a row or two); 128 and 256 drew S4 about 15% faster, sprites and the game
// frame alike.
inline constexpr size_t kPublishEvery = 128;
// Entries of a row drawn at a time: a thread put aside holds up no more than this.
inline constexpr size_t kUnit = 64;

class CommandList {
public:
    CommandList();
    ~CommandList();
    CommandList(const CommandList&) = delete;
    CommandList& operator=(const CommandList&) = delete;
    bool Empty() const { return commandCount_ == 0; }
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
    // Drops what is recorded and not drawn yet.
    void Discard();

private:
    struct State {
        Shader shader;
        DWORD cull;
        bool lastPixel;
    };
    struct Command {
        uint32_t state;         // for draws
        uint32_t first, count;  // vertices in the arena, or in `direct_` for a draw too big for it
        uint8_t type;           // D3DPRIMITIVETYPE, or 0 for a fill
        uint32_t argb;          // fills
        Rect rect;              // fills: the rectangle, clipped to the target
    };
    struct Entry {
        uint32_t command;
        uint16_t first, last;  // the tiles of the row it touches
    };
    // A row's watermark and its drawing thread's mark: entries below `published`
    // may be drawn, those below `drawn` are. `busy` is held by the one thread
    // drawing the row (or resetting it).
    struct alignas(64) Row {
        std::atomic<uint32_t> published{0};
        std::atomic<uint32_t> drawn{0};
        std::atomic<uint32_t> busy{0};
    };

    bool Begin(const SurfaceView& target, size_t vertices);  // false: nothing can be recorded
    void Bin(uint32_t command, const Rect& bounds);
    [[gnu::noinline]] void DrawDirect(const SurfaceView& target, const DrawState& state, D3DPRIMITIVETYPE type,
                                      const D3DTLVERTEX* v, size_t count, ShaderCache& cache);
    bool Record(const DrawState& state, Format target, ShaderCache& cache);  // false: nothing to draw
    [[gnu::noinline]] void NewState(const Shader& shader, const DrawState& state);
    [[gnu::noinline]] void Publish();  // the rows' watermarks up to what is recorded; calls the threads
    void Reset();                      // empties the list once no thread draws from it
    // Draws rows with published work not yet drawn that no one holds, own rows first;
    // true if it drew any.
    bool DrawSome(int thread, int threads);
    void DrawRow(unsigned row);
    static void Drain(void* list, int thread);  // a drawing thread's job

    // What the drawing threads read, written only while none draws.
    SurfaceView target_{};
    int tilesX_ = 0, tilesY_ = 0;
    std::unique_ptr<Command[]> commands_;
    std::unique_ptr<State[]> states_;
    std::vector<D3DTLVERTEX> arena_;
    std::unique_ptr<Entry[]> entries_;  // row r's at entries_[r * kMaxCommands ...]
    std::unique_ptr<Row[]> rows_;
    // A row's unit's plans, written by the row's holder: rows on lines of their own.
    struct alignas(64) RowPlans {
        QuadPlan plan[kUnit];
    };
    std::unique_ptr<RowPlans[]> plans_;
    const D3DTLVERTEX* direct_ = nullptr;  // the caller's vertices of a draw drawn before it returns
    // The recording thread's own, on lines of their own: written at every draw,
    // they would bounce between the cores beside what the drawing threads read.
    alignas(64) SurfaceView recording_{};  // target_, as the recording thread compares it
    // Entries recorded per row, on lines of their own: heap neighbours that the
    // drawing threads write would bounce them between the cores at every draw.
    struct alignas(64) RowCount {
        uint32_t n = 0;
    };
    std::unique_ptr<RowCount[]> counts_;
    uint32_t commandCount_ = 0, stateCount_ = 0, sincePublished_ = 0;
    size_t arenaUsed_ = 0;
    std::vector<const uint8_t*> textures_;
    bool started_ = false;  // the pool has run this list's job
    // The cache and its serial of the last recorded state: a draw under the same
    // shares it.
    const ShaderCache* lastCache_ = nullptr;
    uint64_t lastSerial_ = 0;
    ShaderCache cache_;  // for callers without a cache of their own
};

}  // namespace softdx::raster
