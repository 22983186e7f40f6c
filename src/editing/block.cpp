// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/block.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "document/document.h"
#include "document/history.h"
#include "document/spans.h"
#include "navigation/cursor.h"
#include "navigation/edit_support.h"
#include "navigation/range_entry.h"
#include "platform/long_work.h"
#include "resources/dialog_ids.h"
#include "resources/dialogs.h"
#include "state/program.h"
#include "text/codepage.h"
#include "text/format.h"
#include "values/byte_patterns.h"
#include "view/base_layout.h"
#include "view/inspector.h"

namespace tabulon {
namespace {

class BlockFillProcedure : public RangeDialogProcedure {
 public:
  explicit BlockFillProcedure(Program& program)
      : RangeDialogProcedure(
            program, program.blockFill,
            RangeDialogKind{true, false, true, ids::range::kOffset, "Block Fill range exceeds\nthe size of the file.",
                            "Block Fill Count is negative or was\nspecified as an offset less than "
                            "the\nstarting offset.",
                            "Tabulon Block Fill"}) {}

  // The pattern built by the last accepted OK.
  Bytes pattern;

 private:
  void OnOpen(DialogHandle& dialog) override {
    dialog.SetText(ids::block_fill::kText, text::Cp1252ToUtf8(program_.fill.text));
    CheckRadioOf(dialog, ids::format::kFirst, kPatternFormatCount, program_.fill.format);
    dialog.SetText(ids::format::kDigits, program_.layout().baseName);
  }

