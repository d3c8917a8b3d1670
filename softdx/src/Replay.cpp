// softdx/src/Replay.cpp: reads a capture and draws it again. Open checks the whole
// file before anything runs (magic, version, every chunk's length and fields,
// sizes and counts the platform allows, pixel blobs no larger than their
// compressed bytes can justify); running then builds the captured objects on a
// fresh machine and makes each recorded call again through the same interfaces
// the host called, so the pixels come from the same road. A reference to an
// object the capture never described stops the run with a reason.
#include <softdx/replay.h>

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unordered_map>

#include "CaptureFormat.h"
#include "Internal.h"

namespace softdx {

using capfmt::Op;
using capfmt::Reader;

namespace {
// The interfaces' enumerations end at 0x7FFFFFFF (their FORCE_DWORD): a larger
// value cannot have been passed by a host, and is no value of the type.
constexpr uint32_t kEnumMax = 0x7FFFFFFF;

// A view into Impl::bytes, not a copy: data points at the chunk's payload just after its 8-byte
// header, so it lives only as long as that vector stays unchanged.
struct ChunkRef {
    uint32_t tag;
    const uint8_t* data;
    uint32_t size;
};

// Parse turns away a tag that is not in this list before Execute ever sees it. A new kind of chunk
// therefore has to be added here as well as in Execute's switch.
bool KnownTag(uint32_t tag) {
    for (uint32_t t : {capfmt::kMachine, capfmt::kWindow, capfmt::kDdraw, capfmt::kClipper, capfmt::kSurface,
                       capfmt::kDevice, capfmt::kViewport, capfmt::kBlob, capfmt::kPixels, capfmt::kCall,
                       capfmt::kOperation, capfmt::kLose, capfmt::kFrame, capfmt::kEnd})
        if (t == tag) return true;
    return false;
}

// Spells a tag for error messages, low byte first, which is the order of its bytes in the file:
// 0x4C4C4143 gives "CALL". Bytes outside printable ASCII become '?', so a corrupt tag cannot put
// control characters in the message.
std::string TagName(uint32_t tag) {
    std::string s(4, '?');
    for (int i = 0; i < 4; ++i) {
        char c = char(tag >> (8 * i));
        s[size_t(i)] = (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}

// Indexed by the render state's number: ZENABLE is entry 7 and CULLMODE entry 22. A nullptr marks
// a number StatesOf leaves out, so the gaps must stay or the later names shift onto other states.
// StatesOf uses the same index into Device::render, so the table must not grow longer than that
// array.
const char* const kRenderStateNames[] = {
    nullptr,           nullptr,           nullptr,     nullptr,      nullptr,      nullptr,        nullptr,
    "ZENABLE",         "FILLMODE",        "SHADEMODE", nullptr,      nullptr,      nullptr,        nullptr,
    "ZWRITEENABLE",    "ALPHATESTENABLE", "LASTPIXEL", "TEXTUREMAG", "TEXTUREMIN", "SRCBLEND",     "DESTBLEND",
    "TEXTUREMAPBLEND", "CULLMODE",        "ZFUNC",     "ALPHAREF",   "ALPHAFUNC",  "DITHERENABLE", "ALPHABLENDENABLE",
    "FOGENABLE",       "SPECULARENABLE"};
// Indexed by the texture stage state's number in the same way: COLOROP is 1, TEXCOORDINDEX 11 and
// MAGFILTER 16. Its length must stay within one stage's row of Device::stage.
const char* const kStageStateNames[] = {nullptr,     "COLOROP",       "COLORARG1", "COLORARG2", "ALPHAOP",
                                        "ALPHAARG1", "ALPHAARG2",     nullptr,     nullptr,     nullptr,
                                        nullptr,     "TEXCOORDINDEX", "ADDRESS",   "ADDRESSU",  "ADDRESSV",
                                        nullptr,     "MAGFILTER",     "MINFILTER", "MIPFILTER"};
}  // namespace

// Copies the fields into a TraceCall and lets that do the formatting, so a captured call reads
// just like a traced one.
std::string CapturedCall::text() const {
    TraceCall t;
    t.method = method;
    t.args = args;
    t.result = result;
    return t.text();
}

// Hidden: the class is exported, its insides are not.
struct __attribute__((visibility("hidden"))) Replay::Impl {
    // The whole file. Chunks and blobs point into it, so it must not be resized or replaced once
    // Parse has run.
    std::vector<uint8_t> bytes;
    std::vector<ChunkRef> chunks;
    // One entry per CALL chunk in file order. The index callers pass to RunThrough, TargetOf and
    // the others is a position in this list.
    std::vector<CapturedCall> calls;
    // What a call operated on, kept beside calls under the same index. A call recorded without an
    // operation has the zero op, which Parse refuses in an operation record, so it matches no case
    // in the queries below.
    struct Info {
        Op op{};
        uint32_t object = 0;  // the device, viewport or surface the operation names
        size_t chunk = 0;     // its operation's chunk
    };
    std::vector<Info> info;
    int frames = 0;

    // The run's position: nextChunk is the next chunk to execute, nextCall the number of CALL
    // chunks already passed. Both only move forward until Start sets them back to 0.
    size_t nextChunk = 0, nextCall = 0;
    // These maps go from the ids in the capture to the objects built for this run. Id 0 is never a
    // key, because records use it to mean a null pointer.
    std::unordered_map<uint32_t, DirectDraw*> ddraws;
    std::unordered_map<uint32_t, Surface*> surfaces;
    std::unordered_map<uint32_t, Device*> devices;
    std::unordered_map<uint32_t, Viewport*> viewports;
    std::unordered_map<uint32_t, Clipper*> clippers;
    // From the captured window's value to the handle of the window made here, kept as an integer.
    // The two values are unrelated, so a captured one must go through Window() before it reaches
    // an interface.
    std::unordered_map<uint64_t, uintptr_t> windows;
    // Pixels as the file stores them: still compressed, with data pointing into bytes. They are
    // unpacked each time a PIXELS record names them.
    struct Blob {
        uint8_t format;
        uint32_t width, height, packed;
        const uint8_t* data;
    };
    std::unordered_map<uint64_t, Blob> blobs;
    // The captured window's value, not a handle of this run. Zero means the record named none, and
    // Shown then takes the whole screen.
    uint64_t shownWindow = 0;
    bool ended = false;
    uint64_t endHash = 0;
    int endWidth = 0, endHeight = 0;
    int mismatches = 0;
    // surfaceBudget stays 0 until Start sets it, so a surface that needs its own buffer cannot be
    // built before Start has run.
    uint64_t surfaceBytes = 0, surfaceBudget = 0;  // what surfaces may take: the file must justify it
    bool pending = false;                          // an operation ran and waits for its call's result
    HRESULT pendingResult = 0;

    bool Parse(std::string* error);
    bool Execute(const ChunkRef& chunk, std::string* error);
    bool Operate(Reader& r, std::string* error);
    // Names the position for error messages. An operation comes before its CALL chunk, so while it
    // runs nextCall is already the index of the call it belongs to. A long method name is cut to
    // fit the buffer.
    std::string Where() const {
        char buf[96];
        if (nextCall < calls.size())
            std::snprintf(buf, sizeof buf, "call %zu (%s)", nextCall, calls[nextCall].method.c_str());
        else std::snprintf(buf, sizeof buf, "the end of the capture");
        return buf;
    }
    // Turns a captured id into this run's object. Id 0 gives success with *out null when nullOk is
    // set, which is how a recorded null argument is replayed. Any other id that is not in the map
    // fails with a reason, and so does 0 where an object is required.
    template <class T>
    bool Find(const std::unordered_map<uint32_t, T*>& map, uint32_t id, const char* kind, bool nullOk, T** out,
              std::string* error) const {
        *out = nullptr;
        if (id == 0 && nullOk) return true;
        auto it = map.find(id);
        if (it != map.end()) {
            *out = it->second;
            return true;
        }
        *error = Where() + " refers to " + kind + " " + std::to_string(id) + ", which the capture never described";
        return false;
    }
    // Unlike Find, an unknown window is no error here: the caller gets a null handle. The WINDOW
    // case relies on this to tell a new window from one it has to move.
    HWND Window(uint64_t captured) const {
        auto it = windows.find(captured);
        return it == windows.end() ? nullptr : reinterpret_cast<HWND>(it->second);
    }
};

namespace {
// Always returns false, so a caller can set the reason and leave in one statement.
bool Fail(std::string* error, const std::string& why) {
    *error = why;
    return false;
}

// Reads one CALL chunk.
bool ReadCall(Reader r, CapturedCall* call) {
    call->index = r.U32();
    call->method = r.Str();
    call->object = r.Str();
    call->result = r.I32();
    const uint16_t n = r.U16();
    // Checked before reserve, so a corrupt count cannot ask for memory the record does not back.
    // Each argument is taken as at least 10 bytes, 8 of them the double: a count of 65535 with 20
    // bytes left fails at once.
    if (size_t(n) * 10 > r.left()) return false;
    call->args.reserve(n);
    for (uint16_t i = 0; i < n && r.ok(); ++i) {
        // Name and value are read in separate statements because the order in which function
        // arguments are evaluated is not fixed, while the order in the file is.
        std::string name = r.Str();
        double v = r.F64();
        call->args.emplace_back(std::move(name), v);
    }
    // Marks only these three methods as drawing. A Flip is not marked, although TargetOf can still
    // answer for one.
    call->draws = call->method == "IDirect3DViewport3::Clear2" || call->method == "IDirect3DDevice3::DrawPrimitive" ||
                  call->method == "IDirectDrawSurface4::Blt";
    return r.ok() && r.left() == 0;
}

// Gives 0 for a byte that is no format, which Parse treats as a malformed blob. The range test
// must come before the cast and relies on P8 being the highest format value.
size_t BytesPer(uint8_t format) {
    if (format > uint8_t(raster::Format::P8)) return 0;
    return size_t(raster::BytesPerPixel(raster::Format(format)));
}
}  // namespace

// Walks the file once and fills chunks, calls, info, blobs and frames without creating any object.
// Execute later relies on what is settled here: the first chunk is the machine, tags are known,
// and calls holds one entry for each CALL chunk.
bool Replay::Impl::Parse(std::string* error) {
    if (bytes.size() < 16 || std::memcmp(bytes.data(), capfmt::kMagic, sizeof capfmt::kMagic) != 0)
        return Fail(error, "not a softdx capture (no SDXCAPT magic at its start)");
    uint32_t version;
    std::memcpy(&version, bytes.data() + 8, 4);
    if (version != capfmt::kVersion)
        return Fail(error, "capture format version " + std::to_string(version) + "; this softdx reads version " +
                               std::to_string(capfmt::kVersion));
    // The header is 16 bytes: the magic, the version at offset 8, and 4 bytes that are not read.
    size_t at = 16;
    Op lastOp{};
    uint32_t lastObject = 0;
    size_t lastChunk = 0;
    // True between an operation and the call that follows it. If two operations come in a row, the
    // later one is the one tied to the call.
    bool haveOp = false;
    while (at < bytes.size()) {
        // Written as a subtraction from the size because at never exceeds it, so the test cannot
        // wrap around as at + 8 could near the top of the range.
        if (bytes.size() - at < 8)
            return Fail(error, "truncated: a chunk header is cut off at byte " + std::to_string(at));
        uint32_t head[2];
        std::memcpy(head, bytes.data() + at, 8);
        at += 8;
        // The length is held both to the format's own limit and to what is left of the file, so
        // every ChunkRef lies wholly inside bytes.
        if (head[1] > capfmt::kMaxChunk || head[1] > bytes.size() - at)
            return Fail(error, "truncated or corrupt: chunk " + TagName(head[0]) + " at byte " +
                                   std::to_string(at - 8) + " says " + std::to_string(head[1]) + " bytes, " +
                                   std::to_string(bytes.size() - at) + " remain");
        if (!KnownTag(head[0]))
            return Fail(error, "unknown chunk " + TagName(head[0]) + " at byte " + std::to_string(at - 8));
        ChunkRef c{head[0], bytes.data() + at, head[1]};
        at += head[1];
        // The machine has to come first because running it resets the platform on which all the
        // later objects are built.
        if (chunks.empty() && c.tag != capfmt::kMachine)
            return Fail(error, "the capture does not start with its machine");
        if (chunks.size() >= size_t(64) << 20) return Fail(error, "too many chunks");
        Reader r(c.data, c.size);
        if (c.tag == capfmt::kCall) {
            CapturedCall call;
            if (!ReadCall(r, &call))
                return Fail(error, "a call record is malformed at byte " + std::to_string(at - c.size));
            // The index stored in the record is replaced by the call's position, so index always
            // agrees with the place in calls and info.
            call.index = uint32_t(calls.size());
            calls.push_back(std::move(call));
            // Pushed for every call, with or without an operation, to keep info the same length as
            // calls.
            info.push_back(haveOp ? Info{lastOp, lastObject, lastChunk} : Info{});
            haveOp = false;
        } else if (c.tag == capfmt::kOperation) {
            uint8_t op = r.U8();
            // Only the code is checked here; the rest of the operation is read when it runs.
            if (op == 0 || op > capfmt::kLastOp) return Fail(error, "unknown operation " + std::to_string(op));
            lastOp = Op(op);
            // The first field after the operation's code. For Draw it is a device, for Clear a
            // viewport, and for Blt and Flip the surface, which is what TargetSurface expects.
            lastObject = r.U32();
            lastChunk = chunks.size();
            haveOp = true;
        } else if (c.tag == capfmt::kBlob) {
            Blob b{};
            uint64_t hash = r.U64();
            b.format = r.U8();
            b.width = r.U32();
            b.height = r.U32();
            b.packed = r.U32();
            b.data = r.Take(b.packed);
            // A worked case for the tests that follow: 100 packed bytes justify at most 100 * 1032
            // + 1024 = 104224 bytes of pixels. A 128 x 128 image at 4 bytes (65536) passes, while
            // 256 x 256 at 2 bytes (131072) is refused.
            const size_t bpp = BytesPer(b.format);
            if (!r.ok() || r.left() || !bpp || b.width == 0 || b.height == 0 || b.width > capfmt::kMaxSide ||
                b.height > capfmt::kMaxSide || uint64_t(b.width) * b.height > capfmt::kMaxPixels)
                return Fail(error, "a pixel blob is malformed or beyond the sizes a surface can have");
            // zlib packs at most about 1032 to 1: pixels beyond that are not in the file.
            if (uint64_t(b.width) * b.height * bpp > uint64_t(b.packed) * 1032 + 1024)
                return Fail(error, "a pixel blob claims more pixels than its bytes can hold");
            // Keyed by the stored hash, which PIXELS records use to name their pixels, so several
            // records can share one blob. A later blob with the same hash replaces the earlier
            // one.
            blobs[hash] = b;
        } else if (c.tag == capfmt::kFrame) {
            ++frames;
        }
        chunks.push_back(c);
    }
    if (chunks.empty()) return Fail(error, "the capture holds nothing");
    return true;
}

// Makes one recorded call through the interface and keeps its result for the CALL chunk that
// follows. The fields are read in the order they lie in the record, so the order of the
// declarations in each case is the file's layout. A failing HRESULT does not stop the run, since
// the host's own call may have failed too; only a bad record does.
bool Replay::Impl::Operate(Reader& r, std::string* error) {
    const Op op = Op(r.U8());
    HRESULT hr = DD_OK;
    Device* d = nullptr;
    Viewport* v = nullptr;
    Surface* s = nullptr;
    switch (op) {
    case Op::Draw: {
        const uint32_t id = r.U32(), type = r.U32(), fvf = r.U32(), flags = r.U32(), count = r.U32();
        const bool hasVertices = r.U8();
        // Tested before the vector is sized, so a corrupt count cannot cause a huge allocation. At
        // 32 bytes a vertex, a count of 3 needs 96 bytes left in the record.
        if (size_t(count) * sizeof(D3DTLVERTEX) > r.left()) return Fail(error, Where() + ": vertices cut off");
        std::vector<D3DTLVERTEX> vertices(count);
        r.Raw(vertices.data(), vertices.size() * sizeof(D3DTLVERTEX));
        if (!Find(devices, id, "device", false, &d, error)) return false;
        if (type > kEnumMax) return Fail(error, Where() + ": a primitive type no call can carry");
        // With a count of 0 the vector's data() may be null. The dummy keeps the pointer non-null
        // when the host's was, so the call sees the same kind of argument.
        D3DTLVERTEX dummy{};
        hr = d->face.DrawPrimitive(D3DPRIMITIVETYPE(type), fvf,
                                   hasVertices ? (count ? vertices.data() : &dummy) : nullptr, count, flags);
        break;
    }
    case Op::Clear: {
        // stored is how many rectangles the record holds, while count, read below, is the number
        // the host passed. They are separate because a call can pass a count along with a null
        // pointer.
        const uint32_t id = r.U32(), stored = r.U32();
        const bool hasRects = r.U8();
        const uint32_t count = r.U32();
        if (size_t(stored) * sizeof(D3DRECT) > r.left()) return Fail(error, Where() + ": rectangles cut off");
        std::vector<D3DRECT> rects(stored);
        r.Raw(rects.data(), rects.size() * sizeof(D3DRECT));
        const uint32_t flags = r.U32(), color = r.U32();
        const float z = r.F32();
        const uint32_t stencil = r.U32();
        // Clear2 reads count rectangles from the pointer, so with a pointer present the two
        // numbers must agree or it would read past the vector.
        if (hasRects && stored != count) return Fail(error, Where() + ": rectangle count differs from the call's");
        if (!Find(viewports, id, "viewport", false, &v, error)) return false;
        hr = v->face.Clear2(count, hasRects ? rects.data() : nullptr, flags, color, z, stencil);
        break;
    }
    case Op::RenderState:
    case Op::StageState:
    case Op::LightState: {
        // The three kinds share one layout of four words. For a stage state a is the stage, b the
        // state and c the value; for the other two a is the state and b the value, and c is read
        // but not used.
        const uint32_t id = r.U32(), a = r.U32(), b = r.U32(), c = r.U32();
        if (!Find(devices, id, "device", false, &d, error)) return false;
        const uint32_t state = op == Op::StageState ? b : a;
        if (state > kEnumMax) return Fail(error, Where() + ": a state no call can carry");
        if (op == Op::RenderState) hr = d->face.SetRenderState(D3DRENDERSTATETYPE(a), b);
        else if (op == Op::LightState) hr = d->face.SetLightState(D3DLIGHTSTATETYPE(a), b);
        else hr = d->face.SetTextureStageState(a, D3DTEXTURESTAGESTATETYPE(b), c);
        break;
    }
    case Op::Texture: {
        const uint32_t id = r.U32(), stage = r.U32(), texture = r.U32();
        if (!Find(devices, id, "device", false, &d, error) || !Find(surfaces, texture, "surface", true, &s, error))
            return false;
        // A texture id of 0 passes null, the recorded form of a call that unbinds the stage.
        hr = d->face.SetTexture(stage, s ? &s->texture : nullptr);
        break;
    }
    case Op::BeginScene:
    case Op::EndScene: {
        if (!Find(devices, r.U32(), "device", false, &d, error)) return false;
        hr = op == Op::BeginScene ? d->face.BeginScene() : d->face.EndScene();
        break;
    }
    case Op::SetViewport: {
        const uint32_t id = r.U32();
        D3DVIEWPORT2 data{};
        r.Raw(&data, sizeof data);
        if (!Find(viewports, id, "viewport", false, &v, error)) return false;
        hr = v->face.SetViewport2(&data);
        break;
    }
    case Op::CurrentViewport:
    case Op::AddViewport:
    case Op::DeleteViewport: {
        // The viewport may be 0, so a call the host made with a null viewport is repeated as such
        // and gives its result for comparison.
        const uint32_t id = r.U32(), vid = r.U32();
        if (!Find(devices, id, "device", false, &d, error) || !Find(viewports, vid, "viewport", true, &v, error))
            return false;
        IDirect3DViewport3* face = v ? &v->face : nullptr;
        hr = op == Op::CurrentViewport ? d->face.SetCurrentViewport(face)
             : op == Op::AddViewport   ? d->face.AddViewport(face)
                                       : d->face.DeleteViewport(face);
        break;
    }
    case Op::Blt: {
        const uint32_t dest = r.U32();
        RECT dr{}, sr{};
        const bool hasDest = r.U8();
        // A rectangle is in the record only when the flag before it is set. Reading it regardless
        // would shift every field after it.
        if (hasDest) r.Raw(&dr, sizeof dr);
        const uint32_t src = r.U32();
        const bool hasSrc = r.U8();
        if (hasSrc) r.Raw(&sr, sizeof sr);
        const uint32_t flags = r.U32();
        Surface* from = nullptr;
        if (!Find(surfaces, dest, "surface", false, &s, error) || !Find(surfaces, src, "surface", true, &from, error))
            return false;
        hr = s->face.Blt(hasDest ? &dr : nullptr, from ? &from->face : nullptr, hasSrc ? &sr : nullptr, flags, nullptr);
        break;
    }
    case Op::Flip: {
        const uint32_t id = r.U32(), target = r.U32(), flags = r.U32();
        Surface* to = nullptr;
        if (!Find(surfaces, id, "surface", false, &s, error) || !Find(surfaces, target, "surface", true, &to, error))
            return false;
        hr = s->face.Flip(to ? &to->face : nullptr, flags);
        break;
    }
    case Op::SetClipper: {
        const uint32_t id = r.U32(), cid = r.U32();
        Clipper* c = nullptr;
        if (!Find(surfaces, id, "surface", false, &s, error) || !Find(clippers, cid, "clipper", true, &c, error))
            return false;
        hr = s->face.SetClipper(c ? &c->face : nullptr);
        break;
    }
    case Op::SetHWnd: {
        const uint32_t id = r.U32(), flags = r.U32();
        // The record holds the flags before the window. A window that was never captured becomes a
        // null handle here and does not stop the run.
        const uint64_t window = r.U64();
        Clipper* c = nullptr;
        if (!Find(clippers, id, "clipper", false, &c, error)) return false;
        hr = c->face.SetHWnd(flags, Window(window));
        break;
    }
    case Op::Restore: {
        if (!Find(surfaces, r.U32(), "surface", false, &s, error)) return false;
        hr = s->face.Restore();
        break;
    }
    case Op::RestoreAll:
    case Op::CooperativeLevel: {
        const uint32_t id = r.U32();
        DirectDraw* dd = nullptr;
        if (!Find(ddraws, id, "DirectDraw object", false, &dd, error)) return false;
        if (op == Op::RestoreAll) {
            hr = dd->dd4.RestoreAllSurfaces();
        } else {
            const uint64_t window = r.U64();
            const uint32_t flags = r.U32();
            hr = dd->dd4.SetCooperativeLevel(Window(window), flags);
        }
        break;
    }
    // Makes no call: hr stays DD_OK, and that is what the recorded result is compared with.
    case Op::Unlock: break;
    default: return Fail(error, Where() + ": unknown operation");
    }
    if (!r.ok()) return Fail(error, Where() + ": its operation record is cut off");
    // Tells the next CALL chunk that there is a result to compare.
    pending = true;
    pendingResult = hr;
    return true;
}

// Carries out one chunk. Description records build objects directly and set their fields, while
// operations go through Operate. Each record checks its own length and ids before it creates
// anything, and ids must be new and not 0.
bool Replay::Impl::Execute(const ChunkRef& c, std::string* error) {
    Reader r(c.data, c.size);
    auto cut = [&] { return Fail(error, "a " + TagName(c.tag) + " record is cut off or malformed (" + Where() + ")"); };
    switch (c.tag) {
    case capfmt::kMachine: {
        DisplayMode mode;
        mode.width = r.I32();
        mode.height = r.I32();
        mode.bitsPerPixel = r.I32();
        Adapter adapter;
        adapter.hardwareDevice = r.U8();
        adapter.videoMemory = r.U8();
        adapter.minTextureWidth = r.U32();
        adapter.minTextureHeight = r.U32();
        adapter.maxTextureWidth = r.U32();
        adapter.maxTextureHeight = r.U32();
        const uint32_t n = r.U32();
        // Requires the formats to fill the rest of the record exactly, before the list is sized
        // from n.
        if (size_t(n) * sizeof(DDPIXELFORMAT) != r.left()) return cut();
        adapter.textureFormats.resize(n);
        r.Raw(adapter.textureFormats.data(), n * sizeof(DDPIXELFORMAT));
        if (!r.ok()) return cut();
        ResetPlatform(mode);
        // Read back after the reset, because ResetPlatform returns nothing here that would tell
        // whether the mode was taken.
        if (M().mode.width != mode.width || M().mode.height != mode.height ||
            M().mode.bitsPerPixel != mode.bitsPerPixel)
            return Fail(error, "the capture's display mode is not one the adapter has");
        SetAdapter(adapter);
        return true;
    }
    case capfmt::kWindow: {
        const uint64_t id = r.U64();
        const int x = r.I32(), y = r.I32(), w = r.I32(), h = r.I32();
        if (!r.ok() || r.left()) return cut();
        // A second record for the same window moves the one already made, so its handle stays
        // valid for the clippers that hold it.
        if (HWND mine = Window(id)) {
            MoveHostWindow(mine, x, y, w, h);
        } else {
            HWND made = CreateHostWindow(x, y, w, h);
            if (!made) return Fail(error, "a captured window has a geometry no window can have");
            windows[id] = reinterpret_cast<uintptr_t>(made);
        }
        return true;
    }
    case capfmt::kDdraw: {
        const uint32_t id = r.U32(), level = r.U32();
        const bool exclusive = r.U8();
        if (!r.ok() || r.left() || !id || ddraws.count(id)) return cut();
        auto* dd = new DirectDraw;
        dd->level = level;
        // Shown looks at M().exclusive to choose between the whole screen and a single window.
        if (exclusive) M().exclusive = dd;
        ddraws[id] = dd;
        return true;
    }
    case capfmt::kClipper: {
        const uint32_t id = r.U32();
        const uint64_t window = r.U64();
        if (!r.ok() || r.left() || !id || clippers.count(id)) return cut();
        auto* c = new Clipper;
        c->window = Window(window);
        clippers[id] = c;
        return true;
    }
    case capfmt::kSurface: {
        const uint32_t id = r.U32(), ddId = r.U32();
        const uint8_t role = r.U8();
        const uint32_t w = r.U32(), h = r.U32(), caps = r.U32(), caps2 = r.U32();
        DDPIXELFORMAT pf{};
        r.Raw(&pf, sizeof pf);
        const bool video = r.U8(), managed = r.U8(), lost = r.U8();
        const uint32_t partner = r.U32(), clipper = r.U32();
        if (!r.ok() || r.left() || !id || surfaces.count(id) || role > uint8_t(capfmt::Role::Texture)) return cut();
        DirectDraw* dd = nullptr;
        if (!Find(ddraws, ddId, "DirectDraw object", false, &dd, error)) return false;
        std::shared_ptr<Buffer> buffer;
        if (Role(role) == Role::Desktop) {
            // The desktop surface shares the machine's own buffer, so it needs no allocation and
            // does not count against the budget.
            buffer = M().desktop;
        } else {
            raster::Format format;
            if (!raster::FormatFromPixelFormat(pf, &format))
                return Fail(error, "a captured surface has an unknown format");
            // The side limit comes first so that the conversions to int and the size computed
            // below stay in range.
            if (w == 0 || h == 0 || w > capfmt::kMaxSide || h > capfmt::kMaxSide)
                return Fail(error, "a captured surface is " + std::to_string(w) + " x " + std::to_string(h) +
                                       ", beyond the sizes a surface can have");
            const uint64_t bytes = uint64_t(Buffer::PitchFor(int(w), format)) * h;
            // The sum covers all surfaces built since Start, so many small ones are held to the
            // same limit as one large one.
            if (surfaceBytes + bytes > surfaceBudget)
                return Fail(error,
                            "the capture's surfaces need more memory than a capture of its size can "
                            "justify");
            surfaceBytes += bytes;
            buffer = Buffer::Make(int(w), int(h), format);
            if (!buffer) return Fail(error, "out of memory for a captured surface");
        }
        auto* s = new Surface(dd, Role(role));
        s->buffer = std::move(buffer);
        s->caps = caps;
        s->caps2 = caps2;
        s->pixelFormat = pf;
        s->video = video;
        s->managed = managed;
        s->lost = lost;
        if (Role(role) == Role::Desktop || Role(role) == Role::Front) dd->primary = s;
        // Two partners name each other, but the first one described names a surface that does not
        // exist yet. That is no error: the link is made in both directions when the second one
        // arrives.
        if (auto it = surfaces.find(partner); partner && it != surfaces.end()) {
            s->partner = it->second;
            it->second->partner = s;
        }
        if (clipper) {
            Clipper* c = nullptr;
            if (!Find(clippers, clipper, "clipper", false, &c, error)) return false;
            // The surface keeps its own reference to the clipper.
            c->Ref();
            s->clipper = c;
        }
        surfaces[id] = s;
        return true;
    }
    case capfmt::kDevice: {
        const uint32_t id = r.U32(), target = r.U32();
        const bool hardware = r.U8(), inScene = r.U8(), legacy = r.U8();
        // The arrays are read whole at their sizes in memory, so kRenderStates, kLightStates,
        // kStages and kStageStates are part of the file's layout: changing one changes what a
        // DEVICE record must hold.
        DWORD render[kRenderStates], light[kLightStates], stage[kStages][kStageStates];
        r.Raw(render, sizeof render);
        r.Raw(light, sizeof light);
        r.Raw(stage, sizeof stage);
        uint32_t textures[kStages];
        for (uint32_t& t : textures) t = r.U32();
        if (!r.ok() || r.left() || !id || devices.count(id)) return cut();
        Surface* rt = nullptr;
        if (!Find(surfaces, target, "surface", false, &rt, error)) return false;
        // All textures are looked up before the device is created, so an unknown id leaves no
        // half-built device behind.
        Surface* bound[kStages];
        for (int i = 0; i < kStages; ++i)
            if (!Find(surfaces, textures[i], "surface", true, &bound[i], error)) return false;
        auto* d = new Device(rt, hardware);
        std::memcpy(d->render, render, sizeof render);
        std::memcpy(d->light, light, sizeof light);
        std::memcpy(d->stage, stage, sizeof stage);
        for (int i = 0; i < kStages; ++i) d->textures[i] = bound[i];
        d->inScene = inScene;
        d->legacyBlend = legacy;
        // The states were copied straight into the arrays without SetRenderState and its like, so
        // anything the device derives from them has to be marked as out of date.
        d->drawStateDirty = true;
        devices[id] = d;
        return true;
    }
    case capfmt::kViewport: {
        const uint32_t id = r.U32(), device = r.U32();
        const bool current = r.U8(), dataSet = r.U8();
        D3DVIEWPORT2 data{};
        r.Raw(&data, sizeof data);
        if (!r.ok() || r.left() || !id || viewports.count(id)) return cut();
        Device* d = nullptr;
        // A device of 0 is allowed and means a viewport not attached to one; the current flag is
        // then ignored.
        if (!Find(devices, device, "device", true, &d, error)) return false;
        auto* v = new Viewport;
        v->dataSet = dataSet;
        v->data = data;
        if (d) {
            // One reference for the device's list and, below, a second one for its current
            // viewport. The viewport that was current before gives its reference back.
            v->Ref();
            v->device = d;
            d->viewports.push_back(v);
            if (current) {
                v->Ref();
                if (d->current) d->current->Unref();
                d->current = v;
            }
        }
        viewports[id] = v;
        return true;
    }
    case capfmt::kPixels: {
        const uint32_t id = r.U32();
        const uint64_t hash = r.U64();
        if (!r.ok() || r.left()) return cut();
        Surface* s = nullptr;
        if (!Find(surfaces, id, "surface", false, &s, error)) return false;
        auto it = blobs.find(hash);
        if (it == blobs.end()) return Fail(error, Where() + " uses pixels the capture does not hold");
        const Blob& b = it->second;
        // The copy below takes its row length and row count from the blob, so the size and the
        // format must match exactly or it would write outside the surface.
        if (!s->buffer || s->Width() != int(b.width) || s->Height() != int(b.height) ||
            uint8_t(s->buffer->format) != b.format)
            return Fail(error, Where() + ": stored pixels do not fit the surface they are for");
        const size_t row = size_t(b.width) * BytesPer(b.format);
        // The stored rows have no padding. At 100 x 50 and 2 bytes a pixel, row is 200 and tight
        // holds 10000 bytes.
        std::vector<uint8_t> tight(row * b.height);
        uLongf size = uLongf(tight.size());
        // uncompress fails if the data would overrun the buffer, and size then holds what was
        // really written, so the second test catches data that is too short.
        if (uncompress(tight.data(), &size, b.data, b.packed) != Z_OK || size != tight.size())
            return Fail(error, "stored pixels are corrupt (" + Where() + ")");
        // Comes before the buffer's bits are touched, as it does where TargetOf and TextureOf read
        // them.
        s->Settle();
        const Buffer& buf = *s->buffer;
        // Copied row by row because the surface's pitch may be larger than the packed row.
        for (uint32_t y = 0; y < b.height; ++y)
            std::memcpy(buf.bits + ptrdiff_t(y) * buf.pitch, tight.data() + row * y, row);
        return true;
    }
    case capfmt::kBlob: return true;  // read at Open
    case capfmt::kLose: LoseSurfaces(); return true;
    case capfmt::kOperation: return Operate(r, error);
    case capfmt::kCall: {
        // nextCall is in range because Parse added one entry for each CALL chunk. A call with no
        // operation before it was not replayed, so it is not compared. A difference is only
        // counted and the run goes on.
        if (pending && pendingResult != calls[nextCall].result) ++mismatches;
        pending = false;
        ++nextCall;
        return true;
    }
    case capfmt::kFrame: {
        // Skips the record's first field, which the replay does not use.
        r.U32();
        shownWindow = r.U64();
        return r.ok() ? true : cut();
    }
    case capfmt::kEnd: {
        shownWindow = r.U64();
        endWidth = r.I32();
        endHeight = r.I32();
        endHash = r.U64();
        if (!r.ok()) return cut();
        // Set only by running this chunk, so Complete stays false if the capture has no END or the
        // run stopped before it.
        ended = true;
        return true;
    }
    default: return Fail(error, "unknown chunk");
    }
}

Replay::Replay(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Replay::~Replay() = default;

std::unique_ptr<Replay> Replay::FromBytes(std::vector<uint8_t> bytes, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    auto impl = std::make_unique<Impl>();
    // Moved to its final place before Parse takes pointers into it.
    impl->bytes = std::move(bytes);
    if (!impl->Parse(error)) return nullptr;
    return std::unique_ptr<Replay>(new Replay(std::move(impl)));
}

// Checks the file's kind and size before reading, then leaves the format to FromBytes and puts the
// path in front of its reason. The early returns use the comma operator: the message is set first,
// then nullptr is returned.
std::unique_ptr<Replay> Replay::Open(const std::string& path, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return *error = path + ": no such file", nullptr;
    if (!S_ISREG(st.st_mode)) return *error = path + ": not a regular file", nullptr;
    if (uint64_t(st.st_size) > (uint64_t(4) << 30)) return *error = path + ": larger than 4 GiB", nullptr;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return *error = path + ": cannot be read", nullptr;
    std::vector<uint8_t> bytes(size_t(st.st_size));
    // An empty file is not read at all and passes the size test below; Parse then refuses it as
    // too short. If the file shrank after stat, fread comes up short and the read is reported as
    // failed.
    const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (got != bytes.size()) return *error = path + ": read failed", nullptr;
    auto replay = FromBytes(std::move(bytes), error);
    if (!replay) *error = path + ": " + *error;
    return replay;
}

const std::vector<CapturedCall>& Replay::Calls() const {
    return impl_->calls;
}
int Replay::Frames() const {
    return impl_->frames;
}
size_t Replay::Next() const {
    return impl_->nextCall;
}

// Puts the run back at the beginning and builds the state that held before the first call. It must
// come before the Run methods, and it is the only way to go back to an earlier call. The lists
// made by Parse are kept, so the file is not read again.
bool Replay::Start(std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    Impl& m = *impl_;
    m.nextChunk = m.nextCall = 0;
    m.ddraws.clear();
    m.surfaces.clear();
    m.devices.clear();
    m.viewports.clear();
    m.clippers.clear();
    m.windows.clear();
    m.shownWindow = 0;
    m.ended = false;
    m.mismatches = 0;
    m.pending = false;
    m.surfaceBytes = 0;
    // A frame's surfaces are drawn, not stored, so they may be far larger than
    // the file: a fixed allowance and a multiple of the file's size.
    m.surfaceBudget = (uint64_t(64) << 20) + uint64_t(m.bytes.size()) * 64;
    // Everything before the first call: the machine and its objects.
    while (m.nextChunk < m.chunks.size() && m.chunks[m.nextChunk].tag != capfmt::kCall &&
           m.chunks[m.nextChunk].tag != capfmt::kOperation)
        if (!m.Execute(m.chunks[m.nextChunk++], error)) return false;
    return true;
}

// Runs up to and including the CALL chunk of the given call: with index 4 it stops once nextCall
// is 5. If the run is already past that call it does nothing. Chunks after the last call, such as
// the end record, run only when index is beyond the last call or through RunAll.
bool Replay::RunThrough(size_t index, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    Impl& m = *impl_;
    while (m.nextChunk < m.chunks.size() && m.nextCall <= index) {
        // The position moves on before the chunk runs, so after a failure it is past the failed
        // chunk. Call Start rather than carry on from there.
        const ChunkRef& c = m.chunks[m.nextChunk++];
        if (!m.Execute(c, error)) return false;
    }
    return true;
}

// Stops just before the call's operation, so TargetOf and StatesOf show what the call is about to
// work with. For index 0 Start has already done this work.
bool Replay::RunBefore(size_t index, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    Impl& m = *impl_;
    if (index > 0 && !RunThrough(index - 1, error)) return false;
    // What the call needs (pixels, objects it names) comes before its operation.
    while (m.nextChunk < m.chunks.size() && m.nextCall == index && m.chunks[m.nextChunk].tag != capfmt::kOperation &&
           m.chunks[m.nextChunk].tag != capfmt::kCall)
        if (!m.Execute(m.chunks[m.nextChunk++], error)) return false;
    return true;
}

// Runs whatever is left, including the chunks after the last call, which Complete and
// ShownMatchesCapture depend on.
bool Replay::RunAll(std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    Impl& m = *impl_;
    while (m.nextChunk < m.chunks.size())
        if (!m.Execute(m.chunks[m.nextChunk++], error)) return false;
    return true;
}

// Shows the machine as it stands at this point of the run. It falls back to the whole screen when
// a DirectDraw object is exclusive, when no window was recorded, or when the recorded window was
// never described.
Frame Replay::Shown() const {
    if (M().exclusive || !impl_->shownWindow) return CaptureScreen();
    HWND w = impl_->Window(impl_->shownWindow);
    return w ? CaptureWindow(w) : CaptureScreen();
}

bool Replay::Complete() const {
    return impl_->ended;
}

// False until the end record has run. The sizes are compared first, then a hash over the pixels at
// 4 bytes each, so a single different pixel byte is enough to make the match fail.
bool Replay::ShownMatchesCapture() const {
    if (!impl_->ended) return false;
    Frame f = Shown();
    return f.width == impl_->endWidth && f.height == impl_->endHeight &&
           capfmt::Hash(reinterpret_cast<const uint8_t*>(f.pixels.data()), f.pixels.size() * 4) == impl_->endHash;
}

int Replay::ResultMismatches() const {
    return impl_->mismatches;
}

namespace {
// Finds the surface a call draws to: a draw through its device, a clear through its viewport's
// device, and a Blt or Flip directly by the surface it names. It looks in the live maps, so the
// answer is null if the run has not yet built the object, and it follows the device's target as it
// is now.
Surface* TargetSurface(const Replay::Impl& m, size_t index) {
    if (index >= m.info.size()) return nullptr;
    const auto& in = m.info[index];
    auto device = [&](uint32_t id) -> Device* {
        auto it = m.devices.find(id);
        return it == m.devices.end() ? nullptr : it->second;
    };
    switch (in.op) {
    case Op::Draw:
        if (Device* d = device(in.object)) return d->target;
        return nullptr;
    case Op::Clear: {
        auto it = m.viewports.find(in.object);
        return it != m.viewports.end() && it->second->device ? it->second->device->target : nullptr;
    }
    case Op::Blt:
    case Op::Flip: {
        auto it = m.surfaces.find(in.object);
        return it == m.surfaces.end() ? nullptr : it->second;
    }
    default: return nullptr;
    }
}
// Null for anything but a draw, which is why TextureOf and StatesOf come back empty for clears and
// blits.
Device* DeviceOf(const Replay::Impl& m, size_t index) {
    if (index >= m.info.size() || m.info[index].op != Op::Draw) return nullptr;
    auto it = m.devices.find(m.info[index].object);
    return it == m.devices.end() ? nullptr : it->second;
}
}  // namespace

// Reads the vertices straight from the file, so it works without Start and at any point of the
// run. The fields skipped here must match the Draw case in Operate: 1 + 4 * 4 + 4 + 1 = 22 bytes
// come before the first vertex.
std::vector<D3DTLVERTEX> Replay::VerticesOf(size_t index) const {
    const Impl& m = *impl_;
    if (index >= m.info.size() || m.info[index].op != Op::Draw) return {};
    const ChunkRef& c = m.chunks[m.info[index].chunk];
    Reader r(c.data, c.size);
    r.U8();
    for (int i = 0; i < 4; ++i) r.U32();  // device, type, vertex format, flags
    const uint32_t count = r.U32();
    r.U8();
    if (size_t(count) * sizeof(D3DTLVERTEX) > r.left()) return {};
    std::vector<D3DTLVERTEX> v(count);
    r.Raw(v.data(), v.size() * sizeof(D3DTLVERTEX));
    return v;
}

// Captures the target's content now, not as it was at that call. Use RunBefore(index) or
// RunThrough(index) first to see it before or after the call.
Frame Replay::TargetOf(size_t index) const {
    Surface* s = TargetSurface(*impl_, index);
    if (!s || !s->buffer) return {};
    s->Settle();
    return Capture(s->View());
}

// Searches the map backwards for the id the capture gave the surface. Without a target it returns
// 0, which no surface has as its id.
uint32_t Replay::TargetIdOf(size_t index) const {
    Surface* s = TargetSurface(*impl_, index);
    for (const auto& [id, surface] : impl_->surfaces)
        if (surface == s) return id;
    return 0;
}

// Only the texture of stage 0, as it is bound at this point of the run; an empty frame if there is
// none.
Frame Replay::TextureOf(size_t index) const {
    Device* d = DeviceOf(*impl_, index);
    Surface* t = d ? d->textures[0] : nullptr;
    if (!t || !t->buffer) return {};
    t->Settle();
    return Capture(t->View());
}

// Reads the device's states as they are now, so they are the ones the draw used only if the run
// stands at that call.
std::vector<std::pair<std::string, uint32_t>> Replay::StatesOf(size_t index) const {
    std::vector<std::pair<std::string, uint32_t>> out;
    Device* d = DeviceOf(*impl_, index);
    if (!d) return out;
    for (size_t i = 0; i < sizeof kRenderStateNames / sizeof *kRenderStateNames; ++i)
        if (kRenderStateNames[i]) out.emplace_back(kRenderStateNames[i], d->render[i]);
    // Added by hand because its number, 60, lies past the end of the name table.
    out.emplace_back("TEXTUREFACTOR", d->render[D3DRENDERSTATE_TEXTUREFACTOR]);
    for (size_t i = 0; i < sizeof kStageStateNames / sizeof *kStageStateNames; ++i)
        if (kStageStateNames[i]) out.emplace_back(std::string("stage0.") + kStageStateNames[i], d->stage[0][i]);
    out.emplace_back("legacy TEXTUREMAPBLEND", d->legacyBlend);
    return out;
}

}  // namespace softdx
