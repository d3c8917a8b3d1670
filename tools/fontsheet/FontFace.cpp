// Opening faces (file, gzip through FreeType, face index, size or strike) and rendering glyphs to coverage.
#include "FontFace.h"

#include FT_GZIP_H

#include "SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fontsheet {

namespace {

// Fonts larger than this (the largest CJK collections are a fifth of it) are refused,
// read or inflated, before they take more memory.
constexpr int64_t kMaxFontBytes = int64_t(128) << 20;

// Wraps the helper's reason in a message that names the font, so callers can report error as it
// stands. The size limit here applies to the bytes as stored; Inflate applies it again to what
// they inflate to.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& data, std::string& error) {
    std::string why;
    if (!hostkit::ReadRegularFile(path, kMaxFontBytes, data, why)) {
        error = "cannot open font '" + path + "': " + why;
        return false;
    }
    return true;
}

// Goes by gzip's two leading magic bytes, not the file name. The size test comes first so that a
// file of zero or one byte is never indexed.
bool IsGzip(const std::vector<unsigned char>& data) {
    return data.size() >= 2 && data[0] == 0x1F && data[1] == 0x8B;
}

// FreeType's allocator for the streams below (FreeType asks the source stream for one).
void* StreamAlloc(FT_Memory, long size) {
    return std::malloc(static_cast<size_t>(size));
}
void StreamFree(FT_Memory, void* block) {
    std::free(block);
}
// The ignored long is the block's present size, which realloc does not need; the third argument is
// the new size.
void* StreamRealloc(FT_Memory, long, long size, void* block) {
    return std::realloc(block, static_cast<size_t>(size));
}

// Inflates a gzipped font through FreeType's own gzip stream. The whole font is read
// once, front to back, into memory: FreeType would open a .pcf.gz file directly too,
// but its drivers seek back and forth, and every backward seek in a gzip stream
// inflates again from the start, which makes a large font take minutes.
bool Inflate(const std::string& path, std::vector<unsigned char>& data, std::string& error) {
    // This record, source and the bytes in data must all stay in place until gzip is closed,
    // because the gzip stream reads and allocates through them. So each return after a successful
    // open closes the stream first.
    FT_MemoryRec_ memory{nullptr, StreamAlloc, StreamFree, StreamRealloc};
    FT_StreamRec source{};
    // A stream with no read function is taken as a block of memory, so base and size are all that
    // FreeType needs here.
    source.base = data.data();
    source.size = static_cast<unsigned long>(data.size());
    source.memory = &memory;
    FT_StreamRec gzip{};
    if (FT_Error e = FT_Stream_OpenGzip(&gzip, &source)) {
        error = "cannot inflate '" + path + "': " + FreeTypeErrorText(e);
        return false;
    }
    std::vector<unsigned char> out;
    unsigned char chunk[1 << 16];
    unsigned long read = 0;
    bool damaged = false;
    if (!gzip.read) {
        // A small font FreeType has inflated whole: the stream is its memory.
        out.assign(gzip.base, gzip.base + gzip.size);
    } else {
        for (;;) {
            // The offset is the count of bytes already delivered, so the stream only ever moves
            // forward and never has to inflate again from the start.
            unsigned long n = gzip.read(&gzip, read, chunk, sizeof chunk);
            // Tested before the chunk is appended, so out never grows past the limit. A font of
            // exactly kMaxFontBytes still passes.
            if (int64_t(out.size() + n) > kMaxFontBytes) {
                if (gzip.close) gzip.close(&gzip);
                error = "cannot inflate '" + path + "': it inflates to more than " + std::to_string(kMaxFontBytes) +
                        " bytes";
                return false;
            }
            out.insert(out.end(), chunk, chunk + n);
            read += n;
            // A short chunk marks the end. When the size is a multiple of the chunk, one more read
            // returns 0: 131072 bytes take two full reads and an empty third.
            if (n < sizeof chunk) break;
        }
    }
    // FreeType's stream stops early, without an error, where the gzip data is damaged;
    // the gzip trailer's size (modulo 2^32) tells.
    if (data.size() >= 18) {
        // A 10-byte header and an 8-byte trailer are the least a gzip file holds, hence the 18
        // above. The trailer's last four bytes are the inflated size, low byte first: 00 00 01 00
        // means 65536.
        const unsigned char* t = data.data() + data.size() - 4;
        // The top byte is widened before the shift, since a value of 0x80 or more would otherwise
        // move into the sign bit of an int.
        const uint32_t expected = t[0] | t[1] << 8 | t[2] << 16 | static_cast<uint32_t>(t[3]) << 24;
        damaged = static_cast<uint32_t>(out.size()) != expected;
    } else {
        damaged = true;
    }
    // Closed only after the bytes are copied to out, because gzip.base may be memory that the
    // stream owns.
    if (gzip.close) gzip.close(&gzip);
    if (damaged || out.empty()) {
        error = "cannot inflate '" + path + "': the gzip data is damaged or cut short";
        return false;
    }
    // Only success replaces data; on every failing return it still holds the gzipped bytes.
    data.swap(out);
    return true;
}

