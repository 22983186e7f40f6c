// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/paint.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "document/spans.h"
#include "state/program.h"
#include "text/format.h"
#include "view/base_layout.h"
#include "view/cell_geometry.h"
#include "view/inspector.h"
#include "view/text_metrics.h"

namespace tabulon {
namespace {

// " Diff " and two counts of up to ten digits.
constexpr std::size_t kDiffFieldWidth = 27;

}  // namespace

CellGeometry Geometry(const Program& program) {
  return CellGeometry(program.window.charWidth, program.window.lineHeight);
}

void TextAt(Program& program, DrawingContext& dc, int column, int row, std::string_view text, Color textColor,
            Color background) {
  const Point at = Geometry(program).CellOrigin(column, row);
  dc.Text(at.x, at.y, text, textColor, background);
}

std::uint8_t ShownCharacter(const Program& program, std::uint8_t byte) {
  switch (program.settings.fontNumber) {
    case 1:
      if (byte == 0x00 || byte == 0x20 || byte == 0xFF) return 0xFA;
      break;
    case 2:
      if (byte == 0x00 || byte == 0x20) return 0xB7;
      break;
    default:
      break;
  }
  return byte;
}

void DrawByteCells(Program& program, DrawingContext& dc, std::uint32_t position, int screenRow, int j, bool asCursor) {
  const BaseLayout& layout = program.layout();
  const bool selected = program.selection.Contains(position);
  Color digitText, digitBack, charText, charBack;
  if (asCursor) {
    digitText = charText = kWhite;
    digitBack = charBack = selected ? kMagenta : kRed;
  } else if (selected) {
    digitText = charText = kWhite;
    digitBack = j % 2 == 0 ? kBlack : kBlue;
    charBack = kBlack;
  } else {
    digitText = j % 2 == 0 ? kBlack : kBlue;
    charText = kBlack;
    digitBack = charBack = program.compare.Differs(position) ? kAmber : kWhite;
  }
  // A position past the end (the cursor of an empty document, or a cursor left behind by a deletion)
  // has no byte: its cells are drawn blank so nothing stale stays there.
  std::string cell;
  std::string character;
  if (position < program.document.size) {
    const std::uint8_t byte = ByteAt(program.document, position);
    cell = FormatCell(layout, program.settings.currentBase, byte);
    character = std::string(1, static_cast<char>(ShownCharacter(program, byte)));
  } else {
    cell = layout.blankCell;
    character = " ";
  }
  TextAt(program, dc, DigitColumn(layout, j), screenRow, cell, digitText, digitBack);
  TextAt(program, dc, AsciiColumn(layout, j), screenRow, character, charText, charBack);
}

std::string LineOffsetText(const Program& program, std::int32_t line) {
  const BaseLayout& layout = program.layout();
  const auto start = static_cast<std::uint32_t>(line) * static_cast<std::uint32_t>(layout.bytesPerLine);
  if (program.settings.lineNumbers != 0) return text::Format(kDecimalOffsetFormat, {static_cast<std::uint32_t>(line)});
  if (program.settings.decimalAddresses != 0) return text::Format(kDecimalOffsetFormat, {start});
  return text::Format(layout.offsetFormat, {start});
}

void DrawDumpLine(Program& program, DrawingContext& dc, std::int32_t line, int screenRow, bool blankPastEnd) {
  const BaseLayout& layout = program.layout();
  const std::int32_t bytesPerLine = layout.bytesPerLine;
  if (line >= program.view.lineCount && blankPastEnd) {
    const char* blank = program.settings.decimalAddresses != 0 ? kDecimalBlankOffset : layout.blankOffset;
    TextAt(program, dc, 0, screenRow, blank, kBlack, kWhite);
  } else {
    TextAt(program, dc, 0, screenRow, LineOffsetText(program, line), kBlack, kWhite);
  }
  const std::uint64_t start = static_cast<std::uint64_t>(line) * static_cast<std::uint64_t>(bytesPerLine);
  const std::uint64_t size = program.document.size;
  for (int j = 0; j < bytesPerLine; ++j) {
    const std::uint64_t position = start + static_cast<std::uint64_t>(j);
    if (position < size) {
      DrawByteCells(program, dc, static_cast<std::uint32_t>(position), screenRow, j, false);
    } else if (blankPastEnd) {
      const bool selected = program.selection.Contains(static_cast<std::uint32_t>(position));
      const Color textColor = selected ? kWhite : kBlack;
      const Color background = selected ? kBlack : kWhite;
      TextAt(program, dc, DigitColumn(layout, j), screenRow, layout.blankCell, textColor, background);
      TextAt(program, dc, AsciiColumn(layout, j), screenRow, " ", textColor, background);
    } else {
      break;  // a paint starts from white: nothing to draw after the last byte
    }
  }
}

namespace {

std::string SizeText(const Program& program) {
  // Unsigned: a document may hold 2 GiB and more, which a signed conversion would show as negative.
  const char* sizeFormat =
      program.document.insertMode == InsertMode::FixedLength ? "Size:%-8lu FIXED" : "Size:%-8lu      ";
  return text::Format(sizeFormat, {static_cast<std::uint32_t>(program.document.size)});
}

std::string DiffText(std::size_t run, std::size_t runs) {
  return text::Format(" Diff %lu/%lu", {static_cast<std::uint32_t>(run), static_cast<std::uint32_t>(runs)});
}

}  // namespace

int StatusLineColumns(const Program& program) {
  std::size_t end = 43 + SizeText(program).size();
  if (program.compare.active) end += DiffText(program.compare.runs.size(), program.compare.runs.size()).size();
  return static_cast<int>(end);
}

void DrawStatusLine(Program& program, DrawingContext& dc) {
  const BaseLayout& layout = program.layout();
  const int row = program.view.visibleLines + 5;
  const bool ascii = program.settings.asciiMode != 0;
  const std::uint32_t cursor = program.view.cursorOffset;

  TextAt(program, dc, 0, row, "Cursor:", kBlue, kWhite);
  const std::string offset = program.settings.decimalAddresses != 0 ? text::Format(kDecimalOffsetFormat, {cursor})
                                                                    : text::Format(layout.offsetFormat, {cursor});
  TextAt(program, dc, 7, row, offset, kBlue, kWhite);
  const std::string mode = ascii ? std::string("Mode:ASC ") : text::Format("Mode:%s ", {layout.baseName});
  TextAt(program, dc, 18, row, mode, kBlue, kWhite);
  const std::string digits = text::Format("[%s]", {ascii ? layout.blankCell : program.pending.text});
  TextAt(program, dc, 27, row, digits, kRed, kWhite);
  TextAt(program, dc, 38, row, program.document.modified ? "Mod" : "   ", kRed, kWhite);
  const std::string size = SizeText(program);
  TextAt(program, dc, 43, row, size, kBlue, kWhite);
  if (program.compare.active) {
    // The run at the cursor, in a field wide enough for any count, so that a shorter text covers a
    // longer one drawn before it.
    std::string diff;
    if (const std::optional<std::size_t> run = program.compare.RunAt(cursor))
      diff = DiffText(*run + 1, program.compare.runs.size());
    diff.resize(kDiffFieldWidth, ' ');
    TextAt(program, dc, 43 + static_cast<int>(size.size()), row, diff, kBlue, kWhite);
  }
}

void PaintWindow(Program& program, DrawingContext& dc) {
  program.window.paintOwed = false;
  ReadTextMetrics(program, dc);
  const ViewState& view = program.view;
  const BaseLayout& layout = program.layout();

  // Signed and in 64 bits: no line is drawn when visibleLines is 0 or less.
  const std::int64_t top = view.topLine;
  const std::int64_t end = top + std::min<std::int64_t>(std::int64_t{view.lineCount} - top, view.visibleLines);
  for (std::int64_t line = top; line < end; ++line)
    DrawDumpLine(program, dc, static_cast<std::int32_t>(line), static_cast<int>(line - top), false);

  // Drawn over the plain cell, with the byte's full value (typed digits show in the status line). A
  // cursor left below a window that was made smaller stays undrawn rather than landing on the panel.
  const int cursorScreenRow = view.cursorRow - view.topLine;
  if (cursorScreenRow >= 0 && cursorScreenRow < view.visibleLines) {
    const auto position = static_cast<std::uint32_t>(view.cursorRow) * static_cast<std::uint32_t>(layout.bytesPerLine) +
                          static_cast<std::uint32_t>(view.cursorColumn);
    DrawByteCells(program, dc, position, cursorScreenRow, view.cursorColumn, true);
  }

  const int v = view.visibleLines;
  const CellGeometry geometry = Geometry(program);
  const int bottom = geometry.DumpBottom(v);
  // Past the right edge of the fitted window, so that the horizontal rules run to its edge.
  // With a compare, the status line may reach further, into the width the compare gave the window.
  const int right = geometry.X(std::max(layout.lineWidth, program.compare.active ? StatusLineColumns(program) : 0) + 4);
  // Halfway through the blanks between the offset column and the digits, and the digits and characters.
  const int firstX = geometry.RuleX(layout.offsetWidth + 2.5);
  const int secondX = geometry.RuleX(layout.offsetWidth + layout.digitsWidth + 3 + 2.5);
  const int statusY = geometry.StatusRuleY(v);
  dc.Line(firstX, 0, firstX, bottom);
  dc.Line(secondX, 0, secondX, bottom);
  dc.Line(0, bottom, right, bottom);
  dc.Line(0, statusY, right, statusY);

  DrawStatusLine(program, dc);
  RefreshInspector(program);
  for (const InspectorRow& row : kInspectorRows)
    TextAt(program, dc, row.labelColumn, v + row.row, row.Label(), kBlack, kWhite);
}

}  // namespace tabulon
