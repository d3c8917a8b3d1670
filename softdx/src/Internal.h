// softdx/src/Internal.h: what softdx's object files share. The machine (display
// mode, adapter, windows, desktop, live objects), the gate every platform entry
// point goes through (trace, fault injection, calls on destroyed objects), and
// the COM objects with the interface faces they hand out.
//
// Sections: pixel memory · machine · call gate · objects · DirectDraw · surfaces ·
// clipper · device · viewport.
#pragma once

#include <softdx/host.h>

#include <array>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "raster/CommandList.h"
#include "raster/Raster.h"

namespace softdx {

class Object;
class DirectDraw;
class Surface;
class Clipper;
class Device;
class Viewport;

// ---- pixel memory --------------------------------------------------------------
// Rows are padded past width x bytes per pixel, so a caller that ignores lPitch
// shears the picture instead of getting lucky. A surface made over the caller's
// memory (DDSD_LPSURFACE) has the caller's pitch and leaves the memory to them.
struct Buffer {
    int width = 0, height = 0, pitch = 0;
    raster::Format format = raster::Format::X8R8G8B8;
    uint8_t* bits = nullptr;  // 64-byte aligned when softdx's own
    bool owned = true;

    static std::shared_ptr<Buffer> Make(int width, int height, raster::Format format);  // null: no memory
    static std::shared_ptr<Buffer> Wrap(void* bits, int pitch, int width, int height, raster::Format format);
    static int PitchFor(int width, raster::Format format);
    ~Buffer();
    raster::SurfaceView View() const { return {bits, pitch, width, height, format}; }
};

// ---- machine -------------------------------------------------------------------
struct Window {
    int x = 0, y = 0, width = 0, height = 0;  // client area on the desktop
};

struct Fault {
    std::string method;
    HRESULT result;
    int remaining;
};

struct Machine {
    DisplayMode mode;
    Adapter adapter;
    std::shared_ptr<Buffer> desktop;
    std::unordered_map<uintptr_t, Window> windows;
    std::unordered_set<Object*> objects;  // live COM objects
    std::vector<Object*> destroyed;       // destroyed while still referenced: kept to catch later calls
    std::vector<DirectDraw*> ddraws;
    std::vector<Device*> devices;
    DirectDraw* exclusive = nullptr;  // the object holding exclusive full screen
    std::function<void(const Frame&)> present;
    bool tracing = false;
    std::vector<TraceCall> trace;
    std::vector<Fault> faults;
    unsigned generation = 0;  // bumped when objects are freed wholesale
};
Machine& M();

const Window* FindWindow(HWND window);
raster::Format DisplayFormat();
Frame Capture(const raster::SurfaceView& view);
// Draws every render target's recorded work (before the screen is read, loss,
// a change of the thread count); DiscardAll drops it (the machine is reset).
void FlushAll();
void DiscardAll();
void Presented();  // a present changed the screen: tell the host

// ---- call gate -----------------------------------------------------------------
// Every method and free function the platform answers opens a Call: it counts the
// call for fault injection and, when tracing, records it with its arguments.
// Calls softdx makes on its own objects go around the gate.
// Set while tracing or while faults are armed (UpdateGate after either changes):
// with both off, as in a benchmark, opening a Call is one predictable branch.
extern bool g_gateArmed;
void UpdateGate();

class Call {
public:
    Call(const char* method, const char* object) : method_(method), object_(object) {
        if (g_gateArmed) Open();
    }
    // A call on an object the platform already destroyed under its holders:
    // the real platform crashes there, softdx aborts with what happened.
    Call(const char* method, const char* object, const Object* self);
    // `name` must outlive the call: a literal.
    Call& Arg(const char* name, double value) {
        if (record_ && argc_ < kMaxArgs) {
            argNames_[argc_] = name;
            argValues_[argc_++] = value;
        }
        return *this;
    }
    Call& Rect(const char* prefix, const RECT* rect);
    template <class Body>
    HRESULT Run(Body&& body) {
        HRESULT result = faulted_ ? fault_ : static_cast<HRESULT>(body());
        if (record_) Finish(result);
        return result;
    }

private:
    void Open();  // counts the call against the faults, starts its record
    [[noreturn]] static void Abandon(const char* method, const char* why);
    void Finish(HRESULT result);
    const char* method_;
    const char* object_;
    bool record_ = false;
    bool faulted_ = false;
    HRESULT fault_ = 0;
    // Untouched unless recording: plain arrays, so that a call costs nothing here
    // when neither a trace nor a capture runs.
    static constexpr int kMaxArgs = 32;
    int argc_ = 0;
    const char* argNames_[kMaxArgs];
    double argValues_[kMaxArgs];
};

// ---- objects -------------------------------------------------------------------
// One reference count per object, shared by all its interfaces, as on the real
// platform. Ref/Unref are softdx's own holds; the faces' AddRef/Release are the
// caller's, traced.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ULONG Ref() { return ++refs_; }
    ULONG Unref();
    ULONG Refs() const { return refs_; }
    // Why no call on this object can be served any more, or null.
    virtual const char* Broken() const { return nullptr; }

protected:
    virtual void LastReleased() { delete this; }
    ULONG refs_ = 1;
    unsigned generation_;
};

