// softdx/src/CaptureFormat.h: the capture file's words, shared by the writer
// (Capture.cpp) and the reader (Replay.cpp): chunk tags, operation codes, the
// limits a reader holds a file to, and little-endian byte I/O whose reads never
// run past the bytes they were given. docs/capture-format.md describes the file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace softdx::capfmt {

constexpr char kMagic[8] = {'S', 'D', 'X', 'C', 'A', 'P', 'T', '\0'};
constexpr uint32_t kVersion = 1;

constexpr uint32_t Tag(const char (&t)[5]) {
    return uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 |
           uint32_t(uint8_t(t[3])) << 24;
}
constexpr uint32_t kMachine = Tag("MACH");    // display mode and adapter
constexpr uint32_t kWindow = Tag("WIND");     // a host window's geometry
constexpr uint32_t kDdraw = Tag("DDRW");      // a DirectDraw object
constexpr uint32_t kClipper = Tag("CLIP");    // a clipper
constexpr uint32_t kSurface = Tag("SURF");    // a surface's description
constexpr uint32_t kDevice = Tag("DEVC");     // a device with every state in force
constexpr uint32_t kViewport = Tag("VIEW");   // a viewport
constexpr uint32_t kBlob = Tag("BLOB");       // pixels, stored once per distinct content
constexpr uint32_t kPixels = Tag("PIXL");     // a surface takes a blob's pixels
constexpr uint32_t kCall = Tag("CALL");       // one call as the trace shows it
constexpr uint32_t kOperation = Tag("OPER");  // what replay does again for the call before it
constexpr uint32_t kLose = Tag("LOSE");       // the host took the display away
constexpr uint32_t kFrame = Tag("FRAM");      // a present ended a frame
constexpr uint32_t kEnd = Tag("ENDC");        // what the screen showed at the end

enum class Op : uint8_t {
    Draw = 1,
    Clear,
    RenderState,
    StageState,
    LightState,
    Texture,
    BeginScene,
    EndScene,
    SetViewport,
    CurrentViewport,
    AddViewport,
    DeleteViewport,
    Blt,
    Flip,
    SetClipper,
    SetHWnd,
    Restore,
    RestoreAll,
    CooperativeLevel,
    Unlock,
};
constexpr uint8_t kLastOp = uint8_t(Op::Unlock);

// What a reader accepts: sizes the platform itself allows, and counts that a
// chunk's own length bounds (checked as each is read).
constexpr uint32_t kMaxSide = 16384;
constexpr uint64_t kMaxPixels = uint64_t(8192) * 8192;  // one blob, any format
constexpr uint32_t kMaxChunk = 256u << 20;
constexpr uint32_t kMaxName = 256;
constexpr uint32_t kMaxObjects = 1u << 20;

enum class Role : uint8_t { Desktop, Front, Back, Offscreen, Texture };

class Writer {
public:
    size_t size() const { return n_; }
    const uint8_t* data() const { return buf_.data(); }
    uint8_t* at(size_t pos) { return buf_.data() + pos; }
    void clear() { n_ = 0; }
    void truncate(size_t n) { n_ = std::min(n_, n); }
    void U8(uint8_t v) { Raw(&v, 1); }
    void U16(uint16_t v) { Raw(&v, 2); }
    void U32(uint32_t v) { Raw(&v, 4); }
    void I32(int32_t v) { Raw(&v, 4); }
    void U64(uint64_t v) { Raw(&v, 8); }
    void F64(double v) { Raw(&v, 8); }
    void F32(float v) { Raw(&v, 4); }
    void Str(const std::string& s) { Str(s.data(), s.size()); }
    void Str(const char* s) { Str(s, std::strlen(s)); }
    void Str(const char* s, size_t n) {
        if (n > kMaxName) n = kMaxName;
        U16(uint16_t(n));
        Raw(s, n);
    }
    // Inline and small: a record is a few dozen of these.
    void Raw(const void* p, size_t n) {
        if (n > buf_.size() - n_ && !Grow(n)) [[unlikely]]
            return;
        if (n) std::memcpy(buf_.data() + n_, p, n);
        n_ += n;
    }
    // Memory ran out while writing: what was written since is lost (the writer
    // stops the capture); nothing is thrown into the platform's callers.
    bool failed() const { return failed_; }

private:
    [[gnu::noinline]] bool Grow(size_t n) {
        try {
            buf_.resize(std::max(buf_.size() * 2, n_ + n + 4096));
            return true;
        } catch (const std::bad_alloc&) {
            failed_ = true;
            return false;
        }
    }
    bool failed_ = false;
    std::vector<uint8_t> buf_;  // grows, never shrinks: a capture's records reuse it
    size_t n_ = 0;
};

// Reads fail (and stay failed) instead of reading past the end.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool ok() const { return ok_; }
    size_t left() const { return size_t(end_ - p_); }
    uint8_t U8() {
        uint8_t v = 0;
        Raw(&v, 1);
        return v;
    }
    uint16_t U16() {
        uint16_t v = 0;
        Raw(&v, 2);
        return v;
    }
    uint32_t U32() {
        uint32_t v = 0;
        Raw(&v, 4);
        return v;
    }
    int32_t I32() {
        int32_t v = 0;
        Raw(&v, 4);
        return v;
    }
    uint64_t U64() {
        uint64_t v = 0;
        Raw(&v, 8);
        return v;
    }
    double F64() {
        double v = 0;
        Raw(&v, 8);
        return v;
    }
    float F32() {
        float v = 0;
        Raw(&v, 4);
        return v;
    }
    std::string Str() {
        uint16_t n = U16();
        if (n > kMaxName || n > left()) {
            ok_ = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return s;
    }
    bool Raw(void* out, size_t n) {
        if (n == 0) return ok_;  // an empty array may have no storage at all
        if (!ok_ || n > left()) {
            ok_ = false;
            std::memset(out, 0, n);
            return false;
        }
        std::memcpy(out, p_, n);
        p_ += n;
        return true;
    }
    const uint8_t* Take(size_t n) {
        if (!ok_ || n > left()) {
            ok_ = false;
            return nullptr;
        }
        const uint8_t* at = p_;
        p_ += n;
        return at;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
    bool ok_ = true;
};

// A content hash: 64 bits of a multiply-mix over the tight rows.
inline uint64_t Hash(const uint8_t* data, size_t n, uint64_t h = 0x9E3779B97F4A7C15ull) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, data + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    for (; i < n; ++i) h = (h ^ data[i]) * 0x100000001B3ull;
    return h ^ (h >> 29);
}

}  // namespace softdx::capfmt
