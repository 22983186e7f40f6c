// SPDX-License-Identifier: GPL-3.0-or-later
// The offset and count fields of the range dialogs, typed as anything: a number shown in a field reads
// back as itself, and Block Delete either removes exactly the range it accepted or refuses with one
// message and leaves the document as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "navigation/range_entry.h"
#include "resources/dialog_ids.h"

using namespace tabulon;
namespace th = tabulon::testing;

namespace {

// Draws a document of at most 300 bytes, puts one number per radix through a round trip, then
// plays one Block Delete dialog and compares the document with a copy taken beforehand.
void One(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  th::ProgramFixture f;
  fuzzing::StartOn(f, in, 300);
  if (!f.host.windowAlive) return;
  Program& p = f.program;

  for (bool radix : {false, true}) {
    const Offset value = in.ConsumeIntegral<std::uint32_t>();
    // Starts as the complement, which never equals value, so a read that leaves back untouched
    // fails: for 0 it would stay 0xFFFFFFFF.
    Offset back = ~value;
    ReadRangeNumber(p, ShowRangeNumber(p, value, radix), radix, back);
    EXPECT_EQ(back, value) << ShowRangeNumber(p, value, radix) << (radix ? " in the base" : " in decimal");
  }

  const std::string offsetText = in.ConsumeRandomLengthString(24);
  const std::string countText = in.ConsumeRandomLengthString(24);
  // 0 means no click, so the field keeps whichever radix the dialog opened with.
  const int offsetChoice = in.PickValueInArray({0, ids::range::kOffsetRadix, ids::range::kOffsetDecimal});
  const int countChoice = in.PickValueInArray({0, ids::range::kCountRadix, ids::range::kCountDecimal});
  const Bytes before = f.Contents();
  const std::size_t messages = f.host.messages.size();
  bool accepted = false;
  f.host.ExpectDialog("BlockDelete", [&](th::ScriptedDialog& d) {
    d.Type(ids::range::kOffset, offsetText);
    d.Type(ids::range::kCount, countText);
    if (offsetChoice) d.Click(offsetChoice);
    if (countChoice) d.Click(countChoice);
    d.Ok();
    accepted = d.Ended() && d.Result() == 1;
    // A refused Ok leaves the dialog open; it is cancelled after accepted was read, so the cancel
    // cannot pass for an acceptance.
    if (!d.Ended()) d.Cancel();
  });
  f.host.Command(Command::BlockDelete);
  f.host.ForgetDialogScripts();
  f.host.Pump();

  const RangeEntry& range = p.blockDelete;
  if (accepted) {
    // Added in 64 bits, so a huge offset and count cannot wrap to a small sum. Both ASSERTs return
    // from One before the erase below could be given iterators past the end.
    ASSERT_LE(std::uint64_t{range.offset} + range.count, before.size());
    ASSERT_GT(range.count, 0u);
    Bytes expected = before;
    expected.erase(expected.begin() + range.offset, expected.begin() + range.offset + range.count);
    EXPECT_EQ(f.Contents(), expected) << "offset \"" << offsetText << "\", count \"" << countText << "\"";
  } else {
    EXPECT_EQ(f.Contents(), before) << "offset \"" << offsetText << "\", count \"" << countText << "\"";
    // No message at all passes too.
    EXPECT_LE(f.host.messages.size(), messages + 1);
  }
  fuzzing::CheckProgramState(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Failures failures;
  One(data, size);
  return 0;
}
