// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/clipboard.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <optional>
#include <string>

#include "document/document.h"
#include "document/history.h"
#include "document/spans.h"
#include "navigation/edit_support.h"
#include "platform/long_work.h"
#include "state/program.h"
#include "text/codepage.h"
#include "text/format.h"
#include "view/base_layout.h"

namespace tabulon {
namespace {

// The selected bytes as the editor counts them for the clipboard: start..end with end > start, within
// the document. Nothing when the selection is empty.
struct Span {
  Offset start;
  Offset count;
};

std::optional<Span> SelectedSpan(const Program& program) {
  const Selection& selection = program.selection;
  const Offset size = program.document.size;
  if (selection.end <= selection.start || size == 0) return std::nullopt;
  // A selection left reaching past the end (a deletion shortened the document) ends at the last byte.
  const Offset end = std::min<Offset>(selection.end, size - 1);
  if (end <= selection.start) return std::nullopt;
  return Span{selection.start, end - selection.start + 1};
}

// Too large for the clipboard: refused before anything changes, with what the limit is.
// `perByte` is what a byte becomes on the clipboard: one byte, or the characters of its digits and blank.
bool RefusedAsTooLarge(Program& program, Offset count, Offset perByte, const char* caption) {
  const Offset most = kClipboardLimit / perByte;
  if (count <= most) return false;
  program.host.MessageBox(text::Format("The selection of %lu bytes is too large for the clipboard:\n"
                                       "at most %lu bytes can be copied.",
                                       {count, most}),
                          caption, kWarningOk);
  return true;
}

// The record (the length, little-endian, then the bytes) read from the document slice by slice under
// the progress box; nothing when the user cancelled or memory was short (then said), and nothing is
// changed then.
std::optional<Bytes> RecordOf(Program& program, const Span& span, const char* caption) {
  Bytes record;
  try {
    record.resize(4 + static_cast<std::size_t>(span.count));
  } catch (const std::bad_alloc&) {
    program.host.MessageBox(text::Format("Not enough memory to copy %lu bytes to the clipboard.", {span.count}),
                            caption, kWarningOk);
    return std::nullopt;
  }
  for (int k = 0; k < 4; ++k) record[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(span.count >> (8 * k));
  LongWork work(program.host, caption, "Copying the selection to the clipboard", span.count);
  for (Offset done = 0; done < span.count;) {
    const Offset slice = std::min<Offset>(span.count - done, kSpanBytes);
    const std::size_t read =
        ReadBytes(program.document, span.start + done, {record.data() + 4 + done, static_cast<std::size_t>(slice)});
    done += read;
    if (!work.Advance(done) || read == 0) return std::nullopt;
  }
  return record;
}

// Puts the record on the clipboard; false, with the clipboard as it was, when it did not get there.
bool PutOnClipboard(Program& program, const Span& span, const char* caption) {
  std::optional<Bytes> record = RecordOf(program, span, caption);
  return record && program.host.SetClipboardData(program.clipboardFormat, *record);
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
  if (RefusedAsTooLarge(program, span->count, 1, "Tabulon Copy")) return;
  PutOnClipboard(program, *span, "Tabulon Copy");
}

void CutCommand(Program& program) {
  const std::optional<Span> span = SelectedSpan(program);
  if (!span) {
    NoDataSelected(program, "Tabulon Cut");
    return;
  }
  if (FixedLengthRefuses(program, LengthChange::Deletion)) return;
  if (RefusedAsTooLarge(program, span->count, 1, "Tabulon Cut")) return;
  // Bytes that did not reach the clipboard are not deleted.
  if (!PutOnClipboard(program, *span, "Tabulon Cut")) return;
  DeleteBytes(program, span->start, span->count);
  ClampSelection(program);
  ClampCursor(program);
}

namespace {

// Puts `count` bytes in where Paste puts them: over a non-empty selection, else at the cursor; under
// FIXED length only over a selection of exactly as many bytes.
void PasteBytes(Program& program, const std::uint8_t* data, Offset count) {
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
  if (chosen) PasteBytes(program, chosen->data(), chosen->size());
}

// The selection for Copy as Hex Text and Copy as Text, or the message when there is none or when its
// text (`perByte` characters a byte) would pass the clipboard's limit.
std::optional<Span> SpanToCopy(Program& program, Offset perByte) {
  const std::optional<Span> span = SelectedSpan(program);
  if (!span) {
    NoDataSelected(program, "Tabulon Copy");
    return std::nullopt;
  }
  if (RefusedAsTooLarge(program, span->count, perByte, "Tabulon Copy")) return std::nullopt;
  return span;
}

// The selected bytes, read through the progress box; nothing when the user cancelled.
std::optional<Bytes> SelectedBytes(Program& program, const Span& span) {
  std::optional<Bytes> record = RecordOf(program, span, "Tabulon Copy");
  if (record) record->erase(record->begin(), record->begin() + 4);
  return record;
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
  const Offset count =
      Offset{(*record)[0]} | Offset{(*record)[1]} << 8 | Offset{(*record)[2]} << 16 | Offset{(*record)[3]} << 24;
  // A length word that claims more bytes than the record holds is not ours to trust.
  if (count > record->size() - 4) {
    NoDataAvailable(program);
    return;
  }
  PasteBytes(program, record->data() + 4, count);
}

void CopyHexTextCommand(Program& program) {
  const std::size_t cellWidth = FormatCell(program.layout(), program.settings.currentBase, 0).size();
  const std::optional<Span> span = SpanToCopy(program, cellWidth + 1);
  if (!span) return;
  const std::optional<Bytes> bytes = SelectedBytes(program, *span);
  if (!bytes) return;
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
  for (std::size_t i = 0; i < bytes->size(); ++i) {
    if (i > 0) text += ' ';
    text += cells[(*bytes)[i]];
  }
  program.host.SetClipboardText(text);
}

void CopyTextCommand(Program& program) {
  const std::optional<Span> span = SpanToCopy(program, 1);
  if (!span) return;
  const std::optional<Bytes> bytes = SelectedBytes(program, *span);
  if (!bytes) return;
  std::string text(bytes->begin(), bytes->end());
  // Control bytes and the bytes code page 1252 leaves undefined become dots, as in the ANSI dump.
  for (char& c : text)
    if (text::Cp1252ToUnicode(static_cast<std::uint8_t>(c)) == U'.') c = '.';
  program.host.SetClipboardText(text);
}

}  // namespace tabulon
