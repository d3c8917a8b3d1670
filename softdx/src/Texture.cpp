// softdx/src/Texture.cpp: the IDirect3DTexture2 face of a surface, what a device
// binds to a texture stage. It shares the surface's reference count; any surface
// answers for it, and drawing treats one without DDSCAPS_TEXTURE as no texture.
#include "Internal.h"

namespace softdx {

HRESULT Surface::TextureFace::QueryInterface(REFIID riid, void** object) {
    return Call("IDirect3DTexture2::QueryInterface", self->Kind(), self).Arg("iid", riid.Data1).Run([&] {
        return self->QueryInterface(riid, object);
    });
}
ULONG Surface::TextureFace::AddRef() {
    return Call("IDirect3DTexture2::AddRef", self->Kind(), self).Run([&] { return self->Ref(); });
}
ULONG Surface::TextureFace::Release() {
    return Call("IDirect3DTexture2::Release", self->Kind(), self).Run([&] { return self->Unref(); });
}

}  // namespace softdx
