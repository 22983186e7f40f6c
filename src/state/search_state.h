// The remembered choices of the search dialogs and the pattern store of the current search.
#pragma once

#include <cstdint>
#include <string>

#include "state/pattern_format.h"

namespace tabulon {

enum SearchScope : int { kScopeGlobal, kScopeSelected };
enum SearchDirection : int { kForward, kBackward };
enum SearchOrigin : int { kFromCursor, kEntireScope };
enum TextEncoding : int { kAnsi, kUnicode };

struct SearchOptions {
  std::string findText;  // code page 1252 bytes, as typed
  std::string replaceText;
  // The same two texts as typed (UTF-8), for the Unicode text format, which takes every character's
  // own code point, also those code page 1252 has no byte for.
  std::string findTyped;
  std::string replaceTyped;
  SearchScope scope = kScopeGlobal;
  SearchDirection direction = kForward;
  SearchOrigin origin = kEntireScope;
  PatternFormat format = kFormatText;
  TextEncoding textEncoding = kAnsi;
  bool caseSensitive = false;
  bool promptToReplace = true;
};

struct SearchPattern {
  std::uint8_t pattern[256] = {};
  std::int32_t patternLength = 0;
  std::uint8_t replacement[256] = {};
  std::int32_t replacementLength = 0;
  std::int32_t step = 0;
  // Offsets are held wider than 32 bits so that a document beyond 2 GiB and the offsets one step
  // before its first byte are still told apart.
  std::int64_t position = 0;
  std::int64_t bound = 0;
  bool replaceMode = false;
};

}  // namespace tabulon