bool IsLive(const Object* object);

inline Call::Call(const char* method, const char* object, const Object* self) : Call(method, object) {
    if (const char* why = self ? self->Broken() : nullptr) Abandon(method, why);
}

// ---- DirectDraw ----------------------------------------------------------------
// One object with three faces: IDirectDraw, IDirectDraw4 and IDirect3D3.
class DirectDraw final : public Object {
public:
    struct Face1 : IDirectDraw {
        DirectDraw* self;
        HRESULT QueryInterface(REFIID riid, void** object) override;
        ULONG AddRef() override;
        ULONG Release() override;
    };
    struct Face4 : IDirectDraw4 {
        DirectDraw* self;
        HRESULT QueryInterface(REFIID riid, void** object) override;
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) override;
        HRESULT CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE4* surface, IUnknown* outer) override;
        HRESULT GetDisplayMode(LPDDSURFACEDESC2 desc) override;
        HRESULT RestoreAllSurfaces() override;
        HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
        HRESULT TestCooperativeLevel() override;
    };
    struct Face3D : IDirect3D3 {
        DirectDraw* self;
        HRESULT QueryInterface(REFIID riid, void** object) override;
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT CreateDevice(REFCLSID type, LPDIRECTDRAWSURFACE4 target, LPDIRECT3DDEVICE3* device,
                             LPUNKNOWN outer) override;
        HRESULT CreateViewport(LPDIRECT3DVIEWPORT3* viewport, LPUNKNOWN outer) override;
    };

    DirectDraw();
    ~DirectDraw() override;
    HRESULT QueryInterface(REFIID riid, void** object);
    bool Exclusive() const { return (level & DDSCL_EXCLUSIVE) != 0; }

    Face1 dd1;
    Face4 dd4;
    Face3D d3d;
    DWORD level = 0;  // cooperative level flags, 0 until set
    // Live, in creation order. A list, and each surface keeps its place in it,
    // so that a surface leaves in constant time however many there are.
    std::list<Surface*> surfaces;
    Surface* primary = nullptr;
};

// ---- surfaces ------------------------------------------------------------------
enum class Role : uint8_t { Desktop, Front, Back, Offscreen, Texture };

