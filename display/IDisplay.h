// d3ddisplay/IDisplay.h: the host's header. A host asks CreateDisplayDXD3D for the
// one display, opens it on its window and drives frames through these 47 slots.
// The slot order, parameter lists and result types are binding: hosts built
// against this header must keep working unchanged.
// Include guards, not #pragma once: the build also sees a copy under d3ddisplay/.
#ifndef D3DDISPLAY_IDISPLAY_H
#define D3DDISPLAY_IDISPLAY_H

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
// <windows.h> defines DrawText as DrawTextA or DrawTextW. Left in place it would
// rename slot 35 in whichever files saw the macro, so hosts that include this
// header call the slot as DrawText; a host that wants the Win32 function names
// DrawTextA or DrawTextW explicitly.
#undef DrawText
#else
#include <softdx/types.h>  // HWND and HRESULT, and nothing else of the platform
#endif

#include <d3ddisplay/Image.h>

// DrawPicture flags.
constexpr uint32_t DRAW_ADDITIVE = 0x10;  // source alpha onto the destination, added
constexpr uint32_t DRAW_OPAQUE = 0x20;    // no blending; ignored together with DRAW_ADDITIVE
constexpr uint32_t DRAW_SCALE = 0x400;    // scale the corners by the draw scale
constexpr uint32_t DRAW_ROTATE = 0x800;   // rotate the corners by the draw angle

// DrawTextBox / DrawMarkedTextBox alignment flags.
constexpr uint32_t ALIGN_HCENTER = 1;
constexpr uint32_t ALIGN_RIGHT = 2;    // ignored with ALIGN_HCENTER
constexpr uint32_t ALIGN_VCENTER = 4;
constexpr uint32_t ALIGN_BOTTOM = 8;   // ignored with ALIGN_VCENTER

// A polygon point in screen pixels.
struct FloatPoint {
    float x, y;
};

class D3DDISPLAY_API IDisplay {
public:
    // Defined in the module, not inline, so that the DLL exports them with the class.
    IDisplay();
    IDisplay(const IDisplay&);
    IDisplay& operator=(const IDisplay&);

