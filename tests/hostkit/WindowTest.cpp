// The real window under an X server (with-xvfb starts one for it): what the window
// shows is the host window's frame scaled, also after a resize (whole multiples,
// centred), the mouse arrives in the host window's coordinates, a close request ends
// the loop, and without a display the window refuses to open instead of showing nothing.
#include <d3ddisplay/IDisplay.h>
#include <d3ddisplay/Window.h>
#include <gtest/gtest.h>
#include <softdx/host.h>

// Last: Xlib's macros (None, Bool, Status) would rename names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr const char* kTitle = "d3ddisplay window test";
constexpr int kSide = 96;  // the screen (mode code 96: 96 x 96) and the host window's client area
constexpr int kZoom = 3;

Window FindByTitle(Display* x, Window under, const char* title) {
    char* name = nullptr;
    if (XFetchName(x, under, &name) && name) {
        bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match) return under;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(x, under, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) found = FindByTitle(x, children[i], title);
        if (children) XFree(children);
    }
    return found;
}

// The window's pixels as 0xFFRRGGBB, or empty when it cannot be read.
std::vector<uint32_t> Screenshot(Display* x, Window w, int width, int height) {
    XImage* image = XGetImage(x, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int xx = 0; xx < width; ++xx)
            pixels[size_t(y) * width + xx] = uint32_t(XGetPixel(image, xx, y)) | 0xFF000000u;
    XDestroyImage(image);
    return pixels;
}

void DrawScene(IDisplay* display) {
    display->Clear(0xFF203040);
    ASSERT_EQ(display->BeginScreen(), 0);
    display->FillRect(10, 10, 30, 20, 0xFFFF0000);
    display->FillRect(50, 40, 40, 50, 0xFF00FF80);
    display->DrawLine(0, 95, 95, 0, 0xFFFFFFFF);
    display->DrawText(4, 70, "Hi", 0xFFFFFF00, 16);
    display->EndScreen();
}