  bool Accept(DialogHandle& dialog) override {
    FillOptions& fill = program_.fill;
    std::string typed = text::Utf8ToCp1252(dialog.GetText(ids::block_fill::kText));
    fill.format = CheckedRadioOf(dialog, ids::format::kFirst, kPatternFormatCount, fill.format);

    if (fill.format == kFormatDigits) {
      pattern = DigitTextToBytes(typed, DigitGroupsOf(program_.layout()));  // rewrites the text: no blanks, whole bytes
    } else if (fill.format == kFormatText) {
      pattern.assign(typed.begin(), typed.end());
    } else {
      pattern = ValueTextToBytes(typed, ValueFormatOf(fill.format), ValueByteOrder(program_));
    }
    fill.text = typed;

    // A pattern of no bytes would fill nothing however often it is repeated.
    if (pattern.empty()) {
      fields_.Read(dialog);
      program_.host.MessageBox("Block Fill text is empty.", "Tabulon Block Fill", kWarningOk);
      return false;
    }
    return fields_.Accept(dialog, static_cast<std::uint32_t>(pattern.size()));
  }
};

class BlockDeleteProcedure : public RangeDialogProcedure {
 public:
  explicit BlockDeleteProcedure(Program& program)
      : RangeDialogProcedure(program, program.blockDelete,
                             RangeDialogKind{false, false, true, ids::range::kOffset,
                                             "Block Delete range exceeds\nthe size of the file.",
                                             "Block Delete Count is negative or was\nspecified as an offset less "
                                             "than the\nstarting offset.",
                                             "Tabulon Block Delete"}) {}
};

}  // namespace

void BlockFillCommand(Program& program) {
  BlockFillProcedure procedure(program);
  if (RunRangeDialog(program, resources::BlockFillDialog(), procedure)) {
    const auto length = static_cast<std::uint32_t>(procedure.pattern.size());
    // A fill costs its pattern, whatever its length, and so does its undo: nothing to ask.
    if (!FillPattern(program, procedure.pattern.data(), length, program.blockFill.offset, program.blockFill.count)) {
      program.host.Beep(BeepKind::Warning);
      program.host.MessageBox("Not enough memory available!", "Tabulon Block Fill",
                              {MessageIcon::Warning, MessageButtons::Ok, true});
    }
  }
  Reposition(program, Move::To, program.view.cursorOffset);
}

void BlockDeleteCommand(Program& program) {
  if (FixedLengthRefuses(program, LengthChange::Deletion)) return;
  BlockDeleteProcedure procedure(program);
  // The deleted bytes stay in the pieces the history keeps: any length can be undone.
  if (RunRangeDialog(program, resources::BlockDeleteDialog(), procedure))
    DeleteBytes(program, program.blockDelete.offset, program.blockDelete.count);
  ClampSelection(program);
  ClampCursor(program);
}

std::optional<Checksums> ComputeChecksums(const Program& program, Offset start, Offset end,
                                          const ProgressHook& progress) {
  Checksums sums;
  if (end < start) return sums;
  const Document& document = program.document;
  // Every sum is a sum of bytes, each shifted by its place in its word: the bytes are summed in four
  // lanes by their place from start, and the lanes make the three sums at the end.
  const Offset count = end - start + 1;  // the bytes of the 8-bit sum
  std::uint64_t lanes[4] = {};
  Offset done = 0;
  const bool whole = ForEachSpan(document, start, count, [&](std::span<const std::uint8_t> span) {
    const std::uint8_t* p = span.data();
    const std::size_t length = span.size();
    std::size_t i = 0;
    for (; i < length && (done + i) % 4 != 0; ++i) lanes[(done + i) % 4] += p[i];
    std::uint64_t a = 0, b = 0, c = 0, d = 0;
    for (; i + 4 <= length; i += 4) {
      a += p[i];
      b += p[i + 1];
      c += p[i + 2];
      d += p[i + 3];
    }
    lanes[0] += a;
    lanes[1] += b;
    lanes[2] += c;
    lanes[3] += d;
    for (; i < length; ++i) lanes[(done + i) % 4] += p[i];
    done += length;
    return !progress || progress(done);
  });
  if (!whole) return std::nullopt;
  std::uint64_t sum32 = lanes[0] + (lanes[1] << 8) + (lanes[2] << 16) + (lanes[3] << 24);
  std::uint64_t sum16 = lanes[0] + lanes[2] + ((lanes[1] + lanes[3]) << 8);
  // The last words take up to three bytes after the selection; those past the document's end add 0.
  const Offset words32 = (count + 3) / 4 * 4;
  const Offset words16 = (count + 1) / 2 * 2;
  for (Offset k = count; k < words32 && start + k < document.size; ++k) {
    const std::uint64_t byte = ByteAt(document, start + k);
    sum32 += byte << (8 * (k % 4));
    if (k < words16) sum16 += byte << (8 * (k % 2));
  }
  sums.sum32 = static_cast<std::uint32_t>(sum32);
  sums.sum16 = static_cast<std::uint16_t>(sum16);
  sums.sum8 = static_cast<std::uint8_t>(lanes[0] + lanes[1] + lanes[2] + lanes[3]);
  return sums;
}

Checksums ComputeChecksums(const Program& program, Offset start, Offset end) {
  return *ComputeChecksums(program, start, end, {});
}

void ChecksumCommand(Program& program) {
  const Selection& selection = program.selection;
  const Offset size = program.document.size;
  // The bytes read: the selection, cut at the document's end.
  const Offset total = selection.end < selection.start || selection.start >= size
                           ? 0
                           : std::min<Offset>(selection.end, size - 1) - selection.start + 1;
  std::optional<Checksums> sums;
  {
    LongWork work(program.host, "Tabulon Checksum", "Calculating the checksums of the selection", total);
    sums = ComputeChecksums(program, selection.start, selection.end, work.Hook());
  }
  // Cancelled: nothing to tell, nothing changed.
  if (!sums) return;
  const std::string message = text::Format("32 bit Checksum = %lu\n16 bit Checksum = %u\n 8 bit Checksum = %u\n",
                                           {sums->sum32, std::uint32_t{sums->sum16}, std::uint32_t{sums->sum8}});
  program.host.MessageBox(message, "Tabulon Checksum", MessageBoxStyle{MessageIcon::None, MessageButtons::Ok, true});
}

void BooleanNotCommand(Program& program) {
  const Selection& selection = program.selection;
  Document& document = program.document;
  if (selection.start > selection.end || selection.start >= document.size) return;
  // A selection left reaching past the end (a deletion shortened the document) inverts what is there.
  const Offset last = std::min<Offset>(selection.end, document.size - 1);
  InvertBytes(program, selection.start, last - selection.start + 1);
  RepaintWindow(program);
}

}  // namespace tabulon
