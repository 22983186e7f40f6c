// SPDX-License-Identifier: GPL-3.0-or-later
// Cut, Copy and Paste of the selected bytes through the private clipboard format "Tabulon": a 4-byte
// little-endian length, then the bytes; and plain text to and from other programs.
#pragma once

#include <cstdint>

namespace tabulon {

struct Program;

// The most bytes a Copy or Cut puts on the clipboard (and the most characters of a copy as text): the
// X clipboard through Qt carries 1 GiB to another process in about two seconds, and fails at 2 GiB; the
// record lives in the memory of the process that owns the clipboard for as long as it owns it.
inline constexpr std::uint64_t kClipboardLimit = std::uint64_t{1} << 30;

// Paste takes plain text from another program when the private record is absent, after asking
// whether to read it as digits of the current base (when it reads as such) or as its characters.
void CopyCommand(Program& program);
void CutCommand(Program& program);
void PasteCommand(Program& program);
// The selection as plain text for other programs: the digits of the current base separated by blanks,
// or its bytes as code page 1252 characters with control bytes as dots.
void CopyHexTextCommand(Program& program);
void CopyTextCommand(Program& program);

}  // namespace tabulon
