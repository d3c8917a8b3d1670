// fuzz/MarkupFuzzer.cpp: any bytes as marked-up text, parsed and wrapped. The
// parse stays within its buffers and keeps ordered positions inside the plain
// text, never inside a double-byte character; the wrap's lines hold at most the
// width's bytes and, with the line feeds between them, are the plain text again.
//
// Input: width (2 bytes), size (1 byte, signed), spacing (1 byte, signed),
// output capacity (2 bytes), then the text.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "text/LineBreak.h"
#include "text/Markup.h"
#include "text/TextTables.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "markup fuzzer: %s\n", what);
    std::abort();
}

void CheckControls(size_t plainBytes) {
    if (TextRecord.controls.controlCount < 0 || TextRecord.controls.controlCount > 99) Fail("control count");
    if (TextRecord.controls.positions[TextRecord.controls.controlCount] != -1) Fail("end marker");
    for (int32_t i = 0; i < TextRecord.controls.controlCount; ++i) {
        if (TextRecord.controls.positions[i] < 0 || size_t(TextRecord.controls.positions[i]) > plainBytes)
            Fail("position outside");
        if (i && TextRecord.controls.positions[i] < TextRecord.controls.positions[i - 1])
            Fail("positions not ascending");
    }
    if (TextRecord.markupColorIndex != 0) Fail("colour index not reset");
}

// A double-byte character is text whatever its second byte: no control takes
// effect between its two bytes.
void CheckControlsBetweenCharacters(const std::string& plain) {
    std::vector<bool> boundary(plain.size() + 1, false);
    for (size_t i = 0; i < plain.size(); ++i) {
        boundary[i] = true;
        if (uint8_t(plain[i]) >= 0x81 && i + 1 < plain.size()) ++i;
    }
    boundary[plain.size()] = true;
    for (int32_t i = 0; i < TextRecord.controls.controlCount; ++i)
        if (!boundary[size_t(TextRecord.controls.positions[i])]) Fail("control inside a double-byte character");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const int32_t width = in.Take<int16_t>();
    const int32_t fontSize = in.Take<int8_t>();
    const int32_t spacing = in.Take<int8_t>();
    const size_t capacity = 1 + in.Take<uint16_t>() % 1200;
    const std::string text = in.Rest();

    // A buffer exactly as large as asked, so that the sanitizer sees any overrun.
    std::vector<char> out(capacity);
    StripMarkup(text.c_str(), out.data(), out.size());
    const size_t bounded = std::strlen(out.data());
    if (bounded >= capacity) Fail("plain text overran its buffer");
    CheckControls(bounded);

    std::vector<char> plain(text.size() + 1);
    ParseMarkup(text.c_str(), plain.data());
    const std::string whole(plain.data());
    if (whole.size() > text.size()) Fail("plain text longer than the text");
    if (whole.compare(0, bounded, out.data()) != 0) Fail("cut text is not a prefix");
    CheckControls(whole.size());
    CheckControlsBetweenCharacters(whole);

    const int32_t height = WrapText(TextRecord.lines, whole.c_str(), width, fontSize, spacing);
    const int32_t maxChars = fontSize >= 2 ? width / (fontSize / 2) : 0;
    if (maxChars < 2) {
        if (height != 0) Fail("wrap of a too narrow box gave lines");
    } else {
        std::string joined, expected;
        for (size_t i = 0; i < TextRecord.lines.count; ++i) {
            if (TextRecord.lines.lines[i].size() > size_t(maxChars)) Fail("line wider than the box");
            joined += TextRecord.lines.lines[i];
        }
        // Line feeds are the only bytes a wrap drops (one swallowed after a lead
        // byte stays inside its line).
        for (size_t i = 0; i < whole.size(); ++i) {
            const auto b = uint8_t(whole[i]);
            if (b >= 0x80 && i + 1 < whole.size()) {
                expected += whole.substr(i, 2);
                ++i;
            } else if (b != '\n') {
                expected += whole[i];
            }
        }
        if (joined != expected) Fail("lines are not the text");
    }
    int32_t w = 0, h = 0;
    if (MeasureText(TextRecord.lines, whole.c_str(), fontSize, spacing, &w, &h) != w) Fail("measure result");
    if (fontSize >= 2 && w < 0) Fail("negative width");
    return 0;
}
