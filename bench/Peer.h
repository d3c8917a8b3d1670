// bench/Peer.h: one renderer drawing the benchmark scenes into an 800x600 XRGB
// buffer: softdx (through the COM device, or its rasterizer directly), pixman,
// SDL2's software renderer, and Blend2D where the bench was built with it.
#pragma once

#include <memory>
#include <vector>

#include "Scenes.h"

namespace bench {

class Peer {
public:
    virtual ~Peer() = default;
    virtual const char* Name() const = 0;
    virtual bool Supports(Scene scene) const = 0;
    virtual int Threads() const { return 1; }    // drawing threads; 0 for softdx's default
    virtual void Prepare(Scene scene) = 0;       // uploads and state, not timed
    virtual void Frame(Scene scene) = 0;         // one frame as the scene defines it
    virtual std::vector<uint32_t> Pixels() = 0;  // the target after the last frame, 0x00RRGGBB
};

std::unique_ptr<Peer> MakeDisplayPeer();  // IDisplay (the module) on softdx
std::unique_ptr<Peer> MakeSoftdxPeer();   // IDirect3DDevice3 on softdx
std::unique_ptr<Peer> MakeRasterPeer();   // softdx's rasterizer called directly
std::unique_ptr<Peer> MakePixmanPeer();
std::unique_ptr<Peer> MakeSdlPeer();
std::unique_ptr<Peer> MakeBlend2DPeer(int threads);  // only with D3D_BENCH_BLEND2D
std::vector<std::unique_ptr<Peer>> AllPeers();

// The one softdx machine the softdx peers share (a fresh one at first use).
void EnsureMachine();

}  // namespace bench
