// demo/FrameWindow.cpp: the SDL2 window behind FrameWindow. Each present copies
// softdx's screen into a streaming texture and shows it at once.
#include "FrameWindow.h"

#include <softdx/host.h>

#if defined(DEMO_HAVE_SDL2)
#include <SDL.h>

#include <cstring>

struct FrameWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
};

bool FrameWindow::Open(int width, int height) {
    if (impl) return true;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    impl = new Impl{};
    impl->width = width;
    impl->height = height;
    impl->window = SDL_CreateWindow("d3ddisplay demo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (impl->window) impl->renderer = SDL_CreateRenderer(impl->window, -1, 0);
    if (impl->renderer)
        impl->texture = SDL_CreateTexture(impl->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          width, height);
    if (!impl->texture) {
        Shut();
        return false;
    }
    Impl* shown = impl;
    softdx::SetPresentCallback([shown](const softdx::Frame& screen) {
        if (screen.width != shown->width || screen.height != shown->height) return;
        SDL_UpdateTexture(shown->texture, nullptr, screen.pixels.data(), screen.width * 4);
        SDL_RenderCopy(shown->renderer, shown->texture, nullptr, nullptr);
        SDL_RenderPresent(shown->renderer);
    });
    return true;
}

bool FrameWindow::Pump() {
    if (!impl) return true;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT) return false;
    return true;
}

FrameWindow::~FrameWindow() { Shut(); }

void FrameWindow::Shut() {
    if (!impl) return;
    softdx::SetPresentCallback(nullptr);
    if (impl->texture) SDL_DestroyTexture(impl->texture);
    if (impl->renderer) SDL_DestroyRenderer(impl->renderer);
    if (impl->window) SDL_DestroyWindow(impl->window);
    SDL_Quit();
    delete impl;
    impl = nullptr;
}

#else

struct FrameWindow::Impl {};
bool FrameWindow::Open(int, int) { return false; }
bool FrameWindow::Pump() { return true; }
void FrameWindow::Shut() {}
FrameWindow::~FrameWindow() = default;

#endif
