// Where the cursor and the window stand, and the selection marks.
#pragma once

#include <cstdint>

namespace tabulon {

struct ViewState {
  std::uint32_t cursorOffset = 0;
  std::int32_t cursorColumn = 0;
  std::int32_t cursorRow = 0;
  std::int32_t topLine = 0;
  std::int32_t lineCount = 40;
  std::int32_t visibleLines = 0;
};

// Both ends included. Cut, Copy and the range dialogs count it empty unless end > start.
struct Selection {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  bool NonEmpty() const { return end > start; }
  bool Contains(std::uint32_t position) const { return start <= position && position <= end && end != start; }
};

}  // namespace tabulon
