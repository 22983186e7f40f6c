// SPDX-License-Identifier: GPL-3.0-or-later
// Where the cursor and the window stand, and the selection marks.
#pragma once

#include <cstdint>
#include <optional>

namespace tabulon {

// A selection being made by the user's hands: Shift and the moves from where the cursor stood when
// Shift was first used, or the left button held down since it was pressed on a byte.
struct SelectionGesture {
  std::optional<std::uint32_t> anchor;   // Shift: the byte the run of Shift moves began on
  std::optional<std::uint32_t> pressed;  // the byte under the left button's press, while it is down
  bool dragging = false;                 // the mouse has left the pressed byte since the press
};

struct ViewState {
  std::uint32_t cursorOffset = 0;
  std::int32_t cursorColumn = 0;
  std::int32_t cursorRow = 0;
  std::int32_t topLine = 0;
  std::int32_t lineCount = 40;
  std::int32_t visibleLines = 0;
  SelectionGesture gesture;
};

// Both ends included. Cut, Copy and the range dialogs count it empty unless end > start.
struct Selection {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  bool NonEmpty() const { return end > start; }
  bool Contains(std::uint32_t position) const { return start <= position && position <= end && end != start; }
};

}  // namespace tabulon