    virtual int32_t IsWindowed() = 0;                                         // 0
    virtual int16_t GetScreenWidth() = 0;                                     // 1
    virtual int16_t GetScreenHeight() = 0;                                    // 2
    // One display is open at a time: opening while another display is open (or
    // partly open) returns E_FAIL and leaves that one as it is.
    virtual HRESULT OpenFullScreen(HWND window, int32_t mode) = 0;            // 3
    virtual HRESULT OpenWindowed(HWND window, int32_t mode) = 0;              // 4
    virtual HRESULT Reserved5() = 0;                                          // 5
    virtual HRESULT Close() = 0;                                              // 6
    virtual HRESULT Reserved7() = 0;                                          // 7
    virtual HRESULT Clear(uint32_t color) = 0;                                // 8
    virtual HRESULT BeginScreen();                                            // 9
    virtual HRESULT EndScreen() = 0;                                          // 10
    // A picture gets handle 0 (and nothing is made) when a side exceeds 16384
    // pixels, when it would take more than 16384 tiles (textures of the device's
    // largest size), or when its textures would take more than 256 MiB.
    virtual int32_t CreatePicture(Image* image) = 0;                          // 11
    virtual int32_t CreateBlankPicture(int32_t width, int32_t height, ImageFormat format) = 0;  // 12
    virtual void UpdatePicture(int32_t picture, int32_t unused1, int32_t unused2, Image* image) = 0;  // 13
    virtual void ReleasePicture(int32_t picture) = 0;                         // 14
    virtual int32_t GetPictureWidth(int32_t picture) = 0;                     // 15
    virtual int32_t GetPictureHeight(int32_t picture) = 0;                    // 16
    virtual void DrawPicture(int32_t x, int32_t y, int32_t picture, uint32_t flags, uint32_t color) = 0;  // 17
    virtual void SetDrawPivot(float x, float y) = 0;                          // 18
    virtual void SetDrawScale(float x, float y) = 0;                          // 19
    virtual void SetDrawAngle(float degrees) = 0;                             // 20
    virtual int32_t Reserved21(uint32_t, uint32_t, uint32_t, uint32_t) = 0;   // 21
    virtual int32_t Reserved22(uint32_t, uint32_t, uint32_t, uint32_t) = 0;   // 22
    virtual bool SetSmoothFilter(bool on) = 0;                                // 23
    virtual void SetClipRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;  // 24
    virtual void GetClipRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) = 0;  // 25
    virtual void EnableClip(bool on) = 0;                                     // 26
    virtual bool IsClipEnabled() = 0;                                         // 27
    virtual void Reserved28(uint32_t) = 0;                                    // 28
    virtual HRESULT DrawPoint(int32_t x, int32_t y, uint32_t color) = 0;      // 29
    virtual HRESULT DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) = 0;  // 30
    virtual HRESULT DrawPolygon(int32_t count, FloatPoint* points, const uint32_t& color) = 0;  // 31
    virtual HRESULT FillPolygon(int32_t count, FloatPoint* points, uint32_t color) = 0;  // 32
    virtual HRESULT FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color) = 0;  // 33
    virtual HRESULT DrawRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color) = 0;  // 34
    virtual int32_t DrawText(int32_t x, int32_t y, const char* text, uint32_t color, int32_t size) = 0;  // 35
    virtual int32_t DrawTextBox(int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight, const char* text,
                                int32_t size, int32_t lineSpacing, uint32_t color, uint32_t align) = 0;  // 36
    virtual int32_t DrawMarkedTextBox(int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight, const char* text,
                                      int32_t size, int32_t lineSpacing, uint32_t align) = 0;  // 37
    virtual uint32_t SetTextColor(int32_t index, uint32_t color) = 0;         // 38
    virtual int32_t SetFontStyle(int32_t style) = 0;                          // 39
    virtual void ParseMarkup(const char* text, char* plain) = 0;              // 40
    virtual int32_t MeasureText(const char* text, int32_t size, int32_t lineSpacing, int32_t* width,
                                int32_t* height) = 0;                         // 41
    virtual int32_t WrapText(const char* text, int32_t boxWidth, int32_t size, int32_t lineSpacing) = 0;  // 42
    virtual uint32_t GetTextColor(int32_t index) = 0;                         // 43
    virtual void Reserved44(uint32_t, uint32_t, uint32_t) = 0;                // 44
    virtual int32_t Reserved45(uint32_t, uint32_t, uint32_t, uint32_t) = 0;   // 45
    virtual int32_t Reserved46(uint32_t, uint32_t, uint32_t) = 0;             // 46
};

extern "C" {
// Makes the one display object, closed. Null if it cannot be allocated.
D3DDISPLAY_API IDisplay* CreateDisplayDXD3D();
// Destroys a display made by CreateDisplayDXD3D; call Close first. Null does nothing.
D3DDISPLAY_API void DestroyDisplayDXD3D(IDisplay* display);
// The name of a result that a slot returns, as the platform's headers spell it:
// "S_OK", "E_FAIL", "DDERR_SURFACELOST", "D3DERR_TEXTURE_CREATE_FAILED", ...
// Values it does not know give their hexadecimal form ("0x88760999"), in a buffer
// of the calling thread that the next call replaces. Never null.
D3DDISPLAY_API const char* D3DResultName(HRESULT result);
}

// ---- where the font sheets were found ---------------------------------------------
// An open succeeds without its font sheets, and text then draws nothing; this
// says which sheets the last open of a display found, and where. Each is looked
// for as res/<name> under the current folder, then in the module's own sheet
// folder: <prefix>/share/d3ddisplay/res beside the installed library, or the
// res folder beside d3ddisplay.dll.
//   index: 0 GBK12.bmp (12 pixels), 1 GBK16.bmp (16 pixels),
//          2 GBK12Y.bmp (12 pixels, style 1), 3 GBK16Y.bmp (16 pixels, style 1)
// Result: the length of the path the sheet was opened by, which is copied into
// buffer, zero-terminated and cut to size - 1 bytes (buffer may be null when size
// is 0); 0, with buffer "", when that sheet was not found or the display was
// never opened; -1 for a null display or an index outside 0..3. display is one
// made by CreateDisplayDXD3D.
extern "C" {
D3DDISPLAY_API int32_t GetFontSheetPath(IDisplay* display, int32_t index, char* buffer, int32_t size);
}

#endif  // D3DDISPLAY_IDISPLAY_H
