// softdx/src/Platform.cpp: the machine softdx simulates. The display mode and
// adapter, host windows on the virtual desktop and the two window functions,
// what the screen shows (desktop or the exclusive flip chain), captures and PNG
// output, surface loss, live objects and the present callback.
#include <png.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Capture.h"
#include "Internal.h"
#include "raster/FastPath.h"
#include "raster/ThreadPool.h"

namespace softdx {

namespace {
constexpr uint32_t kDesktopColor = 0xFF008080;  // what the desktop shows where nothing drew
constexpr uint32_t kWindowColor = 0xFF000000;   // a new window's client area
uintptr_t nextWindow = 1;                       // never reused, even across resets

// What the adapter and the window manager can have. Display modes go up to
// 4096 on a side; a client area is at most 8192 on a side and lies, edges
// included, inside the window manager's 16-bit coordinate space. Within these
// bounds every sum of a position and a size fits an int many times over.
constexpr int kMaxDisplaySide = 4096;
constexpr int kMaxWindowSide = 8192;
constexpr int64_t kMinCoordinate = -32768, kMaxCoordinate = 32767;

bool PossibleMode(const DisplayMode& mode) {
    return mode.width >= 1 && mode.width <= kMaxDisplaySide && mode.height >= 1 && mode.height <= kMaxDisplaySide &&
           (mode.bitsPerPixel == 8 || mode.bitsPerPixel == 16 || mode.bitsPerPixel == 32);
}

// Negative sizes are taken as 0, as they always were.
bool PossibleWindow(int x, int y, int width, int height) {
    const int64_t w = std::max(width, 0), h = std::max(height, 0);
    return w <= kMaxWindowSide && h <= kMaxWindowSide && x >= kMinCoordinate && y >= kMinCoordinate &&
           x + w <= kMaxCoordinate && y + h <= kMaxCoordinate;
}

// Frees every object of the machine at once. The generation moves first, so the
// destructors do not reach into one another or into the machine's lists.
void FreeAll(Machine& m) {
    ++m.generation;
    std::unordered_set<Object*> objects = std::move(m.objects);
    m.objects.clear();
    for (Object* object : objects) delete object;
    std::vector<Object*> destroyed = std::move(m.destroyed);
    m.destroyed.clear();
    for (Object* object : destroyed) delete object;
}

// Fills the part of a rectangle that is on the desktop; the edges are worked out
// in 64 bits, so any rectangle a caller names is safe.
void FillDesktop(int x, int y, int width, int height, uint32_t argb) {
    Machine& m = M();
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + std::max(width, 0), m.desktop->width);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + std::max(height, 0), m.desktop->height);
    if (left >= right || top >= bottom) return;
    raster::Fill(m.desktop->View(), {int(left), int(top), int(right), int(bottom)}, argb);
}
}  // namespace

// Never destroyed: objects a host still holds at exit stay valid for the static
// destructors that may release them, and stay reachable rather than leaked.
Machine& M() {
    static Machine* machine = [] {
        auto* m = new Machine;
        m->adapter = DefaultAdapter();
        return m;
    }();
    if (!machine->desktop) {  // first use without ResetPlatform: the default machine
        machine->desktop = Buffer::Make(machine->mode.width, machine->mode.height, raster::Format::X8R8G8B8);
        raster::Fill(machine->desktop->View(), {0, 0, machine->mode.width, machine->mode.height}, kDesktopColor);
        static bool environmentRead = false;
        if (!environmentRead) {
            environmentRead = true;
            ArmCaptureFromEnvironment();
        }
    }
    return *machine;
}

// ---- pixel memory --------------------------------------------------------------
int Buffer::PitchFor(int width, raster::Format format) {
    int row = width * raster::BytesPerPixel(format);
    return (row + 63) / 64 * 64 + 32;
}

std::shared_ptr<Buffer> Buffer::Make(int width, int height, raster::Format format) {
    auto buffer = std::make_shared<Buffer>();
    buffer->width = width;
    buffer->height = height;
    buffer->format = format;
    buffer->pitch = PitchFor(width, format);
    size_t bytes = (size_t(buffer->pitch) * size_t(height) + 63) / 64 * 64;
    buffer->bits = static_cast<uint8_t*>(::operator new(bytes ? bytes : 64, std::align_val_t(64), std::nothrow));
    if (!buffer->bits) return nullptr;
    std::memset(buffer->bits, 0, bytes);
    return buffer;
}

std::shared_ptr<Buffer> Buffer::Wrap(void* bits, int pitch, int width, int height, raster::Format format) {
    auto buffer = std::make_shared<Buffer>();
    buffer->width = width;
    buffer->height = height;
    buffer->format = format;
    buffer->pitch = pitch;
    buffer->bits = static_cast<uint8_t*>(bits);
    buffer->owned = false;
    return buffer;
}

Buffer::~Buffer() {
    if (bits && owned) ::operator delete(bits, std::align_val_t(64));
}

