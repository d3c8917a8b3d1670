// d3ddisplay/Window.h: a real window on the desktop for a softdx host window. At each
// present it shows exactly the host window's client area, scaled with the aspect kept,
// and it hands the host the window's events in a plain struct. Linux only (on Windows
// the host's window is already real); an optional library of the package built on
// SDL2: link d3ddisplay::window (CMake) or d3ddisplay-window (pkg-config).
//
//   RealWindow* window = OpenRealWindow(hostWindow, nullptr);   // defaults
//   if (!window) std::fprintf(stderr, "%s\n", RealWindowError());
//   for (bool running = true; running;) {
//       WindowEvent event;
//       while (PollWindowEvent(window, &event))
//           if (event.type == WINDOW_EVENT_CLOSE) running = false;
//       ... Clear, BeginScreen, draw, EndScreen (the present shows the frame) ...
//   }
//   CloseRealWindow(window);
#ifndef D3DDISPLAY_WINDOW_H
#define D3DDISPLAY_WINDOW_H

#if defined(_WIN32)
#error "<d3ddisplay/Window.h> is for softdx hosts; on Windows the host's own window is the real one"
#endif

#include <softdx/types.h>  // HWND

#include <cstdint>

#define D3DDISPLAY_WINDOW_API __attribute__((visibility("default")))

// WindowOptions::scale
constexpr int32_t WINDOW_SCALE_INTEGER = 0;  // whole multiples of the client size only (crisp pixels), centred
constexpr int32_t WINDOW_SCALE_FREE = 1;     // any factor that fits, centred

struct WindowOptions {
    const char* title = "d3ddisplay";      // the window's title
    int32_t scale = WINDOW_SCALE_INTEGER;  // how the client area fills the window; the aspect is always kept
    bool vsync = true;                     // present in step with the monitor's refresh (where the driver can)
    int32_t maxFps = 0;                    // > 0: at most this many presents a second (EndScreen waits); 0: no cap
    bool resizable = true;                 // the user may resize the window
    int32_t zoom = 1;                      // the window's first size, as a multiple (1 to 8) of the client size
};

// WindowEvent::type
constexpr int32_t WINDOW_EVENT_CLOSE = 1;       // the user asked to close the window
constexpr int32_t WINDOW_EVENT_KEY_DOWN = 2;    // key (auto-repeat gives further KEY_DOWNs)
constexpr int32_t WINDOW_EVENT_KEY_UP = 3;      // key
constexpr int32_t WINDOW_EVENT_MOUSE_MOVE = 4;  // x, y
constexpr int32_t WINDOW_EVENT_MOUSE_DOWN = 5;  // x, y, button
constexpr int32_t WINDOW_EVENT_MOUSE_UP = 6;    // x, y, button

// WindowEvent::key. Printable keys are their ASCII code, letters in lower case ('a'),
// digits '0' to '9', ' ', and the punctuation of an unshifted US keyboard; the others:
constexpr int32_t WINDOW_KEY_UNKNOWN = 0;
constexpr int32_t WINDOW_KEY_BACKSPACE = 8;
constexpr int32_t WINDOW_KEY_TAB = 9;
constexpr int32_t WINDOW_KEY_RETURN = 13;
constexpr int32_t WINDOW_KEY_ESCAPE = 27;
constexpr int32_t WINDOW_KEY_DELETE = 127;
constexpr int32_t WINDOW_KEY_UP = 0x100;
constexpr int32_t WINDOW_KEY_DOWN = 0x101;
constexpr int32_t WINDOW_KEY_LEFT = 0x102;
constexpr int32_t WINDOW_KEY_RIGHT = 0x103;
constexpr int32_t WINDOW_KEY_INSERT = 0x104;
constexpr int32_t WINDOW_KEY_HOME = 0x105;
constexpr int32_t WINDOW_KEY_END = 0x106;
constexpr int32_t WINDOW_KEY_PAGE_UP = 0x107;
constexpr int32_t WINDOW_KEY_PAGE_DOWN = 0x108;
constexpr int32_t WINDOW_KEY_SHIFT = 0x110;  // either side
constexpr int32_t WINDOW_KEY_CONTROL = 0x111;
constexpr int32_t WINDOW_KEY_ALT = 0x112;
constexpr int32_t WINDOW_KEY_F1 = 0x120;  // F1 to F12 are WINDOW_KEY_F1 + 0 to 11

// WindowEvent::button
constexpr int32_t WINDOW_BUTTON_LEFT = 1;
constexpr int32_t WINDOW_BUTTON_MIDDLE = 2;
constexpr int32_t WINDOW_BUTTON_RIGHT = 3;

struct WindowEvent {
    int32_t type = 0;      // WINDOW_EVENT_...
    int32_t key = 0;       // key events: WINDOW_KEY_... or the ASCII code
    int32_t x = 0, y = 0;  // the mouse in the host window's client coordinates (pixels of the
                           // display's screen, whatever the scale); outside the picture it runs
                           // below 0 or past the client size. Key events carry the last position.
    int32_t button = 0;    // mouse button events: WINDOW_BUTTON_...
};

struct RealWindow;

extern "C" {
// Opens a real window showing hostWindow's client area (a window made by
// softdx::CreateHostWindow) as the screen shows it, now and at every present; options
// null means the defaults above. In full screen the screen is the flip chain: make
// the host window cover the mode's area from (0, 0). One real window at a time. Null on failure, with RealWindowError() saying
// why: no usable display (no X11 or Wayland server to talk to; it never falls back to
// SDL's off-screen or dummy drivers), no such host window, a window already open,
// an option out of range.
D3DDISPLAY_WINDOW_API RealWindow* OpenRealWindow(HWND hostWindow, const WindowOptions* options);

// Why the last OpenRealWindow failed, in words; "" after a success.
D3DDISPLAY_WINDOW_API const char* RealWindowError();

// Takes the next pending event into *event and returns true; false when none is
// pending (it does not wait). Call it every frame: the window stays responsive only
// while its events are taken.
D3DDISPLAY_WINDOW_API bool PollWindowEvent(RealWindow* window, WindowEvent* event);

// Closes the window and stops showing presents. Null, or a window closed already, does
// nothing.
D3DDISPLAY_WINDOW_API void CloseRealWindow(RealWindow* window);
}

#endif  // D3DDISPLAY_WINDOW_H
