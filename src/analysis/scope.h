// SPDX-License-Identifier: GPL-3.0-or-later
// What the Tools windows look at: the selection when one is marked, else the whole file.
#pragma once

#include <cstdint>
#include <string>

namespace tabulon {

struct Program;

struct ScopeRange {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  bool wholeFile = true;
  friend bool operator==(const ScopeRange&, const ScopeRange&) = default;
};

// The selection as it is shown (its end greater than its start), cut at the document's end; else the
// whole file, as after New.
ScopeRange SelectionOrFile(const Program& program);
// "Selection 0x00000010-0x000000FF (240 bytes)" or "Whole file (1024 bytes)".
std::string DescribeRange(const ScopeRange& range);

}  // namespace tabulon
