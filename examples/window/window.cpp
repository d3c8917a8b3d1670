// window: a game loop in a real window. The arrow keys (or a mouse click) move the
// ball, Escape or closing the window ends the game. The window shows the host window's
// client area, twice its size, at most 60 frames a second.
//   window [--frames N]   stop by itself after N frames (for unattended runs)
#include <d3ddisplay/IDisplay.h>
#include <d3ddisplay/Window.h>
#include <softdx/host.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    long frames = -1;
    if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) frames = std::strtol(argv[2], nullptr, 10);
    else if (argc != 1) return std::fputs("Usage: window [--frames N]\n", stderr), 2;

    softdx::ResetPlatform();
    HWND host = softdx::CreateHostWindow(0, 0, 320, 240);
    IDisplay* display = CreateDisplayDXD3D();
    HRESULT result = display->OpenWindowed(host, 320);  // 320 x 320; the window shows its top 240 rows
    if (result != 0) return std::fprintf(stderr, "window: cannot open the display: %s\n", D3DResultName(result)), 1;

    WindowOptions options;  // the defaults, then what this game wants
    options.title = "d3ddisplay: window example";
    options.zoom = 2;
    options.maxFps = 60;
    RealWindow* window = OpenRealWindow(host, &options);
    if (!window) {
        std::fprintf(stderr, "window: %s\n", RealWindowError());
        display->Close();
        DestroyDisplayDXD3D(display);
        return 1;
    }

    int x = 160, y = 120, dx = 0, dy = 0;
    bool running = true;
    for (long frame = 0; running && frame != frames; ++frame) {
        WindowEvent event;
        while (PollWindowEvent(window, &event)) {
            const bool down = event.type == WINDOW_EVENT_KEY_DOWN;
            switch (event.type) {
            case WINDOW_EVENT_CLOSE: running = false; break;
            case WINDOW_EVENT_KEY_DOWN:
            case WINDOW_EVENT_KEY_UP:
                if (event.key == WINDOW_KEY_ESCAPE) running = false;
                if (event.key == WINDOW_KEY_LEFT) dx = down ? -2 : 0;
                if (event.key == WINDOW_KEY_RIGHT) dx = down ? 2 : 0;
                if (event.key == WINDOW_KEY_UP) dy = down ? -2 : 0;
                if (event.key == WINDOW_KEY_DOWN) dy = down ? 2 : 0;
                break;
            case WINDOW_EVENT_MOUSE_DOWN: x = event.x, y = event.y; break;  // host-window pixels
            default: break;
            }
        }
        x = (x + dx + 320) % 320;
        y = (y + dy + 240) % 240;

        display->Clear(0xFF102030);
        if (display->BeginScreen() == 0) {
            display->FillRect(x - 8, y - 8, 16, 16, 0xFFFFC040);
            char status[64];
            std::snprintf(status, sizeof status, "frame %ld  (%d, %d)", frame, x, y);
            display->DrawText(6, 6, status, 0xFFFFFFFF, 12);
            display->DrawText(6, 222, "arrows or click: move   Esc: quit", 0xFF90A0B0, 12);
            display->EndScreen();  // shows the frame in the window (and waits for the frame rate)
        }
    }

    CloseRealWindow(window);
    display->Close();
    DestroyDisplayDXD3D(display);
    std::puts("window: done");
    return 0;
}
