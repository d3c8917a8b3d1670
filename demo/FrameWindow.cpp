// demo/FrameWindow.cpp: the SDL2 window behind FrameWindow. Each present copies the host window's client
// area, as softdx's screen shows it, into a streaming texture and shows it at once.
#include "FrameWindow.h"

#include <softdx/host.h>

#if defined(DEMO_HAVE_SDL2)
#include <SDL.h>

// Mirrors a softdx host window in an SDL window by way of a present callback. Open takes the size
// from a first capture, builds window, renderer and texture in that order, and installs the
// callback last. From then on the callback refills the texture and Show draws it, while Pump reads
// the input and repaints from the same texture when the window is uncovered. Impl owns the three
// SDL objects until Shut destroys them.
struct FrameWindow::Impl {
    HWND host = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    void Show() {
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
};

bool FrameWindow::Open(HWND hostWindow, const char* title, std::string& error) {
    const softdx::Frame first = softdx::CaptureWindow(hostWindow);
    if (first.width <= 0 || first.height <= 0) {
        error = "the host window has no client area";
        return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    impl = new Impl{};
    impl->host = hostWindow;
    impl->width = first.width;
    impl->height = first.height;
    impl->window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, first.width, first.height, 0);
    if (impl->window) impl->renderer = SDL_CreateRenderer(impl->window, -1, 0);
    if (impl->renderer)
        impl->texture = SDL_CreateTexture(impl->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          first.width, first.height);
    // One test covers all three steps, since each is tried only if the one before it worked. The
    // error text is copied before Shut makes further SDL calls.
    if (!impl->texture) {
        error = SDL_GetError();
        Shut();
        return false;
    }
    Impl* shown = impl;
    softdx::SetPresentCallback([shown](const softdx::Frame&) {
        const softdx::Frame client = softdx::CaptureWindow(shown->host);
        // The texture keeps the size it got in Open, so a client area of another size is skipped
        // and the last picture stays up.
        if (client.width != shown->width || client.height != shown->height) return;
        SDL_UpdateTexture(shown->texture, nullptr, client.pixels.data(), client.width * 4);
        shown->Show();
    });
    return true;
}

bool FrameWindow::Pump() {
    if (!impl) return true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) return false;
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) return false;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) impl->Show();
    }
    return true;
}

void FrameWindow::Idle() { SDL_Delay(16); }

FrameWindow::~FrameWindow() { Shut(); }

void FrameWindow::Shut() {
    if (!impl) return;
    // The callback holds a bare pointer to impl, so it is removed before anything it uses is
    // destroyed.
    softdx::SetPresentCallback(nullptr);
    if (impl->texture) SDL_DestroyTexture(impl->texture);
    if (impl->renderer) SDL_DestroyRenderer(impl->renderer);
    if (impl->window) SDL_DestroyWindow(impl->window);
    SDL_Quit();
    delete impl;
    impl = nullptr;
}

#else

// Without SDL2, Open fails and impl stays null, while Pump still answers true, as it does above
// when nothing is open.
struct FrameWindow::Impl {};
bool FrameWindow::Open(HWND, const char*, std::string& error) {
    error = "this demo was built without SDL2";
    return false;
}
bool FrameWindow::Pump() { return true; }
void FrameWindow::Idle() {}
void FrameWindow::Shut() {}
FrameWindow::~FrameWindow() = default;

#endif
