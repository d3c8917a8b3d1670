// hostkit/window/Window.cpp: the SDL2 window behind RealWindow. softdx's present
// callback copies the host window's client area (as softdx::CaptureWindow sees it)
// into a streaming texture, which is drawn centred at the chosen scale and presented
// at once; events are translated one by one as the host polls.
#include <d3ddisplay/Window.h>

#include <SDL.h>
#include <softdx/host.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

struct RealWindow {
    HWND host = nullptr;
    WindowOptions options;
    std::string title;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;      // the client size the texture holds
    SDL_Rect shown = {0, 0, 0, 0};  // where the picture lies in the renderer's output, pixels
    int mouseX = 0, mouseY = 0;     // last mouse position, client coordinates
    Uint64 lastPresent = 0;         // performance-counter time of the last present (frame cap)
    bool closeSent = false;         // a close event went out; SDL_QUIT after it is the same request
};

namespace {

std::string lastError;
RealWindow* openWindow = nullptr;  // softdx has one present callback, so one window at a time

RealWindow* Fail(std::string message) {
    lastError = std::move(message);
    return nullptr;
}

// The picture's rectangle in an output of outW x outH pixels: centred, aspect kept.
SDL_Rect Layout(const RealWindow& w, int outW, int outH) {
    if (w.width <= 0 || w.height <= 0 || outW <= 0 || outH <= 0) return {0, 0, 0, 0};
    double factor = std::min(double(outW) / w.width, double(outH) / w.height);
    if (w.options.scale == WINDOW_SCALE_INTEGER && factor >= 1.0) factor = std::floor(factor);
    const int dw = std::max(1, int(std::lround(w.width * factor)));
    const int dh = std::max(1, int(std::lround(w.height * factor)));
    return {(outW - dw) / 2, (outH - dh) / 2, dw, dh};
}

void Show(RealWindow& w) {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(w.renderer, &outW, &outH);
    w.shown = Layout(w, outW, outH);
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    if (w.texture) SDL_RenderCopy(w.renderer, w.texture, nullptr, &w.shown);
    SDL_RenderPresent(w.renderer);
}

// Copies the host window's client area into the texture, made anew when the size changed.
void Upload(RealWindow& w) {
    softdx::Frame frame;
    try {
        frame = softdx::CaptureWindow(w.host);
    } catch (...) {  // no memory for this frame's copy: the window keeps showing the last one
        return;
    }
    if (frame.width <= 0 || frame.height <= 0) return;
    if (!w.texture || frame.width != w.width || frame.height != w.height) {
        if (w.texture) SDL_DestroyTexture(w.texture);
        w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                      frame.height);
        if (!w.texture) return;
        SDL_SetTextureBlendMode(w.texture, SDL_BLENDMODE_NONE);  // the frame's alpha is not a blend factor
        SDL_SetTextureScaleMode(w.texture,
                                w.options.scale == WINDOW_SCALE_INTEGER ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        w.width = frame.width;
        w.height = frame.height;
    }
    SDL_UpdateTexture(w.texture, nullptr, frame.pixels.data(), frame.width * 4);
}

// Holds presents to options.maxFps a second.
void Pace(RealWindow& w) {
    if (w.options.maxFps <= 0) return;
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 interval = frequency / Uint64(w.options.maxFps);
    Uint64 now = SDL_GetPerformanceCounter();
    if (w.lastPresent != 0 && now - w.lastPresent < interval) {
        const Uint64 waitMs = (interval - (now - w.lastPresent)) * 1000 / frequency;
        if (waitMs > 0) SDL_Delay(Uint32(waitMs));
        while (SDL_GetPerformanceCounter() - w.lastPresent < interval) {}
        now = SDL_GetPerformanceCounter();
    }
    w.lastPresent = now;
}

// A position in the window (SDL's window coordinates) in the host window's client coordinates.
void ToClient(const RealWindow& w, int x, int y, int* cx, int* cy) {
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(w.window, &winW, &winH);
    SDL_GetRendererOutputSize(w.renderer, &outW, &outH);
    const double px = winW > 0 ? double(x) * outW / winW : x, py = winH > 0 ? double(y) * outH / winH : y;
    *cx = w.shown.w > 0 ? int(std::floor((px - w.shown.x) * w.width / w.shown.w)) : 0;
    *cy = w.shown.h > 0 ? int(std::floor((py - w.shown.y) * w.height / w.shown.h)) : 0;
}

int32_t KeyOf(SDL_Keycode sym) {
    if (sym >= 32 && sym < 127) return int32_t(sym);  // SDL's keycodes of printable keys are their ASCII codes
    switch (sym) {
    case SDLK_BACKSPACE: return WINDOW_KEY_BACKSPACE;
    case SDLK_TAB: return WINDOW_KEY_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return WINDOW_KEY_RETURN;
    case SDLK_ESCAPE: return WINDOW_KEY_ESCAPE;
    case SDLK_DELETE: return WINDOW_KEY_DELETE;
    case SDLK_UP: return WINDOW_KEY_UP;
    case SDLK_DOWN: return WINDOW_KEY_DOWN;
    case SDLK_LEFT: return WINDOW_KEY_LEFT;
    case SDLK_RIGHT: return WINDOW_KEY_RIGHT;
    case SDLK_INSERT: return WINDOW_KEY_INSERT;
    case SDLK_HOME: return WINDOW_KEY_HOME;
    case SDLK_END: return WINDOW_KEY_END;
    case SDLK_PAGEUP: return WINDOW_KEY_PAGE_UP;
    case SDLK_PAGEDOWN: return WINDOW_KEY_PAGE_DOWN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return WINDOW_KEY_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return WINDOW_KEY_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return WINDOW_KEY_ALT;
    default: break;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return WINDOW_KEY_F1 + int32_t(sym - SDLK_F1);
    return WINDOW_KEY_UNKNOWN;
}

int32_t ButtonOf(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return WINDOW_BUTTON_LEFT;
    case SDL_BUTTON_MIDDLE: return WINDOW_BUTTON_MIDDLE;
    case SDL_BUTTON_RIGHT: return WINDOW_BUTTON_RIGHT;
    default: return int32_t(button);
    }
}

// One SDL event as a WindowEvent; false for the events a host does not see.
bool Translate(RealWindow& w, const SDL_Event& e, WindowEvent* out) {
    *out = WindowEvent{};
    out->x = w.mouseX;
    out->y = w.mouseY;
    switch (e.type) {
    case SDL_QUIT:
        if (w.closeSent) return false;
        w.closeSent = true;
        out->type = WINDOW_EVENT_CLOSE;
        return true;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            w.closeSent = true;
            out->type = WINDOW_EVENT_CLOSE;
            return true;
        }
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED) Show(w);
        return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out->type = e.type == SDL_KEYDOWN ? WINDOW_EVENT_KEY_DOWN : WINDOW_EVENT_KEY_UP;
        out->key = KeyOf(e.key.keysym.sym);
        return true;
    case SDL_MOUSEMOTION:
        ToClient(w, e.motion.x, e.motion.y, &w.mouseX, &w.mouseY);
        out->type = WINDOW_EVENT_MOUSE_MOVE;
        out->x = w.mouseX;
        out->y = w.mouseY;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        ToClient(w, e.button.x, e.button.y, &w.mouseX, &w.mouseY);
        out->type = e.type == SDL_MOUSEBUTTONDOWN ? WINDOW_EVENT_MOUSE_DOWN : WINDOW_EVENT_MOUSE_UP;
        out->x = w.mouseX;
        out->y = w.mouseY;
        out->button = ButtonOf(e.button.button);
        return true;
    default: return false;
    }
}

