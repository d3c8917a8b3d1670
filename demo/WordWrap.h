// demo/WordWrap.h: line feeds where a reader expects lines to break, for the display's text boxes.
//
// The display breaks a box's lines before whichever character would overflow, between any two characters.
// A host that wants English words whole and closing punctuation kept with the character before it breaks
// the lines itself: it puts line feeds at word boundaries, measuring each line with the display's own
// MeasureText, and hands the result to DrawTextBox / DrawMarkedTextBox, which then break nowhere else.
// Platform-neutral: only <d3ddisplay/IDisplay.h> and the standard library.
#pragma once

#include <d3ddisplay/IDisplay.h>

#include <cstdint>
#include <string>

// `text` (GBK; with ~C/~F/~~ markup when `markup`) with line feeds put in so that each line is at most
// `width` pixels wide at `size`: at a space (which the line feed replaces), or between two double-byte
// characters unless the second is closing punctuation ("，。！？、；：）」』》") or the first opening
// ("（「『《"). A word wider than the box on its own is left for the display to break.
std::string WrapWords(IDisplay* display, const char* text, int32_t width, int32_t size, bool markup);

// Whether the display would draw `text` in a box of `width` at `size` without breaking any line itself:
// every line between line feeds fits. For checking a wrapped text.
bool FitsUnbroken(IDisplay* display, const char* text, int32_t width, int32_t size, bool markup);
