// Typed texts to the byte strings that searching and Block Fill work on.
#pragma once

#include <string>

#include "platform/types.h"

namespace tabulon {

struct Program;

// The 1, 2, 4 or 8 bytes of the number typed in `text` for a ValueFormat (300..307). Integers are
// cut to the width of the format; a text that does not begin with a number gives 0. The bytes are
// little-endian when Bytes Swapped is on and reversed when it is off.
Bytes ValueTextToBytes(const Program& program, const std::string& text, int valueFormat);

// The bytes written in `text` as digits of the current base. The text is rewritten: blanks removed
// and zeros appended up to a whole number of bytes. A group holding a character that is no digit of
// the base is read as far as its leading digits go (a group without any gives 0).
Bytes DigitTextToBytes(const Program& program, std::string& text);

// The bytes of a typed text (UTF-8 from the dialogs): its code page 1252 bytes, or with `unicode`
// each character's code point as a 16-bit unit, low byte first (a character above U+FFFF as its
// UTF-16 surrogate pair, as a UTF-16 file holds it). The result is cut at `limit` bytes, after the
// last whole character that fits.
Bytes TextToBytes(const std::string& utf8, bool unicode, std::size_t limit = 256);

}  // namespace tabulon
