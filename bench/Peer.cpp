// bench/Peer.cpp: the list of renderers a run compares.
#include "Peer.h"

namespace bench {

std::vector<std::unique_ptr<Peer>> AllPeers() {
    std::vector<std::unique_ptr<Peer>> p;
    p.push_back(MakeDisplayPeer());
    p.push_back(MakeSoftdxPeer());
    p.push_back(MakeRasterPeer());
    p.push_back(MakePixmanPeer());
    p.push_back(MakeSdlPeer());
#ifdef D3D_BENCH_BLEND2D
    p.push_back(MakeBlend2DPeer(1));
    p.push_back(MakeBlend2DPeer(8));
#endif
    return p;
}

}  // namespace bench
