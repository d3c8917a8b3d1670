// demo/FrameWindow.h: a real window that shows one softdx host window's client area at each present, and
// tells when the user wants to stop (the window closed, or Escape).
#pragma once

#include <d3ddisplay/IDisplay.h>

#include <string>

class FrameWindow {
public:
    FrameWindow() = default;
    ~FrameWindow();
    FrameWindow(const FrameWindow&) = delete;
    FrameWindow& operator=(const FrameWindow&) = delete;

    // Opens the window for `hostWindow` and starts showing its presents; false with `error` if no window
    // can be opened (no display, or no window library).
    bool Open(HWND hostWindow, const char* title, std::string& error);
    // Handles the window's events; false once the user closed it or pressed Escape.
    bool Pump();
    // Waits a little for events, for a loop that only keeps the window up.
    void Idle();

private:
    void Shut();
    struct Impl;
    Impl* impl = nullptr;
};
