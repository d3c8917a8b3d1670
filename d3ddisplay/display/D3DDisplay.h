// display/D3DDisplay.h: the display object. It implements IDisplay's 47 slots by
// handing each to the code that serves it (device, draw state and primitives,
// pictures, text) and answering the reserved slots itself. Its destructor is its
// own virtual slot 47, after the interface's.
#pragma once

#include <d3ddisplay/IDisplay.h>
#include "device/RenderDevice.h"
#include "text/BitmapFont.h"
#include "text/TextDrawing.h"
#include "text/TextStyle.h"

class D3DDisplay final : public IDisplay {
public:
    D3DDisplay();
    virtual ~D3DDisplay();  // releases nothing on the device: the host calls Close first

    D3DDisplay(const D3DDisplay&) = delete;
    D3DDisplay& operator=(const D3DDisplay&) = delete;

    int32_t IsWindowed() override;
    int16_t GetScreenWidth() override;
    int16_t GetScreenHeight() override;
    HRESULT OpenFullScreen(HWND window, int32_t mode) override;
    HRESULT OpenWindowed(HWND window, int32_t mode) override;
    HRESULT Reserved5() override;
    HRESULT Close() override;
    HRESULT Reserved7() override;
    HRESULT Clear(uint32_t color) override;
    HRESULT BeginScreen() override;
    HRESULT EndScreen() override;
    int32_t CreatePicture(Image* image) override;
    int32_t CreateBlankPicture(int32_t width, int32_t height, ImageFormat format) override;
    void UpdatePicture(int32_t picture, int32_t unused1, int32_t unused2, Image* image) override;
    void ReleasePicture(int32_t picture) override;
    int32_t GetPictureWidth(int32_t picture) override;
    int32_t GetPictureHeight(int32_t picture) override;
    void DrawPicture(int32_t x, int32_t y, int32_t picture, uint32_t flags, uint32_t color) override;
    void SetDrawPivot(float x, float y) override;
    void SetDrawScale(float x, float y) override;
    void SetDrawAngle(float degrees) override;
    int32_t Reserved21(uint32_t, uint32_t, uint32_t, uint32_t) override;
    int32_t Reserved22(uint32_t, uint32_t, uint32_t, uint32_t) override;
    bool SetSmoothFilter(bool on) override;
    void SetClipRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void GetClipRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) override;
    void EnableClip(bool on) override;
    bool IsClipEnabled() override;
    void Reserved28(uint32_t) override;
    HRESULT DrawPoint(int32_t x, int32_t y, uint32_t color) override;
    HRESULT DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) override;
    HRESULT DrawPolygon(int32_t count, FloatPoint* points, const uint32_t& color) override;
    HRESULT FillPolygon(int32_t count, FloatPoint* points, uint32_t color) override;
    HRESULT FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color) override;
    HRESULT DrawRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color) override;
    int32_t DrawText(int32_t x, int32_t y, const char* text, uint32_t color, int32_t size) override;
    int32_t DrawTextBox(int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight, const char* text, int32_t size,
                        int32_t lineSpacing, uint32_t color, uint32_t align) override;
    int32_t DrawMarkedTextBox(int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight, const char* text, int32_t size,
                              int32_t lineSpacing, uint32_t align) override;
    uint32_t SetTextColor(int32_t index, uint32_t color) override;
    int32_t SetFontStyle(int32_t style) override;
    void ParseMarkup(const char* text, char* plain) override;
    int32_t MeasureText(const char* text, int32_t size, int32_t lineSpacing, int32_t* width, int32_t* height) override;
    int32_t WrapText(const char* text, int32_t boxWidth, int32_t size, int32_t lineSpacing) override;
    uint32_t GetTextColor(int32_t index) override;
    void Reserved44(uint32_t, uint32_t, uint32_t) override;
    int32_t Reserved45(uint32_t, uint32_t, uint32_t, uint32_t) override;
    int32_t Reserved46(uint32_t, uint32_t, uint32_t) override;

    // GetFontSheetPath's answer (IDisplay.h) for font index 0..3, in the order the
    // fonts open.
    int32_t FontSheetPath(int32_t index, char* buffer, int32_t size) const;

private:
    // Both open slots: the device, then the four fonts whatever the device said.
    HRESULT Open(HWND window, int32_t mode, bool windowed);
    void OpenFonts();
    void ReleaseAllPictures();
    // The text code's view of the members below.
    DisplayText Text() { return {smallFonts, largeFonts, &textColors, &fontStyle}; }

    // Members in this order. The fonts come first (small [0], [1], large [0],
    // [1], indexed by font style), before the device.
    BitmapFont smallFonts[2];  // 12 pixels
    BitmapFont largeFonts[2];  // 16 pixels
    RenderDevice device;
    ColorTable textColors;  // all 0xFFFFFFFF
    int32_t fontStyle = 0;
};