// ---- objects -------------------------------------------------------------------
Object::Object() : generation_(M().generation) {
    M().objects.insert(this);
}

Object::~Object() {
    if (generation_ == M().generation) M().objects.erase(this);
    if (capture::g_capturing) capture::Forget(this);
}

ULONG Object::Unref() {
    if (refs_ == 0) return 0;
    if (--refs_ == 0) {
        LastReleased();
        return 0;
    }
    return refs_;
}

bool IsLive(const Object* object) {
    return object && M().objects.count(const_cast<Object*>(object)) != 0;
}

int LiveObjectCount() {
    return int(M().objects.size());
}

// ---- machine -------------------------------------------------------------------
raster::Format DisplayFormat() {
    switch (M().mode.bitsPerPixel) {
    case 8: return raster::Format::P8;
    case 16: return raster::Format::R5G6B5;
    default: return raster::Format::X8R8G8B8;
    }
}

void ResetPlatform(const DisplayMode& mode) {
    Machine& m = M();
    if (capture::g_capturing) capture::Stop();  // the objects it describes are gone
    DiscardAll();
    raster::SetSkipPixels(false);
    FreeAll(m);  // pointers the caller still holds are dead now, as after a reboot
    m.ddraws.clear();
    m.devices.clear();
    m.exclusive = nullptr;
    m.windows.clear();
    m.mode = PossibleMode(mode) ? mode : DisplayMode{};  // a mode the adapter has not got is never set
    m.adapter = DefaultAdapter();
    m.desktop = Buffer::Make(m.mode.width, m.mode.height, DisplayFormat());
    FillDesktop(0, 0, m.mode.width, m.mode.height, kDesktopColor);
    m.present = nullptr;
    m.tracing = false;
    m.trace.clear();
    m.faults.clear();
    UpdateGate();
    raster::ResetForceGeneral();  // the default a fresh machine comes up with
}

Adapter DefaultAdapter() {
    Adapter adapter;
    using raster::Format;
    for (Format f :
         {Format::X1R5G5B5, Format::A1R5G5B5, Format::A4R4G4B4, Format::R5G6B5, Format::X8R8G8B8, Format::A8R8G8B8})
        adapter.textureFormats.push_back(raster::PixelFormatOf(f));
    return adapter;
}

const Adapter& CurrentAdapter() {
    return M().adapter;
}
void SetAdapter(const Adapter& adapter) {
    M().adapter = adapter;
}

void ForceGeneralPath(bool on) {
    raster::SetForceGeneral(on);
}
void SetSkipPixels(bool on) {
    FlushAll();  // what was recorded before is drawn as it was asked for
    raster::SetSkipPixels(on);
}

void SetThreadCount(int n) {
    FlushAll();
    raster::SetThreadCount(n);
}
int ThreadCount() {
    return raster::ThreadCount();
}

void FlushAll() {
    for (Device* device : M().devices)
        if (raster::CommandList* list = device->target->commands.get()) list->Flush();
}
void DiscardAll() {
    for (Device* device : M().devices)
        if (raster::CommandList* list = device->target->commands.get()) list->Discard();
}

void SetPresentCallback(std::function<void(const Frame& screen)> callback) {
    M().present = std::move(callback);
}

void LoseSurfaces() {
    if (capture::g_capturing) capture::Lost();
    for (DirectDraw* ddraw : M().ddraws)
        for (Surface* surface : ddraw->surfaces) surface->Lose();
}

// ---- windows -------------------------------------------------------------------
const Window* FindWindow(HWND window) {
    auto it = M().windows.find(reinterpret_cast<uintptr_t>(window));
    return it == M().windows.end() ? nullptr : &it->second;
}

HWND CreateHostWindow(int screenX, int screenY, int clientWidth, int clientHeight) {
    if (!PossibleWindow(screenX, screenY, clientWidth, clientHeight)) return nullptr;
    uintptr_t id = nextWindow++;
    M().windows[id] = {screenX, screenY, clientWidth < 0 ? 0 : clientWidth, clientHeight < 0 ? 0 : clientHeight};
    FillDesktop(screenX, screenY, clientWidth, clientHeight, kWindowColor);
    if (capture::g_capturing) capture::WindowChanged(reinterpret_cast<HWND>(id));
    return reinterpret_cast<HWND>(id);
}

void MoveHostWindow(HWND window, int screenX, int screenY, int clientWidth, int clientHeight) {
    auto it = M().windows.find(reinterpret_cast<uintptr_t>(window));
    if (it == M().windows.end() || !PossibleWindow(screenX, screenY, clientWidth, clientHeight)) return;
    it->second = {screenX, screenY, clientWidth < 0 ? 0 : clientWidth, clientHeight < 0 ? 0 : clientHeight};
    if (capture::g_capturing) capture::WindowChanged(window);
}

