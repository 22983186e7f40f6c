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

namespace {

// DrawByteCells with the layout worked out once by the caller, which draws a line of them.
void DrawCells(Program& program, const BaseLayout& layout, DrawingContext& dc, Offset position, int screenRow, int j,
               bool asCursor) {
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

}  // namespace

void DrawByteCells(Program& program, DrawingContext& dc, Offset position, int screenRow, int j, bool asCursor) {
  DrawCells(program, program.layout(), dc, position, screenRow, j, asCursor);
}

std::string LineOffsetText(const Program& program, Line line) {
  const BaseLayout layout = program.layout();
  const Offset start = static_cast<Offset>(line) * static_cast<Offset>(layout.bytesPerLine);
  if (program.settings.lineNumbers != 0)
    return PaddedOffset(kDecimalOffsetFormat, static_cast<Offset>(line), layout.columnDigits);
  if (program.settings.decimalAddresses != 0) return PaddedOffset(kDecimalOffsetFormat, start, layout.columnDigits);
  return PaddedOffset(layout.offsetFormat, start, layout.columnDigits);
}

std::string CursorOffsetText(const Program& program, Offset offset) {
  const BaseLayout layout = program.layout();
  const char* format = program.settings.decimalAddresses != 0 ? kDecimalOffsetFormat : layout.offsetFormat;
  return PaddedOffset(format, offset, layout.cursorDigits);
}

void DrawDumpLine(Program& program, DrawingContext& dc, Line line, int screenRow, bool blankPastEnd) {
  const BaseLayout layout = program.layout();
  const std::int32_t bytesPerLine = layout.bytesPerLine;
  if (line >= program.view.lineCount && blankPastEnd) {
    std::string blank = program.settings.decimalAddresses != 0 ? kDecimalBlankOffset : layout.blankOffset;
    if (layout.columnDigits > 0) blank.assign(static_cast<std::size_t>(layout.columnDigits), ' ');
    TextAt(program, dc, 0, screenRow, blank, kBlack, kWhite);
  } else {
    TextAt(program, dc, 0, screenRow, LineOffsetText(program, line), kBlack, kWhite);
  }
  const Offset start = static_cast<Offset>(line) * static_cast<Offset>(bytesPerLine);
  const Offset size = program.document.size;
  for (int j = 0; j < bytesPerLine; ++j) {
    const Offset position = start + static_cast<Offset>(j);
    if (position < size) {
      DrawCells(program, layout, dc, position, screenRow, j, false);
    } else if (blankPastEnd) {
      const bool selected = program.selection.Contains(position);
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

const char* FixedTail(bool fixedLength) {
  return fixedLength ? " FIXED" : "      ";
}

std::string SizeText(Offset size, bool fixedLength) {
  // Unsigned: a document may hold 2 GiB and more, which a signed conversion would show as negative.
  return text::Format("Size:%-8lu", {size}) + FixedTail(fixedLength);
}

// The size in the largest binary unit it reaches, one decimal truncated ("8.0 GiB"): it never claims
// more bytes than there are.
std::string ShortSize(Offset size) {
  static constexpr const char* kUnits[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  int unit = 0;
  while (unit < 6 && size >> (10 * (unit + 1)) != 0) ++unit;
  if (unit == 0) return text::Format("%lu bytes", {size});
  const Offset whole = size >> (10 * unit);
  const Offset tenths = ((size >> (10 * unit - 10)) & 1023) * 10 / 1024;
  return text::Format("%lu.%lu ", {whole, tenths}) + kUnits[unit];
}

std::string DiffText(std::size_t run, std::size_t runs) {
  return text::Format(" Diff %lu/%lu", {static_cast<std::uint32_t>(run), static_cast<std::uint32_t>(runs)});
}

// Where the fields after the cursor's offset start: a wide offset pushes them right, so that two
// blanks stay between them.
int FieldShift(const StatusFields& fields) {
  if (!fields.wideOffset) return 0;
  return std::max(0, 7 + static_cast<int>(fields.offset.size()) + 2 - 18);
}

// The last column the window shows whole: the fitted window's line width at least, more when the user
// made the window wider.
int StatusRoom(const Program& program) {
  int room = program.layout().lineWidth;
  const int charWidth = program.window.charWidth;
  if (charWidth > 0) {
    const int columns = (program.host.ClientSize().width - program.host.VerticalScrollBarWidth()) / charWidth - 1;
    room = std::max(room, columns);
  }
  return room;
}

// The texts of one form of the status line and the column its last visible character ends at.
std::vector<StatusText> StatusForm(const StatusFields& fields, int form, int& end) {
  std::vector<StatusText> texts;
  auto place = [&](int column, std::string text, Color color) {
    const std::size_t visible = text.find_last_not_of(' ');
    if (visible != std::string::npos) end = std::max(end, column + static_cast<int>(visible) + 1);
    texts.push_back({column, std::move(text), color});
  };
  end = 0;
  const bool labels = form < 3;
  const std::string mode = (labels ? "Mode:" : "") + fields.mode;
  const std::string size = form < 2 ? SizeText(fields.size, fields.fixedLength)
                                    : (labels ? "Size:" : "") + ShortSize(fields.size) + FixedTail(fields.fixedLength);
  const std::string modified = fields.modified ? "Mod" : "   ";
  if (form == 0) {
    const int shift = FieldShift(fields);
    place(0, "Cursor:", kBlue);
    place(7, fields.offset, kBlue);
    place(18 + shift, mode, kBlue);
    place(27 + shift, fields.digits, kRed);
    place(38 + shift, modified, kRed);
    place(43 + shift, size, kBlue);
    return texts;
  }
  // Closed up: one blank between the fields (the mode's text ends in its own).
  int column = 0;
  if (labels) {
    place(0, "Cursor:", kBlue);
    column = 7;
  }
  place(column, fields.offset, kBlue);
  column += static_cast<int>(fields.offset.size()) + 1;
  place(column, mode, kBlue);
  column += static_cast<int>(mode.size());
  place(column, fields.digits, kRed);
  column += static_cast<int>(fields.digits.size()) + 1;
  place(column, modified, kRed);
  column += static_cast<int>(modified.size()) + 1;
  place(column, size, kBlue);
  return texts;
}

}  // namespace

std::string PaddedOffset(const char* format, Offset value, int digits) {
  std::string text = text::Format(format, {value});
  if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
  return text;
}

StatusFields StatusFieldsOf(const Program& program) {
  const BaseLayout layout = program.layout();
  const bool ascii = program.settings.asciiMode != 0;
  return {CursorOffsetText(program, program.view.cursorOffset),
          ascii ? std::string("ASC ") : text::Format("%s ", {layout.baseName}),
          text::Format("[%s]", {ascii ? layout.blankCell : program.pending.text}),
          program.document.modified,
          program.document.insertMode == InsertMode::FixedLength,
          program.document.size,
          layout.cursorDigits > 0};
}

std::vector<StatusText> LayStatusLine(const StatusFields& fields, int room) {
  std::vector<StatusText> texts;
  int end = 0;
  for (int form = 0; form < 4; ++form) {
    texts = StatusForm(fields, form, end);
    if (end <= room) break;
  }
  return texts;
}

std::vector<StatusText> StatusLineTexts(const Program& program) {
  return LayStatusLine(StatusFieldsOf(program), StatusRoom(program));
}

int StatusLineColumns(const Program& program) {
  const StatusFields fields = StatusFieldsOf(program);
  std::size_t end =
      static_cast<std::size_t>(43 + FieldShift(fields)) + SizeText(fields.size, fields.fixedLength).size();
  if (program.compare.active) end += DiffText(program.compare.runs.size(), program.compare.runs.size()).size();
  return static_cast<int>(end);
}

void DrawStatusLine(Program& program, DrawingContext& dc) {
  const int row = program.view.visibleLines + 5;
  const std::vector<StatusText> texts = StatusLineTexts(program);
  for (const StatusText& t : texts) TextAt(program, dc, t.column, row, t.text, t.color, kWhite);
  if (program.compare.active) {
    // The run at the cursor, in a field wide enough for any count, so that a shorter text covers a
    // longer one drawn before it.
    std::string diff;
    if (const std::optional<std::size_t> run = program.compare.RunAt(program.view.cursorOffset))
      diff = DiffText(*run + 1, program.compare.runs.size());
    diff.resize(kDiffFieldWidth, ' ');
    const StatusText& size = texts.back();
    TextAt(program, dc, size.column + static_cast<int>(size.text.size()), row, diff, kBlue, kWhite);
  }
}

void PaintWindow(Program& program, DrawingContext& dc) {
  program.window.paintOwed = false;
  ReadTextMetrics(program, dc);
  const ViewState& view = program.view;
  const BaseLayout layout = program.layout();

  // Signed: no line is drawn when visibleLines is 0 or less.
  const Line top = view.topLine;
  const Line end = top + std::min<Line>(view.lineCount - top, view.visibleLines);
  for (Line line = top; line < end; ++line) DrawDumpLine(program, dc, line, static_cast<int>(line - top), false);

  // Drawn over the plain cell, with the byte's full value (typed digits show in the status line). A
  // cursor left below a window that was made smaller stays undrawn rather than landing on the panel.
  const Line cursorScreenRow = view.cursorRow - view.topLine;
  if (cursorScreenRow >= 0 && cursorScreenRow < view.visibleLines) {
    const Offset position = static_cast<Offset>(view.cursorRow) * static_cast<Offset>(layout.bytesPerLine) +
                            static_cast<Offset>(view.cursorColumn);
    DrawByteCells(program, dc, position, static_cast<int>(cursorScreenRow), view.cursorColumn, true);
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
