// tests/hostkit/ImageFileTable.cpp: each row makes its files with the library itself or from the small
// PNGs written out below (grey, palette, 16-bit: what SaveImagePng never writes), then checks the pixels
// or the refusal's words.
#include "ImageFileTable.h"

#include <d3ddisplay/ImageFile.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// 2 x 1 grey with alpha: (0x40, opaque), (0xC0, 0x80).
const uint8_t kGreyPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                            0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x04, 0x00, 0x00,
                            0x00, 0x5E, 0x2B, 0xB7, 0x01, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
                            0x9C, 0x63, 0x70, 0xF8, 0x7F, 0xA0, 0x01, 0x00, 0x06, 0x02, 0x02, 0x80, 0xD9, 0x62,
                            0xD3, 0x4A, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
// 2 x 1 palette with transparency: (10, 20, 30) opaque, (200, 100, 50) at alpha 0x80.
const uint8_t kPalettePng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
                               0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x03, 0x00, 0x00, 0x00, 0xC3,
                               0xFC, 0x8F, 0xB8, 0x00, 0x00, 0x00, 0x06, 0x50, 0x4C, 0x54, 0x45, 0x0A, 0x14, 0x1E, 0xC8,
                               0x64, 0x32, 0x77, 0xA0, 0xB3, 0x9C, 0x00, 0x00, 0x00, 0x02, 0x74, 0x52, 0x4E, 0x53, 0xFF,
                               0x80, 0x08, 0x0F, 0xB3, 0x6A, 0x00, 0x00, 0x00, 0x0B, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C,
                               0x63, 0x60, 0x60, 0x04, 0x00, 0x00, 0x04, 0x00, 0x02, 0xBF, 0x7A, 0x3F, 0x4A, 0x00, 0x00,
                               0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
// 1 x 1 RGBA at 16 bits: red 0x1234, green 0x8000, blue and alpha 0xFFFF.
const uint8_t kRgba16Png[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
                              0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x10, 0x06, 0x00, 0x00, 0x00, 0x4F,
                              0x85, 0x18, 0xCA, 0x00, 0x00, 0x00, 0x0F, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x10,
                              0x32, 0x69, 0x60, 0xF8, 0x0F, 0x04, 0x00, 0x0E, 0xFB, 0x04, 0xC3, 0xF8, 0xA1, 0xE6, 0x83,
                              0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Runs four groups of checks on loading and saving PNG files and returns a row for each case, in
// the order they ran. A group opens a row through Row, where it starts as passed, and then hands
// it to the Check helpers, which turn it to failed and keep the first reason. The groups write
// into one folder and leave their files there. Their order matters, because the refusals cut short
// a PNG that the round trips saved.
struct Table {
    std::string folder;
    std::vector<ImageFileRow> rows;

    std::string Path(const std::string& name) const { return folder + "/" + name; }
    // The reference holds until the next call of Row, which may move the rows in memory, so a case
    // must finish its checks before the next one opens its row.
    ImageFileRow& Row(const std::string& name) {
        rows.push_back({name, true, ""});
        return rows.back();
    }
};

// The first failure's text is kept and later ones are dropped, since they often just follow from
// it: an image that was not saved will not load either.
void Check(ImageFileRow& row, bool ok, const std::string& what) {
    if (ok) return;
    if (row.passed) row.detail = what;
    row.passed = false;
}

std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(v));
    return text;
}

// Copies the pixel's 2 or 4 bytes into the low end of a zeroed word, which relies on a
// little-endian machine. The index counts pixels from the start of the data and ignores the pitch,
// so it suits the one-row images used here: index 3 in a 16-bit format reads bytes 6 and 7.
uint32_t Word(const Image* image, int index) {
    uint32_t w = 0;
    const int bytes = image->format == IMAGE_ARGB8888 ? 4 : 2;
    std::memcpy(&w, image->pixels() + index * bytes, size_t(bytes));
    return w;
}

