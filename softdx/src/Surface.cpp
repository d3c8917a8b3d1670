// softdx/src/Surface.cpp: DirectDraw surfaces. Creation of the primary (the
// desktop, or a flip chain in exclusive mode), off-screen plain and texture
// surfaces; Lock with padded rows; clipped, stretching Blt; Flip; loss and
// restore; the life of a flip chain, whose front buffer takes the chain with it,
// even a back buffer that is still held.
#include <algorithm>
#include <cstring>

#include <typeinfo>

#include "Capture.h"
#include "Internal.h"

namespace softdx {

namespace {
// The largest width or height Create accepts, 16384 itself included. At four bytes a pixel that is
// 65536 bytes a row and 2^30 bytes in all, which still fits an int offset.
constexpr int kMaxSide = 16384;
constexpr int64_t kMaxBltSide = int64_t(1) << 24;  // a blit's destination, in pixels a side
constexpr uint32_t kRestoredColor = 0xFFFF00FF;    // restored memory holds nothing the caller drew
constexpr DWORD kVideo = DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;

// Compares the kind of format, the bit count and the colour masks. Other flag bits are ignored,
// and the alpha mask counts only when the alpha flag is set. That flag needs testing in a alone,
// because the kinds have already been found equal.
bool SamePixelFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b) {
    constexpr DWORD kKind = DDPF_RGB | DDPF_ALPHAPIXELS | DDPF_PALETTEINDEXED8 | DDPF_FOURCC;
    return (a.dwFlags & kKind) == (b.dwFlags & kKind) && a.dwRGBBitCount == b.dwRGBBitCount &&
           a.dwRBitMask == b.dwRBitMask && a.dwGBitMask == b.dwGBitMask && a.dwBBitMask == b.dwBBitMask &&
           ((a.dwFlags & DDPF_ALPHAPIXELS) == 0 || a.dwRGBAlphaBitMask == b.dwRGBAlphaBitMask);
}

// right and bottom exclusive; empty or inverted rectangles are refused
bool ValidRect(const RECT& r) {
    return r.left < r.right && r.top < r.bottom;
}
// Right and bottom are exclusive, so they may equal the surface's size: {0, 0, 640, 480} is inside
// a 640 by 480 surface, {0, 0, 641, 480} is not.
bool Inside(const RECT& r, int width, int height) {
    return ValidRect(r) && r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height;
}
raster::Rect ToRaster(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}
}  // namespace

// A surface keeps its DirectDraw object alive with one reference, which Detach gives back. The
// position in the owner's list is remembered so that Detach can erase the entry without a search.
Surface::Surface(DirectDraw* owner, Role role_) : ddraw(owner), role(role_) {
    face.self = this;
    texture.self = this;
    ddraw->Ref();
    place = ddraw->surfaces.insert(ddraw->surfaces.end(), this);
}

Surface::~Surface() {
    // A surface from another generation of the machine must not touch the current one's lists. A
    // destroyed one was already detached by DestroyWithChain, and detaching again would drop the
    // DirectDraw reference twice.
    if (generation_ != M().generation || destroyed) return;
    Detach();
}

// Undoes every tie to other objects: the partner's link, the clipper reference, device bindings,
// the owner's list and its primary pointer. Clearing primary is what lets Create make a new
// primary afterwards.
void Surface::Detach() {
    if (partner && partner->partner == this) partner->partner = nullptr;
    if (clipper) clipper->Unref();
    clipper = nullptr;
    // Devices hold plain pointers to surfaces they use, so each one is told before this surface
    // goes away.
    for (Device* device : M().devices) device->Unbind(this);
    if (place != ddraw->surfaces.end()) ddraw->surfaces.erase(place);
    place = ddraw->surfaces.end();
    if (ddraw->primary == this) ddraw->primary = nullptr;
    ddraw->Unref();  // last: it may free the DirectDraw object
}

// Brings the pixels up to date before they are read, overwritten, swapped or freed. Drawing queued
// into this surface runs first, then drawing queued elsewhere that still has to read from it.
void Surface::Settle() {
    if (commands && !commands->Empty()) commands->Flush();
    SettleReaders();
}

