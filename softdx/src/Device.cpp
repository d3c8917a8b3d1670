// softdx/src/Device.cpp: IDirect3DDevice3. It holds its render target and its
// viewports, records every render, light and texture-stage state with a new
// device's defaults (including the legacy TEXTUREMAPBLEND emulation that rewrites
// stage 0), reports its caps and texture formats, and turns DrawPrimitive into a
// raster::DrawState handed to the rasterizer.
//
// Choices where the platform leaves room: DrawPrimitive outside BeginScene/EndScene
// is refused with D3DERR_SCENE_NOT_IN_SCENE; drawing into a lost render target
// succeeds and changes nothing; SetTexture adds no reference (as Device3 on the
// real platform), and a texture freed while bound is unbound. A device whose
// render target died with its flip chain aborts at its next call, where the real
// platform crashes.
#include <algorithm>
#include <cstring>

#include "Capture.h"
#include "CaptureFormat.h"
#include "Internal.h"
#include "raster/ThreadPool.h"

namespace softdx {

namespace {
constexpr DWORD kBlendTextureAlpha = 13;  // D3DTOP_BLENDTEXTUREALPHA
constexpr DWORD kSoftwareMaxTexture = 2048;

// Only the states listed here are written; the others keep what the arrays already held, so a
// state whose default is not zero needs an entry. The rows with bare numbers index the array just
// as the named ones do.
void DefaultStates(DWORD* render, DWORD* light, DWORD (*stage)[kStageStates]) {
    struct {
        int state;
        DWORD value;
    } const renderDefaults[] = {
        {D3DRENDERSTATE_TEXTUREADDRESS, D3DTADDRESS_WRAP},
        {D3DRENDERSTATE_TEXTUREPERSPECTIVE, TRUE},
        {D3DRENDERSTATE_ZENABLE, FALSE},  // no depth buffer is ever attached
        {D3DRENDERSTATE_FILLMODE, 3 /* SOLID */},
        {D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRENDERSTATE_ZWRITEENABLE, TRUE},
        {D3DRENDERSTATE_LASTPIXEL, TRUE},
        {D3DRENDERSTATE_TEXTUREMAG, 1 /* NEAREST */},
        {D3DRENDERSTATE_TEXTUREMIN, 1 /* NEAREST */},
        {D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE},
        {D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO},
        {D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE},
        {D3DRENDERSTATE_CULLMODE, D3DCULL_CCW},
        {D3DRENDERSTATE_ZFUNC, 4 /* LESSEQUAL */},
        {D3DRENDERSTATE_ALPHAFUNC, 8 /* ALWAYS */},
        {38 /* FOGTABLEDENSITY */, 0x3F800000},
        {53 /* STENCILFAIL */, 1},
        {54 /* STENCILZFAIL */, 1},
        {55 /* STENCILPASS */, 1},
        {56 /* STENCILFUNC */, 8},
        {58 /* STENCILMASK */, 0xFFFFFFFF},
        {59 /* STENCILWRITEMASK */, 0xFFFFFFFF},
        {D3DRENDERSTATE_TEXTUREFACTOR, 0xFFFFFFFF},
        {136 /* CLIPPING */, TRUE},
        {D3DRENDERSTATE_LIGHTING, TRUE},
    };
    for (auto [state, value] : renderDefaults) render[state] = value;
    light[D3DLIGHTSTATE_COLORMODEL] = D3DCOLOR_RGB;
    // Light and render states are stored as raw DWORDs, so a floating-point default goes in as its
    // bit pattern: 0x3F800000 is 1.0f.
    light[D3DLIGHTSTATE_FOGEND] = 0x3F800000;
    light[D3DLIGHTSTATE_FOGDENSITY] = 0x3F800000;
    light[D3DLIGHTSTATE_COLORVERTEX] = TRUE;
    for (int s = 0; s < kStages; ++s) {
        DWORD* st = stage[s];
        // Stage 0 starts as the MODULATE texture blend recorded in the render defaults, before
        // LegacyAlphaFixup has looked at a texture. Later stages start disabled, and
        // BuildDrawState reads stage 0 alone.
        st[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        st[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        st[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        st[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        st[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        st[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        st[D3DTSS_TEXCOORDINDEX] = DWORD(s);
        // ADDRESS stands for both axes and is kept beside the per-axis values. Drawing reads only
        // ADDRESSU and ADDRESSV, so whoever writes ADDRESS has to write those two as well.
        st[D3DTSS_ADDRESS] = st[D3DTSS_ADDRESSU] = st[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        st[D3DTSS_MAGFILTER] = D3DTFG_POINT;
        st[D3DTSS_MINFILTER] = D3DTFN_POINT;
        st[D3DTSS_MIPFILTER] = D3DTFP_NONE;
        st[D3DTSS_MAXANISOTROPY] = 1;
    }
}

D3DPRIMCAPS PrimCaps() {
    D3DPRIMCAPS p{};
    p.dwSize = sizeof p;
    p.dwMiscCaps = 0x10 | 0x20 | 0x40;       // CULLNONE, CULLCW, CULLCCW
    p.dwRasterCaps = 0x20;                   // SUBPIXEL
    p.dwZCmpCaps = p.dwAlphaCmpCaps = 0xFF;  // every comparison
    p.dwSrcBlendCaps = p.dwDestBlendCaps =
        0x1 | 0x2 | 0x10 | 0x20 | 0x40 | 0x80;      // ZERO ONE SRCALPHA INVSRCALPHA DESTALPHA INVDESTALPHA
    p.dwShadeCaps = 0x8 | 0x200 | 0x1000 | 0x4000;  // flat and Gouraud colour and alpha
    p.dwTextureCaps = 0x1 | 0x2 | 0x4;              // PERSPECTIVE, POW2, ALPHA
    p.dwTextureFilterCaps = 0x1 | 0x2 | 0x100 | 0x200 | 0x1000000 | 0x2000000;  // point and linear
    p.dwTextureBlendCaps = 0x1 | 0x2 | 0x4 | 0x8 | 0x40 | 0x80;  // DECAL MODULATE DECALALPHA MODULATEALPHA COPY ADD
    p.dwTextureAddressCaps = 0x1;                                // WRAP
    return p;
}

// Starts from an all-zero description, so whatever is not set below is reported as absent or zero.
// The hardware flag adds two capability bits; the texture limits come from the caller, which
// passes the adapter's limits for a hardware device and 1 to kSoftwareMaxTexture for a software
// one.
D3DDEVICEDESC Describe(bool hardware, DWORD minW, DWORD minH, DWORD maxW, DWORD maxH) {
    D3DDEVICEDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = 0x7FF;  // every D3DDD_ field up to MAXVERTEXCOUNT is valid
    d.dcmColorModel = D3DCOLOR_RGB;
    d.dwDevCaps = 0x1 | 0x10 | 0x40 | 0x100 | 0x400 |
                  0x800;  // FLOATTLVERTEX, system-memory buffers and textures, DRAWPRIMTLVERTEX, CANRENDERAFTERFLIP
    if (hardware) d.dwDevCaps |= 0x200 | 0x80000;  // TEXTUREVIDEOMEMORY, HWRASTERIZATION
    d.dtcTransformCaps = {sizeof(D3DTRANSFORMCAPS), 0x1};
    d.bClipping = TRUE;
    d.dlcLightingCaps = {sizeof(D3DLIGHTINGCAPS), 0x1 | 0x2 | 0x4, 1, 8};
    d.dpcLineCaps = d.dpcTriCaps = PrimCaps();
    d.dwDeviceRenderBitDepth = 0x400 | 0x100;  // DDBD_16, DDBD_32
    d.dwMaxVertexCount = 65535;
    d.dwMinTextureWidth = minW;
    d.dwMinTextureHeight = minH;
    d.dwMaxTextureWidth = maxW;
    d.dwMaxTextureHeight = maxH;
    // The larger side serves as the limit for both repeat and aspect ratio: a maximum of 1024 x
    // 512 reports 1024 for each.
    d.dwMaxTextureRepeat = std::max(maxW, maxH);
    d.dwMaxTextureAspectRatio = std::max(maxW, maxH);
    d.dwMaxAnisotropy = 1;
    d.dwFVFCaps = 1;                            // one set of texture coordinates
    d.dwTextureOpCaps = 0x1 | 0x2 | 0x4 | 0x8;  // DISABLE, SELECTARG1, SELECTARG2, MODULATE
    d.wMaxTextureBlendStages = 1;
    d.wMaxSimultaneousTextures = 1;
    return d;
}

// The description lengths a caller may declare. This has to be checked before WriteDesc, which
// copies as many bytes as dwSize says and would otherwise read beyond the full description and
// write beyond the caller's.
bool ValidDescSize(DWORD size) {
    return size == 172 || size == 204 || size == 252;
}

// Only the caller's dwSize bytes are written, as an older description is shorter.
void WriteDesc(D3DDEVICEDESC* out, const D3DDEVICEDESC& full) {
    // The copy overwrites dwSize with the full length, so the caller's value is saved first and
    // put back after. A caller that passed 172 gets 172 bytes and still reads 172 there.
    DWORD size = out->dwSize;
    std::memcpy(out, &full, size);
    out->dwSize = size;
}
}  // namespace

// The device takes its own reference on the render target and enters itself in the module's device
// list; the destructor undoes both.
Device::Device(Surface* rt, bool hw) : target(rt), hardware(hw) {
    face.self = this;
    target->Ref();
    DefaultStates(render, light, stage);
    M().devices.push_back(this);
}

Device::~Device() {
    // A device left over from an earlier module generation touches nothing here: the list and the
    // objects it points to may no longer be the ones it registered with, so neither the erasing
    // nor the Unref calls may run.
    if (generation_ != M().generation) return;
    target->Settle();
    auto& all = M().devices;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // The current viewport carries two references from the device, one for being current and one
    // for being in the list, and each is dropped separately. In the loop the back pointer is
    // cleared before Unref, since that call may free the viewport.
    if (current) current->Unref();
    for (Viewport* v : viewports) {
        v->device = nullptr;
        v->Unref();
    }
    target->Unref();
}

// Takes a viewport out of the list and gives back what the device held on it. A viewport that is
// not in the list is left alone. The list's reference goes last, so the viewport is still alive
// while the reference for being current is dropped.
void Device::Detach(Viewport* v) {
    auto it = std::find(viewports.begin(), viewports.end(), v);
    if (it == viewports.end()) return;
    viewports.erase(it);
    v->device = nullptr;
    if (current == v) {
        current = nullptr;
        v->Unref();
    }
    v->Unref();
}

// Null while the render target is intact, otherwise a phrase that says why the device cannot be
// used.
const char* Device::Broken() const {
    return target->destroyed ? "a device whose render target was destroyed with its flip chain (the front buffer "
                               "was released before the device)"
                             : nullptr;
}

// Bound textures are plain pointers without a reference, so a surface that goes away must be
// removed here or a stage would keep a dangling pointer. The search covers every stage because one
// texture may be bound to several.
void Device::Unbind(Surface* texture) {
    for (Surface*& bound : textures)
        if (bound == texture) bound = nullptr;
    // The cached draw state may still hold a view of this texture's pixels, so it must be rebuilt
    // before it is used again.
    drawStateDirty = true;
}

// The Device3 rendition of the old texture blend modes, written into stage 0.
void Device::ApplyTextureMapBlend(DWORD blend) {
    DWORD* st = stage[0];
    // Writes all six colour and alpha entries, so nothing of an earlier blend mode or of the
    // caller's own stage settings survives. In stage 0 CURRENT means the vertex's diffuse colour,
    // as no stage comes before it.
    auto set = [st](DWORD colorOp, DWORD alphaOp) {
        st[D3DTSS_COLOROP] = colorOp;
        st[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        st[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        st[D3DTSS_ALPHAOP] = alphaOp;
        st[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        st[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    };
    switch (blend) {
    case D3DTBLEND_MODULATE:
        set(D3DTOP_MODULATE, D3DTOP_SELECTARG1);
        // Must follow set(), which has just put ALPHAOP back to SELECTARG1 whether or not the
        // texture has alpha.
        LegacyAlphaFixup();
        break;
    case D3DTBLEND_MODULATEALPHA: set(D3DTOP_MODULATE, D3DTOP_MODULATE); break;
    case D3DTBLEND_DECAL:
    case D3DTBLEND_COPY: set(D3DTOP_SELECTARG1, D3DTOP_SELECTARG1); break;
    case D3DTBLEND_DECALALPHA: set(kBlendTextureAlpha, D3DTOP_SELECTARG2); break;
    case D3DTBLEND_ADD: set(D3DTOP_ADD, D3DTOP_SELECTARG2); break;
    default: break;  // recorded only
    }
}

// Legacy MODULATE takes alpha from the vertex when the bound texture has none;
// otherwise, no texture bound included, from the texture (which with nothing to
// sample reads the vertex too).
void Device::LegacyAlphaFixup() {
    if (!legacyBlend || render[D3DRENDERSTATE_TEXTUREMAPBLEND] != D3DTBLEND_MODULATE) return;
    const Surface* tex = textures[0];
    bool alpha = !tex || ((tex->pixelFormat.dwFlags & DDPF_ALPHAPIXELS) && tex->pixelFormat.dwRGBAlphaBitMask);
    stage[0][D3DTSS_ALPHAOP] = alpha ? D3DTOP_SELECTARG1 : D3DTOP_SELECTARG2;
}

// Gathers the render states and stage 0 into one value for the rasterizer. The result may point at
// *textureView, so that storage has to live as long as the state is used; RebuildDrawState passes
// a member of the device for this reason.
raster::DrawState Device::BuildDrawState(raster::SurfaceView* textureView) const {
    raster::DrawState s;
    s.cullMode = render[D3DRENDERSTATE_CULLMODE];
    s.shadeMode = render[D3DRENDERSTATE_SHADEMODE];
    s.alphaBlendEnable = render[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
    s.srcBlend = render[D3DRENDERSTATE_SRCBLEND];
    s.destBlend = render[D3DRENDERSTATE_DESTBLEND];
    s.lastPixel = render[D3DRENDERSTATE_LASTPIXEL] != 0;
    s.specularEnable = render[D3DRENDERSTATE_SPECULARENABLE] != 0;
    s.textureFactor = render[D3DRENDERSTATE_TEXTUREFACTOR];
    const DWORD* st = stage[0];
    s.colorOp = st[D3DTSS_COLOROP];
    s.colorArg1 = st[D3DTSS_COLORARG1];
    s.colorArg2 = st[D3DTSS_COLORARG2];
    s.alphaOp = st[D3DTSS_ALPHAOP];
    s.alphaArg1 = st[D3DTSS_ALPHAARG1];
    s.alphaArg2 = st[D3DTSS_ALPHAARG2];
    s.addressU = st[D3DTSS_ADDRESSU];
    s.addressV = st[D3DTSS_ADDRESSV];
    s.magFilter = st[D3DTSS_MAGFILTER];
    s.minFilter = st[D3DTSS_MINFILTER];
    const Surface* tex = textures[0];
    // A surface without DDSCAPS_TEXTURE, or a lost one, is no usable texture.
    if (tex && tex->IsTexture() && !tex->lost) {
        *textureView = tex->View();
        // Set only for a usable texture. Otherwise the field keeps its initial value and
        // *textureView is not written, so the view must be reached through this pointer and not
        // read directly.
        s.texture = textureView;
    }
    return s;
}

// Each state built gets a new number: draws under one number share a shader
// and a recorded state without comparing the states field by field.
void Device::RebuildDrawState() {
    // One counter serves all devices, so two devices do not hand out the same number for different
    // states. It is raised before use, which makes 1 the first number given.
    static uint64_t versions = 0;  // the host's thread only
    drawState = BuildDrawState(&drawTexture);
    drawState.version = ++versions;
    drawStateDirty = false;
}

// ---- IDirect3DDevice3 ----------------------------------------------------------
HRESULT Device::Face::QueryInterface(REFIID riid, void** object) {
    return Call("IDirect3DDevice3::QueryInterface", "device", self).Arg("iid", riid.Data1).Run([&] {
        if (!object) return DDERR_INVALIDPARAMS;
        *object = nullptr;
        if (!(riid == IID_IUnknown || riid == IID_IDirect3DDevice3)) return E_NOINTERFACE;
        self->Ref();
        *object = static_cast<IDirect3DDevice3*>(this);
        return S_OK;
    });
}
ULONG Device::Face::AddRef() {
    return Call("IDirect3DDevice3::AddRef", "device", self).Run([&] { return self->Ref(); });
}
ULONG Device::Face::Release() {
    return Call("IDirect3DDevice3::Release", "device", self).Run([&] { return self->Unref(); });
}

HRESULT Device::Face::GetCaps(LPD3DDEVICEDESC halDesc, LPD3DDEVICEDESC helDesc) {
    Call call("IDirect3DDevice3::GetCaps", "device", self);
    if (halDesc) call.Arg("hal.dwSize", halDesc->dwSize);
    if (helDesc) call.Arg("hel.dwSize", helDesc->dwSize);
    return call.Run([&] {
        // Both descriptions are checked before either is written, so a bad size in one leaves the
        // other untouched.
        if (!halDesc || !helDesc || !ValidDescSize(halDesc->dwSize) || !ValidDescSize(helDesc->dwSize))
            return DDERR_INVALIDPARAMS;
        const Adapter& a = M().adapter;
        D3DDEVICEDESC software = Describe(false, 1, 1, kSoftwareMaxTexture, kSoftwareMaxTexture);
        if (self->hardware) {
            D3DDEVICEDESC hal =
                Describe(true, a.minTextureWidth, a.minTextureHeight, a.maxTextureWidth, a.maxTextureHeight);
            // A hardware device reports the same capabilities through both descriptions.
            WriteDesc(halDesc, hal);
            WriteDesc(helDesc, hal);
        } else {
            // A software device has no hardware description at all.
            D3DDEVICEDESC none{};
            none.dwSize = sizeof none;
            WriteDesc(halDesc, none);
            WriteDesc(helDesc, software);
        }
        return D3D_OK;
    });
}

HRESULT Device::Face::AddViewport(LPDIRECT3DVIEWPORT3 iface) {
    if (capture::g_capturing) capture::ViewportLink(uint8_t(capfmt::Op::AddViewport), self, Viewport::From(iface));
    return Call("IDirect3DDevice3::AddViewport", "device", self).Run([&] {
        Viewport* v = Viewport::From(iface);
        if (!v || v->device) return DDERR_INVALIDPARAMS;
        v->Ref();
        v->device = self;
        self->viewports.push_back(v);
        return D3D_OK;
    });
}

HRESULT Device::Face::DeleteViewport(LPDIRECT3DVIEWPORT3 iface) {
    if (capture::g_capturing) capture::ViewportLink(uint8_t(capfmt::Op::DeleteViewport), self, Viewport::From(iface));
    return Call("IDirect3DDevice3::DeleteViewport", "device", self).Run([&] {
        Viewport* v = Viewport::From(iface);
        if (!v || v->device != self) return DDERR_INVALIDPARAMS;
        self->Detach(v);
        return D3D_OK;
    });
}

HRESULT Device::Face::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) {
    return Call("IDirect3DDevice3::EnumTextureFormats", "device", self).Run([&] {
        if (!callback) return DDERR_INVALIDPARAMS;
        // The whole list is copied before host code runs, so the loop does not depend on the
        // adapter's list staying unchanged during a callback. A callback that cancels ends the
        // walk early, and the call still succeeds.
        std::vector<DDPIXELFORMAT> formats = M().adapter.textureFormats;
        for (DDPIXELFORMAT& format : formats) {
            DDPIXELFORMAT copy = format;  // the callback may scribble on what it is given
            if (callback(&copy, context) == D3DENUMRET_CANCEL) break;
        }
        return D3D_OK;
    });
}

HRESULT Device::Face::BeginScene() {
    if (capture::g_capturing) capture::Scene(self, true);
    return Call("IDirect3DDevice3::BeginScene", "device", self).Run([&] {
        if (self->inScene) return D3DERR_SCENE_IN_SCENE;
        self->inScene = true;
        return D3D_OK;
    });
}

HRESULT Device::Face::EndScene() {
    if (capture::g_capturing) capture::Scene(self, false);
    return Call("IDirect3DDevice3::EndScene", "device", self).Run([&] {
        if (!self->inScene) return D3DERR_SCENE_NOT_IN_SCENE;
        self->inScene = false;
        return D3D_OK;
    });
}

HRESULT Device::Face::GetDirect3D(LPDIRECT3D3* d3d) {
    // Cleared before the checks, so the caller does not find a stale pointer when the call fails.
    if (d3d) *d3d = nullptr;
    return Call("IDirect3DDevice3::GetDirect3D", "device", self).Run([&] {
        if (!d3d) return DDERR_INVALIDPARAMS;
        DirectDraw* dd = self->target->ddraw;
        // The interface handed out is a member of the DirectDraw object, so the reference is taken
        // on that object.
        dd->Ref();
        *d3d = &dd->d3d;
        return D3D_OK;
    });
}

HRESULT Device::Face::SetCurrentViewport(LPDIRECT3DVIEWPORT3 iface) {
    if (capture::g_capturing) capture::ViewportLink(uint8_t(capfmt::Op::CurrentViewport), self, Viewport::From(iface));
    return Call("IDirect3DDevice3::SetCurrentViewport", "device", self).Run([&] {
        Viewport* v = Viewport::From(iface);
        if (!v || v->device != self) return DDERR_INVALIDPARAMS;  // it must be added first
        if (self->current == v) return D3D_OK;
        v->Ref();
        if (self->current) self->current->Unref();
        self->current = v;
        return D3D_OK;
    });
}

// With no current viewport the answer is D3DERR_NOCURRENTVIEWPORT, out pointer or
// not, and the out pointer is left as it was.
HRESULT Device::Face::GetCurrentViewport(LPDIRECT3DVIEWPORT3* viewport) {
    return Call("IDirect3DDevice3::GetCurrentViewport", "device", self).Run([&] {
        if (!self->current) return D3DERR_NOCURRENTVIEWPORT;
        if (!viewport) return DDERR_INVALIDPARAMS;  // the real platform crashes
        self->current->Ref();
        *viewport = &self->current->face;
        return D3D_OK;
    });
}

HRESULT Device::Face::GetRenderTarget(LPDIRECTDRAWSURFACE4* target) {
    if (target) *target = nullptr;
    return Call("IDirect3DDevice3::GetRenderTarget", "device", self).Run([&] {
        if (!target) return DDERR_INVALIDPARAMS;
        self->target->Ref();
        *target = &self->target->face;
        return D3D_OK;
    });
}

HRESULT Device::Face::GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) {
    return Call("IDirect3DDevice3::GetRenderState", "device", self).Arg("state", state).Run([&] {
        // The number indexes the array directly, so zero and anything from kRenderStates up is
        // refused. Numbers in range are accepted whether or not they have a name.
        if (!value || state <= 0 || state >= kRenderStates) return DDERR_INVALIDPARAMS;
        *value = self->render[state];
        return D3D_OK;
    });
}

HRESULT Device::Face::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (capture::g_capturing) capture::DeviceState(self, uint8_t(capfmt::Op::RenderState), state, value, 0);
    return Call("IDirect3DDevice3::SetRenderState", "device", self).Arg("state", state).Arg("value", value).Run([&] {
        if (state <= 0 || state >= kRenderStates) return DDERR_INVALIDPARAMS;
        Device& d = *self;
        d.drawStateDirty = true;
        DWORD* st = d.stage[0];
        switch (state) {
        case D3DRENDERSTATE_TEXTUREMAPBLEND:
            if (value == d.render[state]) return D3D_OK;  // the same value does not restart legacy mode
            d.render[state] = value;
            d.legacyBlend = true;
            d.ApplyTextureMapBlend(value);
            return D3D_OK;
        // The DX5 sampler states still reach stage 0.
        case D3DRENDERSTATE_TEXTUREMAG:
            if (value == 1 || value == 2) st[D3DTSS_MAGFILTER] = value;
            break;
        case D3DRENDERSTATE_TEXTUREMIN:
            if (value >= 1 && value <= 6)
                st[D3DTSS_MINFILTER] = (value == 2 || value >= 5) ? D3DTFN_LINEAR : D3DTFN_POINT;
            break;
        case D3DRENDERSTATE_TEXTUREADDRESS:
            st[D3DTSS_ADDRESS] = st[D3DTSS_ADDRESSU] = st[D3DTSS_ADDRESSV] = value;
            break;
        default: break;
        }
        d.render[state] = value;
        return D3D_OK;
    });
}

HRESULT Device::Face::GetLightState(D3DLIGHTSTATETYPE state, LPDWORD value) {
    return Call("IDirect3DDevice3::GetLightState", "device", self).Arg("state", state).Run([&] {
        if (!value || state <= 0 || state >= kLightStates) return DDERR_INVALIDPARAMS;
        *value = self->light[state];
        return D3D_OK;
    });
}

HRESULT Device::Face::SetLightState(D3DLIGHTSTATETYPE state, DWORD value) {
    if (capture::g_capturing) capture::DeviceState(self, uint8_t(capfmt::Op::LightState), state, value, 0);
    return Call("IDirect3DDevice3::SetLightState", "device", self).Arg("state", state).Arg("value", value).Run([&] {
        if (state <= 0 || state >= kLightStates) return DDERR_INVALIDPARAMS;
        self->light[state] = value;  // transformed, lit vertices never read them
        return D3D_OK;
    });
}

HRESULT Device::Face::DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, LPVOID vertices, DWORD count,
                                    DWORD flags) {
    if (capture::g_capturing) capture::Draw(self, type, vertexFormat, vertices, count, flags);
    Call call("IDirect3DDevice3::DrawPrimitive", "device", self);
    call.Arg("type", type).Arg("fvf", vertexFormat).Arg("count", count).Arg("flags", flags);
    return call.Run([&] {
        if (!self->inScene) return D3DERR_SCENE_NOT_IN_SCENE;
        if (vertexFormat != D3DFVF_TLVERTEX || !vertices) return DDERR_INVALIDPARAMS;
        if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDPRIMITIVETYPE;
        Surface* target = self->target;
        if (target->lost || count == 0) return D3D_OK;
        if (target->locked) return DDERR_SURFACEBUSY;
        const raster::DrawState& state = self->CurrentDrawState();
        const auto* v = static_cast<const D3DTLVERTEX*>(vertices);
        // A texture that is itself a render target is drawn up to now before it is
        // sampled; what others recorded from a texture is drawn before it is drawn into.
        if (Surface* texture = self->textures[0]; state.texture && texture->commands && !texture->commands->Empty())
            texture->commands->Flush();
        if (target->IsTexture()) target->SettleReaders();
        if (!raster::DrawOnThreads()) {
            // Drawn at once, after whatever was recorded into the target.
            if (target->commands && !target->commands->Empty()) [[unlikely]]
                target->commands->Flush();
            const raster::SurfaceView view = target->View();
            const raster::Shader* sh = self->shaderCache.Resolve(state, view.format);
            if (sh && !raster::SkipPixels())
                raster::DrawShaded(view, *sh, state.cullMode, state.lastPixel, type, v, count);
            return D3D_OK;
        }
        if (!target->commands) target->commands = std::make_unique<raster::CommandList>();
        target->commands->Draw(target->View(), state, type, v, count, &self->shaderCache);
        return D3D_OK;
    });
}

HRESULT Device::Face::GetTexture(DWORD stage, LPDIRECT3DTEXTURE2* texture) {
    if (texture) *texture = nullptr;
    return Call("IDirect3DDevice3::GetTexture", "device", self).Arg("stage", stage).Run([&] {
        if (!texture || stage >= kStages) return DDERR_INVALIDPARAMS;
        // An empty stage is no error: the caller gets success and a null pointer. A texture handed
        // out carries a reference the caller must release, although binding it took none.
        if (Surface* bound = self->textures[stage]) {
            bound->Ref();
            *texture = &bound->texture;
        }
        return D3D_OK;
    });
}

HRESULT Device::Face::SetTexture(DWORD stage, LPDIRECT3DTEXTURE2 iface) {
    if (capture::g_capturing) capture::Texture(self, stage, Surface::From(iface));
    Call call("IDirect3DDevice3::SetTexture", "device", self);
    call.Arg("stage", stage).Arg("texture", iface ? 1 : 0);
    return call.Run([&] {
        Surface* texture = Surface::From(iface);
        if (stage >= kStages || (iface && !texture)) return DDERR_INVALIDPARAMS;
        self->textures[stage] = texture;
        // The texture's view is read at each draw; the rest of the state changes only
        // when the legacy blend takes its alpha from the new texture or not.
        if (stage == 0) {
            const DWORD alphaOp = self->stage[0][D3DTSS_ALPHAOP];
            self->LegacyAlphaFixup();
            if (self->stage[0][D3DTSS_ALPHAOP] != alphaOp) self->drawStateDirty = true;
        }
        return D3D_OK;
    });
}

HRESULT Device::Face::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, LPDWORD value) {
    Call call("IDirect3DDevice3::GetTextureStageState", "device", self);
    call.Arg("stage", stage).Arg("state", state);
    return call.Run([&] {
        if (!value || stage >= kStages || state <= 0 || state >= kStageStates) return DDERR_INVALIDPARAMS;
        *value = self->stage[stage][state];
        return D3D_OK;
    });
}

HRESULT Device::Face::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
    if (capture::g_capturing) capture::DeviceState(self, uint8_t(capfmt::Op::StageState), stage, state, value);
    Call call("IDirect3DDevice3::SetTextureStageState", "device", self);
    call.Arg("stage", stage).Arg("state", state).Arg("value", value);
    return call.Run([&] {
        if (stage >= kStages || state <= 0 || state >= kStageStates) return DDERR_INVALIDPARAMS;
        DWORD* st = self->stage[stage];
        self->drawStateDirty = true;
        if (st[state] != value) self->legacyBlend = false;  // the caller now drives the stages itself
        st[state] = value;
        if (state == D3DTSS_ADDRESS) st[D3DTSS_ADDRESSU] = st[D3DTSS_ADDRESSV] = value;
        return D3D_OK;
    });
}

}  // namespace softdx