// Coverage 0..15 of pixel (x, y) of any bitmap FreeType hands out.
uint8_t CoverageAt(const FT_Bitmap& b, int x, int y) {
    // The pitch is the distance in bytes between rows and may include padding, so it cannot be
    // worked out from the width.
    const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
    // Rounds v * 15 / (levels - 1) to the nearest integer; doubling both sides lets the half be
    // added without fractions. Value 128 of 256 levels gives (3840 + 255) / 510 = 8, and the
    // highest value always gives 15.
    auto scale = [](unsigned v, unsigned levels) {
        return static_cast<uint8_t>((v * 15 * 2 + (levels - 1)) / (2 * (levels - 1)));
    };
    switch (b.pixel_mode) {
    // The leftmost pixel is the highest bit: x = 10 tests mask 0x20 of row[1].
    case FT_PIXEL_MODE_MONO: return (row[x >> 3] & (0x80 >> (x & 7))) ? 15 : 0;
    // Four pixels to a byte, leftmost highest: x = 5 takes row[1] shifted right by 4.
    case FT_PIXEL_MODE_GRAY2: return scale((row[x >> 2] >> (6 - 2 * (x & 3))) & 3, 4);
    case FT_PIXEL_MODE_GRAY4: return scale((row[x >> 1] >> (4 - 4 * (x & 1))) & 15, 16);
    // A num_grays of 0 or 1 would make the divisor in scale wrap or become zero, so 256 levels are
    // assumed then.
    case FT_PIXEL_MODE_GRAY: return scale(row[x], b.num_grays > 1 ? b.num_grays : 256);
    // The fourth byte is alpha, which serves as coverage; the colours are dropped.
    case FT_PIXEL_MODE_BGRA: return scale(row[4 * x + 3], 256);
    default: return 0;
    }
}

// FreeType leaves either name null when the font does not supply it, so both are tested before
// use.
std::string FaceName(FT_Face f) {
    std::string name = f->family_name ? f->family_name : "(unnamed)";
    if (f->style_name) name += std::string(" ") + f->style_name;
    return name;
}

}  // namespace

// Face 0 is written without a suffix, so "a.ttc:0" and "a.ttc" give the same name.
std::string FontSource::Name() const {
    return faceIndex == 0 ? path : path + ":" + std::to_string(faceIndex);
}

// Looks at the last colon only. "x.ttc:2" becomes path "x.ttc" and face 2, while "C:\a.ttf" and
// "a:" remain whole paths because no run of digits follows the colon to the end.
bool ParseFontSource(const std::string& text, FontSource& source, std::string& error) {
    source = {};
    source.path = text;
    size_t colon = text.rfind(':');
    if (colon != std::string::npos && colon + 1 < text.size() &&
        text.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
        // At most four digits pass, so std::stoi below cannot overflow. Leading zeros count:
        // "00001" is refused.
        if (text.size() - colon - 1 > 4) {
            error = "face index in '" + text + "' is too large";
            return false;
        }
        source.path = text.substr(0, colon);
        source.faceIndex = std::stoi(text.substr(colon + 1));
    }
    // Reached by an empty argument and by one such as ":2", where the suffix was all there was.
    if (source.path.empty()) {
        error = "empty font file name in '" + text + "'";
        return false;
    }
    return true;
}

