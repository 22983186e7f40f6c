// SPDX-License-Identifier: GPL-3.0-or-later
// Code pages 437 (the OEM font) and 1252 (the ANSI font, typed characters and dialog texts).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon::text {

// The character a byte shows in code page 437. Control bytes show the classic PC glyphs
// (0x01 as a smiling face, 0x0D as a note, 0x7F as a house).
char32_t Cp437ToUnicode(std::uint8_t byte);

// The character a byte shows in code page 1252. Control bytes and the five bytes the code page leaves
// undefined show as a period so that the character area stays aligned and quiet.
char32_t Cp1252ToUnicode(std::uint8_t byte);

// The code page 1252 byte of a character, or -1 when the code page has none.
int UnicodeToCp1252(char32_t character);

// UTF-8 text to code page 1252 bytes; characters without a byte become '?'.
std::string Utf8ToCp1252(std::string_view utf8);
// Code page 1252 bytes to UTF-8 text (every byte, control bytes included, as its own character).
std::string Cp1252ToUtf8(std::string_view bytes);
// The code points of a UTF-8 text (invalid bytes are taken as code page 1252).
std::u32string Utf8ToCodePoints(std::string_view utf8);
std::string CodePointsToUtf8(std::u32string_view points);

}  // namespace tabulon::text
