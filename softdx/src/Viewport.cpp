// softdx/src/Viewport.cpp: IDirect3DViewport3. It keeps the D3DVIEWPORT2 its
// device draws through and clears rectangles of the device's render target,
// clipped to the viewport. softdx has no depth or stencil buffers.
#include <algorithm>

#include "Capture.h"
#include "Internal.h"
#include "raster/ThreadPool.h"

namespace softdx {

// The cast gives null for a null pointer and for an interface that is not a Face. IsLive then
// tests the owner before it is handed out, so callers must be ready for null in each of these
// cases.
Viewport* Viewport::From(IDirect3DViewport3* iface) {
    auto* face = dynamic_cast<Face*>(iface);
    return face && IsLive(face->self) ? face->self : nullptr;
}

HRESULT Viewport::Face::QueryInterface(REFIID riid, void** object) {
    return Call("IDirect3DViewport3::QueryInterface", "viewport").Arg("iid", riid.Data1).Run([&] {
        if (!object) return DDERR_INVALIDPARAMS;
        *object = nullptr;
        // The out pointer is already null here, so a refused interface leaves the caller with null
        // and no reference taken.
        if (!(riid == IID_IUnknown || riid == IID_IDirect3DViewport3)) return E_NOINTERFACE;
        // The reference belongs to the caller, who gives it back through Release.
        self->Ref();
        *object = static_cast<IDirect3DViewport3*>(this);
        return S_OK;
    });
}
ULONG Viewport::Face::AddRef() {
    return Call("IDirect3DViewport3::AddRef", "viewport").Run([&] { return self->Ref(); });
}
ULONG Viewport::Face::Release() {
    return Call("IDirect3DViewport3::Release", "viewport").Run([&] { return self->Unref(); });
}

HRESULT Viewport::Face::GetViewport2(LPD3DVIEWPORT2 data) {
    Call call("IDirect3DViewport3::GetViewport2", "viewport");
    // The arguments are read before the checks inside Run, so this needs its own null test.
    if (data) call.Arg("dwSize", data->dwSize);
    return call.Run([&] {
        // dwSize is an input: the caller fills it in before asking, and a wrong size leaves the
        // structure untouched.
        if (!data || data->dwSize != sizeof(D3DVIEWPORT2)) return DDERR_INVALIDPARAMS;
        if (!self->dataSet) return D3DERR_VIEWPORTDATANOTSET;
        *data = self->data;
        return D3D_OK;
    });
}

HRESULT Viewport::Face::SetViewport2(LPD3DVIEWPORT2 data) {
    // The capture gets the viewport ahead of the checks below, so it also sees one that is then
    // refused.
    if (capture::g_capturing && data) capture::SetViewport(self, *data);
    Call call("IDirect3DViewport3::SetViewport2", "viewport");
    if (data) {
        call.Arg("dwSize", data->dwSize).Arg("dwX", data->dwX).Arg("dwY", data->dwY);
        call.Arg("dwWidth", data->dwWidth).Arg("dwHeight", data->dwHeight);
        call.Arg("dvClipX", data->dvClipX).Arg("dvClipY", data->dvClipY);
        call.Arg("dvClipWidth", data->dvClipWidth).Arg("dvClipHeight", data->dvClipHeight);
        call.Arg("dvMinZ", data->dvMinZ).Arg("dvMaxZ", data->dvMaxZ);
    }
    return call.Run([&] {
        if (!data || data->dwSize != sizeof(D3DVIEWPORT2)) return DDERR_INVALIDPARAMS;
        // Without a device there is no render target to measure the viewport against.
        if (!self->device) return D3DERR_VIEWPORTHASNODEVICE;
        // A viewport lies inside its device's render target; one that reaches
        // past it (a screen larger than the display mode) is refused.
        const Surface* target = self->device->target;
        if (uint64_t(data->dwX) + data->dwWidth > uint64_t(target->Width()) ||
            uint64_t(data->dwY) + data->dwHeight > uint64_t(target->Height()))
            return DDERR_INVALIDPARAMS;
        // Stored after every check has passed, so a refused call leaves the former viewport in
        // force.
        self->data = *data;
        self->dataSet = true;
        return D3D_OK;
    });
}

HRESULT Viewport::Face::Clear2(DWORD count, LPD3DRECT rects, DWORD flags, D3DCOLOR color, D3DVALUE z, DWORD stencil) {
    if (capture::g_capturing) capture::Clear(self, count, rects, flags, color, z, stencil);
    Call call("IDirect3DViewport3::Clear2", "viewport", self->device);  // it clears into the device's target
    call.Arg("count", count);
    // The trace names the first rectangle, whatever the count.
    if (rects && count) call.Arg("x1", rects->x1).Arg("y1", rects->y1).Arg("x2", rects->x2).Arg("y2", rects->y2);
    call.Arg("flags", flags).Arg("color", color).Arg("z", z).Arg("stencil", stencil);
    return call.Run([&] {
        if (!count || !rects) return D3D_OK;  // nothing to clear: answered before anything else
        Device* device = self->device;
        if (!device) return D3DERR_VIEWPORTHASNODEVICE;
        if (!self->dataSet) return D3DERR_VIEWPORTDATANOTSET;
        if (!(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) return DDERR_INVALIDPARAMS;
        // A depth or stencil flag fails the whole call, even beside D3DCLEAR_TARGET, before any
        // colour is written.
        if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) return D3DERR_ZBUFFER_NOTPRESENT;
        Surface* target = device->target;
        if (target->lost) return D3D_OK;  // nothing to clear into until it is restored
        const D3DVIEWPORT2& vp = self->data;
        // Viewport fields are unsigned; a huge one just reaches past the surface.
        auto end = [](DWORD start, DWORD size, int limit) {
            // The sum is 64-bit so that it cannot wrap: 600 + 0xFFFFFFFF is cut to a limit of 640,
            // where 32 bits would give 599.
            return int(std::min<uint64_t>(uint64_t(start) + size, uint64_t(limit)));
        };
        // SetViewport2 checked the fit against the target of that moment; this clips again to the
        // present one. A dwX of 700 on a target 640 wide gives left = right = 640, an empty area.
        const int left = int(std::min<DWORD>(vp.dwX, DWORD(target->Width())));
        const int top = int(std::min<DWORD>(vp.dwY, DWORD(target->Height())));
        const int right = end(vp.dwX, vp.dwWidth, target->Width());
        const int bottom = end(vp.dwY, vp.dwHeight, target->Height());
        for (DWORD i = 0; i < count; ++i) {
            // Rectangles are in target coordinates, not relative to the viewport: with a viewport
            // from 100 to 300, x from 50 to 200 clears 100 to 200.
            raster::Rect r{std::max(rects[i].x1, left), std::max(rects[i].y1, top), std::min(rects[i].x2, right),
                           std::min(rects[i].y2, bottom)};
            // Rectangles that are empty, inverted or outside the viewport are skipped, and the
            // call still succeeds.
            if (r.left >= r.right || r.top >= r.bottom) continue;
            if (target->IsTexture()) target->SettleReaders();
            if (!raster::DrawOnThreads()) {
                // Commands already queued go first; run later, they would draw over this clear.
                if (target->commands && !target->commands->Empty()) target->commands->Flush();
                raster::Fill(target->View(), r, color);
                continue;
            }
            if (!target->commands) target->commands = std::make_unique<raster::CommandList>();
            // Queued behind the earlier commands, the fill keeps its place in the drawing order.
            target->commands->Fill(target->View(), r, color);
        }
        return D3D_OK;
    });
}

}  // namespace softdx
