// text/Markup.h: inline markup. In a text, '~' starts a sequence:
//   ~Cd  colour: later text in ColorTable[d]      (no plain text)
//   ~Fd  font style d                              (no plain text)
//   ~~   one literal '~'
// d is one byte; '0'..'9' give 0..9. A double-byte character (a byte of 0x81 or
// above and the byte after it) is text whatever its second byte, so a second
// byte of '~' (0x7E, common in GBK) starts no sequence. Anything else after '~'
// leaves the '~' as a literal byte; a ~C or ~F cut off by the end of the text is
// dropped and records nothing.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies text to out without markup (at most outBytes - 1 bytes and the zero; the
// rest of a longer text, controls included, is cut), records up to 99 controls in
// TextRecord.controls (later ones are ignored) and sets TextRecord.markupColorIndex to 0.
void StripMarkup(const char* text, char* out, size_t outBytes);

// The host's slot: out has room for the text's length plus one.
void ParseMarkup(const char* text, char* out);

// Carries out control i: a colour index 0..9 becomes TextRecord.markupColorIndex, a style
// goes to the font style through SetFontStyle; anything else does nothing.
void ApplyControl(int32_t i, int32_t& fontStyle);
