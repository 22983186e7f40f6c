// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/scope.h"

#include <algorithm>

#include "state/program.h"
#include "text/format.h"

namespace tabulon {

ScopeRange SelectionOrFile(const Program& program) {
  const std::uint64_t size = program.document.size;
  const Selection& s = program.selection;
  if (!s.NonEmpty() || s.start >= size) return {0, size, true};
  const std::uint64_t last = std::min<std::uint64_t>(s.end, size - 1);
  return {s.start, last - s.start + 1, false};
}

std::string DescribeRange(const ScopeRange& range) {
  // Offsets: all their 64 bits, so that a range past 4 GiB is told as it is.
  const Offset length = range.length;
  const char* unit = length == 1 ? "byte" : "bytes";
  if (range.wholeFile) return text::Format("Whole file (%lu %s)", {length, unit});
  const Offset first = range.offset;
  const Offset last = range.offset + range.length - 1;
  return text::Format("Selection 0x%08lX-0x%08lX (%lu %s)", {first, last, length, unit});
}

}  // namespace tabulon
