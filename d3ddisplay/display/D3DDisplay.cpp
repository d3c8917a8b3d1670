// display/D3DDisplay.cpp: the display object's slots and the module's two entry
// points. Each slot hands its arguments unchanged to the code that serves it and
// returns that result; the reserved slots answer here.
//
// Sections: entry points · open, close, queries · frame · pictures ·
// draw state and primitives · text · reserved slots.
#include "display/D3DDisplay.h"

#include "render/DrawState.h"
#include "device/Primitives.h"
#include "render/Picture.h"
#include "text/FontTable.h"
#include "text/GlyphCache.h"
#include "text/LineBreak.h"
#include "text/Markup.h"
#include "text/TextTables.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

// ---- entry points ------------------------------------------------------------------
extern "C" D3DDISPLAY_API IDisplay* CreateDisplayDXD3D() {
    return new (std::nothrow) D3DDisplay();
}

extern "C" D3DDISPLAY_API void DestroyDisplayDXD3D(IDisplay* display) {
    if (!display) return;
    // IDisplay has no virtual destructor; every display the module hands out is
    // a D3DDisplay, whose own destructor is virtual.
    delete static_cast<D3DDisplay*>(display);
}

extern "C" D3DDISPLAY_API int32_t GetFontSheetPath(IDisplay* display, int32_t index, char* buffer, int32_t size) {
    if (buffer && size > 0) buffer[0] = 0;
    return display ? static_cast<D3DDisplay*>(display)->FontSheetPath(index, buffer, size) : -1;
}

// A new display object starts with no clip rectangle; the rest of the draw
// state is the module's and stays.
D3DDisplay::D3DDisplay() {
    ::SetClipRect(0, 0, 0, 0);
}

D3DDisplay::~D3DDisplay() = default;

// ---- open, close, queries ----------------------------------------------------------
int32_t D3DDisplay::IsWindowed() {
    return device.IsWindowed();
}
int16_t D3DDisplay::GetScreenWidth() {
    return device.GetScreenWidth();
}
int16_t D3DDisplay::GetScreenHeight() {
    return device.GetScreenHeight();
}
HRESULT D3DDisplay::OpenFullScreen(HWND window, int32_t mode) {
    return Open(window, mode, false);
}
HRESULT D3DDisplay::OpenWindowed(HWND window, int32_t mode) {
    return Open(window, mode, true);
}

HRESULT D3DDisplay::Open(HWND window, int32_t mode, bool windowed) {
    // The device, pictures and glyph caches are one set per module: while another
    // display holds them, opening this one (its fonts included) would pull them
    // from under it.
    if (device.HeldByAnother()) return E_FAIL;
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
    // Pictures made before this open get their textures now, after the glyph
    // atlases, which keep the texture handles they have always had.
    if (SUCCEEDED(result)) BuildWaitingPictures();
    return result;
}

HRESULT D3DDisplay::Close() {
    // The pictures, glyph caches and interfaces are another display's to give back.
    if (device.HeldByAnother()) return 0;
    // Textures first, then the device that made them.
    ReleaseAllPictures();
    // The glyph atlases are textures of the device about to close: they go with
    // it, so that the next opening draws from atlases of its own device. The
    // fonts' sheets stay open.
    ReleaseGlyphCaches();
    return device.Close();
}

// Fonts open in the order small [0], large [0], small [1], large [1] with atlas
// size 512. A font that fails to open stays closed and changes no result.
void D3DDisplay::OpenFonts() {
    OpenFont(smallFonts[0], 0, kGlyphAtlasSize, FontTable[kFontRowGbk12]);
    OpenFont(largeFonts[0], 0, kGlyphAtlasSize, FontTable[kFontRowGbk16]);
    OpenFont(smallFonts[1], 1, kGlyphAtlasSize, FontTable[kFontRowGbk12Y]);
    OpenFont(largeFonts[1], 1, kGlyphAtlasSize, FontTable[kFontRowGbk16Y]);
}

int32_t D3DDisplay::FontSheetPath(int32_t index, char* buffer, int32_t size) const {
    const BitmapFont* inOpenOrder[] = {&smallFonts[0], &largeFonts[0], &smallFonts[1], &largeFonts[1]};
    if (index < 0 || index >= int32_t(std::size(inOpenOrder))) return -1;
    const std::string& path = ::FontSheetPath(*inOpenOrder[index]);
    if (buffer && size > 0) {
        const size_t copied = std::min(path.size(), size_t(size) - 1);
        std::memcpy(buffer, path.data(), copied);
        buffer[copied] = 0;
    }
    return int32_t(std::min<size_t>(path.size(), INT32_MAX));
}

// Every picture still in the picture table, handle by handle from 1 upward.
void D3DDisplay::ReleaseAllPictures() {
    ::ReleaseAllPictures();
}

// ---- frame -----------------------------------------------------------------------
HRESULT D3DDisplay::Clear(uint32_t color) {
    return device.Clear(color);
}
HRESULT D3DDisplay::BeginScreen() {
    return device.BeginScreen();
}
HRESULT D3DDisplay::EndScreen() {
    return device.EndScreen();
}