TEST(WindowTest, ShowsTheHostWindowScaledFollowsTheMouseAndEndsOnClose) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under an X server (xvfb-run)";
    softdx::ResetPlatform();
    HWND host = softdx::CreateHostWindow(200, 100, kSide, kSide);
    IDisplay* display = CreateDisplayDXD3D();
    ASSERT_EQ(display->OpenWindowed(host, kSide), 0);

    WindowOptions options;
    options.title = kTitle;
    options.zoom = kZoom;
    options.vsync = false;
    RealWindow* window = OpenRealWindow(host, &options);
    ASSERT_NE(window, nullptr) << RealWindowError();
    EXPECT_EQ(OpenRealWindow(host, &options), nullptr);
    EXPECT_NE(std::string(RealWindowError()).find("already open"), std::string::npos);

    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    Window shown = FindByTitle(x, DefaultRootWindow(x), kTitle);
    ASSERT_NE(shown, 0u);

    // Each present shows the frame; the X server may take a moment to have it.
    softdx::Frame expected;
    std::vector<uint32_t> seen, want;
    for (int attempt = 0; attempt < 50; ++attempt) {
        DrawScene(display);
        WindowEvent event;
        while (PollWindowEvent(window, &event)) {}
        expected = softdx::CaptureWindow(host);
        want.assign(size_t(kSide * kZoom) * (kSide * kZoom), 0);
        for (int y = 0; y < kSide * kZoom; ++y)
            for (int xx = 0; xx < kSide * kZoom; ++xx)
                want[size_t(y) * kSide * kZoom + xx] = expected.at(xx / kZoom, y / kZoom);
        XSync(x, False);
        seen = Screenshot(x, shown, kSide * kZoom, kSide * kZoom);
        if (seen == want) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    ASSERT_EQ(seen.size(), want.size());
    size_t wrong = 0;
    for (size_t i = 0; i < seen.size(); ++i) wrong += seen[i] != want[i];
    EXPECT_EQ(wrong, 0u) << "pixels differing from the host window's frame scaled " << kZoom << " times";
    EXPECT_EQ(expected.at(20, 15), 0xFFFF0000u);  // the scene really is on the host window

    // Resized to 400 x 300, the picture is scaled 3 times (a whole multiple that fits)
    // and centred: it starts at (56, 6). The mouse arrives in host-window pixels.
    XResizeWindow(x, shown, 400, 300);
    XSync(x, False);
    const int left = 56, top = 6, zoom = 3, side = kSide * zoom;
    for (int attempt = 0; attempt < 50; ++attempt) {
        DrawScene(display);
        WindowEvent ignored;
        while (PollWindowEvent(window, &ignored)) {}
        want.assign(size_t(side) * side, 0);
        for (int y = 0; y < side; ++y)
            for (int xx = 0; xx < side; ++xx) want[size_t(y) * side + xx] = expected.at(xx / zoom, y / zoom);
        std::vector<uint32_t> all = Screenshot(x, shown, 400, 300);
        seen.clear();
        for (int y = 0; y < side && !all.empty(); ++y)
            seen.insert(seen.end(), all.begin() + (top + y) * 400 + left, all.begin() + (top + y) * 400 + left + side);
        if (seen == want && !all.empty() && all[0] == 0xFF000000u) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    EXPECT_TRUE(seen == want) << "the resized window does not show the frame 3 times at (56, 6)";

    XWarpPointer(x, None, shown, 0, 0, 0, 0, left + 100, top + 61);  // host pixel (33, 20)
    XSync(x, False);
    bool moved = false;
    WindowEvent event;
    for (int attempt = 0; attempt < 100 && !moved; ++attempt) {
        while (PollWindowEvent(window, &event))
            if (event.type == WINDOW_EVENT_MOUSE_MOVE && event.x == 33 && event.y == 20) moved = true;
        if (!moved) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(moved) << "no mouse move to (33, 20); last event " << event.type << " at " << event.x << ", "
                       << event.y;

    // The window manager's close request, as a user clicking the close box sends it.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = shown;
    close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, shown, False, NoEventMask, &close);
    XSync(x, False);
    int frames = 0;
    for (bool running = true; running && frames < 250; ++frames) {
        while (PollWindowEvent(window, &event))
            if (event.type == WINDOW_EVENT_CLOSE) running = false;
        if (running) {
            DrawScene(display);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    EXPECT_LT(frames, 250) << "the close request never arrived";

    CloseRealWindow(window);
    XCloseDisplay(x);
    display->Close();
    DestroyDisplayDXD3D(display);
}

TEST(WindowTest, ClosingAClosedWindowOrNoneDoesNothing) {
    softdx::ResetPlatform();
    HWND host = softdx::CreateHostWindow(0, 0, 64, 64);
    RealWindow* first = OpenRealWindow(host, nullptr);
    ASSERT_NE(first, nullptr) << RealWindowError();
    CloseRealWindow(first);
    CloseRealWindow(first);
    CloseRealWindow(nullptr);
    RealWindow* second = OpenRealWindow(host, nullptr);  // the library is as before: one window may open
    ASSERT_NE(second, nullptr) << RealWindowError();
    CloseRealWindow(second);
}

TEST(WindowTest, WithoutADisplayItRefusesToOpenAndSaysWhy) {
    softdx::ResetPlatform();
    HWND host = softdx::CreateHostWindow(0, 0, 64, 64);
    const char* display = std::getenv("DISPLAY");
    std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(OpenRealWindow(host, nullptr), nullptr);
    EXPECT_NE(std::string(RealWindowError()).find("no usable display"), std::string::npos) << RealWindowError();

    setenv("SDL_VIDEODRIVER", "dummy", 1);  // SDL would show nothing and report success
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_EQ(OpenRealWindow(host, nullptr), nullptr);
    EXPECT_NE(std::string(RealWindowError()).find("no usable display"), std::string::npos) << RealWindowError();
    unsetenv("SDL_VIDEODRIVER");

    WindowOptions bad;
    bad.zoom = 0;
    EXPECT_EQ(OpenRealWindow(host, &bad), nullptr);
    EXPECT_NE(std::string(RealWindowError()).find("zoom 0"), std::string::npos);
    EXPECT_EQ(OpenRealWindow(reinterpret_cast<HWND>(uintptr_t(12345)), nullptr), nullptr);
    EXPECT_NE(std::string(RealWindowError()).find("host window"), std::string::npos);
}

}  // namespace