// A draw queued for another target may sample this surface, and it must see the pixels as they
// were when it was issued. Without this flush, a later Lock or Blt would change a texture under
// draws made earlier. The surface's own list is left to Settle.
void Surface::SettleReaders() {
    if (!buffer) return;
    for (Device* device : M().devices) {
        raster::CommandList* list = device->target->commands.get();
        if (device->target != this && list && list->Samples(buffer->bits)) list->Flush();
    }
}

// Pending drawing is finished before the flag is set, so no queued command is left over to run on
// a surface already marked lost.
void Surface::Lose() {
    if (!CanBeLost()) return;
    Settle();
    lost = true;
}

// Ends the surface's life in one of three ways. A back buffer still in its chain stays alive with
// no references, a front buffer ends its chain and then itself, and any other surface is simply
// deleted.
void Surface::LastReleased() {
    if (destroyed) return;  // its memory belongs to the machine's list of destroyed objects
    Settle();
    if (role == Role::Back && partner) return;  // still part of its chain: the front buffer owns it
    if (role == Role::Front && partner) {
        // The front buffer takes the whole chain with it, whoever still holds
        // the back buffer (a device rendering into it, a GetAttachedSurface).
        Surface* back = partner;
        // The back buffer is settled while its pixels still exist, and both links are cut before
        // either object goes, so neither is left pointing at a freed partner.
        back->Settle();
        back->partner = nullptr;
        partner = nullptr;
        // With no references nobody can reach the back buffer, so it is deleted. Otherwise a
        // caller still has its address, and the object has to stay behind as a shell without
        // pixels.
        if (back->Refs() == 0) delete back;
        else back->DestroyWithChain();
    }
    delete this;
}

// Leaves an object that outside holders can still point at, but that has no pixels and no owner.
// Queued drawing must run before the buffer is dropped, and Detach comes before the flag because
// the destructor skips detaching once destroyed is set. The object moves from the machine's live
// objects to its destroyed list, which is why LastReleased does not delete it.
void Surface::DestroyWithChain() {
    Settle();
    Detach();
    destroyed = true;
    buffer.reset();
    M().objects.erase(this);
    M().destroyed.push_back(this);
}

// Returns the reason this object can no longer be used, or null while it is usable.
const char* Surface::Broken() const {
    return destroyed ? "a back buffer destroyed with its flip chain (its front buffer was released first)" : nullptr;
}

const char* Surface::Kind() const {
    switch (role) {
    case Role::Desktop:
    case Role::Front: return "primary";
    case Role::Back: return "backbuffer";
    // An off-screen surface created with the 3D device capability reports the same name as a
    // chain's back buffer, although its role stays Offscreen and it has no partner.
    case Role::Offscreen: return (caps & DDSCAPS_3DDEVICE) ? "backbuffer" : "offscreen";
    case Role::Texture: return "texture";
    }
    return "";
}

// Our faces are final types: the dynamic type is compared, not searched for (a
// dynamic_cast costs a host's SetTexture more than the rest of the call).
Surface* Surface::From(IDirectDrawSurface4* iface) {
    // The null test must come first, since typeid on a dereferenced null pointer throws. An
    // interface implemented by someone else has another dynamic type and gives null, so the cast
    // below it is only reached for our own face.
    if (!iface || typeid(*iface) != typeid(Face)) return nullptr;
    Surface* self = static_cast<Face*>(iface)->self;
    return IsLive(self) ? self : nullptr;
}

Surface* Surface::From(IDirect3DTexture2* iface) {
    if (!iface || typeid(*iface) != typeid(TextureFace)) return nullptr;
    Surface* self = static_cast<TextureFace*>(iface)->self;
    return IsLive(self) ? self : nullptr;
}