// ---- pictures --------------------------------------------------------------------
// Served by render/Picture.cpp; the ignored pair of UpdatePicture goes no further.
int32_t D3DDisplay::CreatePicture(Image* image) {
    return ::CreatePicture(image);
}
int32_t D3DDisplay::CreateBlankPicture(int32_t width, int32_t height, ImageFormat format) {
    return ::CreateBlankPicture(width, height, format);
}
void D3DDisplay::UpdatePicture(int32_t picture, int32_t, int32_t, Image* image) {
    ::UpdatePicture(picture, image);
}
void D3DDisplay::ReleasePicture(int32_t picture) {
    ::ReleasePicture(picture);
}
int32_t D3DDisplay::GetPictureWidth(int32_t picture) {
    return ::GetPictureWidth(picture);
}
int32_t D3DDisplay::GetPictureHeight(int32_t picture) {
    return ::GetPictureHeight(picture);
}
void D3DDisplay::DrawPicture(int32_t x, int32_t y, int32_t picture, uint32_t flags, uint32_t color) {
    ::DrawPicture(x, y, picture, flags, color);
}

// ---- draw state and primitives ----------------------------------------------------
// Served by render/DrawState.cpp, device/Primitives.cpp and the device member.
void D3DDisplay::SetDrawPivot(float x, float y) {
    ::SetDrawPivot(x, y);
}
void D3DDisplay::SetDrawScale(float x, float y) {
    ::SetDrawScale(x, y);
}
void D3DDisplay::SetDrawAngle(float degrees) {
    ::SetDrawAngle(degrees);
}
bool D3DDisplay::SetSmoothFilter(bool on) {
    return device.SetSmoothFilter(on);
}
void D3DDisplay::SetClipRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    ::SetClipRect(x, y, width, height);
}
void D3DDisplay::GetClipRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    ::GetClipRect(x, y, width, height);
}
void D3DDisplay::EnableClip(bool on) {
    ::EnableClip(on);
}
bool D3DDisplay::IsClipEnabled() {
    return ::IsClipEnabled();
}
HRESULT D3DDisplay::DrawPoint(int32_t x, int32_t y, uint32_t color) {
    return ::DrawPoint(x, y, color);
}
HRESULT D3DDisplay::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
    return ::DrawLine(x1, y1, x2, y2, color);
}
HRESULT D3DDisplay::DrawPolygon(int32_t count, FloatPoint* points, const uint32_t& color) {
    return ::DrawPolygon(count, points, color);
}
HRESULT D3DDisplay::FillPolygon(int32_t count, FloatPoint* points, uint32_t color) {
    return ::FillPolygon(count, points, color);
}
HRESULT D3DDisplay::FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color) {
    return ::FillRect(x, y, width, height, color);
}
HRESULT D3DDisplay::DrawRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color) {
    return ::DrawRect(x, y, width, height, color);
}

// ---- text ------------------------------------------------------------------------
// The text code works in the module-wide scratch records, named here and handed down.
int32_t D3DDisplay::DrawText(int32_t x, int32_t y, const char* text, uint32_t color, int32_t size) {
    return ::DrawText(Text(), ScratchGlyphs(), x, y, text, color, size);
}
int32_t D3DDisplay::DrawTextBox(int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight, const char* text,
                                int32_t size, int32_t lineSpacing, uint32_t color, uint32_t align) {
    return ::DrawTextBox(Text(), ScratchGlyphs(), TextRecord.lines, x, y, boxWidth, boxHeight, text, size, lineSpacing,
                         color, align);
}
int32_t D3DDisplay::DrawMarkedTextBox(int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight, const char* text,
                                      int32_t size, int32_t lineSpacing, uint32_t align) {
    return ::DrawMarkedTextBox(Text(), ScratchGlyphs(), TextRecord.lines, x, y, boxWidth, boxHeight, text, size,
                               lineSpacing, align);
}
uint32_t D3DDisplay::SetTextColor(int32_t index, uint32_t color) {
    return ::SetTextColor(textColors, index, color);
}
int32_t D3DDisplay::SetFontStyle(int32_t style) {
    return ::SetFontStyle(fontStyle, style);
}
void D3DDisplay::ParseMarkup(const char* text, char* plain) {
    ::ParseMarkup(text, plain);
}
int32_t D3DDisplay::MeasureText(const char* text, int32_t size, int32_t lineSpacing, int32_t* width, int32_t* height) {
    return ::MeasureText(TextRecord.lines, text, size, lineSpacing, width, height);
}
int32_t D3DDisplay::WrapText(const char* text, int32_t boxWidth, int32_t size, int32_t lineSpacing) {
    return ::WrapText(TextRecord.lines, text, boxWidth, size, lineSpacing);
}
uint32_t D3DDisplay::GetTextColor(int32_t index) {
    return ::GetTextColor(textColors, index);
}

// ---- reserved slots ----------------------------------------------------------------
HRESULT D3DDisplay::Reserved5() {
    return E_NOTIMPL;
}
HRESULT D3DDisplay::Reserved7() {
    return E_NOTIMPL;
}
int32_t D3DDisplay::Reserved21(uint32_t, uint32_t, uint32_t, uint32_t) {
    return 0;
}
int32_t D3DDisplay::Reserved22(uint32_t, uint32_t, uint32_t, uint32_t) {
    return 0;
}
void D3DDisplay::Reserved28(uint32_t) {}
void D3DDisplay::Reserved44(uint32_t, uint32_t, uint32_t) {}
int32_t D3DDisplay::Reserved45(uint32_t, uint32_t, uint32_t, uint32_t) {
    return 0;
}
int32_t D3DDisplay::Reserved46(uint32_t, uint32_t, uint32_t) {
    return 0;
}
