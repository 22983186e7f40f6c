#include "editing/clipboard.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "document/document.h"
#include "document/history.h"
#include "editing/edit_support.h"
#include "navigation/cursor.h"
#include "state/program.h"

namespace tabulon {
namespace {

constexpr MessageBoxStyle kWarningOk{MessageIcon::Warning, MessageButtons::Ok, true};
constexpr const char* kNoDeletion = "File is FIXED length,\nno deletion allowed!";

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
  const std::uint8_t* from = program.document.bytes() + span.start;
  std::copy(from, from + span.count, record.begin() + 4);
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
  if (program.document.insertMode == InsertMode::FixedLength) {
    program.host.Beep(BeepKind::Warning);
    program.host.MessageBox(kNoDeletion, "Tabulon", kWarningOk);
    return;
  }
  if (!AllowUnrecordableChange(program, RecordedSize(span->count, 0))) return;
  // Bytes that did not reach the clipboard are not deleted.
  if (!PutOnClipboard(program, *span)) return;
  DeleteBytes(program, span->start, span->count);
  program.document.modified = true;
  ClampSelection(program);
  ClampCursor(program, true);
}

void PasteCommand(Program& program) {
  Host& host = program.host;
  if (!host.ClipboardHasFormat(program.clipboardFormat)) {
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

  const std::optional<Span> selected = SelectedSpan(program);
  if (program.document.insertMode == InsertMode::FixedLength && (!selected || selected->count != count)) {
    host.Beep(BeepKind::Warning);
    host.MessageBox(kNoDeletion, "Tabulon", kWarningOk);
    return;
  }

  const std::uint32_t replaced = selected ? selected->count : 0;
  if (!AllowUnrecordableChange(program, RecordedSize(count, 0) + RecordedSize(replaced, 0))) return;
  const std::uint8_t* data = record->data() + 4;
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
  }
  program.document.modified = true;
  ClampSelection(program);
  ClampCursor(program, false);
}

}  // namespace tabulon