void Destroy(RealWindow* w) {
    if (w->texture) SDL_DestroyTexture(w->texture);
    if (w->renderer) SDL_DestroyRenderer(w->renderer);
    if (w->window) SDL_DestroyWindow(w->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // With nothing else of SDL in use (the host may use SDL itself), shut it down
    // entirely: only SDL_Quit gives back what the video subsystem left behind (its
    // D-Bus connection).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    delete w;
}

// OpenRealWindow's work. Whatever can throw (the messages, the record) comes before SDL
// is started or after it is shut down again, so an exception leaves nothing open.
RealWindow* Open(HWND hostWindow, const WindowOptions* options) {
    lastError.clear();
    if (openWindow) return Fail("a real window is already open (one at a time)");
    WindowOptions o = options ? *options : WindowOptions{};
    if (o.scale != WINDOW_SCALE_INTEGER && o.scale != WINDOW_SCALE_FREE)
        return Fail("scale " + std::to_string(o.scale) + " is neither WINDOW_SCALE_INTEGER nor WINDOW_SCALE_FREE");
    if (o.maxFps < 0) return Fail("maxFps " + std::to_string(o.maxFps) + " is below 0");
    if (o.zoom < 1 || o.zoom > 8) return Fail("zoom " + std::to_string(o.zoom) + " is not between 1 and 8");
    softdx::Frame first = softdx::CaptureWindow(hostWindow);
    if (first.width <= 0 || first.height <= 0) return Fail("the host window does not exist or has no client area");
    auto made = std::make_unique<RealWindow>();
    made->host = hostWindow;
    made->title = o.title ? o.title : "";
    o.title = made->title.c_str();
    made->options = o;

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail(std::string("no usable display: ") + SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0 ||
        std::strcmp(driver, "evdev") == 0) {
        const std::string name = driver ? driver : "none";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Fail("no usable display: SDL's only video driver here is '" + name + "', which shows nothing");
    }

    RealWindow* w = made.release();
    char why[256] = "";
    const char* failed = nullptr;
    const Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (o.resizable ? SDL_WINDOW_RESIZABLE : 0);
    w->window = SDL_CreateWindow(o.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, first.width * o.zoom,
                                 first.height * o.zoom, flags);
    if (!w->window) failed = "cannot open a window: ";
    if (!failed) {
        w->renderer = SDL_CreateRenderer(w->window, -1, o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        if (!w->renderer && o.vsync) w->renderer = SDL_CreateRenderer(w->window, -1, 0);  // a driver without vsync
        if (!w->renderer) failed = "cannot draw in the window: ";
    }
    if (!failed) {
        Upload(*w);
        if (!w->texture) failed = "cannot make the window's texture: ";
    }
    if (failed) {
        std::snprintf(why, sizeof why, "%s%s", failed, SDL_GetError());
        Destroy(w);
        return Fail(why);
    }
    Show(*w);
    openWindow = w;
    softdx::SetPresentCallback([w](const softdx::Frame&) {
        Upload(*w);
        Pace(*w);
        Show(*w);
    });
    return w;
}

}  // namespace

extern "C" {

RealWindow* OpenRealWindow(HWND hostWindow, const WindowOptions* options) {
    try {
        return Open(hostWindow, options);
    } catch (...) {  // std::bad_alloc: nothing is left open (Open frees what it made)
        lastError = "out of memory";
        return nullptr;
    }
}

const char* RealWindowError() {
    return lastError.c_str();
}

bool PollWindowEvent(RealWindow* window, WindowEvent* event) {
    if (!window || !event) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (Translate(*window, e, event)) return true;
    return false;
}

void CloseRealWindow(RealWindow* window) {
    // Only the open window is closed: a window closed already (or never opened) is no
    // longer ours to free.
    if (!window || window != openWindow) return;
    softdx::SetPresentCallback(nullptr);
    openWindow = nullptr;
    Destroy(window);
}

}  // extern "C"
