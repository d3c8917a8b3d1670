// demo/win/Win32Window.h: the Win32 a host of the display needs around it: a shown window for the
// display to open on, the message pump, and the shown pixels read back through GDI. The demo uses it,
// and so does the conformance host in tests/win.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <vector>

inline void PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// A window of a class of its own (`className`, run by `procedure`), `width` x `height` outside at (x, y),
// shown in front with the messages of its opening handled; null when it cannot be made.
inline HWND OpenShownWindow(WNDPROC procedure, const char* className, const char* title, DWORD style, int x, int y,
                            int width, int height) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = className;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, className, title, style | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    if (window) {
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
        SetForegroundWindow(window);
        PumpMessages();
    }
    return window;
}

// The width x height pixels at (x, y) of `source` (a window's device context or the screen's), copied
// through a top-down 32-bit DIB section as 0x??RRGGBB, rows top to bottom. `pixels` gets the section
// whenever it can be made (black where the copy failed); true when the copy succeeded.
inline bool CopyPixels(HDC source, int x, int y, int width, int height, std::vector<uint32_t>& pixels) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = bitmap && bits;
    if (ok) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        ok = BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY) != 0;
        GdiFlush();
        pixels.assign(static_cast<const uint32_t*>(bits),
                      static_cast<const uint32_t*>(bits) + size_t(width) * size_t(height));
        SelectObject(memory, old);
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    return ok;
}
