// softdx/src/Clipper.cpp: DirectDraw clippers. A clipper bound to a host window
// clips to that window's client area in screen coordinates; softdx's windows do
// not overlap one another, so the client rectangle is the whole clip list.
#include "Capture.h"
#include "Internal.h"

namespace softdx {

Clipper* Clipper::From(IDirectDrawClipper* iface) {
    auto* face = dynamic_cast<Face*>(iface);
    return face && IsLive(face->self) ? face->self : nullptr;
}

HRESULT Clipper::ClipRect(raster::Rect* clip) const {
    if (!window) return DDERR_NOCLIPLIST;
    const Window* w = FindWindow(window);
    if (!w) return DDERR_GENERIC;  // the window is gone: there is no visible area to ask for
    *clip = {w->x, w->y, w->x + w->width, w->y + w->height};
    return DD_OK;
}

HRESULT Clipper::Face::QueryInterface(REFIID riid, void** object) {
    return Call("IDirectDrawClipper::QueryInterface", "clipper").Arg("iid", riid.Data1).Run([&] {
        if (!object) return DDERR_INVALIDPARAMS;
        *object = nullptr;
        if (!(riid == IID_IUnknown || riid == IID_IDirectDrawClipper)) return E_NOINTERFACE;
        self->Ref();
        *object = static_cast<IDirectDrawClipper*>(this);
        return S_OK;
    });
}
ULONG Clipper::Face::AddRef() {
    return Call("IDirectDrawClipper::AddRef", "clipper").Run([&] { return self->Ref(); });
}
ULONG Clipper::Face::Release() {
    return Call("IDirectDrawClipper::Release", "clipper").Run([&] { return self->Unref(); });
}

HRESULT Clipper::Face::GetHWnd(HWND* window) {
    return Call("IDirectDrawClipper::GetHWnd", "clipper").Run([&] {
        if (!window) return DDERR_INVALIDPARAMS;
        *window = self->window;
        return DD_OK;
    });
}

HRESULT Clipper::Face::SetHWnd(DWORD flags, HWND window) {
    if (capture::g_capturing) capture::SetHWnd(self, flags, window);
    Call call("IDirectDrawClipper::SetHWnd", "clipper");
    call.Arg("flags", flags).Arg("window", double(reinterpret_cast<uintptr_t>(window)));
    return call.Run([&] {
        if (flags || (window && !FindWindow(window))) return DDERR_INVALIDPARAMS;
        self->window = window;
        return DD_OK;
    });
}

}  // namespace softdx
