// SPDX-License-Identifier: GPL-3.0-or-later
// Any text in the Goto dialog, in either radix, absolute or relative: an accepted offset puts the
// cursor on that byte inside the document; a refused one shows the message and leaves it where it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "navigation/cursor.h"
#include "resources/dialog_ids.h"
#include "text/format.h"

using namespace tabulon;
namespace th = tabulon::testing;

namespace {

void One(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  th::ProgramFixture f;
  fuzzing::StartOn(f, in, 5000);
  if (!f.host.windowAlive) return;
  Program& p = f.program;
  p.gotoOptions.target = in.ConsumeIntegralInRange<std::uint32_t>(0, p.document.size ? p.document.size - 1 : 0);
  Reposition(p, Move::Goto);

  const std::string typed = in.ConsumeRandomLengthString(40);
  const bool decimal = in.ConsumeBool();
  const bool relative = in.ConsumeBool();
  const std::uint32_t from = p.view.cursorOffset;
  const std::size_t messages = f.host.messages.size();
  bool accepted = false;
  f.host.ExpectDialog("Goto", [&](th::ScriptedDialog& d) {
    d.Type(ids::go_to::kOffset, typed);
    d.Click(decimal ? ids::go_to::kDecimal : ids::go_to::kRadix);
    d.Click(relative ? ids::go_to::kRelative : ids::go_to::kAbsolute);
    d.Ok();
    accepted = d.Ended() && d.Result() == 1;
    if (!d.Ended()) d.Cancel();
  });
  f.host.Command(Command::Goto);
  f.host.Pump();

  // The dialog reads at most 255 characters, in the radix of the base or in decimal.
  const text::Radix radix = decimal ? text::Radix::Decimal : text::RadixOfFormat(p.layout().entryFormat);
  const std::optional<std::uint32_t> read = text::ScanInteger(typed.substr(0, 255), radix);
  const std::uint32_t target = read ? *read + (relative ? from : 0) : 0;
  EXPECT_EQ(accepted, read && target < p.document.size) << "\"" << typed << "\"";
  if (accepted) {
    EXPECT_EQ(p.view.cursorOffset, target) << "\"" << typed << "\"";
    EXPECT_EQ(p.view.topLine, p.view.cursorRow) << "the line of the offset at the top";
    EXPECT_EQ(f.host.messages.size(), messages);
  } else {
    EXPECT_EQ(p.view.cursorOffset, from);
    EXPECT_EQ(f.host.messages.size(), messages + 1);
  }
  fuzzing::CheckProgramState(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Failures failures;
  One(data, size);
  return 0;
}
