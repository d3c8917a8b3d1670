// demo/FrameWindow.h: an optional real window that shows what softdx's screen
// shows, fed by softdx's present callback. Without SDL2 (or without a display to
// open it on) it does nothing and the demo runs headless.
#pragma once

class FrameWindow {
public:
    FrameWindow() = default;
    ~FrameWindow();
    FrameWindow(const FrameWindow&) = delete;
    FrameWindow& operator=(const FrameWindow&) = delete;

    // Opens the window and starts showing presents; false if it cannot.
    bool Open(int width, int height);
    // Handles the window's events; false once the user closed it.
    bool Pump();

private:
    void Shut();
    struct Impl;
    Impl* impl = nullptr;
};
