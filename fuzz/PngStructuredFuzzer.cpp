// fuzz/PngStructuredFuzzer.cpp: well-formed PNG files built from the input (every
// colour type and bit depth, palettes, transparency, Adam7 interlace, colour-space
// chunks, several IDAT chunks), loaded in each format and held to the pixels the
// samples name: 8-bit samples unchanged, low-bit grey scaled, 16-bit rounded to the
// nearest 8-bit value, no gamma applied. Cut or corrupted files must give null with
// a reason, or an Image, and never more.
//
// Input: colour type, bit depth, width, height, flags, palette size, cut position
// (2 bytes), then the bytes samples, palette and transparency are drawn from.
#include <d3ddisplay/ImageFile.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "fuzz/FuzzInput.h"

namespace {

// Aborts instead of returning an error, so the fuzzing run stops on the input that broke the rule;
// the loader's last reason is printed beside the broken rule.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "png structured fuzzer: %s (%s)\n", what, ImageFileError());
    std::abort();
}

// Bytes taken in turn from the input's rest, again from its start when used up.
class Source {
public:
    Source(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // With no bytes left over, a counter times 37 stands in (0, 37, 74, ...), so even a very short
    // input gives varied samples and never divides by zero.
    uint32_t Byte() { return size_ ? data_[at_++ % size_] : uint32_t(at_++ * 37 & 0xFF); }
    // The limit must not be 0. Two bytes are drawn above 256, because one byte could not reach the
    // upper values of a 16-bit sample.
    uint32_t Below(uint32_t limit) {  // 0 .. limit - 1
        const uint32_t v = limit > 256 ? Byte() << 8 | Byte() : Byte();
        return v % limit;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Most significant byte first, the order PNG uses for its integers.
void Put32(std::string& s, uint32_t v) {
    for (int shift : {24, 16, 8, 0}) s += char(v >> shift & 0xFF);
}

// The length counts the data alone, while the CRC also covers the four type letters.
void AddChunk(std::string& file, const char* type, const std::string& data) {
    Put32(file, uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    file += body;
    Put32(file, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// What the file is meant to say, kept apart from its encoding: Encode writes it out and Expected
// works out the pixels from the same fields. Samples stay at the file's own depth, or are palette
// indexes. paletteAlpha may be shorter than the palette.
struct Picture {
    int colorType = 0, depth = 8;
    uint32_t width = 1, height = 1;
    bool interlaced = false;
    int channels = 1;
    std::vector<uint32_t> samples;  // row by row, channel by channel
    uint32_t paletteSize = 0;
    uint8_t palette[256][3] = {};
    std::vector<uint8_t> paletteAlpha;  // tRNS of a palette file
    bool key = false;                   // tRNS of a grey or colour file
    uint32_t keyValue[3] = {};
};

// The filtered (filter 0) scanlines of one pass, or of the whole image.
void AppendRows(const Picture& p, uint32_t x0, uint32_t dx, uint32_t y0, uint32_t dy, std::string& raw) {
    for (uint32_t y = y0; y < p.height; y += dy) {
        // A pass without columns writes nothing, not even filter bytes: an image 4 wide has no
        // pixels in the pass that starts at x = 4.
        if (x0 >= p.width) return;
        raw += '\0';
        uint32_t bits = 0, held = 0;
        for (uint32_t x = x0; x < p.width; x += dx)
            for (int c = 0; c < p.channels; ++c) {
                const uint32_t v = p.samples[(size_t(y) * p.width + x) * p.channels + c];
                if (p.depth == 16) raw += char(v >> 8), raw += char(v & 0xFF);
                else if (p.depth == 8) raw += char(v);
                else {
                    // Samples below 8 bits are packed with the leftmost pixel in the high bits.
                    // Depths 1, 2 and 4 divide 8, so the count lands exactly on 8.
                    held = held << p.depth | v, bits += p.depth;
                    if (bits == 8) raw += char(held), held = 0, bits = 0;
                }
            }
        // Each row starts on a new byte, so a partly filled one is padded on the right: 1-bit
        // pixels 1, 0, 1 are held as 5 and written as 0xA0.
        if (bits) raw += char(held << (8 - bits));
    }
}

// Chunks go out in the order PNG asks for: header, colour space, palette, transparency, data, end.
// The tag picks the colour-space chunks, and the source only decides where the data is split.
std::string Encode(const Picture& p, Source& source, int tag) {
    std::string file = "\x89PNG\r\n\x1a\n", header;
    Put32(header, p.width);
    Put32(header, p.height);
    header += char(p.depth), header += char(p.colorType), header += '\0', header += '\0';
    header += char(p.interlaced ? 1 : 0);
    AddChunk(file, "IHDR", header);
    std::string gamma;
    // gAMA holds the gamma times 100000, so these are 1.0 and about 1/2.2. Expected ignores the
    // tag, so a loader that applied gamma would fail the comparison.
    Put32(gamma, tag == 1 ? 100000 : 45455);
    if (tag == 1 || tag == 2 || tag == 3) AddChunk(file, "gAMA", gamma);
    if (tag == 3) AddChunk(file, "sRGB", std::string(1, '\0'));
    if (p.colorType == 3) {
        std::string plte;
        for (uint32_t i = 0; i < p.paletteSize; ++i) plte.append(reinterpret_cast<const char*>(p.palette[i]), 3);
        AddChunk(file, "PLTE", plte);
        if (!p.paletteAlpha.empty()) AddChunk(file, "tRNS", std::string(p.paletteAlpha.begin(), p.paletteAlpha.end()));
    } else if (p.key) {
        // Key values take two bytes per channel whatever the depth: one value for grey, three for
        // colour.
        std::string trns;
        for (int c = 0; c < (p.colorType == 0 ? 1 : 3); ++c)
            trns += char(p.keyValue[c] >> 8), trns += char(p.keyValue[c]);
        AddChunk(file, "tRNS", trns);
    }

    std::string raw;
    if (!p.interlaced) AppendRows(p, 0, 1, 0, 1, raw);
    else {
        // Adam7's seven passes as {x, y} starts and steps; together they visit each pixel exactly
        // once.
        const uint32_t start[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
        const uint32_t step[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
        for (int pass = 0; pass < 7; ++pass)
            AppendRows(p, start[pass][0], step[pass][0], start[pass][1], step[pass][1], raw);
    }
    // compressBound gives the worst case, so compress has room enough; it then sets packedSize to
    // the real length, to which the string is cut.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
             uLong(raw.size()));
    packed.resize(packedSize);
    // The data split over one to three IDAT chunks.
    const size_t split1 = source.Below(uint32_t(packed.size()) + 1), split2 = source.Below(uint32_t(packed.size()) + 1);
    // Sorting the splits keeps the parts in order: with 100 bytes and splits 70 and 20 they are
    // 0-20, 20-70 and 70-100. Empty parts are skipped.
    const size_t a = std::min(split1, split2), b = std::max(split1, split2);
    for (const std::string& part : {packed.substr(0, a), packed.substr(a, b - a), packed.substr(b)})
        if (!part.empty()) AddChunk(file, "IDAT", part);
    AddChunk(file, "IEND", "");
    return file;
}

// Rounds 16-bit samples to the nearest value: 128 gives 0, 129 gives 1. For low depths 255 divides
// evenly, so a 2-bit 2 becomes 2 * 85 = 170.
uint32_t Eight(const Picture& p, uint32_t v) {
    if (p.depth == 16) return (v * 255 + 32767) / 65535;
    if (p.depth == 8 || p.colorType == 3) return v;
    return v * 255 / ((1u << p.depth) - 1);
}

// The pixel's ARGB8888 word.
uint32_t Expected(const Picture& p, size_t i) {
    const uint32_t* s = &p.samples[i * p.channels];
    uint32_t r, g, b, a = 255;
    if (p.colorType == 3) {
        r = p.palette[s[0]][0], g = p.palette[s[0]][1], b = p.palette[s[0]][2];
        // Palette entries past the end of tRNS stay opaque.
        if (s[0] < p.paletteAlpha.size()) a = p.paletteAlpha[s[0]];
    } else if (p.channels <= 2) {
        r = g = b = Eight(p, s[0]);
        // The key is compared with the raw sample, before scaling: two 16-bit greys may round to
        // the same 8-bit value while only one is transparent.
        if (p.channels == 2) a = Eight(p, s[1]);
        else if (p.key && s[0] == p.keyValue[0]) a = 0;
    } else {
        r = Eight(p, s[0]), g = Eight(p, s[1]), b = Eight(p, s[2]);
        if (p.channels == 4) a = Eight(p, s[3]);
        else if (p.key && s[0] == p.keyValue[0] && s[1] == p.keyValue[1] && s[2] == p.keyValue[2]) a = 0;
    }
    return a << 24 | r << 16 | g << 8 | b;
}

// Rounds to the nearest step instead of dropping low bits: 128 becomes 8 in 4 bits and 16 in 5.
uint32_t Narrow(uint32_t v, int bits) {
    return (v * ((1u << bits) - 1) + 127) / 255;
}

// The process id keeps fuzzers running side by side from overwriting each other's file.
std::string ScratchPath() {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/png-structured-fuzz-" + std::to_string(getpid()) + ".png";
}

}  // namespace

// Builds a legal picture from the input, encodes it, perhaps damages the file, then loads it from
// disk in three formats. Undamaged files must match Expected exactly; damaged ones need only load
// or give a reason.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    static const int kTypes[5] = {0, 2, 3, 4, 6};
    // Indexed by colour type. The empty lists at 1 and 5 are never reached, since kTypes leaves
    // those out; otherwise the modulo below would divide by zero.
    static const std::vector<int> kDepths[7] = {{1, 2, 4, 8, 16}, {}, {8, 16}, {1, 2, 4, 8}, {8, 16}, {}, {8, 16}};
    Picture p;
    p.colorType = kTypes[in.Take<uint8_t>() % 5];
    const std::vector<int>& depths = kDepths[p.colorType];
    p.depth = depths[in.Take<uint8_t>() % depths.size()];
    p.width = 1 + in.Take<uint8_t>() % 40;
    p.height = 1 + in.Take<uint8_t>() % 40;
    // Bit 0 interlaces, bit 1 adds transparency, bit 2 takes the key from the first pixel, bits 3
    // and 4 form the colour-space tag, bit 5 cuts the file and bit 6 alters a byte.
    const uint8_t flags = in.Take<uint8_t>();
    // No more entries than the depth can index: 1 to 4 at depth 2, and at most 256, the size of
    // the palette array.
    const uint32_t paletteSize = 1 + in.Take<uint8_t>() % (1u << std::min(p.depth, 8));
    const uint16_t cutAt = in.Take<uint16_t>();
    Source source(in.RestData(), in.RestSize());

    p.interlaced = flags & 1;
    p.channels = p.colorType == 0 || p.colorType == 3 ? 1 : p.colorType == 4 ? 2 : p.colorType == 2 ? 3 : 4;
    // Palette samples stay below the palette's size, so no index in an undamaged file points past
    // PLTE.
    const uint32_t limit = p.colorType == 3 ? paletteSize : 1u << p.depth;
    p.samples.resize(size_t(p.width) * p.height * p.channels);
    for (uint32_t& v : p.samples) v = source.Below(limit);
    if (p.colorType == 3) {
        p.paletteSize = paletteSize;
        for (uint32_t i = 0; i < paletteSize; ++i)
            for (int c = 0; c < 3; ++c) p.palette[i][c] = uint8_t(source.Byte());
        if (flags & 2) p.paletteAlpha.resize(1 + source.Below(paletteSize));
        for (uint8_t& alpha : p.paletteAlpha) alpha = uint8_t(source.Byte());
    } else if ((flags & 2) && (p.colorType == 0 || p.colorType == 2)) {
        p.key = true;
        // Often the first pixel's own value, so that the key is met.
        for (int c = 0; c < p.channels; ++c) p.keyValue[c] = (flags & 4) ? p.samples[c] : source.Below(limit);
    }
    std::string file = Encode(p, source, flags >> 3 & 3);
    const bool damaged = flags & 0x60;
    // The new length is below the old one, so at least one byte goes and the file may end up
    // empty, which the next step checks before its modulo.
    if (flags & 0x20) file.resize(cutAt % file.size());
    // The XOR value lies between 1 and 255, never 0, so the chosen byte really changes.
    if (flags & 0x40 && !file.empty()) file[cutAt % file.size()] ^= char(1 + source.Byte() % 255);

    static const std::string path = ScratchPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    for (ImageFormat format : {IMAGE_ARGB8888, IMAGE_ARGB4444, IMAGE_ARGB1555}) {
        Image* image = LoadImagePng(path.c_str(), format);
        if (!image) {
            // Only an undamaged file is obliged to load; a damaged one may be refused, but with a
            // reason.
            if (!damaged) Fail("a well-formed file does not load");
            if (ImageFileError()[0] == 0) Fail("null without a reason");
            continue;
        }
        if (uint32_t(image->width) != p.width || uint32_t(image->height) != p.height || image->format != format)
            if (!damaged) Fail("the Image has another size or format");
        if (!damaged) {
            for (size_t i = 0; i < size_t(p.width) * p.height; ++i) {
                const uint32_t want = Expected(p, i);
                const uint32_t a = want >> 24, r = want >> 16 & 0xFF, g = want >> 8 & 0xFF, b = want & 0xFF;
                if (format == IMAGE_ARGB8888) {
                    uint32_t got;
                    // Indexing by pixel number alone relies on rows following each other without
                    // padding.
                    std::memcpy(&got, image->pixels() + i * 4, 4);
                    if (got != want) Fail("a 32-bit pixel differs from its samples");
                } else {
                    uint16_t got;
                    std::memcpy(&got, image->pixels() + i * 2, 2);
                    // Opaque orange FF8000 becomes 0xFF80 in ARGB4444 and 0xFE00 in ARGB1555,
                    // whose single alpha bit is set from 128 up.
                    const uint16_t word =
                        format == IMAGE_ARGB4444
                            ? uint16_t(Narrow(a, 4) << 12 | Narrow(r, 4) << 8 | Narrow(g, 4) << 4 | Narrow(b, 4))
                            : uint16_t((a >= 128 ? 0x8000 : 0) | Narrow(r, 5) << 10 | Narrow(g, 5) << 5 | Narrow(b, 5));
                    if (got != word) Fail("a 16-bit pixel differs from its samples");
                }
            }
        }
        // Each format loads its own Image, so each is released before the next load.
        DestroyImage(&image);
    }
    return 0;
}
