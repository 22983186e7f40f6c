// SPDX-License-Identifier: GPL-3.0-or-later
// Where the cursor and the window stand, and the selection marks.
#pragma once

#include <cstdint>
#include <optional>

#include "state/document_state.h"

namespace tabulon {

// A selection being made by the user's hands: Shift and the moves from where the cursor stood when
// Shift was first used, or the left button held down since it was pressed on a byte.
struct SelectionGesture {
  std::optional<Offset> anchor;   // Shift: the byte the run of Shift moves began on
  std::optional<Offset> pressed;  // the byte under the left button's press, while it is down
  bool dragging = false;          // the mouse has left the pressed byte since the press
};

// A line of the dump, counted from 0. Signed, so that the window's arithmetic may go below the first
// line before it is clamped; 64 bits hold the lines of any file (a file's size is below 2^63).
using Line = std::int64_t;

struct ViewState {
  Offset cursorOffset = 0;
  std::int32_t cursorColumn = 0;
  Line cursorRow = 0;
  Line topLine = 0;
  Line lineCount = 40;
  std::int32_t visibleLines = 0;
  int thumbScale = 10000;  // the scroll bar's range as the host was last told it
  SelectionGesture gesture;
};

// Both ends included. Cut, Copy and the range dialogs count it empty unless end > start.
struct Selection {
  Offset start = 0;
  Offset end = 0;
  bool NonEmpty() const { return end > start; }
  bool Contains(Offset position) const { return start <= position && position <= end && end != start; }
};

}  // namespace tabulon
