// softdx/raster/PixelFormat.cpp: the surface formats softdx knows, their DirectDraw
// descriptions, and conversion of single pixels to and from 0xAARRGGBB.
#include "raster/Raster.h"
#include "raster/Texel.h"

namespace softdx::raster {

// Describes surface formats and moves single pixels through them. FormatFromPixelFormat and
// PixelFormatOf both work from the kMasks table, so a description built by one is recognised by
// the other; P8 has no channel masks and is handled apart in both. ReadArgb and WriteArgb choose
// the conversion by format on every call and check the coordinates themselves.
int BytesPerPixel(Format format) {
    switch (format) {
    case Format::X8R8G8B8:
    case Format::A8R8G8B8: return 4;
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4: return 2;
    case Format::P8: return 1;
    }
    return 4;
}

// Must agree with the nonzero alpha masks in kMasks. P8 counts as having no alpha.
bool HasAlpha(Format format) {
    return format == Format::A8R8G8B8 || format == Format::A1R5G5B5 || format == Format::A4R4G4B4;
}

namespace {
struct FormatMasks {
    Format format;
    DWORD bits, r, g, b, a;
};
// X8R8G8B8 and A8R8G8B8, like X1R5G5B5 and A1R5G5B5, share their colour masks and differ only in
// alpha, so a match needs the alpha test too.
constexpr FormatMasks kMasks[] = {
    {Format::X8R8G8B8, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {Format::A8R8G8B8, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
    {Format::R5G6B5, 16, 0xF800, 0x07E0, 0x001F, 0},
    {Format::X1R5G5B5, 16, 0x7C00, 0x03E0, 0x001F, 0},
    {Format::A1R5G5B5, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {Format::A4R4G4B4, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
};
}  // namespace

// format may be null when only the yes or no matters; on false it is left untouched.
bool FormatFromPixelFormat(const DDPIXELFORMAT& pf, Format* format) {
    // Tested before the RGB flag, so a palettised description matches whatever its bit count and
    // masks hold.
    if (pf.dwFlags & DDPF_PALETTEINDEXED8) {
        if (format) *format = Format::P8;
        return true;
    }
    if (!(pf.dwFlags & DDPF_RGB) || (pf.dwFlags & DDPF_FOURCC)) return false;
    const bool alpha = (pf.dwFlags & DDPF_ALPHAPIXELS) != 0;
    for (const FormatMasks& m : kMasks) {
        // Masks must match exactly: 16 bits with 0x7C00, 0x03E0, 0x001F passes here for two rows,
        // and the alpha flag then picks one.
        if (pf.dwRGBBitCount != m.bits || pf.dwRBitMask != m.r || pf.dwGBitMask != m.g || pf.dwBBitMask != m.b)
            continue;
        // A format without DDPF_ALPHAPIXELS ignores whatever stands in the alpha mask.
        if (alpha != (m.a != 0)) continue;
        if (alpha && pf.dwRGBAlphaBitMask != m.a) continue;
        if (format) *format = m.format;
        return true;
    }
    return false;
}

// Starts from zeros, so a format absent from the table comes back with only dwSize set.
DDPIXELFORMAT PixelFormatOf(Format format) {
    DDPIXELFORMAT pf{};
    pf.dwSize = sizeof(DDPIXELFORMAT);
    if (format == Format::P8) {
        pf.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
        pf.dwRGBBitCount = 8;
        return pf;
    }
    for (const FormatMasks& m : kMasks) {
        if (m.format != format) continue;
        pf.dwFlags = DDPF_RGB | (m.a ? DDPF_ALPHAPIXELS : 0);
        pf.dwRGBBitCount = m.bits;
        pf.dwRBitMask = m.r;
        pf.dwGBitMask = m.g;
        pf.dwBBitMask = m.b;
        pf.dwRGBAlphaBitMask = m.a;
    }
    return pf;
}

// Returns 0 without bits or outside the surface, which a caller cannot tell from a stored
// transparent black.
uint32_t ReadArgb(const SurfaceView& s, int x, int y) {
    if (!s.bits || x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
    // Widened before multiplying, so the byte offset is not limited to int.
    const uint8_t* row = s.bits + ptrdiff_t(y) * s.pitch;
    switch (s.format) {
    case Format::X8R8G8B8: return DecodeTexel<Format::X8R8G8B8>(row, x);
    case Format::A8R8G8B8: return DecodeTexel<Format::A8R8G8B8>(row, x);
    case Format::R5G6B5: return DecodeTexel<Format::R5G6B5>(row, x);
    case Format::X1R5G5B5: return DecodeTexel<Format::X1R5G5B5>(row, x);
    case Format::A1R5G5B5: return DecodeTexel<Format::A1R5G5B5>(row, x);
    case Format::A4R4G4B4: return DecodeTexel<Format::A4R4G4B4>(row, x);
    // Index 0x80 reads as 0xFF808080.
    case Format::P8: return 0xFF000000u | row[x] * 0x010101u;  // no palette here: the index as grey
    }
    return 0;
}

// Writes outside the surface are dropped silently.
void WriteArgb(const SurfaceView& s, int x, int y, uint32_t argb) {
    if (!s.bits || x < 0 || y < 0 || x >= s.width || y >= s.height) return;
    uint8_t* row = s.bits + ptrdiff_t(y) * s.pitch;
    switch (s.format) {
    case Format::X8R8G8B8: StorePixel<Format::X8R8G8B8>(row, x, argb); break;
    case Format::A8R8G8B8: StorePixel<Format::A8R8G8B8>(row, x, argb); break;
    case Format::R5G6B5: StorePixel<Format::R5G6B5>(row, x, argb); break;
    case Format::X1R5G5B5: StorePixel<Format::X1R5G5B5>(row, x, argb); break;
    case Format::A1R5G5B5: StorePixel<Format::A1R5G5B5>(row, x, argb); break;
    case Format::A4R4G4B4: StorePixel<Format::A4R4G4B4>(row, x, argb); break;
    // The mean of the three channels, alpha ignored: pure red gives 255 / 3 = 85. A grey from
    // ReadArgb returns to its own index.
    case Format::P8: row[x] = uint8_t(((argb >> 16 & 255) + (argb >> 8 & 255) + (argb & 255)) / 3); break;
    }
}

}  // namespace softdx::raster