// A null image fails the row and ends the check before any pixel is read. The expected list may be
// shorter than the image, and pixels beyond it are not compared.
void CheckWords(ImageFileRow& row, const Image* image, const std::vector<uint32_t>& expected) {
    if (!image) return Check(row, false, std::string("not loaded: ") + ImageFileError());
    for (size_t i = 0; i < expected.size(); ++i)
        Check(row, Word(image, int(i)) == expected[i],
              "pixel " + std::to_string(i) + " is " + Hex(Word(image, int(i))) + ", not " + Hex(expected[i]));
}

bool WriteBytes(const std::string& path, const void* bytes, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes, 1, size, f) == size;
    // The file is closed whatever fwrite said, and the close counts too, because buffered bytes
    // may reach the disk, or fail to, at that point.
    return std::fclose(f) == 0 && ok;
}

// Tests by opening for reading, so a file that is there but cannot be read counts as absent.
bool Exists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// Looks for the words anywhere in the message, so a row can leave out the parts around them, such
// as the rest of the system's text after "No such file".
void CheckSays(ImageFileRow& row, const std::string& error, const std::string& words) {
    Check(row, error.find(words) != std::string::npos, "said \"" + error + "\", not \"" + words + "\"");
}

void RoundTrips(Table& table) {
    const struct {
        ImageFormat format;
        const char* name;
    } formats[] = {{IMAGE_ARGB1555, "ARGB1555"}, {IMAGE_ARGB4444, "ARGB4444"}, {IMAGE_ARGB8888, "ARGB8888"}};
    for (const auto& f : formats) {
        // 256 x 256: every 16-bit word once, and a spread of 32-bit words with every alpha.
        ImageFileRow& row = table.Row(std::string("saved and loaded in its own format, bit for bit: ") + f.name);
        Image* image = CreateImage(256, 256, f.format);
        for (uint32_t i = 0; i < 65536; ++i) {
            if (f.format == IMAGE_ARGB8888) {
                // The low byte of i becomes the alpha, so every row of 256 pixels runs through all
                // alphas, and the top 24 bits of the product become the colour. For i = 1 the
                // product is 0x9E3779B1 and the word 0x019E3779; for i = 256 the alpha is 0 over
                // the colour 0x3779B1, which must survive as well.
                const uint32_t w = (i & 0xFF) << 24 | (i * 2654435761u) >> 8;
                std::memcpy(image->pixels() + i * 4, &w, 4);
            } else {
                const uint16_t w = uint16_t(i);
                std::memcpy(image->pixels() + i * 2, &w, 2);
            }
        }
        const std::string path = table.Path(std::string("roundtrip-") + f.name + ".png");
        Check(row, SaveImagePng(image, path.c_str()), std::string("not saved: ") + ImageFileError());
        Image* loaded = LoadImagePng(path.c_str(), f.format);
        Check(row, loaded != nullptr, std::string("not loaded: ") + ImageFileError());
        if (loaded) {
            // A successful load must leave the error text empty, so that a message from an earlier
            // failure is not taken for a new one.
            Check(row, std::string(ImageFileError()).empty(), std::string("error after success: ") + ImageFileError());
            Check(row,
                  loaded->width == 256 && loaded->height == 256 && loaded->format == f.format &&
                      loaded->pitch == image->pitch,
                  "header " + std::to_string(loaded->width) + " x " + std::to_string(loaded->height));
            const size_t bytes = size_t(image->pitch) * 256;
            // With unequal pitches the comparison is skipped, because the length comes from the
            // original and could run past the loaded pixels; the header check above has failed the
            // row by then.
            Check(row, loaded->pitch != image->pitch || std::memcmp(loaded->pixels(), image->pixels(), bytes) == 0,
                  "the pixels differ");  // colour under alpha 0 included
        }
        DestroyImage(&loaded);
        DestroyImage(&image);
    }
}

