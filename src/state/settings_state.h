// The values of the settings file, section "Settings", as the program holds them.
#pragma once

#include "state/byte_order.h"

namespace tabulon {

struct Settings {
  int fontNumber = 1;                                // 1 OEM font, 2 (or anything else) ANSI font
  int asciiMode = 0;                                 // 1: typing enters characters
  int currentBase = 0;                               // DisplayBase
  ByteOrder bytesSwapped = ByteOrder::LittleEndian;  // the file's 1; 0 is BigEndian
  int decimalAddresses = 0;
  int lineNumbers = 0;
  // "Insert Mode" lives in Document::insertMode; the four widths in the BaseLayouts.
};

}  // namespace tabulon