std::string FreeTypeErrorText(FT_Error error) {
    switch (error) {
    // A file of another kind fails in whichever driver reads furthest into it.
    case FT_Err_Unknown_File_Format:
    case FT_Err_Invalid_File_Format:
    case FT_Err_Invalid_Stream_Operation:
    case FT_Err_Invalid_Stream_Seek:
    case FT_Err_Invalid_Stream_Skip:
    case FT_Err_Invalid_Stream_Read:
    case FT_Err_Invalid_Frame_Operation:
    case FT_Err_Invalid_Frame_Read:
    case FT_Err_Invalid_Table:
        return "not a font format FreeType can read, or a damaged font (FreeType error " + std::to_string(error) + ")";
    case FT_Err_Invalid_Pixel_Size: return "the font has no such pixel size";
    case FT_Err_Out_Of_Memory: return "out of memory";
    default: break;
    }
    // FT_Error_String returns null unless FreeType was built with its error texts, so the bare
    // number stands in.
    const char* text = FT_Error_String(error);
    return text ? text : "FreeType error " + std::to_string(error);
}

// Each comparison adds 0 or 1, so the faintest pixel counts as much as a full one.
int GlyphImage::Ink() const {
    int n = 0;
    for (uint8_t v : coverage) n += v != 0;
    return n;
}

// Works in stages: read, inflate if gzipped, check the face index, open the face, pick the Unicode
// map, set the size, then fix the flags Render will use. The object owns the face from the moment
// it is opened, so a failing return frees whatever was acquired so far.
std::unique_ptr<FontFace> FontFace::Open(FT_Library library, const FontSource& source, int pixelSize, bool monochrome,
                                         Hinting hinting, std::string& error) {
    // The constructor is private, which std::make_unique could not call.
    std::unique_ptr<FontFace> font(new FontFace);
    font->source_ = source;
    if (!ReadWholeFile(source.path, font->data_, error)) return nullptr;
    if (IsGzip(font->data_) && !Inflate(source.path, font->data_, error)) return nullptr;

    // From here on data_ must not be resized or replaced, since the faces opened below read
    // straight from this buffer.
    const auto* bytes = font->data_.data();
    const auto size = static_cast<FT_Long>(font->data_.size());
    FT_Face probe = nullptr;
    // A face index of -1 only asks whether the format is known and how many faces there are; the
    // probe is not usable for rendering.
    if (FT_Error e = FT_New_Memory_Face(library, bytes, size, -1, &probe)) {
        error = "cannot read font '" + source.path + "': " + FreeTypeErrorText(e);
        return nullptr;
    }
    const FT_Long faces = probe->num_faces;
    FT_Done_Face(probe);
    if (source.faceIndex >= faces) {
        error = "font '" + source.path + "' has no face " + std::to_string(source.faceIndex) + "; its " +
                std::to_string(faces) + (faces == 1 ? " face is:" : " faces are:");
        // Lists the faces the user could have named. One that cannot be opened is left out of the
        // list but still counted in the total.
        for (FT_Long i = 0; i < faces; ++i) {
            FT_Face f = nullptr;
            if (FT_New_Memory_Face(library, bytes, size, i, &f) == 0) {
                error += "\n  " + source.path + ":" + std::to_string(i) + "  " + FaceName(f);
                FT_Done_Face(f);
            }
        }
        return nullptr;
    }
    if (FT_Error e = FT_New_Memory_Face(library, bytes, size, source.faceIndex, &font->face_)) {
        error = "cannot read face " + std::to_string(source.faceIndex) + " of '" + source.path +
                "': " + FreeTypeErrorText(e);
        return nullptr;
    }
    FT_Face face = font->face_;
    // HasChar and Render pass Unicode values to FT_Get_Char_Index, which looks them up in the map
    // selected here.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        error = "font '" + source.Name() + "' has no Unicode character map";
        return nullptr;
    }

    if (FT_IS_SCALABLE(face)) {
        // A width of 0 means the same as the height.
        if (FT_Error e = FT_Set_Pixel_Sizes(face, 0, pixelSize)) {
            error = "cannot set font '" + source.Name() + "' to " + std::to_string(pixelSize) +
                    " pixels: " + FreeTypeErrorText(e);
            return nullptr;
        }
    } else {
        // A bitmap font serves only a strike of exactly the cell's size.
        int match = -1;
        // y_ppem is in 1/64 pixel, and adding 32 before the shift rounds to the nearest pixel: 742
        // gives 774 >> 6 = 12.
        for (int i = 0; i < face->num_fixed_sizes && match < 0; ++i)
            if ((face->available_sizes[i].y_ppem + 32) >> 6 == pixelSize) match = i;
        // Runs only when no strike matched by y_ppem, since match < 0 is part of its condition;
        // height is already in whole pixels.
        for (int i = 0; i < face->num_fixed_sizes && match < 0; ++i)
            if (face->available_sizes[i].height == pixelSize) match = i;
        // The test for a negative match comes first, so FT_Select_Size never receives -1.
        if (match < 0 || FT_Select_Size(face, match) != 0) {
            error = "font '" + source.Name() + "' has no " + std::to_string(pixelSize) + "-pixel strike";
            if (face->num_fixed_sizes > 0) {
                error += " (it has";
                for (int i = 0; i < face->num_fixed_sizes; ++i)
                    error += (i ? ", " : " ") + std::to_string((face->available_sizes[i].y_ppem + 32) >> 6);
                error += " pixels)";
            }
            return nullptr;
        }
        // Affects only what Description says; Render looks at the format of each loaded glyph
        // instead.
        font->strike_ = true;
    }

    // Monochrome wins over light hinting, because the hinting target has to suit the 1-bit render
    // mode chosen below. Hinting::None still counts in either case, through the flag added to
    // loadFlags_.
    int32_t target = monochrome                  ? FT_LOAD_TARGET_MONO
                     : hinting == Hinting::Light ? FT_LOAD_TARGET_LIGHT
                                                 : FT_LOAD_TARGET_NORMAL;
    font->loadFlags_ = FT_LOAD_DEFAULT | target | (hinting == Hinting::None ? FT_LOAD_NO_HINTING : 0);
    font->renderMode_ = monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL;
    return font;
}

