// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/range_entry.h"

#include <algorithm>
#include <utility>

#include "resources/dialog_ids.h"
#include "state/program.h"
#include "text/format.h"

namespace tabulon {

namespace {

using namespace ids::range;
constexpr int kCountField = kCount;

// The radix buttons of a row: the base's radix first, then Decimal.
void CheckRadix(DialogHandle& dialog, int radixButton, EntryRadix radix) {
  CheckRadioOf(dialog, radixButton, 2, radix);
}
EntryRadix CheckedRadix(const DialogHandle& dialog, int radixButton, EntryRadix fallback) {
  return CheckedRadioOf(dialog, radixButton, 2, fallback);
}

}  // namespace

std::string ShowRangeNumber(const Program& program, Offset value, bool radix) {
  return text::Format(radix ? program.layout().entryFormat : "%lu", {value});
}

void ReadRangeNumber(const Program& program, std::string_view text, bool radix, Offset& value) {
  text::Radix r = radix ? text::RadixOfFormat(program.layout().entryFormat) : text::Radix::Decimal;
  if (auto read = text::ScanInteger64(text, r)) value = WrapEntry(*read, NarrowEntry(program.document.size));
}

RangeFields::RangeFields(Program& program, RangeEntry& entry, RangeDialogKind kind)
    : program_(program), entry_(entry), kind_(std::move(kind)) {}

void RangeFields::EnableFields(DialogHandle& dialog, bool enabled) const {
  for (int id : {kOffsetLabel, kind_.offsetFieldId, kCountLabel, kCountField, kOffsetRadix, kOffsetDecimal, kCountRadix,
                 kCountDecimal})
    dialog.Enable(id, enabled);
}

void RangeFields::Open(DialogHandle& dialog) {
  const Selection& selection = program_.selection;
  if (kind_.fromSelection && selection.end > selection.start) {
    entry_.offset = selection.start;
    entry_.count = selection.end - selection.start + 1;
  } else {
    entry_.offset = program_.view.cursorOffset;
  }

  dialog.SetText(kind_.offsetFieldId,
                 ShowRangeNumber(program_, entry_.offset, entry_.offsetChoice == EntryRadix::BaseRadix));
  dialog.SetText(kCountField, ShowRangeNumber(program_, entry_.count, entry_.countChoice == EntryRadix::BaseRadix));

  CheckRadix(dialog, kOffsetRadix, entry_.offsetChoice);
  CheckRadix(dialog, kCountRadix, entry_.countChoice);

  const char* radixName = program_.layout().radixName;
  dialog.SetText(kOffsetRadix, radixName);
  dialog.SetText(kCountRadix, radixName);

  if (kind_.entireFileBox) {
    dialog.SetChecked(kEntireFile, entry_.entireFile);
    EnableFields(dialog, !entry_.entireFile);
  }
}

void RangeFields::OnCommand(DialogHandle& dialog, int id) {
  if (!kind_.entireFileBox || id != kEntireFile) return;
  entry_.entireFile = dialog.IsChecked(kEntireFile);
  EnableFields(dialog, !entry_.entireFile);
}

Offset RangeFields::UnitSize(Offset unit) const {
  // An empty fill pattern or format must not divide by zero; one byte is the smallest unit.
  return kind_.unitCount ? std::max<Offset>(unit, 1) : 1;
}

void RangeFields::Read(DialogHandle& dialog, Offset unit) {
  // Step by step as the user filled the dialog in; everything read is stored before any check, so a
  // refused OK keeps what was typed.
  entry_.offsetChoice = CheckedRadix(dialog, kOffsetRadix, entry_.offsetChoice);
  ReadRangeNumber(program_, dialog.GetText(kind_.offsetFieldId), entry_.offsetChoice == EntryRadix::BaseRadix,
                  entry_.offset);

  std::string countText = dialog.GetText(kCountField);
  const bool endForm = !countText.empty() && countText[0] == '@';
  if (endForm) countText[0] = ' ';

  entry_.countChoice = CheckedRadix(dialog, kCountRadix, entry_.countChoice);
  Offset number = entry_.count;
  ReadRangeNumber(program_, countText, entry_.countChoice == EntryRadix::BaseRadix, number);

  const Offset unitSize = UnitSize(unit);
  const bool narrow = NarrowEntry(program_.document.size);
  if (!endForm) {
    entry_.count = number;
  } else if (!kind_.unitCount) {
    entry_.count = WrapEntry(number - entry_.offset + 1, narrow);
  } else {
    // The span is signed, so an end below the offset gives 0 or less; the quotient truncates toward zero.
    const std::int64_t span = SignedEntry(number - entry_.offset + 1, narrow);
    const auto quotient = static_cast<Offset>(span / static_cast<std::int64_t>(std::min<Offset>(unitSize, INT64_MAX)));
    entry_.count = WrapEntry(quotient, narrow);
  }

  const Offset size = program_.document.size;
  if (kind_.entireFileBox) {
    entry_.entireFile = dialog.IsChecked(kEntireFile);
    if (entry_.entireFile) {
      entry_.offset = 0;
      entry_.count = size;
    }
  }
}

bool RangeFields::Accept(DialogHandle& dialog, Offset unit) {
  Read(dialog, unit);
  const Offset size = program_.document.size;
  const Offset unitSize = UnitSize(unit);
  const bool narrow = NarrowEntry(size);
  // The count is read as a signed number: what is typed as negative is no count.
  const bool positive = SignedEntry(entry_.count, narrow) > 0;
  bool outside = entry_.offset >= size;
  if (!outside) {
    if (!kind_.unitCount) {
      outside = WrapEntry(entry_.offset + entry_.count - 1, narrow) >= size;
    } else if (positive) {
      // In 128 bits: units of any count must not wrap round to a range that fits.
      outside = static_cast<unsigned __int128>(entry_.offset) +
                    static_cast<unsigned __int128>(unitSize) * static_cast<unsigned __int128>(entry_.count) >
                size;
    } else {
      outside = WrapEntry(entry_.offset + unitSize * entry_.count, narrow) > size;
    }
  }
  const MessageBoxStyle style{MessageIcon::Warning, MessageButtons::Ok, true};
  if (outside) {
    program_.host.MessageBox(kind_.rangeMessage, kind_.caption, style);
    return false;
  }
  if (!positive) {
    program_.host.MessageBox(kind_.countMessage, kind_.caption, style);
    return false;
  }
  return true;
}

void RangeDialogProcedure::OnInit(DialogHandle& dialog) {
  fields_.Open(dialog);
  OnOpen(dialog);
}

bool RunRangeDialog(Program& program, const DialogTemplate& dialog, RangeDialogProcedure& procedure) {
  return program.host.RunDialog(dialog, procedure) == ids::kOk;
}

}  // namespace tabulon
