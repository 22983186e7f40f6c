// The eleven settings kept in Tabulon.ini, section "Settings".
#pragma once

#include <string>

namespace tabulon {

struct Settings {
  int fontNumber = 1;    // 1 OEM font, 2 (or anything else) ANSI font
  int asciiMode = 0;     // 1: typing enters characters
  int currentBase = 0;   // DisplayBase
  int bytesSwapped = 1;  // 1: multi-byte values little-endian as stored
  int decimalAddresses = 0;
  int lineNumbers = 0;
  // "Insert Mode" lives in Document::insertMode; the four widths in the BaseLayouts.
};

struct Program;

// Reads the settings file into the program (settings, Insert Mode, the four widths).
void ReadSettings(Program& program);
// Writes the eleven keys back, in their order.
void WriteSettings(Program& program);

}  // namespace tabulon
