// bench/Peer.h: one renderer drawing the benchmark scenes into an 800x600 XRGB
// buffer: softdx (through the COM device, or its rasterizer directly), pixman,
// SDL2's software renderer.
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
    virtual void Prepare(Scene scene) = 0;       // uploads and state, not timed
    virtual void Frame(Scene scene) = 0;         // one frame as the scene defines it
    virtual std::vector<uint32_t> Pixels() = 0;  // the target after the last frame, 0x00RRGGBB
};

std::unique_ptr<Peer> MakeDisplayPeer();  // IDisplay (the module) on softdx
std::unique_ptr<Peer> MakeSoftdxPeer();   // IDirect3DDevice3 on softdx
std::unique_ptr<Peer> MakeRasterPeer();   // softdx's rasterizer called directly
std::unique_ptr<Peer> MakePixmanPeer();
std::unique_ptr<Peer> MakeSdlPeer();
std::vector<std::unique_ptr<Peer>> AllPeers();

// The one softdx machine the softdx peers share (a fresh one at first use).
void EnsureMachine();

}  // namespace bench