void Conversions(Table& table) {
    // A half-transparent orange, opaque white, a faint blue, alpha just below and at 128.
    const uint32_t argb[] = {0x80C86432, 0xFFFFFFFF, 0x080000FF, 0x7F000000, 0x80000000};
    Image* source = CreateImage(5, 1, IMAGE_ARGB8888);
    std::memcpy(source->pixels(), argb, sizeof argb);
    const std::string path = table.Path("convert.png");
    // The result is kept and checked in each case's row, so a failed save shows up in all three of
    // them.
    const bool saved = SaveImagePng(source, path.c_str());
    DestroyImage(&source);
    const struct {
        ImageFormat format;
        const char* name;
        // The first two lists stop after three pixels, as the last two serve the alpha edge of
        // ARGB1555. A channel v becomes the nearest whole number to v * 15 / 255 or v * 31 / 255:
        // 200 gives 11.8, so 12, in four bits and 24.3, so 24, in five. The faint blue keeps its
        // full colour although its alpha falls to 0.
        std::vector<uint32_t> words;
    } cases[] = {
        {IMAGE_ARGB8888, "8-bit channels unchanged, alpha straight", {0x80C86432, 0xFFFFFFFF, 0x080000FF}},
        // 128 -> 8, 200 -> 12, 100 -> 6, 50 -> 3; alpha 8 -> 0.
        {IMAGE_ARGB4444, "into ARGB4444, each channel to the nearest", {0x8C63, 0xFFFF, 0x000F}},
        // 200 -> 24, 100 -> 12, 50 -> 6; alpha 127 transparent, 128 opaque.
        {IMAGE_ARGB1555, "into ARGB1555, alpha from 128", {0x8000 | 24 << 10 | 12 << 5 | 6, 0xFFFF, 0x001F, 0, 0x8000}},
    };
    for (const auto& c : cases) {
        ImageFileRow& row = table.Row(std::string("loaded ") + c.name);
        Check(row, saved, std::string("not saved: ") + ImageFileError());
        Image* image = LoadImagePng(path.c_str(), c.format);
        CheckWords(row, image, c.words);
        DestroyImage(&image);
    }
}

void OtherPngs(Table& table) {
    const struct {
        const char* name;
        const uint8_t* bytes;
        // Stored beside the pointer because sizeof still sees the whole array in the table below,
        // but would give a pointer's size inside the loop.
        size_t size;
        // Grey is repeated in all three colour channels, so 0x40 gives 0x404040. A 16-bit channel
        // is divided by 257 and rounded: 0x1234 is 4660, which gives 18.1 and so 0x12, and 0x8000
        // gives 127.5 and so 0x80.
        std::vector<uint32_t> words;
    } cases[] = {
        {"grey with alpha", kGreyPng, sizeof kGreyPng, {0xFF404040, 0x80C0C0C0}},
        {"palette with transparency", kPalettePng, sizeof kPalettePng, {0xFF0A141E, 0x80C86432}},
        {"16-bit channels rounded to 8", kRgba16Png, sizeof kRgba16Png, {0xFF1280FF}},
    };
    for (const auto& c : cases) {
        ImageFileRow& row = table.Row(std::string("loaded as ARGB8888: ") + c.name);
        // The first four characters give grey.png, pale.png and 16-b.png; a new case needs a
        // different beginning, or it writes over another's file.
        const std::string path = table.Path(std::string(c.name).substr(0, 4) + ".png");
        Check(row, WriteBytes(path, c.bytes, c.size), "cannot write the fixture " + path);
        Image* image = LoadImagePng(path.c_str(), IMAGE_ARGB8888);
        CheckWords(row, image, c.words);
        DestroyImage(&image);
    }
}