class Surface final : public Object {
public:
    struct Face final : IDirectDrawSurface4 {
        Surface* self;
        HRESULT QueryInterface(REFIID riid, void** object) override;
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT AddAttachedSurface(LPDIRECTDRAWSURFACE4 attached) override;
        HRESULT Blt(LPRECT destRect, LPDIRECTDRAWSURFACE4 source, LPRECT sourceRect, DWORD flags,
                    LPDDBLTFX fx) override;
        HRESULT Flip(LPDIRECTDRAWSURFACE4 target, DWORD flags) override;
        HRESULT GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE4* attached) override;
        HRESULT GetCaps(LPDDSCAPS2 caps) override;
        HRESULT GetClipper(LPDIRECTDRAWCLIPPER* clipper) override;
        HRESULT GetPixelFormat(LPDDPIXELFORMAT format) override;
        HRESULT GetSurfaceDesc(LPDDSURFACEDESC2 desc) override;
        HRESULT IsLost() override;
        HRESULT Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE event) override;
        HRESULT Restore() override;
        HRESULT SetClipper(LPDIRECTDRAWCLIPPER clipper) override;
        HRESULT Unlock(LPRECT rect) override;
    };
    struct TextureFace final : IDirect3DTexture2 {
        Surface* self;
        HRESULT QueryInterface(REFIID riid, void** object) override;
        ULONG AddRef() override;
        ULONG Release() override;
    };

    // CreateSurface after the cooperative level was checked; *out is the caller's reference.
    static HRESULT Create(DirectDraw* ddraw, const DDSURFACEDESC2& desc, Surface** out);
    static Surface* From(IDirectDrawSurface4* iface);
    static Surface* From(IDirect3DTexture2* iface);

    Surface(DirectDraw* ddraw, Role role);
    ~Surface() override;
    HRESULT QueryInterface(REFIID riid, void** object);
    const char* Kind() const;
    raster::SurfaceView View() const { return buffer->View(); }
    int Width() const { return buffer->width; }
    int Height() const { return buffer->height; }
    bool CanBeLost() const { return video && !managed; }
    void Lose();
    void Restore();
    void FillDesc(DDSURFACEDESC2* desc) const;  // as GetSurfaceDesc; lpSurface left null
    bool IsTexture() const { return (caps & DDSCAPS_TEXTURE) != 0; }
    // The front buffer went and took its chain along while this surface was
    // still referenced: it leaves its DirectDraw object and the live objects,
    // and only its memory stays, so that later calls are caught.
    void DestroyWithChain();
    const char* Broken() const override;

    Face face;
    TextureFace texture;
    DirectDraw* ddraw;  // holds a reference
    Role role;
    DWORD caps = 0, caps2 = 0;
    DDPIXELFORMAT pixelFormat{};
    std::shared_ptr<Buffer> buffer;
    bool video = false, managed = false, lost = false, locked = false;
    Clipper* clipper = nullptr;           // holds a reference
    Surface* partner = nullptr;           // the other surface of a flip chain
    std::list<Surface*>::iterator place;  // in its DirectDraw object's list; the list's end once detached
    bool destroyed = false;               // by DestroyWithChain
    // Draws into this surface waiting to be drawn, when drawing on threads (made at
    // the first recorded draw).
    std::unique_ptr<raster::CommandList> commands;
    // Before the pixels are read or changed by other means: what is recorded into
    // this surface is drawn, and so is every pending draw that samples it.
    void Settle();
    // Draws the other targets' recorded commands that sample this surface, before
    // something is recorded into it (a texture that is also a render target).
    void SettleReaders();

private:
    void LastReleased() override;
    void Detach();  // leaves the DirectDraw object, the devices and the clipper
};

// ---- clipper -------------------------------------------------------------------
class Clipper final : public Object {
public:
    struct Face : IDirectDrawClipper {
        Clipper* self;
        HRESULT QueryInterface(REFIID riid, void** object) override;
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT GetHWnd(HWND* window) override;
        HRESULT SetHWnd(DWORD flags, HWND window) override;
    };
    static Clipper* From(IDirectDrawClipper* iface);
    Clipper() { face.self = this; }
    // The clip rectangle in the destination's coordinates (screen coordinates for
    // a window); an error when there is no list to clip to.
    HRESULT ClipRect(raster::Rect* clip) const;

    Face face;
    HWND window = nullptr;
};

// ---- device --------------------------------------------------------------------
constexpr int kRenderStates = 256;
constexpr int kLightStates = 9;
constexpr int kStages = 8;
constexpr int kStageStates = 24;