HRESULT Surface::QueryInterface(REFIID riid, void** object) {
    if (!object) return DDERR_INVALIDPARAMS;
    *object = nullptr;
    // COM tells objects apart by their IUnknown pointer, so IUnknown has to lead to the same face
    // on every call.
    if (riid == IID_IUnknown || riid == IID_IDirectDrawSurface4) *object = static_cast<IDirectDrawSurface4*>(&face);
    else if (riid == IID_IDirect3DTexture2)  // any surface answers; drawing treats a non-texture as none
        *object = static_cast<IDirect3DTexture2*>(&texture);
    else if (riid == IID_IDirectDraw || riid == IID_IDirectDraw4 || riid == IID_IDirect3D3 ||
             riid == IID_IDirect3DDevice3 || riid == IID_IDirect3DViewport3 || riid == IID_IDirectDrawClipper)
        return E_INVALIDARG;  // as the real platform answers for the other DirectDraw and Direct3D interfaces
    else return E_NOINTERFACE;
    // Reached only when an interface was handed out. The refusals return earlier, with the result
    // null and the count unchanged.
    Ref();
    return S_OK;
}

void Surface::Restore() {
    // A flip chain is restored as a whole, from either end.
    for (Surface* s : {this, partner}) {
        // A surface that is not lost keeps its contents, and the partner is null outside a chain.
        if (!s || !s->lost) continue;
        s->Settle();
        s->lost = false;
        // The desktop is left alone, because that surface shares the machine's own desktop buffer
        // instead of owning its pixels.
        if (s->role != Role::Desktop) raster::Fill(s->View(), {0, 0, s->Width(), s->Height()}, kRestoredColor);
    }
}

void Surface::FillDesc(DDSURFACEDESC2* desc) const {
    // Clearing everything first leaves lpSurface null and each field not set below at zero. Lock
    // depends on this order: it has to store its pointer after this call, or the pointer would be
    // wiped.
    std::memset(desc, 0, sizeof *desc);
    desc->dwSize = sizeof *desc;
    desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = DWORD(Width());
    desc->dwHeight = DWORD(Height());
    desc->lPitch = buffer->pitch;
    if (role == Role::Front) {
        desc->dwFlags |= DDSD_BACKBUFFERCOUNT;
        desc->dwBackBufferCount = 1;
    }
    desc->ddpfPixelFormat = pixelFormat;
    desc->ddsCaps.dwCaps = caps;
    desc->ddsCaps.dwCaps2 = caps2;
}

