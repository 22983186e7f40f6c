// Cut, Copy and Paste of the selected bytes through the private clipboard format "Tabulon": a 4-byte
// little-endian length, then the bytes.
#pragma once

namespace tabulon {

struct Program;

void CopyCommand(Program& program);   // 502
void CutCommand(Program& program);    // 509
void PasteCommand(Program& program);  // 510

}  // namespace tabulon