class Device final : public Object {
public:
    struct Face : IDirect3DDevice3 {
        Device* self;
        HRESULT QueryInterface(REFIID riid, void** object) override;
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT GetCaps(LPD3DDEVICEDESC halDesc, LPD3DDEVICEDESC helDesc) override;
        HRESULT AddViewport(LPDIRECT3DVIEWPORT3 viewport) override;
        HRESULT DeleteViewport(LPDIRECT3DVIEWPORT3 viewport) override;
        HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) override;
        HRESULT BeginScene() override;
        HRESULT EndScene() override;
        HRESULT GetDirect3D(LPDIRECT3D3* d3d) override;
        HRESULT SetCurrentViewport(LPDIRECT3DVIEWPORT3 viewport) override;
        HRESULT GetCurrentViewport(LPDIRECT3DVIEWPORT3* viewport) override;
        HRESULT GetRenderTarget(LPDIRECTDRAWSURFACE4* target) override;
        HRESULT GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) override;
        HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
        HRESULT GetLightState(D3DLIGHTSTATETYPE state, LPDWORD value) override;
        HRESULT SetLightState(D3DLIGHTSTATETYPE state, DWORD value) override;
        HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, LPVOID vertices, DWORD count,
                              DWORD flags) override;
        HRESULT GetTexture(DWORD stage, LPDIRECT3DTEXTURE2* texture) override;
        HRESULT SetTexture(DWORD stage, LPDIRECT3DTEXTURE2 texture) override;
        HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, LPDWORD value) override;
        HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;
    };

    Device(Surface* target, bool hardware);
    ~Device() override;
    void Detach(Viewport* viewport);  // the viewport leaves the device
    void Unbind(Surface* texture);    // a bound texture is being freed
    const char* Broken() const override;

    Face face;
    Surface* target;  // holds a reference; broken if the chain it belongs to is destroyed
    bool hardware;
    bool inScene = false;
    std::vector<Viewport*> viewports;  // each holds a reference
    Viewport* current = nullptr;       // holds a reference
    Surface* textures[kStages] = {};   // bound textures; no reference, cleared when freed
    DWORD render[kRenderStates] = {};
    DWORD light[kLightStates] = {};
    DWORD stage[kStages][kStageStates] = {};
    bool legacyBlend = true;  // TEXTUREMAPBLEND still drives stage 0

    void ApplyTextureMapBlend(DWORD blend);
    void LegacyAlphaFixup();
    raster::DrawState BuildDrawState(raster::SurfaceView* textureView) const;
    // The state the next draw is made under. Its render and stage part is built
    // again only after a call that may change it (drawStateDirty); the texture's
    // view is read every time, as a texture is lost and restored on its own.
    const raster::DrawState& CurrentDrawState() {
        if (drawStateDirty) RebuildDrawState();
        const Surface* tex = textures[0];
        if (tex && tex->IsTexture() && !tex->lost) {
            drawTexture = tex->View();
            drawState.texture = &drawTexture;
        } else {
            drawState.texture = nullptr;
        }
        return drawState;
    }
    void RebuildDrawState();
    bool drawStateDirty = true;
    raster::DrawState drawState;
    raster::SurfaceView drawTexture;
    raster::ShaderCache shaderCache;  // the last shader, for draws at once and recorded
};

// ---- viewport ------------------------------------------------------------------
class Viewport final : public Object {
public:
    struct Face : IDirect3DViewport3 {
        Viewport* self;
        HRESULT QueryInterface(REFIID riid, void** object) override;
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT GetViewport2(LPD3DVIEWPORT2 data) override;
        HRESULT SetViewport2(LPD3DVIEWPORT2 data) override;
        HRESULT Clear2(DWORD count, LPD3DRECT rects, DWORD flags, D3DCOLOR color, D3DVALUE z, DWORD stencil) override;
    };
    static Viewport* From(IDirect3DViewport3* iface);
    Viewport() { face.self = this; }

    Face face;
    Device* device = nullptr;  // set by AddViewport; the device holds this, not the other way
    bool dataSet = false;
    D3DVIEWPORT2 data{};
};

}  // namespace softdx
