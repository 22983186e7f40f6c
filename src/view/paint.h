// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the main window: dump lines, cursor, selection, separators, status line, inspector labels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "state/view_state.h"
#include "view/cell_geometry.h"

namespace tabulon {

struct Program;

// The cell geometry of the current font's metrics.
CellGeometry Geometry(const Program& program);
// Text at a character cell of the window.
void TextAt(Program& program, DrawingContext& dc, int column, int row, std::string_view text, Color textColor,
            Color background);
// The byte drawn for a byte in the character area (the invisible ones become a dot).
std::uint8_t ShownCharacter(const Program& program, std::uint8_t byte);
// The digit cell and the character of the byte at position, byte j of its line, on a window row.
void DrawByteCells(Program& program, DrawingContext& dc, Offset position, int screenRow, int j, bool asCursor);
void DrawStatusLine(Program& program, DrawingContext& dc);
// The columns the status line's texts reach to in their full form, with the compare's " Diff k/N" at
// its widest.
int StatusLineColumns(const Program& program);
// One text of the status line at its column.
struct StatusText {
  int column;
  std::string text;
  Color color;
  friend bool operator==(const StatusText&, const StatusText&) = default;
};
// What the status line shows.
struct StatusFields {
  std::string offset;  // the cursor's offset
  std::string mode;    // the base's name or ASC, and a blank
  std::string digits;  // the digits typed so far in brackets
  bool modified = false;
  bool fixedLength = false;
  Offset size = 0;
  bool wideOffset = false;  // the document is past 4 GiB: the fields after a wide offset move right
};
StatusFields StatusFieldsOf(const Program& program);
// The status line in the first form whose visible text ends by column `room`: the fields at their own
// columns (as ever below 4 GiB); else closed up with one blank between them; else with the size short
// ("8.0 GiB"); else without the labels "Cursor:", "Mode:" and "Size:".
std::vector<StatusText> LayStatusLine(const StatusFields& fields, int room);
// The status line of the program's window.
std::vector<StatusText> StatusLineTexts(const Program& program);
// A number as an offset text: its format's, padded with zeros to `digits` (0: as the format writes it).
std::string PaddedOffset(const char* format, Offset value, int digits);
// The offset column's text for a file line: its line number, decimal offset or offset in the base.
std::string LineOffsetText(const Program& program, Line line);
// The cursor's offset as the status line writes it.
std::string CursorOffsetText(const Program& program, Offset offset);
// One file line on a window row: the offset and every byte of the line. With blankPastEnd, a line past
// the last one gets a blank offset and positions past the end get blank cells, so that a redraw without
// erasing leaves nothing stale; without it, nothing is drawn after the last byte.
void DrawDumpLine(Program& program, DrawingContext& dc, Line line, int screenRow, bool blankPastEnd);
void PaintWindow(Program& program, DrawingContext& dc);

}  // namespace tabulon
