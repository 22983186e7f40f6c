// SPDX-License-Identifier: GPL-3.0-or-later
// What the program knows of the file on disk behind the document.
#pragma once

#include <cstdint>

namespace tabulon {

// What stood at a path when the document was loaded from it or saved to it.
struct FileIdentity {
  bool known = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

}  // namespace tabulon
