// d3ddisplay/IDisplay.h: the host's header. A host asks CreateDisplayDXD3D for the
// one display, opens it on its window and drives frames through these 47 slots.
// The slot order, parameter lists and result types are binding: hosts built
// against this header must keep working unchanged.
//
// The life of a display:
//   IDisplay* display = CreateDisplayDXD3D();      // closed
//   display->OpenWindowed(window, 0);              // or OpenFullScreen; 0 = 640 x 480
//   pictures: CreatePicture(image) ...            // before or after the open
//   each frame: Clear(colour); if (BeginScreen() == 0) { draw ...; EndScreen(); }
//   display->Close();                              // pictures and device released
//   DestroyDisplayDXD3D(display);
//
// Conventions of every slot:
// - Coordinates and sizes are screen pixels, integers unless a slot says float, with
//   (0, 0) the top-left corner of the screen and y pointing down. The screen is the
//   mode's size (GetScreenWidth x GetScreenHeight), not the desktop's.
// - Colours are 32-bit ARGB, 0xAARRGGBB: alpha in the top byte (0xFF opaque).
// - HRESULT results are 0 on success and negative on failure: E_INVALIDARG
//   (0x80070057) and E_FAIL (0x80004005) are the display's own, other values are the
//   platform's DirectDraw / Direct3D codes passed on unchanged. D3DResultName(result)
//   gives the name ("DDERR_SURFACELOST").
// - Text is zero-terminated bytes in GBK, the Chinese double-byte encoding: a byte of
//   0x81 or above and the byte after it are one character, every other byte is one
//   (ASCII). UTF-8 comes out as the wrong characters, with no error: convert it first
//   (<d3ddisplay/Utf8.h>). A double-byte character is `size` pixels wide, a single
//   byte half that.
// - The drawing slots (pictures, primitives, text) belong between a BeginScreen that
//   returned 0 and EndScreen. Drawing is not re-entrant and the display is not
//   thread-safe: one thread drives it.
// - Handles (pictures) are integers from 1 up; 0 is "none", and a bad handle makes a
//   slot do nothing (or return 0).
// - The public headers (these, <d3ddisplay/*.h> and <softdx/*.h>) need C++17.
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

#include <d3ddisplay/DisplayTypes.h>
#include <d3ddisplay/Image.h>

// clang-format off
// The slot numbers stand in a column of their own: the formatter leaves the class as it is.
class D3DDISPLAY_API IDisplay {
public:
    // Defined in the module, not inline, so that the DLL exports them with the class.
    IDisplay();
    IDisplay(const IDisplay&);
    IDisplay& operator=(const IDisplay&);

