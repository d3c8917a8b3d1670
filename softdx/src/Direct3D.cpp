// softdx/src/Direct3D.cpp: the IDirect3D3 face of the DirectDraw object, which
// makes devices on 3D surfaces and viewports. It shares the object's reference
// count with IDirectDraw and IDirectDraw4.
#include "Capture.h"
#include "Internal.h"

namespace softdx {

HRESULT DirectDraw::Face3D::QueryInterface(REFIID riid, void** object) {
    return Call("IDirect3D3::QueryInterface", "d3d").Arg("iid", riid.Data1).Run([&] {
        return self->QueryInterface(riid, object);
    });
}
ULONG DirectDraw::Face3D::AddRef() {
    return Call("IDirect3D3::AddRef", "d3d").Run([&] { return self->Ref(); });
}
ULONG DirectDraw::Face3D::Release() {
    return Call("IDirect3D3::Release", "d3d").Run([&] { return self->Unref(); });
}

HRESULT DirectDraw::Face3D::CreateDevice(REFCLSID type, LPDIRECTDRAWSURFACE4 target, LPDIRECT3DDEVICE3* device,
                                         LPUNKNOWN outer) {
    if (device) *device = nullptr;
    Surface* surface = Surface::From(target);
    Call call("IDirect3D3::CreateDevice", "d3d");
    call.Arg("iid", type.Data1).Arg("hal", type == IID_IDirect3DHALDevice ? 1 : 0);
    call.Arg("mmx", type == IID_IDirect3DMMXDevice ? 1 : 0);
    return call.Run([&] {
        if (!device || !surface || outer || surface->ddraw != self) return DDERR_INVALIDPARAMS;
        bool hardware = type == IID_IDirect3DHALDevice;
        if (hardware ? !M().adapter.hardwareDevice
                     : !(type == IID_IDirect3DMMXDevice || type == IID_IDirect3DRGBDevice))
            return D3DERR_INVALID_DEVICE;
        // Only a surface made with DDSCAPS_3DDEVICE is a render target; a flip
        // chain's back buffer has the cap only if the chain was made with it.
        if (!(surface->caps & DDSCAPS_3DDEVICE)) return DDERR_INVALIDCAPS;
        if (surface->lost) return DDERR_SURFACELOST;
        if (surface->View().format == raster::Format::P8) return DDERR_INVALIDPIXELFORMAT;
        // The hardware renders only into video memory.
        if (hardware && !surface->video) return D3DERR_SURFACENOTINVIDMEM;
        auto* made = new Device(surface, hardware);
        *device = &made->face;
        if (capture::g_capturing) capture::DeviceCreated(made);
        return D3D_OK;
    });
}

HRESULT DirectDraw::Face3D::CreateViewport(LPDIRECT3DVIEWPORT3* viewport, LPUNKNOWN outer) {
    if (viewport) *viewport = nullptr;
    return Call("IDirect3D3::CreateViewport", "d3d").Run([&] {
        if (!viewport || outer) return DDERR_INVALIDPARAMS;
        auto* made = new Viewport;
        *viewport = &made->face;
        if (capture::g_capturing) capture::ViewportCreated(made);
        return D3D_OK;
    });
}

}  // namespace softdx
