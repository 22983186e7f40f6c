// SPDX-License-Identifier: GPL-3.0-or-later
// Command 500, "Print...": a range of the document as dump lines on pages with a header and a page
// number.
#pragma once

#include <cstdint>

namespace tabulon {

struct Program;

// The character part of a printed line follows the screen font setting: 1 (OEM) prints 32..127 and
// "." for the rest, 2 (ANSI) prints "." below 32, any other value prints every byte.
char PrintCharacterOem(std::uint8_t byte);
char PrintCharacterAnsi(std::uint8_t byte);
char PrintCharacterRaw(std::uint8_t byte);

void PrintCommand(Program& program);

}  // namespace tabulon