// The body runs before the members are destroyed, so the face is closed while data_ still exists.
// The FreeType library must also still be alive at this point.
FontFace::~FontFace() {
    if (face_) FT_Done_Face(face_);
}

// Index 0 is the font's missing-character glyph, so it means the character is not mapped.
bool FontFace::HasChar(char32_t c) const {
    return FT_Get_Char_Index(face_, c) != 0;
}

// A character the font lacks does not fail here: index 0 is loaded and its placeholder is
// rendered. Callers therefore ask HasChar first.
bool FontFace::Render(char32_t c, GlyphImage& out, std::string& error) const {
    out = {};
    FT_UInt index = FT_Get_Char_Index(face_, c);
    FT_Error e = FT_Load_Glyph(face_, index, loadFlags_);
    // Strikes and embedded bitmaps arrive ready as bitmaps; only outlines need rendering.
    if (e == 0 && face_->glyph->format != FT_GLYPH_FORMAT_BITMAP) e = FT_Render_Glyph(face_->glyph, renderMode_);
    if (e != 0) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
        error = "font '" + source_.Name() + "' cannot render " + hex + ": " + FreeTypeErrorText(e);
        return false;
    }
    // The face has a single glyph slot that the next load overwrites, so everything wanted is
    // copied into out.
    const FT_GlyphSlot g = face_->glyph;
    const FT_Bitmap& b = g->bitmap;
    out.left = g->bitmap_left;
    out.top = g->bitmap_top;
    out.width = static_cast<int>(b.width);
    out.height = static_cast<int>(b.rows);
    // The advance is in 1/64 pixel and is rounded: 416, or 6.5 pixels, becomes 7.
    out.advance = static_cast<int>((g->advance.x + 32) >> 6);
    // A glyph without a bitmap, such as a space, ends up with no coverage values and still counts
    // as success.
    out.coverage.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.coverage[static_cast<size_t>(y) * out.width + x] = CoverageAt(b, x, y);
    return true;
}

std::string FontFace::Description() const {
    std::string d = FaceName(face_);
    if (strike_) d += ", " + std::to_string(face_->size->metrics.y_ppem) + "-pixel strike";
    else if (FT_HAS_FIXED_SIZES(face_)) d += ", outline with embedded bitmaps";
    else d += ", outline";
    return d;
}

}  // namespace fontsheet
