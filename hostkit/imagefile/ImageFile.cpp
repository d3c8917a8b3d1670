// hostkit/imagefile/ImageFile.cpp: PNG through libpng's low-level reader and writer.
// Every file is read as 8- or 16-bit RGBA rows (palette, grey and transparency expanded
// by libpng; no gamma or colour-space conversion, whatever the file's chunks say) and
// converted one row at a time into the Image. Interlaced files are placed pass by pass,
// so a load takes the Image and one row, never a second whole-image buffer.
//
// libpng reports errors by longjmp: the functions that call into it hold no object
// with a destructor, and nothing thrown ever leaves the C functions below.
#include <d3ddisplay/ImageFile.h>

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ImageFileCommon.h"
#include "SafeFile.h"

namespace {

using imagefile::Fail;
using imagefile::KnownFormat;

// libpng's messages, kept for ImageFileError, and the jump back on an error.
struct PngMessages {
    char error[160] = "";
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* messages = static_cast<PngMessages*>(png_get_error_ptr(png));
    std::snprintf(messages->error, sizeof messages->error, "%s", message ? message : "error");
    png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}  // a file that loads needs no remarks

// One decoded row of straight RGBA samples (8 or 16 bits, big-endian) into the Image's
// pixels x0, x0 + dx, x0 + 2 dx, ... of row y. 16-bit samples round to the nearest 8-bit value.
void StoreRow(const uint8_t* row, int bitDepth, uint32_t count, Image* image, uint32_t y, uint32_t x0, uint32_t dx) {
    uint8_t* out = image->pixels() + size_t(y) * size_t(image->pitch);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t c[4];  // r, g, b, a
        for (int k = 0; k < 4; ++k) {
            if (bitDepth == 16) {
                const uint32_t v = uint32_t(row[(i * 4 + k) * 2]) << 8 | row[(i * 4 + k) * 2 + 1];
                c[k] = imagefile::EightBits(v);
            } else {
                c[k] = row[i * 4 + k];
            }
        }
        const size_t x = size_t(x0) + size_t(i) * dx;
        const uint8_t bgra[4] = {uint8_t(c[2]), uint8_t(c[1]), uint8_t(c[0]), uint8_t(c[3])};
        imagefile::PixelFromBgra(bgra, image->format, out + x * size_t(imagefile::BytesPerPixel(image->format)));
    }
}

// One Image pixel as 8-bit straight RGBA.
void LoadPixel(const Image* image, const uint8_t* in, uint8_t* rgba) {
    uint8_t bgra[4];
    imagefile::PixelToBgra(in, image->format, bgra);
    rgba[0] = bgra[2], rgba[1] = bgra[1], rgba[2] = bgra[0], rgba[3] = bgra[3];
}

enum class Outcome { Done, PngError, TooLarge, NoMemory };

struct Decoding {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ImageFormat format = IMAGE_ARGB8888;
    bool headerRead = false;  // an error before it means the file is no PNG at all
    png_uint_32 width = 0, height = 0;
    Image* image = nullptr;  // owned by the caller, which frees it on failure
    uint8_t* row = nullptr;  // malloc'd, freed by the caller
};

// Reads the file into d.image. No C++ object lives in this frame: libpng's errors
// longjmp back to the setjmp below.
Outcome ReadRows(Decoding& d) {
    if (setjmp(png_jmpbuf(d.png))) return Outcome::PngError;
    png_read_info(d.png, d.info);
    d.headerRead = true;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(d.png, d.info, &d.width, &d.height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (d.width > uint32_t(kMaxImageFileSide) || d.height > uint32_t(kMaxImageFileSide)) return Outcome::TooLarge;

    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(d.png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(d.png);
    const bool transparency = png_get_valid(d.png, d.info, PNG_INFO_tRNS) != 0;
    if (transparency) png_set_tRNS_to_alpha(d.png);
    if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(d.png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !transparency)
        png_set_add_alpha(d.png, bitDepth == 16 ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);
    // No png_set_interlace_handling: each pass comes as its own reduced rows, placed below.
    png_read_update_info(d.png, d.info);
    const int depth = png_get_bit_depth(d.png, d.info);
    if (png_get_channels(d.png, d.info) != 4 || (depth != 8 && depth != 16))
        png_error(d.png, "unexpected sample layout after expansion");

    d.image = CreateImage(int32_t(d.width), int32_t(d.height), d.format);
    d.row = static_cast<uint8_t*>(std::malloc(png_get_rowbytes(d.png, d.info)));
    if (!d.image || !d.row) return Outcome::NoMemory;

    const int passes = interlace == PNG_INTERLACE_ADAM7 ? 7 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const png_uint_32 columns = passes == 1 ? d.width : PNG_PASS_COLS(d.width, pass);
        const png_uint_32 rows = passes == 1 ? d.height : PNG_PASS_ROWS(d.height, pass);
        if (columns == 0 || rows == 0) continue;  // libpng skips empty passes too
        for (png_uint_32 r = 0; r < rows; ++r) {
            png_read_row(d.png, d.row, nullptr);
            if (passes == 1) StoreRow(d.row, depth, columns, d.image, r, 0, 1);
            else
                StoreRow(d.row, depth, columns, d.image, PNG_ROW_FROM_PASS_ROW(r, pass), PNG_PASS_START_COL(pass),
                         1u << PNG_PASS_COL_SHIFT(pass));
        }
    }
    return Outcome::Done;
}

}  // namespace

