// softdx/src/DirectDraw.cpp: DirectDrawCreate and the DirectDraw object through
// its IDirectDraw and IDirectDraw4 faces: cooperative level, surface and clipper
// creation, the display mode, restoring every surface. The IDirect3D3 face of the
// same object is in Direct3D.cpp.
#include <algorithm>
#include <cstring>

#include "Capture.h"
#include "Internal.h"

namespace softdx {

// The faces are members of the object, not objects of their own, so each needs a way back to the
// shared state. Joining the ddraws list is what lets LoseSurfaces reach this object's surfaces.
DirectDraw::DirectDraw() {
    dd1.self = this;
    dd4.self = this;
    d3d.self = this;
    M().ddraws.push_back(this);
}

DirectDraw::~DirectDraw() {
    // FreeAll raises the machine's generation before it deletes anything. An object made in
    // generation 0 and deleted in generation 1 stops here, and ResetPlatform clears ddraws and
    // exclusive itself.
    if (generation_ != M().generation) return;
    auto& all = M().ddraws;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    if (M().exclusive == this) M().exclusive = nullptr;  // the screen shows the desktop again
}

HRESULT DirectDraw::QueryInterface(REFIID riid, void** object) {
    if (!object) return DDERR_INVALIDPARAMS;
    *object = nullptr;
    // IUnknown is answered with the IDirectDraw face whichever face was asked, so a caller can
    // compare IUnknown pointers to tell whether two interfaces belong to one object.
    if (riid == IID_IUnknown || riid == IID_IDirectDraw) *object = static_cast<IDirectDraw*>(&dd1);
    else if (riid == IID_IDirectDraw4) *object = static_cast<IDirectDraw4*>(&dd4);
    else if (riid == IID_IDirect3D3) *object = static_cast<IDirect3D3*>(&d3d);
    else return E_NOINTERFACE;
    // Reached only when an interface was found. The E_NOINTERFACE path returns earlier and leaves
    // the count alone.
    Ref();
    return S_OK;
}

// ---- IDirectDraw ---------------------------------------------------------------
HRESULT DirectDraw::Face1::QueryInterface(REFIID riid, void** object) {
    // Arg takes a number, so the trace gets just the first 32 bits of the GUID.
    return Call("IDirectDraw::QueryInterface", "ddraw").Arg("iid", riid.Data1).Run([&] {
        return self->QueryInterface(riid, object);
    });
}
ULONG DirectDraw::Face1::AddRef() {
    // An injected fault makes Run skip the body, so the count then stays as it was.
    return Call("IDirectDraw::AddRef", "ddraw").Run([&] { return self->Ref(); });
}
ULONG DirectDraw::Face1::Release() {
    // The last Unref deletes the object together with this face, so nothing after it may touch
    // self.
    return Call("IDirectDraw::Release", "ddraw").Run([&] { return self->Unref(); });
}

// ---- IDirectDraw4 --------------------------------------------------------------
HRESULT DirectDraw::Face4::QueryInterface(REFIID riid, void** object) {
    return Call("IDirectDraw4::QueryInterface", "ddraw4").Arg("iid", riid.Data1).Run([&] {
        return self->QueryInterface(riid, object);
    });
}
ULONG DirectDraw::Face4::AddRef() {
    return Call("IDirectDraw4::AddRef", "ddraw4").Run([&] { return self->Ref(); });
}
ULONG DirectDraw::Face4::Release() {
    return Call("IDirectDraw4::Release", "ddraw4").Run([&] { return self->Unref(); });
}

HRESULT DirectDraw::Face4::CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) {
    // Cleared outside Run, so the caller gets null even when an injected fault skips the body.
    if (clipper) *clipper = nullptr;
    return Call("IDirectDraw4::CreateClipper", "ddraw4").Arg("flags", flags).Run([&] {
        if (!clipper || outer || flags) return DDERR_INVALIDPARAMS;
        // An object starts with a count of 1, and that reference is the caller's, so no Ref
        // follows.
        auto* made = new Clipper;
        *clipper = &made->face;
        if (capture::g_capturing) capture::ClipperCreated(made);
        return DD_OK;
    });
}