    // ---- open, close and queries -------------------------------------------------
    // 1 when the last open was OpenWindowed (also after Close), 0 before any open and
    // after OpenFullScreen.
    virtual int32_t IsWindowed() = 0;                                         // 0
    // The screen size of the last open (also of one that failed after checking its
    // arguments); 0 before any open.
    virtual int16_t GetScreenWidth() = 0;                                     // 1
    virtual int16_t GetScreenHeight() = 0;                                    // 2
    // Opens the display on the host's window. mode: 0 = 640 x 480, 1 = 800 x 600,
    // 2 = 1024 x 768, any other n = n x n. Then opens the four font sheets GBK12.bmp,
    // GBK16.bmp, GBK12Y.bmp and GBK16Y.bmp (where: GetFontSheetPath below); a missing
    // sheet does not fail the open, but DrawText with it returns 1.
    // OpenFullScreen takes the screen for the window (exclusive) and presents by
    // flipping. It does not change the desktop's resolution: the flip chain has the
    // desktop's size and drawing covers its top-left mode-sized part, so the mode
    // must fit the desktop. OpenWindowed presents into the window's client area, which
    // must lie on the desktop (what lies off it is not shown). EndScreen shows the part
    // of the screen that the client area covered at the open, from its top-left corner,
    // over the whole client area: a client area the mode's size shows the frame 1:1, a
    // smaller one shows the frame's top-left part 1:1, and a larger one shows the whole
    // frame stretched over it (nearest pixel, as a window enlarged after the open does).
    // Results: 0; E_INVALIDARG for a null window or a mode giving a size of 0 or less
    // (nothing changes); DDERR_INVALIDMODE when the desktop has 8 bits a pixel or
    // fewer; E_FAIL when the device offers no texture formats; otherwise the code of
    // the DirectDraw / Direct3D step that failed (DDERR_NOEXCLUSIVEMODE,
    // DDERR_OUTOFVIDEOMEMORY, ...). After a failure only Close is useful. Opening a
    // display that is open closes it first, releasing its pictures.
    // One display is open at a time: opening while another display is open (or
    // partly open) returns E_FAIL and leaves that one as it is.
    virtual HRESULT OpenFullScreen(HWND window, int32_t mode) = 0;            // 3
    virtual HRESULT OpenWindowed(HWND window, int32_t mode) = 0;              // 4
    // Reserved: always E_NOTIMPL.
    virtual HRESULT Reserved5() = 0;                                          // 5
    // Releases every picture (their handles become invalid), the glyph caches and the
    // DirectDraw / Direct3D objects. Draw state, text colours and font style stay.
    // 0, or E_FAIL when the platform still holds references to the device or to
    // DirectDraw (something else kept them); the display can then be opened again.
    // Call it before DestroyDisplayDXD3D.
    virtual HRESULT Close() = 0;                                              // 6
    // Reserved: always E_NOTIMPL.
    virtual HRESULT Reserved7() = 0;                                          // 7
    // ---- frame: Clear and BeginScreen in either order, drawing, EndScreen ---------
    // Fills the whole screen (the mode's size) with color, alpha included. 0;
    // E_INVALIDARG when the display is not open; else the platform's result.
    virtual HRESULT Clear(uint32_t color) = 0;                                // 8
    // Begins a frame. When another program took the display (the surfaces are lost)
    // it rebuilds the device first; pictures survive that. 0: draw now. E_FAIL: not
    // open, the scene cannot begin, or the rebuild failed; skip the frame and try
    // again next frame: each BeginScreen tries the rebuild again until it succeeds
    // (a full-screen host in the background fails it for as long as it stays there).
    virtual HRESULT BeginScreen();                                            // 9
    // Ends the frame and presents it: a flip in full screen, a copy into the window's
    // client area when windowed (the window's position is read each time, so moving it
    // moves the picture; resizing stretches the screen's original client-sized part
    // over it). May wait for the hardware. 0 even when the present was refused (the
    // frame is then not shown); E_FAIL when the display is not open.
    virtual HRESULT EndScreen() = 0;                                          // 10
    // ---- pictures ------------------------------------------------------------------
    // A picture from an Image, kept as tiles of at most 512 x 512 textures. The pixels
    // are copied: free the Image afterwards. The Image's format picks the texture format
    // (0: 1-bit alpha, 1: 4-bit alpha, 2: 8-bit alpha; the pixels go in unchanged,
    // straight alpha). The handle (1 or more); 0 for a null image, and 0 (nothing is
    // made) when it would take more than 16384 tiles (textures of the device's largest
    // size; a side may be of any length within that), or when its textures would take
    // more than 256 MiB; also 0 (nothing kept) when the device refused a texture or the
    // pixels could not be copied in, which may pass: try again. A picture made while
    // the display is closed (before the first open, or after Close) keeps its pixels
    // and gets its textures at the next successful open; Close releases every picture.
    // One in a format other than 0, 1, 2 exists but draws nothing.
    virtual int32_t CreatePicture(Image* image) = 0;                          // 11
    // A picture of width x height pixels in format whose pixels are undefined until
    // UpdatePicture fills them. The handle, or 0 as for CreatePicture; a size of 0 or
    // less gives a picture that draws nothing.
    virtual int32_t CreateBlankPicture(int32_t width, int32_t height, ImageFormat format) = 0;  // 12
    // Copies image onto the picture's top-left corner (unused1 and unused2 are
    // ignored): a smaller image replaces only what it covers, a larger one is cut to
    // the picture. Nothing happens for a bad handle, a null image, or an image whose
    // format differs from the picture's. A tile (512 x 512 at most) the device would
    // not let be written keeps the pixels it had.
    virtual void UpdatePicture(int32_t picture, int32_t unused1, int32_t unused2, Image* image) = 0;  // 13
    // Frees the picture; its handle may be given to a later picture. Bad handles: nothing.
    virtual void ReleasePicture(int32_t picture) = 0;                         // 14
    // The picture's size in pixels as created; 0 for a bad handle.
    virtual int32_t GetPictureWidth(int32_t picture) = 0;                     // 15
    virtual int32_t GetPictureHeight(int32_t picture) = 0;                    // 16
    // Draws the picture so that its pivot point (SetDrawPivot, default its top-left
    // corner) lands on (x, y). flags (the DRAW_ values above, or 0):
    //   0              ordinary alpha blending: source x alpha + destination x (1 - alpha)
    //   DRAW_ADDITIVE  source x alpha added onto the destination (glows, light)
    //   DRAW_OPAQUE    the texels replace the destination, alpha ignored
    //   DRAW_SCALE     scaled about the pivot by SetDrawScale
    //   DRAW_ROTATE    turned about the pivot by SetDrawAngle, clockwise
    // color tints: 0xFFFFFFFF draws the texels unchanged; otherwise each texel's RGB
    // is multiplied by color's RGB and its alpha by color's alpha (0x80FFFFFF: half
    // transparent). With EnableClip on, an unrotated picture is cut at the clip
    // rectangle; a rotated one is drawn whole when it touches the rectangle and not at
    // all when it does not. A negative scale mirrors the picture about the pivot
    // (-1 on x: facing the other way; on both axes: turned by 180 degrees).
    // Bad handles draw nothing.
    virtual void DrawPicture(int32_t x, int32_t y, int32_t picture, uint32_t flags, uint32_t color) = 0;  // 17
    // ---- draw state: kept for the life of the module, across Close and open ---------
    // The point of a picture, in its own pixels from its top-left corner, that
    // DrawPicture places at (x, y) and scales and turns about. Applies to every
    // DrawPicture, flags or not. Default (0, 0).
    virtual void SetDrawPivot(float x, float y) = 0;                          // 18
    // Horizontal and vertical factors for DrawPicture with DRAW_SCALE; negative ones
    // mirror. Default (1, 1).
    virtual void SetDrawScale(float x, float y) = 0;                          // 19
    // Angle in degrees, clockwise on the screen, for DrawPicture with DRAW_ROTATE.
    // Default 0.
    virtual void SetDrawAngle(float degrees) = 0;                             // 20
    // Reserved: the arguments are ignored; always 0.
    virtual int32_t Reserved21(uint32_t, uint32_t, uint32_t, uint32_t) = 0;   // 21
    virtual int32_t Reserved22(uint32_t, uint32_t, uint32_t, uint32_t) = 0;   // 22
    // on: pictures and text are sampled bilinearly (smooth when scaled or turned);
    // off (the default): nearest texel (crisp). Always true. A device made by a later
    // open or rebuild starts with nearest sampling whatever was set, and hears of the
    // setting again only when it changes.
    virtual bool SetSmoothFilter(bool on) = 0;                                // 23
    // The clip rectangle of pictures and text, in screen pixels; in effect while
    // EnableClip(true). Primitives are not clipped by it. Default (0, 0, 0, 0): with
    // clipping on and the rectangle never set, pictures and text draw nothing.
    virtual void SetClipRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;  // 24
    // Writes the clip rectangle through the four pointers (a null pointer is skipped).
    virtual void GetClipRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) = 0;  // 25
    // Turns clipping to the clip rectangle on or off (default off).
    virtual void EnableClip(bool on) = 0;                                     // 26
    virtual bool IsClipEnabled() = 0;                                         // 27
    // Reserved: does nothing.
    virtual void Reserved28(uint32_t) = 0;                                    // 28
    // ---- primitives: one colour each, blended by its alpha --------------------------
    // They blend with the mode of the last DrawPicture (ordinary alpha blending until a
    // picture is drawn with DRAW_ADDITIVE or DRAW_OPAQUE). Results: the platform's draw
    // result (0 when drawn); E_FAIL when the display is not open.
    // One pixel at (x, y).
    virtual HRESULT DrawPoint(int32_t x, int32_t y, uint32_t color) = 0;      // 29
    // A one-pixel line from (x1, y1) to (x2, y2), as Direct3D rasterizes lines.
    virtual HRESULT DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) = 0;  // 30
    // The closed outline through count points (1 to 9; the last joins the first).
    // E_INVALIDARG for another count or null points. color is passed by reference.
    virtual HRESULT DrawPolygon(int32_t count, FloatPoint* points, const uint32_t& color) = 0;  // 31
    // The filled polygon of count points (1 to 10), drawn as a fan from points[0]:
    // right for convex polygons. E_INVALIDARG for another count or null points.
    virtual HRESULT FillPolygon(int32_t count, FloatPoint* points, uint32_t color) = 0;  // 32
    // The filled rectangle with top-left (x, y); a width or height of 0 draws nothing.
    virtual HRESULT FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color) = 0;  // 33
    // The outline of that rectangle, through (x, y) and (x + width, y + height).
    virtual HRESULT DrawRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color) = 0;  // 34
    // ---- text: GBK, drawn from the bitmap font sheets in res/ ------------------------
    // One line of text with its top-left corner at (x, y), size pixels high, in color
    // and the current font style (SetFontStyle). Sizes below 16 scale the 12-pixel
    // sheet (13 and 14 draw it unscaled, one pixel lower), 16 and above the 16-pixel
    // sheet; 12 and 16 are the sheets' own sizes and the sharpest. Line feeds and
    // markup are not interpreted here; at most 256 characters are drawn, the rest is
    // cut. 0 when drawn (also for an empty text or a size below 2, which draw nothing);
    // 1 when the font sheet of that size and style did not open.
    virtual int32_t DrawText(int32_t x, int32_t y, const char* text, uint32_t color, int32_t size) = 0;  // 35
    // The text wrapped into the box (x, y, boxWidth, boxHeight): a line holds
    // boxWidth / (size / 2) bytes and breaks before the character that would overflow
    // it (between any two characters, not at spaces) and at line feeds. Lines are size
    // + lineSpacing apart; those that do not fit the box height are not drawn. align
    // takes the ALIGN_ flags (0: left and top). The offset from the box's top at which
    // a further line would start; 0 when nothing is laid out: a box narrower than two
    // bytes, a size below 2, or size + lineSpacing of 0 or less.
    virtual int32_t DrawTextBox(int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight, const char* text,
                                int32_t size, int32_t lineSpacing, uint32_t color, uint32_t align) = 0;  // 36
    // DrawTextBox for text with markup; the colour comes from the markup (text colour
    // 0 until the first ~C). The markup, read byte by byte:
    //   ~Cd   switch to text colour d, '0' to '9' (SetTextColor); other d: ignored
    //   ~Fd   switch to font style d, '0' or '1'; restored when the call returns
    //   ~~    one '~'
    //   any other '~' is drawn as it is
    // Because bytes are read one by one, a GBK character whose second byte is 0x7E
    // ('~', lead 0x81..0xFE) starts a sequence: write it as that lead byte and ~~.
    // The plain text is cut after 999 bytes; at most 99 controls are applied. The
    // result as DrawTextBox's.
    virtual int32_t DrawMarkedTextBox(int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight, const char* text,
                                      int32_t size, int32_t lineSpacing, uint32_t align) = 0;  // 37
    // Sets text colour index (0 to 9), the colour ~C<index> selects; returns the
    // previous one. Other indices: nothing, 0. All ten start as 0xFFFFFFFF.
    virtual uint32_t SetTextColor(int32_t index, uint32_t color) = 0;         // 38
    // Selects the font style of later text: 0 (default) the sheets GBK12.bmp and
    // GBK16.bmp, 1 the anti-aliased GBK12Y.bmp and GBK16Y.bmp. Returns the previous
    // style; other values change nothing.
    virtual int32_t SetFontStyle(int32_t style) = 0;                          // 39
    // Writes text without its markup to plain, which must hold strlen(text) + 1 bytes.
    virtual void ParseMarkup(const char* text, char* plain) = 0;              // 40
    // The size text takes when drawn line by line, breaking only at line feeds: width
    // = the longest line's bytes x (size / 2), height = lines x size + (lines - 1) x
    // lineSpacing (an empty text gives -lineSpacing). Both are written through the
    // pointers (null ones skipped); the width is also returned. Markup is measured as
    // text: ParseMarkup first.
    virtual int32_t MeasureText(const char* text, int32_t size, int32_t lineSpacing, int32_t* width,
                                int32_t* height) = 0;                         // 41
    // The height text takes wrapped into boxWidth as DrawTextBox wraps it; 0 when the
    // box is narrower than two bytes.
    virtual int32_t WrapText(const char* text, int32_t boxWidth, int32_t size, int32_t lineSpacing) = 0;  // 42
    // Text colour index (0 to 9); 0 for other indices.
    virtual uint32_t GetTextColor(int32_t index) = 0;                         // 43
    // Reserved: 44 does nothing, 45 and 46 return 0.
    virtual void Reserved44(uint32_t, uint32_t, uint32_t) = 0;                // 44
    virtual int32_t Reserved45(uint32_t, uint32_t, uint32_t, uint32_t) = 0;   // 45
    virtual int32_t Reserved46(uint32_t, uint32_t, uint32_t) = 0;             // 46
};
// clang-format on

extern "C" {
// Makes the display object, closed: open it with OpenWindowed or OpenFullScreen.
// Null if it cannot be allocated. The module serves one display at a time.
D3DDISPLAY_API IDisplay* CreateDisplayDXD3D();
// Destroys a display made by CreateDisplayDXD3D; call Close first (this releases no
// picture and no DirectX object). Null does nothing.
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