// ---- creation ------------------------------------------------------------------
HRESULT Surface::Create(DirectDraw* dd, const DDSURFACEDESC2& desc, Surface** out) {
    // Handles the primary first, as a plain desktop surface or a flip chain, then off-screen and
    // texture surfaces. Every check and every pixel allocation comes before the first new Surface,
    // so a refused request registers nothing with the DirectDraw object and leaves *out untouched.
    const DWORD flags = desc.dwFlags;
    // Without DDSD_CAPS the caps fields are not read, and the request counts as one for a plain
    // off-screen surface.
    const DWORD asked = (flags & DDSD_CAPS) ? desc.ddsCaps.dwCaps : DDSCAPS_OFFSCREENPLAIN;
    const DWORD asked2 = (flags & DDSD_CAPS) ? desc.ddsCaps.dwCaps2 : 0;
    if (asked & (DDSCAPS_ZBUFFER | DDSCAPS_MIPMAP)) return DDERR_INVALIDCAPS;  // softdx has neither
    if ((asked & DDSCAPS_SYSTEMMEMORY) && (asked & DDSCAPS_VIDEOMEMORY)) return DDERR_INVALIDCAPS;
    const raster::Format display = DisplayFormat();

    if (asked & DDSCAPS_PRIMARYSURFACE) {
        // The primary takes its size and format from the display, so a caller that names its own
        // is refused.
        if (flags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_LPSURFACE)) return DDERR_INVALIDPARAMS;
        // The platform makes a chain's front and back buffers itself; asking for either is refused.
        if (asked & (DDSCAPS_TEXTURE | DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY | DDSCAPS_BACKBUFFER |
                     DDSCAPS_FRONTBUFFER))
            return DDERR_INVALIDCAPS;
        if (dd->primary) return DDERR_PRIMARYSURFACEALREADYEXISTS;
        const DWORD keep = asked & DDSCAPS_3DDEVICE;
        if (!(asked & DDSCAPS_FLIP)) {
            if ((asked & DDSCAPS_COMPLEX) || (flags & DDSD_BACKBUFFERCOUNT)) return DDERR_INVALIDCAPS;
            auto* s = new Surface(dd, Role::Desktop);
            // No pixels are allocated: this surface refers to the machine's desktop buffer, so
            // what is drawn into it lands on the desktop directly.
            s->buffer = M().desktop;
            s->caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VISIBLE | kVideo | keep;
            s->pixelFormat = raster::PixelFormatOf(display);
            s->video = true;
            dd->primary = s;
            *out = s;
            return DD_OK;
        }
        // A chain needs the flip and complex capabilities and a back buffer count. A missing or
        // zero count is a capability error, while a count of 2 passes here and fails the next
        // check as a bad parameter.
        if (!(asked & DDSCAPS_COMPLEX) || !(flags & DDSD_BACKBUFFERCOUNT) || desc.dwBackBufferCount == 0)
            return DDERR_INVALIDCAPS;
        if (desc.dwBackBufferCount != 1) return DDERR_INVALIDPARAMS;  // softdx chains hold one back buffer
        if (!dd->Exclusive()) return DDERR_NOEXCLUSIVEMODE;
        // Both buffers are made before either surface, so running out of memory for the second
        // needs no undoing.
        auto front = Buffer::Make(M().mode.width, M().mode.height, display);
        auto back = Buffer::Make(M().mode.width, M().mode.height, display);
        if (!front || !back) return DDERR_OUTOFVIDEOMEMORY;
        auto* f = new Surface(dd, Role::Front);
        auto* b = new Surface(dd, Role::Back);
        f->buffer = std::move(front);
        b->buffer = std::move(back);
        f->caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VISIBLE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_FRONTBUFFER |
                  kVideo | keep;
        b->caps = DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX | kVideo | keep;
        f->pixelFormat = b->pixelFormat = raster::PixelFormatOf(display);
        f->video = b->video = true;
        // The links are plain pointers without references. Counted ones would keep front and back
        // alive through each other, and releasing the front would never end the chain.
        f->partner = b;
        b->partner = f;
        b->refs_ = 0;  // implicitly created: held only by the chain until someone asks for it
        dd->primary = f;
        *out = f;
        return DD_OK;
    }

    if (asked & (DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_BACKBUFFER | DDSCAPS_FRONTBUFFER)) return DDERR_INVALIDCAPS;
    if ((flags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
    if (desc.dwWidth == 0 || desc.dwHeight == 0 || desc.dwWidth > kMaxSide || desc.dwHeight > kMaxSide)
        return DDERR_INVALIDPARAMS;
    const bool isTexture = asked & DDSCAPS_TEXTURE;
    const bool managed = asked2 & DDSCAPS2_TEXTUREMANAGE;
    // The runtime decides where a managed texture lives, so the caller may not name video or
    // system memory as well.
    if (managed && (!isTexture || (asked & (DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY)))) return DDERR_INVALIDCAPS;
    // The caller's memory is system memory that the caller owns: not for video
    // memory, nor for the runtime to manage.
    const bool userMemory = flags & DDSD_LPSURFACE;
    if (userMemory && ((asked & DDSCAPS_VIDEOMEMORY) || managed)) return DDERR_INVALIDCAPS;
    // The caller's memory cannot be walked without its row length, so the pitch must come with the
    // pointer.
    if (userMemory && (!desc.lpSurface || !(flags & DDSD_PITCH))) return DDERR_INVALIDPARAMS;

    raster::Format format = display;
    DDPIXELFORMAT pf = raster::PixelFormatOf(display);
    if (flags & DDSD_PIXELFORMAT) {
        const DDPIXELFORMAT& want = desc.ddpfPixelFormat;
        if (isTexture) {  // textures come only in the formats the adapter lists
            const auto& list = M().adapter.textureFormats;
            auto it = std::find_if(list.begin(), list.end(),
                                   [&](const DDPIXELFORMAT& f) { return SamePixelFormat(f, want); });
            if (it == list.end() || !raster::FormatFromPixelFormat(*it, &format)) return DDERR_INVALIDPIXELFORMAT;
            // The adapter's own entry is stored rather than the caller's structure, which was
            // compared only in the fields SamePixelFormat looks at.
            pf = *it;
        } else {
            // Off-screen surfaces are not bound to the texture list: any format the rasterizer can
            // translate will do, and its standard description is what the surface reports.
            if (!raster::FormatFromPixelFormat(want, &format)) return DDERR_INVALIDPIXELFORMAT;
            pf = raster::PixelFormatOf(format);
        }
    }

    if (userMemory) {
        // Whole rows of whole DWORDs; and the surface's last row must be within
        // reach of the int offsets the rasterizer computes.
        const int64_t row = int64_t(desc.dwWidth) * raster::BytesPerPixel(format);
        // For a width of 101 at two bytes a pixel a row is 202 bytes: a pitch of 202 is refused
        // because it is not a multiple of 4, and 204 passes. A negative pitch fails the first
        // test. The size is computed in 64 bits, so a pitch of 131072 with 16384 rows gives 2^31
        // and is refused instead of wrapping.
        if (desc.lPitch < row || desc.lPitch % 4 != 0 || reinterpret_cast<uintptr_t>(desc.lpSurface) % 4 != 0 ||
            int64_t(desc.lPitch) * desc.dwHeight > INT32_MAX)
            return DDERR_INVALIDPARAMS;
    }

    bool video;
    if (userMemory || managed || (asked & DDSCAPS_SYSTEMMEMORY))
        video = false;  // a managed texture lives in system memory and is uploaded by the runtime
    else if (asked & DDSCAPS_VIDEOMEMORY) {
        // Video memory asked for by name fails on an adapter without it, while a request that
        // names no memory falls back to system memory there.
        if (!M().adapter.videoMemory) return DDERR_OUTOFVIDEOMEMORY;
        video = true;
    } else video = M().adapter.videoMemory;

    auto buffer = userMemory
                      ? Buffer::Wrap(desc.lpSurface, int(desc.lPitch), int(desc.dwWidth), int(desc.dwHeight), format)
                      : Buffer::Make(int(desc.dwWidth), int(desc.dwHeight), format);
    if (!buffer) return video ? DDERR_OUTOFVIDEOMEMORY : DDERR_OUTOFMEMORY;
    auto* s = new Surface(dd, isTexture ? Role::Texture : Role::Offscreen);
    s->buffer = std::move(buffer);
    // The memory bits the caller asked for are dropped and replaced by where the surface really
    // went. A texture requested with no memory named thus reports video memory on an adapter that
    // has it. A managed one reports neither kind.
    s->caps = (asked & ~(DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY | DDSCAPS_LOCALVIDMEM));
    if (!managed) s->caps |= video ? kVideo : DDSCAPS_SYSTEMMEMORY;
    s->caps2 = asked2 & DDSCAPS2_TEXTUREMANAGE;
    s->pixelFormat = pf;
    s->video = video;
    s->managed = managed;
    *out = s;
    return DD_OK;
}

// ---- IDirectDrawSurface4 -------------------------------------------------------
HRESULT Surface::Face::QueryInterface(REFIID riid, void** object) {
    return Call("IDirectDrawSurface4::QueryInterface", self->Kind(), self).Arg("iid", riid.Data1).Run([&] {
        return self->QueryInterface(riid, object);
    });
}
ULONG Surface::Face::AddRef() {
    return Call("IDirectDrawSurface4::AddRef", self->Kind(), self).Run([&] { return self->Ref(); });
}
ULONG Surface::Face::Release() {
    // The last reference may delete the surface inside Unref, so nothing after it in this body may
    // use self.
    return Call("IDirectDrawSurface4::Release", self->Kind(), self).Run([&] { return self->Unref(); });
}

HRESULT Surface::Face::AddAttachedSurface(LPDIRECTDRAWSURFACE4 attached) {
    return Call("IDirectDrawSurface4::AddAttachedSurface", self->Kind(), self).Run([&] {
        if (!From(attached)) return DDERR_INVALIDPARAMS;
        return DDERR_CANNOTATTACHSURFACE;  // only depth buffers attach, and softdx makes none
    });
}

HRESULT Surface::Face::Blt(LPRECT destRect, LPDIRECTDRAWSURFACE4 source, LPRECT sourceRect, DWORD flags, LPDDBLTFX fx) {
    // The capture is told before anything is checked, so a call that is then refused reaches it
    // too.
    if (capture::g_capturing) capture::Blt(self, destRect, From(source), sourceRect, flags);
    Call call("IDirectDrawSurface4::Blt", self->Kind(), self);
    call.Rect("dest", destRect).Arg("source", source ? 1 : 0).Rect("src", sourceRect).Arg("flags", flags);
    return call.Run([&] {
        Surface* src = From(source);
        // Only plain copies: no colour fills, keys or effects.
        if (!src || fx || (flags & ~DDBLT_WAIT)) return DDERR_INVALIDPARAMS;
        if (self->lost || src->lost) return DDERR_SURFACELOST;
        if (self->locked || src->locked) return DDERR_SURFACEBUSY;
        // Earlier drawing into the destination has to land before the copy covers it, and the
        // source must hold everything drawn so far before it is read.
        self->Settle();
        src->Settle();
        RECT s = sourceRect ? *sourceRect : RECT{0, 0, src->Width(), src->Height()};
        RECT d = destRect ? *destRect : RECT{0, 0, self->Width(), self->Height()};
        // A clipped destination may reach past its surface, but not so far that
        // its size stops fitting the stretch arithmetic.
        if (!Inside(s, src->Width(), src->Height()) || !ValidRect(d) || int64_t(d.right) - d.left > kMaxBltSide ||
            int64_t(d.bottom) - d.top > kMaxBltSide)
            return DDERR_INVALIDRECT;
        // The writable area starts as the whole surface and a clipper can only narrow it. On a 640
        // by 480 surface a destination of {600, 0, 700, 100} is refused without a clipper. With
        // one covering the whole surface it is accepted, and only columns 600 to 639 are written.
        raster::Rect clip{0, 0, self->Width(), self->Height()};
        if (self->clipper) {
            raster::Rect list;
            if (HRESULT hr = self->clipper->ClipRect(&list); FAILED(hr)) return hr;
            clip = {std::max(clip.left, list.left), std::max(clip.top, list.top), std::min(clip.right, list.right),
                    std::min(clip.bottom, list.bottom)};
        } else if (!Inside(d, self->Width(), self->Height())) {
            return DDERR_INVALIDRECT;
        }
        // When nothing is left after clipping, no pixels are copied, but the call still succeeds
        // and a visible surface still counts as presented.
        if (clip.left < clip.right && clip.top < clip.bottom) {
            raster::SurfaceView from = src->View();
            raster::Rect fromRect = ToRaster(s);
            std::shared_ptr<Buffer> copy;
            if (src == self) {  // onto itself: read from a copy so that overlap cannot smear
                // The copy holds just the source rectangle at its original size, so the stretch
                // happens once, in the final blit. The source rectangle then restarts at 0, 0 to
                // match the copy.
                copy = Buffer::Make(s.right - s.left, s.bottom - s.top, from.format);
                if (!copy) return DDERR_OUTOFMEMORY;
                raster::Blit(copy->View(), {0, 0, copy->width, copy->height}, from, fromRect,
                             {0, 0, copy->width, copy->height});
                from = copy->View();
                fromRect = {0, 0, copy->width, copy->height};
            }
            // The destination goes in whole with the clip beside it. Cutting the destination down
            // first would change the ratio between the two rectangles, and with it the scale of
            // the picture.
            raster::BlitOnThreads(self->View(), ToRaster(d), from, fromRect, clip);
        }
        // The desktop and the front buffer are what the user sees, so a copy into either is a
        // finished picture just as a Flip is.
        if (self->role == Role::Desktop || self->role == Role::Front) {
            Presented();
            if (capture::g_capturing || capture::g_pending) capture::Presented(self);
        }
        return DD_OK;
    });
}

HRESULT Surface::Face::Flip(LPDIRECTDRAWSURFACE4 target, DWORD flags) {
    if (capture::g_capturing) capture::Flip(self, From(target), flags);
    Call call("IDirectDrawSurface4::Flip", self->Kind(), self);
    call.Arg("target", target ? 1 : 0).Arg("flags", flags);
    return call.Run([&] {
        Surface* back = self->partner;
        if (self->role != Role::Front || !back) return DDERR_NOTFLIPPABLE;
        // A null target means the chain's only back buffer, and any other surface is refused.
        if (target && From(target) != back) return DDERR_INVALIDPARAMS;
        if (!self->ddraw->Exclusive()) return DDERR_NOEXCLUSIVEMODE;
        if (self->lost || back->lost) return DDERR_SURFACELOST;
        if (self->locked || back->locked) return DDERR_SURFACEBUSY;
        // Both lists must be empty before the swap. Queued reads are found by the address of the
        // buffer's bits, and after the swap those bits belong to the other surface.
        self->Settle();
        back->Settle();
        // Only the pixels change places. Each object keeps its role, capabilities and references,
        // so a caller's back buffer pointer stays good and now holds the picture that was in
        // front.
        std::swap(self->buffer, back->buffer);
        Presented();
        if (capture::g_capturing || capture::g_pending) capture::Presented(self);
        return DD_OK;
    });
}

HRESULT Surface::Face::GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE4* attached) {
    if (attached) *attached = nullptr;
    Call call("IDirectDrawSurface4::GetAttachedSurface", self->Kind(), self);
    if (caps) call.Arg("dwCaps", caps->dwCaps).Arg("dwCaps2", caps->dwCaps2);
    return call.Run([&] {
        if (!caps || !attached) return DDERR_INVALIDPARAMS;
        if (self->lost) return DDERR_SURFACELOST;
        Surface* other = self->partner;
        // Every requested bit must be present in the partner, and a request for nothing finds
        // nothing. From the front buffer DDSCAPS_BACKBUFFER matches, but adding DDSCAPS_TEXTURE to
        // it does not. The back buffer finds the front the same way.
        if (!other || !caps->dwCaps || (other->caps & caps->dwCaps) != caps->dwCaps ||
            (other->caps2 & caps->dwCaps2) != caps->dwCaps2)
            return DDERR_NOTFOUND;
        // For an implicit back buffer this raises the count from 0 to 1. The caller's later
        // Release brings it back to 0, and LastReleased then leaves it in the chain.
        other->Ref();
        *attached = &other->face;
        return DD_OK;
    });
}