void Refusals(Table& table) {
    const std::string notPng = table.Path("not-a.png"), huge = table.Path("huge.png"), cut = table.Path("cut.png");
    const char gif[] = "GIF89a, not a PNG at all";
    // One byte less than the array, to leave out the string's closing zero.
    WriteBytes(notPng, gif, sizeof gif - 1);
    // Saving has to accept this width, since the row below expects the refusal to come from
    // loading. A height of 1 keeps the pixels down to 80,000 bytes.
    Image* wide = CreateImage(20000, 1, IMAGE_ARGB8888);
    SaveImagePng(wide, huge.c_str());
    DestroyImage(&wide);
    // The first half of a PNG: its header reads, its pixels do not.
    std::vector<uint8_t> whole;
    if (std::FILE* f = std::fopen(table.Path("roundtrip-ARGB8888.png").c_str(), "rb")) {
        // The int holds EOF apart from the byte 0xFF, which a PNG may contain; a narrower type
        // could end the copy early.
        for (int c; (c = std::fgetc(f)) != EOF;) whole.push_back(uint8_t(c));
        std::fclose(f);
    }
    WriteBytes(cut, whole.data(), whole.size() / 2);
    const std::string missing = table.Path("missing.png");

    const struct {
        const char* name;
        // Points into the strings declared above, which must therefore outlive the table.
        const char* path;
        ImageFormat format;
        // The unknown-format row names a file that is not a PNG yet expects the complaint about
        // the format, so the format must be checked before the contents. The null path likewise
        // needs its own message.
        std::string words;
    } loads[] = {
        {"a missing file", missing.c_str(), IMAGE_ARGB8888, "cannot open " + missing + ": No such file"},
        {"a file that is not a PNG", notPng.c_str(), IMAGE_ARGB8888, notPng + ": not a readable PNG"},
        {"a PNG wider than 16384", huge.c_str(), IMAGE_ARGB8888, "20000 x 1 is larger than 16384 on a side"},
        {"a PNG cut short", cut.c_str(), IMAGE_ARGB8888, cut + ": damaged PNG"},
        {"an unknown format", notPng.c_str(), ImageFormat(7), "unknown image format 7"},
        {"no path", nullptr, IMAGE_ARGB8888, "no path given"},
    };
    for (const auto& c : loads) {
        ImageFileRow& row = table.Row(std::string("load refuses ") + c.name);
        Image* image = LoadImagePng(c.path, c.format);
        Check(row, image == nullptr, "it loaded");
        DestroyImage(&image);
        CheckSays(row, ImageFileError(), c.words);
    }

    // CreateImage must return an image even for format 7, or the save below would answer "no image
    // given" instead of naming the format.
    Image* odd = CreateImage(2, 2, ImageFormat(7));
    Image* good = CreateImage(2, 2, IMAGE_ARGB8888);
    Image* bent = CreateImage(2, 2, IMAGE_ARGB8888);
    // Two pixels of 4 bytes need a pitch of 8, so 4 makes a header that contradicts its own width.
    if (bent) bent->pitch = 4;
    const std::string nowhere = "/nonexistent-dir/x.png", oddPath = table.Path("odd.png");
    const struct {
        const char* name;
        const Image* image;
        const char* path;
        std::string words;
    } saves[] = {
        {"no image", nullptr, oddPath.c_str(), "no image given"},
        {"an unknown format", odd, oddPath.c_str(), "unknown image format 7"},
        {"a header CreateImage does not make", bent, oddPath.c_str(), "the image header is not one CreateImage makes"},
        {"a folder that does not exist", good, nowhere.c_str(), "cannot write " + nowhere},
    };
    for (const auto& c : saves) {
        ImageFileRow& row = table.Row(std::string("save refuses ") + c.name);
        Check(row, !SaveImagePng(c.image, c.path), "it saved");
        CheckSays(row, ImageFileError(), c.words);
        // A refused save must leave no file behind. Three of the rows share odd.png, so the folder
        // must not hold one beforehand, and a file left by one row would fail the later ones too.
        Check(row, !Exists(c.path), std::string("it left ") + c.path);
    }
    DestroyImage(&odd);
    DestroyImage(&good);
    DestroyImage(&bent);
}

}  // namespace

// The folder must exist and be writable, since nothing here creates it; it is given without a
// closing slash, which Path adds.
std::vector<ImageFileRow> RunImageFileTable(const std::string& folder) {
    Table table{folder, {}};
    RoundTrips(table);
    Conversions(table);
    OtherPngs(table);
    Refusals(table);
    return table.rows;
}
