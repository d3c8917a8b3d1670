// One font face opened for one pixel size: FreeType over a copy of the file in memory
// (gzipped files, as X11 bitmap fonts are shipped, are inflated first, in one pass
// through FreeType's gzip stream: read in place, its seeks make large fonts very slow). Renders a character into
// coverage values 0..15 with its placement relative to the pen and the baseline.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fontsheet {

// A font as the user names it: "file" or "file:face" for a face of a collection.
struct FontSource {
    std::string path;
    int faceIndex = 0;
    std::string Name() const;  // as the user wrote it, for messages and the summary
};
// Parses "file[:face]". The suffix counts as a face index only when it is all digits.
bool ParseFontSource(const std::string& text, FontSource& source, std::string& error);

enum class Hinting { Normal, Light, None };

struct GlyphImage {
    int left = 0;  // from the pen position to the first column
    int top = 0;   // from the baseline up to the first row
    int width = 0;
    int height = 0;
    int advance = 0;                // whole pixels
    std::vector<uint8_t> coverage;  // width * height values 0..15, top row first
    int Ink() const;                // pixels with any coverage
};

class FontFace {
public:
    // Opens source for pixelSize; monochrome asks for 1-bit rendering (and hinting for it).
    static std::unique_ptr<FontFace> Open(FT_Library library, const FontSource& source, int pixelSize, bool monochrome,
                                          Hinting hinting, std::string& error);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool HasChar(char32_t c) const;
    bool Render(char32_t c, GlyphImage& out, std::string& error) const;

    const FontSource& Source() const { return source_; }
    std::string Description() const;  // family, style and the strike or outline used

private:
    FontFace() = default;
    FontSource source_;
    std::vector<unsigned char> data_;  // FreeType reads the face from here; outlives face_
    FT_Face face_ = nullptr;
    int32_t loadFlags_ = 0;
    FT_Render_Mode renderMode_ = FT_RENDER_MODE_NORMAL;
    bool strike_ = false;
};

std::string FreeTypeErrorText(FT_Error error);

}  // namespace fontsheet