HRESULT Surface::Face::GetCaps(LPDDSCAPS2 caps) {
    return Call("IDirectDrawSurface4::GetCaps", self->Kind(), self).Run([&] {
        if (!caps) return DDERR_INVALIDPARAMS;
        *caps = {self->caps, self->caps2, 0, 0};
        return DD_OK;
    });
}

HRESULT Surface::Face::GetClipper(LPDIRECTDRAWCLIPPER* clipper) {
    if (clipper) *clipper = nullptr;
    return Call("IDirectDrawSurface4::GetClipper", self->Kind(), self).Run([&] {
        if (!clipper) return DDERR_INVALIDPARAMS;
        if (!self->clipper) return DDERR_NOCLIPPERATTACHED;
        self->clipper->Ref();
        *clipper = &self->clipper->face;
        return DD_OK;
    });
}

HRESULT Surface::Face::GetPixelFormat(LPDDPIXELFORMAT format) {
    Call call("IDirectDrawSurface4::GetPixelFormat", self->Kind(), self);
    if (format) call.Arg("dwSize", format->dwSize);
    return call.Run([&] {
        // The caller must fill in dwSize beforehand. The whole structure is written below, so one
        // of another size is refused rather than overrun.
        if (!format || format->dwSize != sizeof(DDPIXELFORMAT)) return DDERR_INVALIDPARAMS;
        *format = self->pixelFormat;
        return DD_OK;
    });
}

