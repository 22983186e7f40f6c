// SPDX-License-Identifier: GPL-3.0-or-later
// The values of the settings file, section "Settings", as the program holds them, and the recent files
// kept beside them in their own section.
#pragma once

#include <string>
#include <vector>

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

  // File > Open Recent: full paths as their own bytes, newest first, at most kMaxRecentFiles.
  std::vector<std::string> recentFiles;
  // Why the settings file was not read at the start, so that the close leaves it alone too: the
  // system's error number, or 0 with a reason of the program's own (not a plain file, too large).
  // Empty when it was read or did not exist.
  std::string notRead;
  int notReadError = 0;
};

inline constexpr int kMaxRecentFiles = 10;

}  // namespace tabulon