Image* imagefile::Decode(const char* path, ImageFormat format) {
    std::string error;
    std::FILE* file = hostkit::OpenRegularFile(path, nullptr, error);
    if (!file) return Fail(std::string("cannot open ") + path + ": " + error), nullptr;

    PngMessages messages;
    Decoding d;
    d.format = format;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &messages, OnPngError, OnPngWarning);
    if (d.png) d.info = png_create_info_struct(d.png);
    Outcome outcome = Outcome::NoMemory;
    if (d.info) {
        png_init_io(d.png, file);
        outcome = ReadRows(d);
    }
    png_destroy_read_struct(&d.png, &d.info, nullptr);
    std::fclose(file);
    std::free(d.row);
    if (outcome == Outcome::Done) return d.image;
    DestroyImage(&d.image);
    const std::string where = path;
    switch (outcome) {
    case Outcome::PngError:
        Fail(where + (d.headerRead ? ": damaged PNG (" : ": not a readable PNG (") + messages.error + ")");
        break;
    case Outcome::TooLarge:
        Fail(where + ": " + std::to_string(d.width) + " x " + std::to_string(d.height) + " is larger than " +
             std::to_string(kMaxImageFileSide) + " on a side");
        break;
    default: Fail(where + ": out of memory for the image"); break;
    }
    return nullptr;
}

namespace {

struct Encoding {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const Image* image = nullptr;
    uint8_t* row = nullptr;  // malloc'd by the caller: one row of 8-bit RGBA
    std::FILE* file = nullptr;
};

// Writes the Image as 8-bit RGBA, a row at a time. As ReadRows: no C++ object in this frame.
bool WriteRows(Encoding& e) {
    if (setjmp(png_jmpbuf(e.png))) return false;
    png_init_io(e.png, e.file);
    png_set_IHDR(e.png, e.info, png_uint_32(e.image->width), png_uint_32(e.image->height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB(e.png, e.info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(e.png, e.info);
    const int bytes = imagefile::BytesPerPixel(e.image->format);
    for (int32_t y = 0; y < e.image->height; ++y) {
        const uint8_t* in = e.image->pixels() + size_t(y) * size_t(e.image->pitch);
        for (int32_t x = 0; x < e.image->width; ++x) LoadPixel(e.image, in + size_t(x) * bytes, e.row + size_t(x) * 4);
        png_write_row(e.png, e.row);
    }
    png_write_end(e.png, nullptr);
    return true;
}

}  // namespace

bool imagefile::Encode(const Image* image, const char* path) {
    std::string error;
    hostkit::FileReplacement out;
    if (!out.Open(path, error)) return Fail(std::string("cannot write ") + path + ": " + error);
    PngMessages messages;
    Encoding e;
    e.image = image;
    e.file = out.file();
    e.row = static_cast<uint8_t*>(std::malloc(size_t(image->width) * 4));
    e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &messages, OnPngError, OnPngWarning);
    if (e.png) e.info = png_create_info_struct(e.png);
    errno = 0;
    const bool encoded = e.row && e.info && WriteRows(e);
    const int err = errno;
    png_destroy_write_struct(&e.png, &e.info);
    std::free(e.row);
    if (!encoded) {
        std::string why = !e.row || !e.info ? "out of memory" : messages.error;
        if (err && e.row && e.info) why += std::string(" (") + std::strerror(err) + ")";
        return Fail(std::string("cannot write ") + path + ": " + why);
    }
    if (!out.Commit(error)) return Fail(std::string("cannot write ") + path + ": " + error);
    return true;
}
