// SPDX-License-Identifier: GPL-3.0-or-later
// What the Tools windows look at: the selection when one is marked, else the whole file.
#pragma once

#include <cstdint>
#include <string>

namespace tabulon {

struct Program;

struct ByteRange {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  bool wholeFile = true;
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// The selection as it is shown (its end greater than its start), cut at the document's end; else the
// whole file, as after New.
ByteRange SelectionOrFile(const Program& program);
// "Selection 0x00000010-0x000000FF (240 bytes)" or "Whole file (1024 bytes)".
std::string DescribeRange(const ByteRange& range);

}  // namespace tabulon
