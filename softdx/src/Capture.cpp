// softdx/src/Capture.cpp: writes a capture. From its first frame on, every call
// the platform answers goes to the file as the trace shows it, with what replay
// needs to do it again: vertices, rectangles, states, the objects alive when the
// capture began (descriptions, every state in force) and the pixels of each
// surface the first time a draw, clear or blit uses it after something replay
// cannot redo changed it (the capture's start, a Lock). Pixels are stored once
// per distinct content, compressed. docs/capture-format.md describes the file.
#include "Capture.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "CaptureFormat.h"

namespace softdx {
namespace capture {

// Records are gathered in one buffer held by a single static state and written to disk in large
// pieces. Arming opens the file and leaves the capture pending; the first call or a counted
// present then starts it, which writes the header, the machine and the live objects. After that
// each hook first describes the objects it names, then stores pixels if the operation reads them,
// and last appends its own record. Presents are noted during a call and counted once it is over,
// and the last frame wanted closes the file. The maps keyed by address hold what the file already
// contains, so they must follow object lifetimes.
bool g_capturing = false;
bool g_pending = false;

namespace {
using capfmt::Op;
using capfmt::Writer;

// Everything one capture knows. Close and Arm replace it whole with a fresh State, so ids, blob
// hashes and counters never carry over from one file to the next.
struct State {
    std::FILE* file = nullptr;
    std::string path;
    int frames = 0;           // frames still to write
    int presentsToStart = 0;  // 0: the first call starts the capture
    uint32_t calls = 0, frame = 0;
    uint32_t nextId = 1;
    // By the object's address, which a later object may get once it is freed
    // (Forget): each object a file describes has an id of its own.
    std::unordered_map<const Object*, uint32_t> ids;
    std::unordered_set<const Object*> described;
    std::unordered_set<const Object*> clean;  // surfaces whose pixels replay already has
    // Keys of the pixel contents already in the file. They depend on content and not on address,
    // so Forget leaves them alone.
    std::unordered_set<uint64_t> blobs;
    uintptr_t shownWindow = 0;       // the window the last present showed, 0: the whole screen
    Surface* presentedBy = nullptr;  // the call being made presented this surface
    Writer out;                      // records not yet written
    size_t open = 0;                 // where the record being built starts in `out`
};
State& S() {
    static State state;
    return state;
}

// Close, Start and Arm each call this after changing g_capturing or g_pending.
void Rearm() {
    UpdateGate();
}

constexpr size_t kDrainAt = size_t(1) << 20;  // bytes gathered before one write

bool Drain(State& s) {
    // An empty buffer counts as success without calling fwrite, which returns 0 for a zero size
    // and would look like a failure.
    const bool ok = s.out.size() == 0 || std::fwrite(s.out.data(), s.out.size(), 1, s.file) == 1;
    s.out.clear();
    return ok;
}

void Close(bool complete) {
    State& s = S();
    if (s.file) {
        // The buffered records must reach the file before it is closed, and fclose is checked too
        // because stdio may report a late write error there.
        const bool written = Drain(s) && std::fclose(s.file) == 0;
        if (!written && complete) std::fprintf(stderr, "softdx: capture %s: write failed\n", s.path.c_str());
    }
    // Comes after the message above, which still needs the path.
    s = State{};
    g_capturing = g_pending = false;
    Rearm();
}

// One record is built at a time (every hook describes what it refers to before
// it starts its own), so a record is built in place at the end of what is still
// to be written, its header filled in when it is done.
Writer& Scratch() {
    State& s = S();
    s.open = s.out.size();
    // Eight placeholder bytes, the tag and the length, which Chunk overwrites once the payload is
    // complete.
    const uint32_t head[2] = {0, 0};
    s.out.Raw(head, sizeof head);
    return s.out;
}

void OutOfMemory() {
    std::fprintf(stderr, "softdx: capture %s: out of memory; capture stopped\n", S().path.c_str());
    Close(false);
}

// Finishes a record. A writer obtained from Scratch is already in the buffer and only gets its
// header filled in; a separate Writer is appended behind a new header.
void Chunk(uint32_t tag, const Writer& w) {
    State& s = S();
    // A hook can get here after a failure inside Store or an earlier Chunk has closed the capture.
    // Its record is then simply not written, and Arm discards the leftover bytes.
    if (!s.file) return;
    const bool inPlace = &w == &s.out;
    const size_t start = inPlace ? s.open : s.out.size();
    if (inPlace) {
        // The length leaves out the 8 header bytes: with open at 100 and a 12-byte payload the
        // buffer ends at 120, and 120 - 100 - 8 gives 12.
        const uint32_t head[2] = {tag, uint32_t(s.out.size() - s.open - 8)};
        std::memcpy(s.out.at(s.open), head, sizeof head);
    } else {
        const uint32_t head[2] = {tag, uint32_t(w.size())};
        s.out.Raw(head, sizeof head);
        s.out.Raw(w.data(), w.size());
    }
    if (s.out.failed() || w.failed()) {
        s.out.truncate(start);  // the file keeps whole records only
        return OutOfMemory();
    }
    // Draining happens only here and in Close, after a record is complete, so the offset in `open`
    // is never needed once the buffer has been emptied.
    if (s.out.size() >= kDrainAt && !Drain(s)) {
        std::fprintf(stderr, "softdx: capture %s: write failed; capture stopped\n", s.path.c_str());
        Close(false);
    }
}

// Ids start at 1, so 0 in a record means no object. An id is given out at the first mention, which
// may come before the object's own record is written.
uint32_t Id(const Object* object) {
    if (!object) return 0;
    State& s = S();
    auto [it, added] = s.ids.try_emplace(object, s.nextId);
    if (added) ++s.nextId;
    return it->second;
}

// Unlike the other Describe functions this one keeps no "already described" mark, so each call
// writes the window's current position and size again. A handle FindWindow does not know writes
// nothing.
void DescribeWindow(uintptr_t hwnd) {
    const Window* w = FindWindow(reinterpret_cast<HWND>(hwnd));
    if (!w) return;
    Writer& out = Scratch();
    out.U64(hwnd);
    out.I32(w->x);
    out.I32(w->y);
    out.I32(w->width);
    out.I32(w->height);
    Chunk(capfmt::kWindow, out);
}

void DescribeClipper(const Clipper* c) {
    // The insert both tests and marks: second is false when the object was there already, and then
    // nothing is written.
    if (!c || !S().described.insert(c).second) return;
    Writer& out = Scratch();
    out.U32(Id(c));
    out.U64(reinterpret_cast<uintptr_t>(c->window));
    Chunk(capfmt::kClipper, out);
}

void DescribeDdraw(const DirectDraw* dd) {
    if (!dd || !S().described.insert(dd).second) return;
    Writer& out = Scratch();
    out.U32(Id(dd));
    out.U32(dd->level);
    out.U8(M().exclusive == dd);
    Chunk(capfmt::kDdraw, out);
}

// The owner and the clipper are described before Scratch, because a nested record would move
// `open` and spoil this one. The partner comes after Chunk for the same reason, and since this
// surface is already marked, two partners pointing at each other do not recurse forever.
void DescribeSurface(const Surface* s) {
    if (!s || !S().described.insert(s).second) return;
    DescribeDdraw(s->ddraw);
    DescribeClipper(s->clipper);
    Writer& out = Scratch();
    out.U32(Id(s));
    out.U32(Id(s->ddraw));
    out.U8(uint8_t(s->role));
    // A surface without a buffer is recorded as 0 by 0.
    out.U32(uint32_t(s->buffer ? s->Width() : 0));
    out.U32(uint32_t(s->buffer ? s->Height() : 0));
    out.U32(s->caps);
    out.U32(s->caps2);
    out.Raw(&s->pixelFormat, sizeof s->pixelFormat);
    out.U8(s->video);
    out.U8(s->managed);
    out.U8(s->lost);
    out.U32(Id(s->partner));
    out.U32(Id(s->clipper));
    Chunk(capfmt::kSurface, out);
    if (s->partner) DescribeSurface(s->partner);
}

void DescribeViewport(const Viewport* v) {
    if (!v || !S().described.insert(v).second) return;
    Writer& out = Scratch();
    out.U32(Id(v));
    out.U32(Id(v->device));
    out.U8(v->device && v->device->current == v);
    out.U8(v->dataSet);
    out.Raw(&v->data, sizeof v->data);
    Chunk(capfmt::kViewport, out);
}

// The target and textures go first because the device record names their ids; the viewports go
// last because their records name the device. Once described, later state changes reach the file
// through the operation records.
void DescribeDevice(const Device* d) {
    if (!d || !S().described.insert(d).second) return;
    DescribeSurface(d->target);
    for (const Surface* t : d->textures) DescribeSurface(t);
    Writer& out = Scratch();
    out.U32(Id(d));
    out.U32(Id(d->target));
    out.U8(d->hardware);
    out.U8(d->inScene);
    out.U8(d->legacyBlend);
    out.Raw(d->render, sizeof d->render);
    out.Raw(d->light, sizeof d->light);
    out.Raw(d->stage, sizeof d->stage);
    // An empty stage writes id 0, so the number of ids stays fixed and the position gives the
    // stage.
    for (const Surface* t : d->textures) out.U32(Id(t));
    Chunk(capfmt::kDevice, out);
    for (const Viewport* v : d->viewports) DescribeViewport(v);
}

// The surface's pixels as replay must start from them, unless it has them.
void Store(Surface* surface) {
    State& s = S();
    // Null is allowed here, so Blt can pass a missing source straight in.
    if (!surface || !surface->buffer || !surface->buffer->bits || s.clean.count(surface)) return;
    DescribeSurface(surface);
    surface->Settle();
    const Buffer& b = *surface->buffer;
    // Rows are copied without the padding of the pitch, so equal pictures with different pitches
    // give the same bytes and the same hash.
    const size_t row = size_t(b.width) * size_t(raster::BytesPerPixel(b.format));
    // Called from the platform's entry points: out of memory stops the
    // capture, it throws nothing at the host.
    const size_t size = row * size_t(b.height);
    std::unique_ptr<uint8_t[]> tight(new (std::nothrow) uint8_t[size]);
    if (!tight) return OutOfMemory();
    for (int y = 0; y < b.height; ++y) std::memcpy(tight.get() + row * size_t(y), b.bits + ptrdiff_t(y) * b.pitch, row);
    // The size and format are mixed into the key because the bytes alone do not tell the shape:
    // the same bytes as 4 by 2 and as 2 by 4 must not share one blob.
    const uint64_t hash =
        capfmt::Hash(tight.get(), size) ^ (uint64_t(b.width) << 40 | uint64_t(b.height) << 16 | uint64_t(b.format));
    // Content seen before skips compression and the blob record; only the short pixel record below
    // is written for it.
    if (s.blobs.insert(hash).second) {
        // compressBound gives the worst-case size for the allocation. compress2 then replaces
        // `packed` with the real size, which is what gets written. Level 1 is zlib's fastest, as
        // the host waits meanwhile.
        uLongf packed = compressBound(uLong(size));
        std::unique_ptr<uint8_t[]> z(new (std::nothrow) uint8_t[packed]);
        if (!z || compress2(z.get(), &packed, tight.get(), uLong(size), 1) != Z_OK) return OutOfMemory();
        Writer& out = Scratch();
        out.U64(hash);
        out.U8(uint8_t(b.format));
        out.U32(uint32_t(b.width));
        out.U32(uint32_t(b.height));
        out.U32(uint32_t(packed));
        out.Raw(z.get(), packed);
        Chunk(capfmt::kBlob, out);
    }
    // Ties the surface to its content by hash. It follows the blob, so the hash it names is
    // already in the file.
    Writer& out = Scratch();
    out.U32(Id(surface));
    out.U64(hash);
    Chunk(capfmt::kPixels, out);
    // The caller writes its own memory whenever it likes, with no Unlock to say
    // so: such a surface is read again at every use.
    if (b.owned) s.clean.insert(surface);
}

// Opens an operation record with its op byte. The caller must have described and stored everything
// it refers to before this, then appends its fields and ends with Chunk.
Writer& Operation(Op op) {
    Writer& out = Scratch();
    out.U8(uint8_t(op));
    return out;
}

// Writes the state replay begins from: machine, windows, then each DirectDraw with its surfaces,
// then the devices. No pixels are stored here; Store adds them when an operation first needs them.
void Start() {
    State& s = S();
    g_pending = false;
    g_capturing = true;
    Rearm();
    Writer head;
    head.Raw(capfmt::kMagic, sizeof capfmt::kMagic);
    head.U32(capfmt::kVersion);
    head.U32(0);
    // The file header goes in raw, without Chunk, so the file begins with the magic and not with a
    // record's tag and length.
    s.out.Raw(head.data(), head.size());
    const Machine& m = M();
    Writer mach;
    mach.I32(m.mode.width);
    mach.I32(m.mode.height);
    mach.I32(m.mode.bitsPerPixel);
    mach.U8(m.adapter.hardwareDevice);
    mach.U8(m.adapter.videoMemory);
    mach.U32(m.adapter.minTextureWidth);
    mach.U32(m.adapter.minTextureHeight);
    mach.U32(m.adapter.maxTextureWidth);
    mach.U32(m.adapter.maxTextureHeight);
    mach.U32(uint32_t(m.adapter.textureFormats.size()));
    for (const DDPIXELFORMAT& f : m.adapter.textureFormats) mach.Raw(&f, sizeof f);
    Chunk(capfmt::kMachine, mach);
    for (const auto& [hwnd, w] : m.windows) DescribeWindow(hwnd);
    for (const DirectDraw* dd : m.ddraws) {
        DescribeDdraw(dd);
        for (const Surface* surface : dd->surfaces) DescribeSurface(surface);
    }
    for (const Device* d : m.devices) DescribeDevice(d);
}

void Present(Surface* dest, HRESULT result) {
    State& s = S();
    // A failed present neither ends a frame nor counts towards the start.
    if (FAILED(result)) return;
    if (g_pending) {
        // The present that brings the count to 0 starts the capture but is not itself a captured
        // frame; the first frame is the one that follows it.
        if (s.presentsToStart > 0 && --s.presentsToStart == 0) Start();
        return;
    }
    if (!g_capturing) return;
    // In exclusive mode, or without a clipper on the destination, the whole screen counts as shown
    // and 0 is recorded.
    s.shownWindow = (!M().exclusive && dest && dest->clipper) ? reinterpret_cast<uintptr_t>(dest->clipper->window) : 0;
    Writer f;
    f.U32(++s.frame);
    f.U64(s.shownWindow);
    Chunk(capfmt::kFrame, f);
    // With two frames wanted, the first present leaves 1 and returns; the second leaves 0 and goes
    // on to write the end record.
    if (--s.frames > 0) return;
    Frame shown = s.shownWindow ? CaptureWindow(reinterpret_cast<HWND>(s.shownWindow)) : CaptureScreen();
    Writer end;
    end.U64(s.shownWindow);
    end.I32(shown.width);
    end.I32(shown.height);
    // The end record keeps a hash of the final picture, at 4 bytes per pixel, and not the pixels
    // themselves.
    end.U64(capfmt::Hash(reinterpret_cast<const uint8_t*>(shown.pixels.data()), shown.pixels.size() * 4));
    Chunk(capfmt::kEnd, end);
    Close(true);
}
}  // namespace

bool Arm(const char* path, int frames, int presentsToStart) {
    // Tested before fopen, since "wb" would empty an existing file even when the request is then
    // refused.
    if (!path || !*path || frames < 1 || g_capturing || g_pending) return false;
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    State& s = S();
    // Also clears anything hooks left in the buffer and maps after an earlier capture closed in
    // the middle of a call.
    s = State{};
    s.file = file;
    s.path = path;
    s.frames = frames;
    s.presentsToStart = presentsToStart;
    g_pending = true;
    Rearm();
    // A host that ends before the last frame still leaves what was captured
    // (a reader then says the capture stops early).
    static bool atExit = [] { return std::atexit([] { Stop(); }) == 0; }();
    (void)atExit;
    return true;
}

void Begin() {
    // Start clears g_pending, so repeating this on later calls does nothing.
    if (g_pending && S().presentsToStart == 0) Start();
}

void Call(const char* method, const char* object, const char* const* names, const double* values, int count,
          HRESULT result) {
    State& s = S();
    Writer& out = Scratch();
    // Calls are numbered from 0 across the whole capture, and failed ones are written too, with
    // their result.
    out.U32(s.calls++);
    out.Str(method);
    out.Str(object);
    out.I32(result);
    out.U16(uint16_t(count));
    for (int i = 0; i < count; ++i) {
        out.Str(names[i]);
        out.F64(values[i]);
    }
    Chunk(capfmt::kCall, out);
}

// This and the four creation hooks below write the new object's record at once; the `described`
// set keeps a later use from writing it again.
void DirectDrawCreated(DirectDraw* dd) {
    if (g_capturing) DescribeDdraw(dd);
}
void ClipperCreated(Clipper* c) {
    if (g_capturing) DescribeClipper(c);
}
void SurfaceCreated(Surface* s) {
    if (g_capturing) DescribeSurface(s);
}
void DeviceCreated(Device* d) {
    if (g_capturing) DescribeDevice(d);
}
void ViewportCreated(Viewport* v) {
    if (g_capturing) DescribeViewport(v);
}
void WindowChanged(HWND window) {
    if (g_capturing) DescribeWindow(reinterpret_cast<uintptr_t>(window));
}
void Lost() {
    // A record with no payload: only its tag and a length of 0.
    if (g_capturing) Chunk(capfmt::kLose, Writer{});
}

void Draw(Device* d, DWORD type, DWORD fvf, const void* vertices, DWORD count, DWORD flags) {
    if (!g_capturing) return;
    DescribeDevice(d);
    Store(d->target);
    if (d->textures[0]) Store(d->textures[0]);
    Writer& out = Operation(Op::Draw);
    out.U32(Id(d));
    out.U32(type);
    out.U32(fvf);
    out.U32(flags);
    // Vertices are copied only for D3DFVF_TLVERTEX, whose size is known here: 3 of them take 3 *
    // 32 = 96 bytes. For other formats the count is 0, and the byte after it still tells whether a
    // pointer was given.
    const bool copy = vertices && fvf == D3DFVF_TLVERTEX;
    out.U32(copy ? count : 0);
    out.U8(vertices != nullptr);
    if (copy) out.Raw(vertices, size_t(count) * sizeof(D3DTLVERTEX));
    Chunk(capfmt::kOperation, out);
}

void Clear(Viewport* v, DWORD count, const D3DRECT* rects, DWORD flags, DWORD color, float z, DWORD stencil) {
    if (!g_capturing) return;
    if (v->device) {
        DescribeDevice(v->device);
        Store(v->device->target);
    }
    DescribeViewport(v);
    Writer& out = Operation(Op::Clear);
    out.U32(Id(v));
    // This count says how many rectangles follow, while the later one is the caller's own. Null
    // rects with a count of 2 are written as 0, 0, 2.
    out.U32(rects ? count : 0);
    out.U8(rects != nullptr);
    out.U32(count);
    if (rects) out.Raw(rects, size_t(count) * sizeof(D3DRECT));
    out.U32(flags);
    out.U32(color);
    out.F32(z);
    out.U32(stencil);
    Chunk(capfmt::kOperation, out);
}

// The op arrives as a byte, so one record layout serves several kinds of state, and Scratch is
// used directly in place of Operation.
void DeviceState(Device* d, uint8_t op, DWORD a, DWORD b, DWORD c) {
    if (!g_capturing) return;
    DescribeDevice(d);
    Writer& out = Scratch();
    out.U8(op);
    out.U32(Id(d));
    out.U32(a);
    out.U32(b);
    out.U32(c);
    Chunk(capfmt::kOperation, out);
}

void Texture(Device* d, DWORD stage, Surface* texture) {
    if (!g_capturing) return;
    DescribeDevice(d);
    // Binding only describes the texture. Its pixels are stored when a draw uses it, so a texture
    // bound and never drawn with costs none. A null texture is written as id 0.
    DescribeSurface(texture);
    Writer& out = Operation(Op::Texture);
    out.U32(Id(d));
    out.U32(stage);
    out.U32(Id(texture));
    Chunk(capfmt::kOperation, out);
}

void Scene(Device* d, bool begin) {
    if (!g_capturing) return;
    DescribeDevice(d);
    Writer& out = Operation(begin ? Op::BeginScene : Op::EndScene);
    out.U32(Id(d));
    Chunk(capfmt::kOperation, out);
}

void SetViewport(Viewport* v, const D3DVIEWPORT2& data) {
    if (!g_capturing) return;
    DescribeViewport(v);
    Writer& out = Operation(Op::SetViewport);
    out.U32(Id(v));
    out.Raw(&data, sizeof data);
    Chunk(capfmt::kOperation, out);
}

void ViewportLink(uint8_t op, Device* d, Viewport* v) {
    if (!g_capturing) return;
    DescribeDevice(d);
    DescribeViewport(v);
    Writer& out = Scratch();
    out.U8(op);
    out.U32(Id(d));
    out.U32(Id(v));
    Chunk(capfmt::kOperation, out);
}

void Blt(Surface* dest, const RECT* destRect, Surface* src, const RECT* srcRect, DWORD flags) {
    if (!g_capturing) return;
    // The destination's pixels are needed as well as the source's, because a blit to part of it
    // leaves the rest showing.
    Store(dest);
    Store(src);
    Writer& out = Operation(Op::Blt);
    out.U32(Id(dest));
    // A presence byte precedes each optional rectangle, so a reader can tell whether the RECT's
    // bytes follow.
    out.U8(destRect != nullptr);
    if (destRect) out.Raw(destRect, sizeof *destRect);
    out.U32(Id(src));
    out.U8(srcRect != nullptr);
    if (srcRect) out.Raw(srcRect, sizeof *srcRect);
    out.U32(flags);
    Chunk(capfmt::kOperation, out);
}

void Flip(Surface* front, Surface* target, DWORD flags) {
    if (!g_capturing) return;
    DescribeSurface(front);
    DescribeSurface(target);
    Writer& out = Operation(Op::Flip);
    out.U32(Id(front));
    out.U32(Id(target));
    out.U32(flags);
    Chunk(capfmt::kOperation, out);
}

void Presented(Surface* dest) {
    // Only remembers the surface; AfterCall does the counting. There is no g_capturing test,
    // because a pending capture must see presents to count down to its start.
    if (dest && (dest->role == Role::Desktop || dest->role == Role::Front)) S().presentedBy = dest;
}

void AfterCall(HRESULT result) {
    State& s = S();
    if (Surface* dest = s.presentedBy) {
        // Cleared before Present runs, so one present is not counted again after the next call.
        s.presentedBy = nullptr;
        Present(dest, result);
    }
}

void SetClipper(Surface* s, Clipper* c) {
    if (!g_capturing) return;
    DescribeSurface(s);
    DescribeClipper(c);
    Writer& out = Operation(Op::SetClipper);
    out.U32(Id(s));
    out.U32(Id(c));
    Chunk(capfmt::kOperation, out);
}

void SetHWnd(Clipper* c, DWORD flags, HWND window) {
    if (!g_capturing) return;
    DescribeClipper(c);
    DescribeWindow(reinterpret_cast<uintptr_t>(window));
    Writer& out = Operation(Op::SetHWnd);
    out.U32(Id(c));
    out.U32(flags);
    out.U64(reinterpret_cast<uintptr_t>(window));
    Chunk(capfmt::kOperation, out);
}

void Restore(Surface* s) {
    if (!g_capturing) return;
    DescribeSurface(s);
    Writer& out = Operation(Op::Restore);
    out.U32(Id(s));
    Chunk(capfmt::kOperation, out);
}

void RestoreAll(DirectDraw* dd) {
    if (!g_capturing) return;
    DescribeDdraw(dd);
    // The operation names only the DirectDraw, so its surfaces are described first, giving replay
    // each one in the list before the restore.
    for (const Surface* s : dd->surfaces) DescribeSurface(s);
    Writer& out = Operation(Op::RestoreAll);
    out.U32(Id(dd));
    Chunk(capfmt::kOperation, out);
}

void CooperativeLevel(DirectDraw* dd, HWND window, DWORD flags) {
    if (!g_capturing) return;
    DescribeDdraw(dd);
    DescribeWindow(reinterpret_cast<uintptr_t>(window));
    Writer& out = Operation(Op::CooperativeLevel);
    out.U32(Id(dd));
    out.U64(reinterpret_cast<uintptr_t>(window));
    out.U32(flags);
    Chunk(capfmt::kOperation, out);
}

// All three entries must go. Otherwise a new object at this address would inherit the old id, get
// no record of its own, or be taken for a surface whose pixels are already stored.
void Forget(const Object* object) {
    State& s = S();
    s.ids.erase(object);
    s.described.erase(object);
    s.clean.erase(object);
}

void Unlock(Surface* s) {
    // The next Store reads the surface again; if its content is already known, only a new pixel
    // record results.
    if (g_capturing) S().clean.erase(s);  // the caller may have written anything
}

void Stop() {
    // Does nothing when no capture is active, so the exit handler can call it after a finished
    // one. Stopping while still pending leaves an empty file.
    if (g_capturing || g_pending) Close(false);
}

}  // namespace capture

bool StartCapture(const char* path, int frames) {
    // The 1 makes the capture begin at the next successful present, so the first frame recorded is
    // a whole one.
    return capture::Arm(path, frames, 1);
}

void StopCapture() {
    capture::Stop();
}

// SOFTDX_CAPTURE=path and SOFTDX_CAPTURE_FRAMES=first[,count]: frames count from
// 1, each ending at a present; frame 1 starts at the process's first call.
void ArmCaptureFromEnvironment() {
    const char* path = std::getenv("SOFTDX_CAPTURE");
    if (!path || !*path) return;
    long first = 1, count = 1;
    if (const char* frames = std::getenv("SOFTDX_CAPTURE_FRAMES"); frames && *frames) {
        char* end = nullptr;
        first = std::strtol(frames, &end, 10);
        // "5,3" gives first 5 and count 3; "5" keeps count at 1. "5," parses an empty number as 0
        // and is rejected below, as is trailing text.
        if (*end == ',') count = std::strtol(end + 1, &end, 10);
        if (*end || first < 1 || count < 1 || first > 1000000 || count > 1000000) {
            std::fprintf(stderr,
                         "softdx: SOFTDX_CAPTURE_FRAMES=%s: not first[,count] (whole numbers from 1); no capture\n",
                         frames);
            return;
        }
    }
    // Frame 5 means 4 presents must pass first; frame 1 gives 0, which lets Begin start at the
    // first call. The limit of 1000000 above keeps both casts within int.
    if (!capture::Arm(path, int(count), int(first - 1)))
        std::fprintf(stderr, "softdx: SOFTDX_CAPTURE=%s: cannot write there; no capture\n", path);
}

}  // namespace softdx