HRESULT Surface::Face::GetSurfaceDesc(LPDDSURFACEDESC2 desc) {
    Call call("IDirectDrawSurface4::GetSurfaceDesc", self->Kind(), self);
    if (desc) call.Arg("dwSize", desc->dwSize);
    return call.Run([&] {
        if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
        self->FillDesc(desc);
        return DD_OK;
    });
}

HRESULT Surface::Face::IsLost() {
    return Call("IDirectDrawSurface4::IsLost", self->Kind(), self).Run([&] {
        return self->lost ? DDERR_SURFACELOST : DD_OK;
    });
}

HRESULT Surface::Face::Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE event) {
    Call call("IDirectDrawSurface4::Lock", self->Kind(), self);
    call.Rect("rect", rect);
    if (desc) call.Arg("dwSize", desc->dwSize);
    call.Arg("flags", flags);
    return call.Run([&] {
        if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
        desc->lpSurface = nullptr;  // what a failed Lock leaves
        if (event) return DDERR_INVALIDPARAMS;
        if (self->lost) return DDERR_SURFACELOST;
        if (self->locked) return DDERR_SURFACEBUSY;
        const int width = self->Width(), height = self->Height();
        RECT r = rect ? *rect : RECT{0, 0, width, height};
        // Unlike Inside, this lets left equal right and top equal bottom, so empty rectangles pass
        // and only inverted or outlying ones fail.
        if (r.left < 0 || r.top < 0 || r.left > r.right || r.top > r.bottom || r.right > width || r.bottom > height)
            return DDERR_INVALIDPARAMS;
        const bool empty = r.left == r.right || r.top == r.bottom;
        if (!empty) self->Settle();  // the caller sees (and may change) what was drawn so far
        self->FillDesc(desc);
        const Buffer& b = *self->buffer;
        // Set after FillDesc, which clears the field. With a pitch of 1280 and two bytes a pixel,
        // a rectangle starting at left 10, top 2 gives an offset of 2 * 1280 + 10 * 2 = 2580
        // bytes. The caller steps between rows by the pitch, not by the rectangle's width.
        desc->lpSurface = b.bits + ptrdiff_t(r.top) * b.pitch + ptrdiff_t(r.left) * raster::BytesPerPixel(b.format);
        // An empty rectangle succeeds and locks nothing: the next Unlock finds
        // the surface not locked.
        self->locked = !empty;
        return DD_OK;
    });
}

