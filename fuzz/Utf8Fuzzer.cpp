// fuzz/Utf8Fuzzer.cpp: any bytes as UTF-8 and as GBK, converted into buffers of every
// size up to the one that never cuts. The result is the length written, the text is
// terminated there, a smaller buffer gives a prefix of the whole ending on a whole
// character, GBK output is well formed GBK and UTF-8 output well formed UTF-8.
//
// Input: the text (cut at its first zero).
#include <d3ddisplay/Utf8.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "utf8 fuzzer: %s\n", what);
    std::abort();
}

// Byte lengths of the characters of well-formed output, or empty when it is not.
std::vector<size_t> GbkCharacters(const std::string& s) {
    std::vector<size_t> ends;
    for (size_t i = 0; i < s.size();) {
        const auto b = uint8_t(s[i]);
        if (b < 0x80) i += 1;
        else if (b >= 0x81 && b <= 0xFE && i + 1 < s.size() && uint8_t(s[i + 1]) >= 0x40 && uint8_t(s[i + 1]) != 0x7F &&
                 uint8_t(s[i + 1]) <= 0xFE)
            i += 2;
        else Fail("GBK output holds a byte that starts no character");
        ends.push_back(i);
    }
    return ends;
}

std::vector<size_t> Utf8Characters(const std::string& s) {
    std::vector<size_t> ends;
    for (size_t i = 0; i < s.size();) {
        const auto b = uint8_t(s[i]);
        const size_t length = b < 0x80 ? 1 : (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : 0;
        if (length == 0 || i + length > s.size()) Fail("UTF-8 output holds a broken character");
        for (size_t k = 1; k < length; ++k)
            if ((uint8_t(s[i + k]) & 0xC0) != 0x80) Fail("UTF-8 output holds a broken sequence");
        if (length == 3) {
            const uint32_t c = (b & 0x0Fu) << 12 | (uint8_t(s[i + 1]) & 0x3Fu) << 6 | (uint8_t(s[i + 2]) & 0x3Fu);
            if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) Fail("UTF-8 output holds an overlong or surrogate code");
        }
        i += length;
        ends.push_back(i);
    }
    return ends;
}

template <class Convert, class Characters>
void Check(Convert convert, Characters characters, const std::string& in, size_t never) {
    std::vector<char> whole(never + 1, '\x55');
    const int32_t n = convert(in.c_str(), whole.data(), int32_t(never));
    if (n < 0 || size_t(n) > never - 1 || whole[size_t(n)] != 0 || std::strlen(whole.data()) != size_t(n))
        Fail("the result is not the terminated length");
    if (whole[never] != '\x55') Fail("written past the buffer");
    const std::string full(whole.data(), size_t(n));
    const std::vector<size_t> ends = characters(full);
    // Each smaller buffer: the longest whole-character prefix that fits.
    for (size_t size = 0; size < never && size < 64; ++size) {
        std::vector<char> out(size + 1, '\x55');
        const int32_t m = convert(in.c_str(), size ? out.data() : nullptr, int32_t(size));
        if (size == 0) {
            if (m != 0) Fail("size 0 wrote something");
            continue;
        }
        if (out[size] != '\x55') Fail("written past a small buffer");
        size_t expected = 0;
        for (size_t end : ends)
            if (end <= size - 1) expected = end;
        if (size_t(m) != expected || full.compare(0, expected, out.data(), size_t(m)) != 0 || out[size_t(m)] != 0)
            Fail("a small buffer does not hold the whole characters that fit");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = std::string(reinterpret_cast<const char*>(data), size).c_str();
    // The header's bounds that never cut: strlen + 1 for GBK, 3 strlen + 1 for UTF-8.
    Check(Utf8ToGbk, GbkCharacters, text, text.size() + 1);
    Check(GbkToUtf8, Utf8Characters, text, 3 * text.size() + 1);
    return 0;
}
