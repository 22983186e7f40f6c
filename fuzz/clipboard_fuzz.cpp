// SPDX-License-Identifier: GPL-3.0-or-later
// Any record under the "Tabulon" clipboard format, pasted at any cursor and selection: a record whose
// length word does not fit its bytes is refused; a sound one is inserted at the cursor or replaces the
// selection, and what Copy then puts on the clipboard is the same record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "navigation/cursor.h"

using namespace tabulon;
namespace th = tabulon::testing;

namespace {

void One(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  th::ProgramFixture f;
  fuzzing::StartOn(f, in, 3000);
  if (!f.host.windowAlive) return;
  Program& p = f.program;
  const std::uint32_t docSize = p.document.size;
  p.gotoOptions.target = in.ConsumeIntegralInRange<std::uint32_t>(0, docSize ? docSize - 1 : 0);
  Reposition(p, Move::Goto);
  p.selection.start = in.ConsumeIntegralInRange<std::uint32_t>(0, docSize + 2);
  p.selection.end = in.ConsumeIntegralInRange<std::uint32_t>(0, docSize + 2);
  Bytes record = in.ConsumeRemainingBytes<std::uint8_t>();
  // Mostly records with a length word that fits, so that pasting itself is tried.
  if (record.size() >= 5 && record[4] % 4 != 0) {
    const std::uint32_t count = static_cast<std::uint32_t>(record.size() - 4);
    for (int k = 0; k < 4; ++k) record[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(count >> (8 * k));
  }
  f.host.SetClipboardData(p.clipboardFormat, record);

  const Bytes before = f.Contents();
  const std::uint32_t cursor = p.view.cursorOffset;
  const Selection selection = p.selection;
  const std::size_t messages = f.host.messages.size();
  f.host.Command(Command::Paste);
  f.host.Pump();
  fuzzing::CheckProgramState(p);

  std::uint64_t count = 0;
  for (std::size_t k = 0; k < 4 && k < record.size(); ++k) count |= std::uint64_t{record[k]} << (8 * k);
  if (record.size() < 4 || count > record.size() - 4) {
    EXPECT_EQ(f.Contents(), before);
    EXPECT_EQ(f.host.messages.size(), messages + 1);
    return;
  }
  const Bytes pasted(record.begin() + 4, record.begin() + 4 + static_cast<std::ptrdiff_t>(count));
  // The selection as Cut, Copy and Paste count it: end past start, cut at the last byte.
  const Offset end = docSize ? std::min<Offset>(selection.end, docSize - 1) : 0;
  const bool selected = selection.end > selection.start && end > selection.start;
  const Offset selectedCount = selected ? end - selection.start + 1 : 0;
  Bytes expected = before;
  if (p.document.insertMode == InsertMode::FixedLength && (!selected || selectedCount != count)) {
    EXPECT_EQ(f.Contents(), before) << "a FIXED length file keeps its size";
    return;
  }
  if (selected) {
    expected.erase(expected.begin() + selection.start, expected.begin() + selection.start + selectedCount);
    expected.insert(expected.begin() + selection.start, pasted.begin(), pasted.end());
  } else {
    expected.insert(expected.begin() + cursor, pasted.begin(), pasted.end());
  }
  EXPECT_EQ(f.Contents(), expected);
  EXPECT_EQ(f.host.messages.size(), messages);

  // Copy of the pasted bytes, selected, gives the record again.
  if (count < 2) return;
  const std::uint32_t at = selected ? selection.start : cursor;
  p.selection = Selection{at, at + static_cast<std::uint32_t>(count) - 1};
  f.host.Command(Command::Copy);
  const std::optional<Bytes> copied = f.host.GetClipboardData(p.clipboardFormat);
  ASSERT_TRUE(copied.has_value());
  EXPECT_EQ(*copied, Bytes(record.begin(), record.begin() + 4 + static_cast<std::ptrdiff_t>(count)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Failures failures;
  One(data, size);
  return 0;
}