// A refused surface leaves *surface as it was, and the cooperative level is
// checked before anything else, as on the real platform.
HRESULT DirectDraw::Face4::CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE4* surface, IUnknown* outer) {
    Call call("IDirectDraw4::CreateSurface", "ddraw4");
    if (desc) {
        call.Arg("dwSize", desc->dwSize).Arg("dwFlags", desc->dwFlags);
        call.Arg("dwWidth", desc->dwWidth).Arg("dwHeight", desc->dwHeight);
        call.Arg("dwBackBufferCount", desc->dwBackBufferCount);
        call.Arg("ddsCaps.dwCaps", desc->ddsCaps.dwCaps).Arg("ddsCaps.dwCaps2", desc->ddsCaps.dwCaps2);
        // The mask fields are recorded only when the caller marked them as filled in. With them a
        // call has 13 arguments, below the 32 after which Arg drops the rest.
        if (desc->dwFlags & DDSD_PIXELFORMAT) {
            const DDPIXELFORMAT& pf = desc->ddpfPixelFormat;
            call.Arg("ddpfPixelFormat.dwFlags", pf.dwFlags).Arg("ddpfPixelFormat.dwRGBBitCount", pf.dwRGBBitCount);
            call.Arg("ddpfPixelFormat.dwRBitMask", pf.dwRBitMask).Arg("ddpfPixelFormat.dwGBitMask", pf.dwGBitMask);
            call.Arg("ddpfPixelFormat.dwBBitMask", pf.dwBBitMask)
                .Arg("ddpfPixelFormat.dwRGBAlphaBitMask", pf.dwRGBAlphaBitMask);
        }
    }
    return call.Run([&] {
        if (!self->level) return DDERR_NOCOOPERATIVELEVELSET;
        if (!desc || !surface || outer || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
        Surface* created = nullptr;
        // The reference that Create returns passes straight to the caller.
        HRESULT hr = Surface::Create(self, *desc, &created);
        if (SUCCEEDED(hr)) *surface = &created->face;
        if (SUCCEEDED(hr) && capture::g_capturing) capture::SurfaceCreated(created);
        return hr;
    });
}

HRESULT DirectDraw::Face4::GetDisplayMode(LPDDSURFACEDESC2 desc) {
    Call call("IDirectDraw4::GetDisplayMode", "ddraw4");
    if (desc) call.Arg("dwSize", desc->dwSize);
    return call.Run([&] {
        // The size must match before the memset below, which writes a whole DDSURFACEDESC2 and
        // would run past a smaller structure.
        if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
        const DisplayMode& mode = M().mode;
        std::memset(desc, 0, sizeof *desc);
        desc->dwSize = sizeof *desc;
        desc->dwFlags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
        desc->dwWidth = DWORD(mode.width);
        desc->dwHeight = DWORD(mode.height);
        // This pitch is unpadded: 640 pixels at 16 bits give 1280, while PitchFor would give a
        // buffer of that width 1312.
        desc->lPitch = mode.width * mode.bitsPerPixel / 8;
        desc->dwRefreshRate = 60;
        desc->ddpfPixelFormat = raster::PixelFormatOf(DisplayFormat());
        return DD_OK;
    });
}

HRESULT DirectDraw::Face4::RestoreAllSurfaces() {
    // Told to the capture before the gate opens, so it is noted even when a fault then skips the
    // restoring.
    if (capture::g_capturing) capture::RestoreAll(self);
    return Call("IDirectDraw4::RestoreAllSurfaces", "ddraw4").Run([&] {
        // A copy, so the loop does not depend on the live list staying unchanged while Restore
        // runs. It takes no references.
        const std::vector<Surface*> surfaces(self->surfaces.begin(), self->surfaces.end());  // creation order
        for (Surface* surface : surfaces) surface->Restore();
        return DD_OK;
    });
}

HRESULT DirectDraw::Face4::SetCooperativeLevel(HWND window, DWORD flags) {
    if (softdx::capture::g_capturing) capture::CooperativeLevel(self, window, flags);
    Call call("IDirectDraw4::SetCooperativeLevel", "ddraw4");
    call.Arg("window", double(reinterpret_cast<uintptr_t>(window))).Arg("flags", flags);
    return call.Run([&] {
        DirectDraw* dd = self;
        const bool normal = flags & DDSCL_NORMAL, exclusive = flags & DDSCL_EXCLUSIVE;
        // Exactly one of the two must be set: both together or neither is refused.
        if (normal == exclusive) return DDERR_INVALIDPARAMS;
        // Full screen and exclusive go together, so DDSCL_EXCLUSIVE alone and DDSCL_NORMAL with
        // DDSCL_FULLSCREEN are both refused.
        if (exclusive != bool(flags & DDSCL_FULLSCREEN)) return DDERR_INVALIDPARAMS;
        // A null window passes here and is refused further down only for exclusive mode.
        if (window && !FindWindow(window)) return DDERR_INVALIDPARAMS;
        if (exclusive) {
            if (!window) return DDERR_INVALIDPARAMS;
            // The present holder may ask again; only another object is turned away.
            if (M().exclusive && M().exclusive != dd) return DDERR_EXCLUSIVEMODEALREADYSET;
            // Taking the display from the desktop loses what lived in video memory.
            if (!dd->Exclusive())
                for (Surface* surface : dd->surfaces) surface->Lose();
            // From here ScreenView shows this object's primary surface, if it has one with the
            // Front role, instead of the desktop.
            M().exclusive = dd;
        } else if (M().exclusive == dd) {
            // Only the holder gives the screen up this way. Another object going to normal mode
            // leaves the holder in place.
            M().exclusive = nullptr;
        }
        // Stored last, because Exclusive() above must still see the old level to tell a first
        // taking from a repeat. Every refusal returns earlier and keeps the old level.
        dd->level = flags;
        return DD_OK;
    });
}

HRESULT DirectDraw::Face4::TestCooperativeLevel() {
    return Call("IDirectDraw4::TestCooperativeLevel", "ddraw4").Run([&] {
        DirectDraw* dd = self;
        // While object A holds the screen, A gets DD_OK and any other object gets the error. The
        // object's own level is not looked at.
        if (M().exclusive && M().exclusive != dd) return DDERR_EXCLUSIVEMODEALREADYSET;
        return DD_OK;
    });
}

}  // namespace softdx

extern "C" SOFTDX_API HRESULT DirectDrawCreate(GUID* driver, LPDIRECTDRAW* directDraw, IUnknown* outer) {
    if (directDraw) *directDraw = nullptr;
    softdx::Call call("DirectDrawCreate", "");
    // Recorded as given or not given, 1 or 0, not as addresses.
    call.Arg("driver", driver ? 1 : 0).Arg("outer", outer ? 1 : 0);
    return call.Run([&] {
        // Only the default display driver exists.
        if (!directDraw || driver || outer) return DDERR_INVALIDPARAMS;
        // The new object has level 0, so CreateSurface refuses until SetCooperativeLevel has
        // succeeded.
        auto* made = new softdx::DirectDraw;
        *directDraw = &made->dd1;
        if (softdx::capture::g_capturing) softdx::capture::DirectDrawCreated(made);
        return DD_OK;
    });
}
