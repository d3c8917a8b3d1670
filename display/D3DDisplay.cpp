// display/D3DDisplay.cpp: the display object's slots and the module's two entry
// points. Each slot hands its arguments unchanged to the code that serves it and
// returns that result; the reserved slots answer here.
//
// Sections: entry points · open, close, queries · frame · pictures ·
// draw state and primitives · text · reserved slots.
#include "display/D3DDisplay.h"

#include <new>

IDisplay* CurrentDisplay = nullptr;

// ---- entry points ------------------------------------------------------------------
extern "C" D3DDISPLAY_API IDisplay* CreateDisplayDXD3D() {
    CurrentDisplay = new (std::nothrow) D3DDisplay();
    return CurrentDisplay;
}

extern "C" D3DDISPLAY_API void DestroyDisplayDXD3D(IDisplay* display) {
    if (!display) return;
    // IDisplay has no virtual destructor; every display the module hands out is
    // a D3DDisplay, whose own destructor is virtual.
    delete static_cast<D3DDisplay*>(display);
    // A newer display stays current when an older one goes.
    if (CurrentDisplay == display) CurrentDisplay = nullptr;
}

D3DDisplay::~D3DDisplay() = default;

// ---- open, close, queries ----------------------------------------------------------
int32_t D3DDisplay::IsWindowed() { return device.IsWindowed(); }
int16_t D3DDisplay::GetScreenWidth() { return device.GetScreenWidth(); }
int16_t D3DDisplay::GetScreenHeight() { return device.GetScreenHeight(); }
HRESULT D3DDisplay::OpenFullScreen(HWND window, int32_t mode) { return Open(window, mode, false); }
HRESULT D3DDisplay::OpenWindowed(HWND window, int32_t mode) { return Open(window, mode, true); }

HRESULT D3DDisplay::Open(HWND window, int32_t mode, bool windowed) {
    int32_t width = 0, height = 0;
    RenderDevice::SizeForMode(mode, width, height);
    // Opening over an open (or partly open) display closes it first, pictures and
    // fonts included: their textures belong to the old device.
    if (RenderDevice::ValidOpenArguments(window, width, height) && RenderDevice::HoldsInterfaces()) {
        HRESULT closed = Close();
        if (FAILED(closed)) return closed;
    }
    HRESULT result = device.Open(window, width, height, windowed);
    OpenFonts();
    return result;
}

HRESULT D3DDisplay::Close() {
    // Textures first, then the device that made them.
    ReleaseAllPictures();
    CloseFonts();
    return device.Close();
}

// Not wired yet. Fonts open in the order small [0], large [0], small [1], large [1] with
// atlas size 512, and close in the same order.
void D3DDisplay::OpenFonts() {}
void D3DDisplay::CloseFonts() {}

// Not wired yet. Every picture still in the picture table, handle by handle from 1 upward.
void D3DDisplay::ReleaseAllPictures() {}

// ---- frame -----------------------------------------------------------------------
HRESULT D3DDisplay::Clear(uint32_t color) { return device.Clear(color); }
HRESULT D3DDisplay::BeginScreen() { return device.BeginScreen(); }
HRESULT D3DDisplay::EndScreen() { return device.EndScreen(); }

// ---- pictures --------------------------------------------------------------------
// Not wired yet: neutral answers (no handle, nothing drawn).
int32_t D3DDisplay::CreatePicture(Image*) { return 0; }
int32_t D3DDisplay::CreateBlankPicture(int32_t, int32_t, ImageFormat) { return 0; }
void D3DDisplay::UpdatePicture(int32_t, int32_t, int32_t, Image*) {}
void D3DDisplay::ReleasePicture(int32_t) {}
int32_t D3DDisplay::GetPictureWidth(int32_t) { return 0; }
int32_t D3DDisplay::GetPictureHeight(int32_t) { return 0; }
void D3DDisplay::DrawPicture(int32_t, int32_t, int32_t, uint32_t, uint32_t) {}

// ---- draw state and primitives ----------------------------------------------------
// Not wired yet: neutral answers; the primitives report E_FAIL.
void D3DDisplay::SetDrawPivot(float, float) {}
void D3DDisplay::SetDrawScale(float, float) {}
void D3DDisplay::SetDrawAngle(float) {}
bool D3DDisplay::SetSmoothFilter(bool) { return true; }
void D3DDisplay::SetClipRect(int32_t, int32_t, int32_t, int32_t) {}
void D3DDisplay::GetClipRect(int32_t*, int32_t*, int32_t*, int32_t*) {}
void D3DDisplay::EnableClip(bool) {}
bool D3DDisplay::IsClipEnabled() { return false; }
HRESULT D3DDisplay::DrawPoint(int32_t, int32_t, uint32_t) { return E_FAIL; }
HRESULT D3DDisplay::DrawLine(int32_t, int32_t, int32_t, int32_t, uint32_t) { return E_FAIL; }
HRESULT D3DDisplay::DrawPolygon(int32_t, FloatPoint*, const uint32_t&) { return E_FAIL; }
HRESULT D3DDisplay::FillPolygon(int32_t, FloatPoint*, uint32_t) { return E_FAIL; }
HRESULT D3DDisplay::FillRect(int32_t, int32_t, int32_t, int32_t, uint32_t) { return E_FAIL; }
HRESULT D3DDisplay::DrawRect(int32_t, int32_t, int32_t, int32_t, uint32_t) { return E_FAIL; }

// ---- text ------------------------------------------------------------------------
// Not wired yet: neutral answers.
int32_t D3DDisplay::DrawText(int32_t, int32_t, const char*, uint32_t, int32_t) { return 0; }
int32_t D3DDisplay::DrawTextBox(int32_t, int32_t, int32_t, int32_t, const char*, int32_t, int32_t, uint32_t,
                                uint32_t) {
    return 0;
}
int32_t D3DDisplay::DrawMarkedTextBox(int32_t, int32_t, int32_t, int32_t, const char*, int32_t, int32_t,
                                      uint32_t) {
    return 0;
}
uint32_t D3DDisplay::SetTextColor(int32_t, uint32_t) { return 0; }
int32_t D3DDisplay::SetFontStyle(int32_t) { return 0; }
void D3DDisplay::ParseMarkup(const char*, char*) {}
int32_t D3DDisplay::MeasureText(const char*, int32_t, int32_t, int32_t*, int32_t*) { return 0; }
int32_t D3DDisplay::WrapText(const char*, int32_t, int32_t, int32_t) { return 0; }
uint32_t D3DDisplay::GetTextColor(int32_t) { return 0; }

// ---- reserved slots ----------------------------------------------------------------
HRESULT D3DDisplay::Reserved5() { return E_NOTIMPL; }
HRESULT D3DDisplay::Reserved7() { return E_NOTIMPL; }
int32_t D3DDisplay::Reserved21(uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }
int32_t D3DDisplay::Reserved22(uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }
void D3DDisplay::Reserved28(uint32_t) {}
void D3DDisplay::Reserved44(uint32_t, uint32_t, uint32_t) {}
int32_t D3DDisplay::Reserved45(uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }
int32_t D3DDisplay::Reserved46(uint32_t, uint32_t, uint32_t) { return 0; }