HRESULT Surface::Face::Restore() {
    if (capture::g_capturing) capture::Restore(self);
    return Call("IDirectDrawSurface4::Restore", self->Kind(), self).Run([&] {
        // Succeeds for a surface that was not lost as well, and then changes nothing in it.
        self->Restore();
        return DD_OK;
    });
}

HRESULT Surface::Face::SetClipper(LPDIRECTDRAWCLIPPER iface) {
    if (capture::g_capturing) capture::SetClipper(self, Clipper::From(iface));
    Call call("IDirectDrawSurface4::SetClipper", self->Kind(), self);
    call.Arg("clipper", iface ? 1 : 0);
    return call.Run([&] {
        Clipper* clipper = Clipper::From(iface);
        // Null is a valid argument that removes the clipper, but a non-null pointer that is not
        // one of ours is an error.
        if (iface && !clipper) return DDERR_INVALIDPARAMS;
        if (clipper == self->clipper) return DD_OK;
        // The surface holds one reference to its clipper. The new one is taken before the old one
        // is dropped, and Detach gives back whichever is set at the end.
        if (clipper) clipper->Ref();
        if (self->clipper) self->clipper->Unref();
        self->clipper = clipper;
        return DD_OK;
    });
}

HRESULT Surface::Face::Unlock(LPRECT rect) {
    if (capture::g_capturing) capture::Unlock(self);
    Call call("IDirectDrawSurface4::Unlock", self->Kind(), self);
    call.Rect("rect", rect);
    return call.Run([&] {
        // One flag is enough because Lock refuses a second lock while one is held. The rectangle
        // is only logged: unlocking ends the whole lock, whatever part was asked for.
        if (!self->locked) return DDERR_NOTLOCKED;
        self->locked = false;
        return DD_OK;
    });
}

}  // namespace softdx