void DestroyHostWindow(HWND window) {
    auto it = M().windows.find(reinterpret_cast<uintptr_t>(window));
    if (it == M().windows.end()) return;
    const Window& w = it->second;
    FillDesktop(w.x, w.y, w.width, w.height, kDesktopColor);
    M().windows.erase(it);
}

// ---- screen and captures -------------------------------------------------------
namespace {
raster::SurfaceView ScreenView() {
    Machine& m = M();
    DirectDraw* owner = m.exclusive;
    if (owner && owner->primary && owner->primary->role == Role::Front) return owner->primary->View();
    return m.desktop->View();
}
}  // namespace

Frame Capture(const raster::SurfaceView& view) {
    Frame frame;
    if (!view.bits) return frame;
    frame.width = view.width;
    frame.height = view.height;
    frame.pixels.resize(size_t(view.width) * size_t(view.height));
    uint32_t* out = frame.pixels.data();
    for (int y = 0; y < view.height; ++y) {
        if (view.format == raster::Format::X8R8G8B8) {  // the common screen: no per-pixel call
            const uint32_t* row = reinterpret_cast<const uint32_t*>(view.bits + ptrdiff_t(y) * view.pitch);
            for (int x = 0; x < view.width; ++x) *out++ = row[x] | 0xFF000000u;
        } else {
            for (int x = 0; x < view.width; ++x) *out++ = raster::ReadArgb(view, x, y);
        }
    }
    return frame;
}

Frame CaptureScreen() {
    FlushAll();
    return Capture(ScreenView());
}

Frame CaptureWindow(HWND window) {
    Frame frame;
    const Window* w = FindWindow(window);
    if (!w) return frame;
    FlushAll();
    raster::SurfaceView screen = ScreenView();
    frame.width = w->width;
    frame.height = w->height;
    frame.pixels.assign(size_t(w->width) * size_t(w->height), 0);  // off the screen: transparent black
    // The part of the client area on the screen, in client coordinates; only
    // that part is read.
    const int64_t x0 = std::max<int64_t>(0, -int64_t(w->x));
    const int64_t x1 = std::min<int64_t>(w->width, int64_t(screen.width) - w->x);
    const int64_t y0 = std::max<int64_t>(0, -int64_t(w->y));
    const int64_t y1 = std::min<int64_t>(w->height, int64_t(screen.height) - w->y);
    if (x0 >= x1 || y0 >= y1) return frame;
    raster::SurfaceView part = screen;
    part.bits += ptrdiff_t(w->y + y0) * screen.pitch + ptrdiff_t(w->x + x0) * raster::BytesPerPixel(screen.format);
    part.width = int(x1 - x0);
    part.height = int(y1 - y0);
    Frame visible = Capture(part);
    for (int y = 0; y < part.height; ++y)
        std::copy_n(&visible.pixels[size_t(y) * part.width], part.width, &frame.pixels[size_t(y0 + y) * w->width + x0]);
    return frame;
}

Frame CaptureSurface(IDirectDrawSurface4* iface) {
    Surface* surface = Surface::From(iface);
    if (!surface) return {};
    surface->Settle();
    return Capture(surface->View());
}

void Presented() {
    if (M().present) M().present(CaptureScreen());
}

bool SavePng(const Frame& frame, const std::string& path) {
    if (frame.width <= 0 || frame.height <= 0 || frame.pixels.size() < size_t(frame.width) * frame.height) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(frame.width);
    image.height = png_uint_32(frame.height);
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words are B, G, R, A bytes in little-endian memory
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "Frame pixels are written as BGRA bytes");
    bool ok = png_image_write_to_file(&image, path.c_str(), 0, frame.pixels.data(), png_int_32(frame.width) * 4,
                                      nullptr) != 0;
    png_image_free(&image);
    return ok;
}

}  // namespace softdx

// ---- window functions ------------------------------------------------------------
using softdx::Call;

extern "C" SOFTDX_API BOOL GetClientRect(HWND window, LPRECT rect) {
    Call call("GetClientRect", "");
    call.Arg("window", double(reinterpret_cast<uintptr_t>(window)));
    return call.Run([&]() -> HRESULT {
        const softdx::Window* w = softdx::FindWindow(window);
        if (!w || !rect) return FALSE;
        *rect = {0, 0, w->width, w->height};
        return TRUE;
    });
}

extern "C" SOFTDX_API BOOL ClientToScreen(HWND window, LPPOINT point) {
    Call call("ClientToScreen", "");
    call.Arg("window", double(reinterpret_cast<uintptr_t>(window)));
    if (point) call.Arg("x", point->x).Arg("y", point->y);
    return call.Run([&]() -> HRESULT {
        const softdx::Window* w = softdx::FindWindow(window);
        if (!w || !point) return FALSE;
        // A point whose screen position has no int is refused and left as it was.
        const int64_t x = int64_t(point->x) + w->x, y = int64_t(point->y) + w->y;
        if (x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX) return FALSE;
        point->x = LONG(x);
        point->y = LONG(y);
        return TRUE;
    });
}
