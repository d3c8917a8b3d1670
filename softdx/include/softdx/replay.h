// softdx/replay.h: reading a capture (written by softdx::StartCapture or
// SOFTDX_CAPTURE) and drawing it again on a fresh machine, call by call. This is
// what softdx-replay is built on; a test or a tool of a host's own can use it too.
#pragma once

#include <softdx/host.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace softdx {

struct SOFTDX_API CapturedCall {
    uint32_t index = 0;
    std::string method;  // "IDirect3DDevice3::DrawPrimitive", as in the trace
    std::string object;  // "device", "primary", ... as in the trace
    HRESULT result = 0;  // what the host was answered
    std::vector<std::pair<std::string, double>> args;
    bool draws = false;        // a Clear2, DrawPrimitive or Blt: it may change a surface's pixels
    std::string text() const;  // "IDirect3DDevice3::DrawPrimitive(type=4, ...) = 0"
};

class SOFTDX_API Replay {
public:
    // Reads and checks a whole capture. Null, with a reason, when it is not one
    // this softdx can replay (not a capture, another version, truncated, sizes or
    // counts beyond what the platform allows).
    static std::unique_ptr<Replay> Open(const std::string& path, std::string* error);
    static std::unique_ptr<Replay> FromBytes(std::vector<uint8_t> bytes, std::string* error);
    ~Replay();
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    const std::vector<CapturedCall>& Calls() const;
    int Frames() const;  // presents the capture holds

    // Resets the platform (ResetPlatform) and builds the objects as the capture
    // found them. Then Run draws calls in order; false, with a reason, when the
    // capture refers to something it never described.
    bool Start(std::string* error);
    bool RunThrough(size_t index, std::string* error);  // every call up to and including `index`
    bool RunBefore(size_t index, std::string* error);   // up to the moment call `index` is made
    bool RunAll(std::string* error);
    size_t Next() const;  // the index of the next call to run

    Frame Shown() const;  // what the screen showed the host after the last present run
    // After the capture ran whole: whether it holds every frame asked for (a
    // host that ended early leaves a capture without its end), and whether the
    // frame shown is the one the host saw.
    bool Complete() const;
    bool ShownMatchesCapture() const;
    int ResultMismatches() const;  // calls that answered otherwise than in the capture

    // For a call already run: the surface it drew into and the texture it
    // sampled, as they are now, and the device's states in force (name, value).
    Frame TargetOf(size_t index) const;
    Frame TextureOf(size_t index) const;
    uint32_t TargetIdOf(size_t index) const;  // the capture's id of that surface, 0 if none
    std::vector<std::pair<std::string, uint32_t>> StatesOf(size_t index) const;
    std::vector<D3DTLVERTEX> VerticesOf(size_t index) const;  // a DrawPrimitive's vertices, as the host passed them

    struct Impl;

private:
    explicit Replay(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace softdx
