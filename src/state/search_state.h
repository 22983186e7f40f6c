// SPDX-License-Identifier: GPL-3.0-or-later
// The remembered choices of the search dialogs and the pattern store of the current search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/types.h"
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

// The longest pattern, and replacement, a search keeps.
inline constexpr std::size_t kSearchPatternLimit = 256;

// Whether a search only finds its hits or replaces them.
enum class SearchMode { Find, Replace };

struct SearchPattern {
  Bytes pattern;  // at most kSearchPatternLimit bytes each
  Bytes replacement;
  SearchMode mode = SearchMode::Find;
  std::int32_t step = 0;  // 1 forward, -1 backward, 0 before any search is set up
  // Offsets are held wider than 32 bits so that a document beyond 2 GiB and the offsets one step
  // before its first byte are still told apart.
  std::int64_t position = 0;
  std::int64_t bound = 0;
};

}  // namespace tabulon
