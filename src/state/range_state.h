// SPDX-License-Identifier: GPL-3.0-or-later
// What each range dialog remembers between uses: its offset, its count and their radix buttons.
#pragma once

#include <cstdint>

#include "state/document_state.h"

namespace tabulon {

// How an offset or a count is typed: in the radix of the current base or in decimal.
enum class EntryRadix { BaseRadix, Decimal };

// Typed offsets and counts wrap as the document's own numbers do: at 32 bits while every offset and
// count of the document fits them (as they always did), at 64 bits for a document of 4 GiB and more.
inline bool NarrowEntry(Offset documentSize) {
  return documentSize < (Offset{1} << 32);
}
inline Offset WrapEntry(Offset value, bool narrow) {
  return narrow ? static_cast<std::uint32_t>(value) : value;
}
// The number read as signed: a count typed as negative is no count.
inline std::int64_t SignedEntry(Offset value, bool narrow) {
  return narrow ? std::int64_t{static_cast<std::int32_t>(static_cast<std::uint32_t>(value))}
                : static_cast<std::int64_t>(value);
}

struct RangeEntry {
  Offset offset = 0;
  Offset count = 1;
  EntryRadix offsetChoice = EntryRadix::BaseRadix;
  EntryRadix countChoice = EntryRadix::Decimal;
  bool entireFile = false;
};

}  // namespace tabulon
