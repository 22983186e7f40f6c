// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/clipboard.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "document/document.h"
#include "document/history.h"
#include "document/spans.h"
#include "navigation/edit_support.h"
#include "state/program.h"
#include "text/codepage.h"
#include "text/format.h"
#include "view/base_layout.h"

namespace tabulon {
namespace {

// The selected bytes as the editor counts them for the clipboard: start..end with end > start, within
// the document. Nothing when the selection is empty.
struct Span {
  std::uint32_t start;
  std::uint32_t count;
};

std::optional<Span> SelectedSpan(const Program& program) {
  const Selection& selection = program.selection;
  const std::uint32_t size = program.document.size;
  if (selection.end <= selection.start || size == 0) return std::nullopt;
  // A selection left reaching past the end (a deletion shortened the document) ends at the last byte.
  const std::uint32_t end = std::min(selection.end, size - 1);
  if (end <= selection.start) return std::nullopt;
  return Span{selection.start, end - selection.start + 1};
}

// Puts the record (the length, little-endian, then the bytes) on the clipboard.
bool PutOnClipboard(Program& program, const Span& span) {
  Bytes record(4 + static_cast<std::size_t>(span.count));
  for (int k = 0; k < 4; ++k) record[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(span.count >> (8 * k));
  ReadBytes(program.document, span.start, {record.data() + 4, static_cast<std::size_t>(span.count)});
  return program.host.SetClipboardData(program.clipboardFormat, record);
}

void NoDataSelected(Program& program, const char* caption) {
  program.host.MessageBox("No Data Selected", caption, kWarningOk);
}

void NoDataAvailable(Program& program) {
  program.host.MessageBox("No Data Available in Clipboard", "Tabulon Paste", kWarningOk);
}

}  // namespace

void CopyCommand(Program& program) {
  const std::optional<Span> span = SelectedSpan(program);
  if (!span) {
    NoDataSelected(program, "Tabulon Copy");
    return;
  }
  PutOnClipboard(program, *span);
}

void CutCommand(Program& program) {
  const std::optional<Span> span = SelectedSpan(program);
  if (!span) {
    NoDataSelected(program, "Tabulon Cut");
    return;
  }
  if (FixedLengthRefuses(program, LengthChange::Deletion)) return;
  // Bytes that did not reach the clipboard are not deleted.
  if (!PutOnClipboard(program, *span)) return;
  DeleteBytes(program, span->start, span->count);
  ClampSelection(program);
  ClampCursor(program);
}

namespace {

// Puts `count` bytes in where Paste puts them: over a non-empty selection, else at the cursor; under
// FIXED length only over a selection of exactly as many bytes.
void PasteBytes(Program& program, const std::uint8_t* data, std::uint32_t count) {
  const std::optional<Span> selected = SelectedSpan(program);
  // Only as many bytes as are selected keep the length.
  if (!(selected && selected->count == count) && FixedLengthRefuses(program, LengthChange::Deletion)) return;

  // The pasted bytes are what the step keeps: the bytes they replace stay in the pieces before it.
  if (!AllowUnrecordableChange(program, RecordedSize(0, count))) return;
  if (selected && selected->count == count) {
    // As many bytes as are selected: they replace the selection in place and the block need not grow.
    WriteBytes(program, selected->start, {data, count});
  } else if (selected) {
    // Inserting behind the selection before deleting it leaves the document whole when the block
    // cannot grow; the result is the same as replacing the selection.
    if (!InsertBytes(program, selected->start + selected->count, count, data)) return;
    DeleteBytes(program, selected->start, selected->count);
  } else {
    if (!InsertBytes(program, program.view.cursorOffset, count, data)) return;
    // Nothing to put in inserts nothing, yet the paste marks the document changed as every paste does.
    if (count == 0) program.document.modified = true;
  }
  ClampSelection(program);
  // A shorter paste over the selection leaves the window as a deletion does.
  ClampCursor(program);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The bytes a text of digits of the current base stands for, as Copy as Hex Text writes them: groups
// between blanks, a group of at most one byte's digits being one byte ("a" is 0a, "65" in decimal is
// 65), a longer one a run of whole bytes ("4142"). Nothing when the text reads otherwise.
std::optional<Bytes> DigitsOf(const Program& program, const std::string& text) {
  const BaseLayout& layout = program.layout();
  const std::size_t perByte = static_cast<std::size_t>(layout.digitsPerByte);
  const unsigned radix = program.settings.currentBase == kHex      ? 16
                         : program.settings.currentBase == kOctal  ? 8
                         : program.settings.currentBase == kBinary ? 2
                                                                   : 10;
  Bytes bytes;
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsBlank(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    const std::size_t length = end - i;
    if (length > perByte && length % perByte != 0) return std::nullopt;
    const std::size_t step = std::min(length, perByte);
    for (std::size_t at = i; at < end; at += step) {
      unsigned value = 0;
      for (std::size_t k = at; k < at + step; ++k) {
        const char c = static_cast<char>(text[k] | 0x20);  // hex digits in either case
        const unsigned digit = c >= '0' && c <= '9'   ? static_cast<unsigned>(c - '0')
                               : c >= 'a' && c <= 'f' ? static_cast<unsigned>(c - 'a' + 10)
                                                      : 99;
        if (digit >= radix) return std::nullopt;
        value = value * radix + digit;
      }
      if (value > 255) return std::nullopt;
      bytes.push_back(static_cast<std::uint8_t>(value));
    }
    i = end;
  }
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

std::string ByteCount(std::size_t count) {
  return text::Format(count == 1 ? "%lu byte" : "%lu bytes", {static_cast<std::uint32_t>(count)});
}

// Text another program left on the clipboard: the user says how it is to become bytes.
void PasteText(Program& program, const std::string& text) {
  const std::optional<Bytes> digits = DigitsOf(program, text);
  const Bytes characters(text.begin(), text.end());
  const std::string intro = "The clipboard holds text from another program.\n";
  const std::string asText = "its characters as " + ByteCount(characters.size()) + " of code page 1252";
  const Bytes* chosen = nullptr;
  if (digits) {
    static constexpr const char* kBaseNames[] = {"hex", "octal", "binary", "decimal"};
    const std::string base = kBaseNames[program.settings.currentBase & 3];
    const int answer =
        program.host.MessageBox(intro + "Yes: paste its " + base + " digits as " + ByteCount(digits->size()) +
                                    ".\nNo: paste " + asText + ".\nCancel: paste nothing.",
                                "Tabulon Paste", {MessageIcon::Question, MessageButtons::YesNoCancel, true});
    if (answer == kAnswerYes) chosen = &*digits;
    if (answer == kAnswerNo) chosen = &characters;
  } else {
    const int answer = program.host.MessageBox(intro + "Paste " + asText + "?", "Tabulon Paste",
                                               {MessageIcon::Question, MessageButtons::YesNo, true});
    if (answer == kAnswerYes) chosen = &characters;
  }
  if (chosen) PasteBytes(program, chosen->data(), static_cast<std::uint32_t>(chosen->size()));
}

// The selection for Copy as Hex Text and Copy as Text, or the message when there is none.
std::optional<Span> SpanToCopy(Program& program) {
  const std::optional<Span> span = SelectedSpan(program);
  if (!span) NoDataSelected(program, "Tabulon Copy");
  return span;
}

}  // namespace

void PasteCommand(Program& program) {
  Host& host = program.host;
  if (!host.ClipboardHasFormat(program.clipboardFormat)) {
    // Not from a Tabulon: plain text from another program, if there is any.
    const std::optional<std::string> text = host.GetClipboardText();
    if (text && !text->empty()) {
      PasteText(program, *text);
      return;
    }
    NoDataAvailable(program);
    return;
  }
  const std::optional<Bytes> record = host.GetClipboardData(program.clipboardFormat);
  if (!record || record->size() < 4) {
    NoDataAvailable(program);
    return;
  }
  const std::uint32_t count = static_cast<std::uint32_t>((*record)[0]) | static_cast<std::uint32_t>((*record)[1]) << 8 |
                              static_cast<std::uint32_t>((*record)[2]) << 16 |
                              static_cast<std::uint32_t>((*record)[3]) << 24;
  // A length word that claims more bytes than the record holds is not ours to trust.
  if (count > record->size() - 4) {
    NoDataAvailable(program);
    return;
  }
  PasteBytes(program, record->data() + 4, count);
}

void CopyHexTextCommand(Program& program) {
  const std::optional<Span> span = SpanToCopy(program);
  if (!span) return;
  // Each byte's digits as the dump shows them, without the blanks that align a cell.
  std::array<std::string, 256> cells;
  for (int b = 0; b < 256; ++b) {
    std::string cell = FormatCell(program.layout(), program.settings.currentBase, static_cast<std::uint8_t>(b));
    cell.erase(0, cell.find_first_not_of(' '));
    cell.erase(cell.find_last_not_of(' ') + 1);
    cells[static_cast<std::size_t>(b)] = std::move(cell);
  }
  std::string text;
  text.reserve(static_cast<std::size_t>(span->count) * (cells[0].size() + 1));
  Bytes bytes(span->count);
  ReadBytes(program.document, span->start, bytes);
  for (std::uint32_t i = 0; i < span->count; ++i) {
    if (i > 0) text += ' ';
    text += cells[bytes[i]];
  }
  program.host.SetClipboardText(text);
}

void CopyTextCommand(Program& program) {
  const std::optional<Span> span = SpanToCopy(program);
  if (!span) return;
  std::string text(span->count, '\0');
  ReadBytes(program.document, span->start,
            {reinterpret_cast<std::uint8_t*>(text.data()), static_cast<std::size_t>(span->count)});
  // Control bytes and the bytes code page 1252 leaves undefined become dots, as in the ANSI dump.
  for (char& c : text)
    if (text::Cp1252ToUnicode(static_cast<std::uint8_t>(c)) == U'.') c = '.';
  program.host.SetClipboardText(text);
}

}  // namespace tabulon
