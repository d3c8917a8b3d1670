// fuzz/TextDrawFuzzer.cpp: random bytes drawn as text through the display on
// softdx, in one line and in both boxes, at random positions, sizes, spacings,
// box sizes, alignments, colours and styles; now and then the display is closed
// and opened again between draws, or a glyph upload's lock or unlock fails. The
// sanitizers watch every buffer; the fuzzer checks that a marked box leaves the
// font style as it found it.
//
// Input: x, y, box width, box height, size (2 bytes each, signed), spacing
// (1 byte, signed), flags (1 byte), style (1 byte), colour index and colour
// (1 + 4 bytes), what to do (1 byte: bit 0 clips, bit 1 takes the size as it
// is, bit 2 fails the (bits 4-7 + 1)th lock, or with bit 3 unlock, of the frame;
// 0xFF reopens), then the text. Run from the project root,
// where res/ holds the font sheets.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <d3ddisplay/IDisplay.h>
#include <softdx/host.h>

#include "fuzz/FuzzInput.h"

namespace {

IDisplay* display = nullptr;
HWND window = nullptr;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "text draw fuzzer: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    softdx::ResetPlatform();
    window = softdx::CreateHostWindow(0, 0, 640, 480);
    display = CreateDisplayDXD3D();
    if (!display || display->OpenWindowed(window, 0) != 0) Fail("display does not open");
    // As a host leaves: closed, then destroyed, before the module's tables go.
    std::atexit([] {
        display->Close();
        DestroyDisplayDXD3D(display);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const int32_t x = in.Take<int16_t>(), y = in.Take<int16_t>();
    const int32_t boxWidth = in.Take<int16_t>(), boxHeight = in.Take<int16_t>();
    const int32_t rawSize = in.Take<int16_t>();
    const int32_t spacing = in.Take<int8_t>();
    const uint32_t flags = in.Take<uint8_t>();
    const int32_t style = in.Take<int8_t>();
    const int32_t colorIndex = in.Take<int8_t>();
    const uint32_t color = in.Take<uint32_t>();
    const uint8_t action = in.Take<uint8_t>();
    const std::string text = in.Rest();
    // Mostly sizes a host uses (-8..88), so that runs stay fast; any 16-bit size
    // when the action asks for it.
    const int32_t textSize = (action & 2) ? rawSize : rawSize % 97 - 8;

    if (action == 0xFF) {  // a reopened display draws from atlases of its own device
        display->Close();
        if (display->OpenWindowed(window, 0) != 0) Fail("display does not reopen");
    }
    display->SetTextColor(colorIndex, color);
    display->SetFontStyle(style);
    display->EnableClip(action & 1);
    display->SetClipRect(x, y, boxWidth, boxHeight);

    display->BeginScreen();
    if (action != 0xFF && (action & 4))
        softdx::FailCall((action & 8) ? "IDirectDrawSurface4::Unlock" : "IDirectDrawSurface4::Lock", DDERR_SURFACELOST,
                         1 + (action >> 4));
    display->DrawText(x, y, text.c_str(), color, textSize);
    display->DrawTextBox(x, y, boxWidth, boxHeight, text.c_str(), textSize, spacing, color, flags);
    const int32_t styleBefore = display->SetFontStyle(style);
    display->DrawMarkedTextBox(x, y, boxWidth, boxHeight, text.c_str(), textSize, spacing, flags);
    if (display->SetFontStyle(styleBefore) != styleBefore) Fail("marked box changed the font style");
    display->EndScreen();
    softdx::ClearFaults();

    int32_t w = 0, h = 0;
    display->MeasureText(text.c_str(), textSize, spacing, &w, &h);
    display->WrapText(text.c_str(), boxWidth, textSize, spacing);
    return 0;
}
