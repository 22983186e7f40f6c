// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/goto.h"

#include <gtest/gtest.h>

#include <string>

#include "navigation/cursor.h"
#include "resources/dialog_ids.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

// Each case opens the Goto dialog through a scripted host and checks one of two outcomes: the
// cursor and its line move to the target, or one warning appears and the view stays put. The
// script is registered before GotoCommand, since its clicks and checks take place while that
// command runs the dialog. A second test keeps one program across three openings to show which
// entries survive an OK and which are dropped by Cancel.
constexpr const char* kRefusal = "Goto Index is not within\nthe size of the file.";

// A refused row carries 0 in target, but that field is not read then: the cursor is compared with
// its starting value instead.
struct GotoCase {
  const char* name;
  const char* base;      // the "Base" setting
  std::uint32_t size;    // of the file
  std::uint32_t cursor;  // before the Goto
  int baseChoice;        // the button clicked: Decimal or the radix
  int modeChoice;        // Absolute or Relative
  const char* text;
  bool accepted;
  std::uint32_t target;  // the cursor afterwards, when accepted
};

class GotoTest : public ::testing::TestWithParam<GotoCase> {};

TEST_P(GotoTest, MovesTheCursorOrRefuses) {
  const GotoCase& c = GetParam();
  ProgramFixture f;
  f.Start(Bytes(c.size, 0), SettingsText({{"Base", c.base}}));
  Reposition(f.program, Move::To, c.cursor);
  // Read after Reposition, which may itself scroll, so that a refused Goto is compared with the
  // view as it stood just before the command.
  const std::int32_t topBefore = f.program.view.topLine;

  f.host.ExpectDialog("Goto", [&](ScriptedDialog& d) {
    // Base "1" alone gives octal here; "2" is labelled and read as hex, like "0".
    EXPECT_EQ(d.Text(ids::go_to::kRadix), std::string(c.base) == "1" ? "Oct" : "Hex");
    d.Click(c.baseChoice);
    d.Click(c.modeChoice);
    d.Type(ids::go_to::kOffset, c.text);
    d.Ok();
    EXPECT_EQ(d.Ended(), c.accepted);
    // A refused OK leaves the dialog open, so the script has to end it itself.
    if (!d.Ended()) d.Cancel();
  });
  GotoCommand(f.program);

  if (c.accepted) {
    EXPECT_TRUE(f.host.messages.empty());
    EXPECT_EQ(f.program.view.cursorOffset, c.target);
    const auto bytesPerLine = static_cast<std::uint32_t>(f.program.layout().bytesPerLine);
    EXPECT_EQ(f.program.view.topLine, static_cast<std::int32_t>(c.target / bytesPerLine));
  } else {
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_EQ(f.host.messages[0].text, kRefusal);
    EXPECT_EQ(f.host.messages[0].caption, "Tabulon Goto Offset");
    EXPECT_EQ(f.host.messages[0].style.icon, MessageIcon::Warning);
    EXPECT_TRUE(f.host.messages[0].style.owned);
    EXPECT_EQ(f.program.view.cursorOffset, c.cursor);
    EXPECT_EQ(f.program.view.topLine, topBefore);
  }
  EXPECT_TRUE(f.host.beeps.empty());
}

// The text "100" lands on 256, 100 or 64 as it is read in hex, decimal or octal. Valid targets run
// from 0 to size - 1: in 100 bytes hex 63 is 99 and passes, hex 64 is 100 and fails. Text without
// a number is refused rather than taken as a relative 0, and an empty file refuses even 0.
INSTANTIATE_TEST_SUITE_P(
    Targets, GotoTest,
    ::testing::Values(
        GotoCase{"HexRadix", "0", 1024, 0, ids::go_to::kRadix, ids::go_to::kAbsolute, "100", true, 256},
        GotoCase{"HexPrefix", "0", 1024, 0, ids::go_to::kRadix, ids::go_to::kAbsolute, " 0x1f", true, 31},
        GotoCase{"Decimal", "0", 1024, 0, ids::go_to::kDecimal, ids::go_to::kAbsolute, "100", true, 100},
        GotoCase{"OctalRadix", "1", 1024, 0, ids::go_to::kRadix, ids::go_to::kAbsolute, "100", true, 64},
        GotoCase{"BinaryBaseReadsHex", "2", 1024, 0, ids::go_to::kRadix, ids::go_to::kAbsolute, "10", true, 16},
        GotoCase{"RelativeBack", "0", 1024, 100, ids::go_to::kDecimal, ids::go_to::kRelative, "-5", true, 95},
        GotoCase{"RelativeBeforeStart", "0", 1024, 3, ids::go_to::kDecimal, ids::go_to::kRelative, "-5", false, 0},
        GotoCase{"RelativeZero", "0", 1024, 100, ids::go_to::kDecimal, ids::go_to::kRelative, "0", true, 100},
        GotoCase{"LastByte", "0", 100, 0, ids::go_to::kRadix, ids::go_to::kAbsolute, "63", true, 99},
        GotoCase{"PastTheEnd", "0", 100, 0, ids::go_to::kRadix, ids::go_to::kAbsolute, "64", false, 0},
        GotoCase{"NegativeAbsolute", "0", 100, 50, ids::go_to::kDecimal, ids::go_to::kAbsolute, "-1", false, 0},
        GotoCase{"NoNumber", "0", 100, 50, ids::go_to::kDecimal, ids::go_to::kRelative, "end", false, 0},
        GotoCase{"EmptyDocument", "0", 0, 0, ids::go_to::kRadix, ids::go_to::kAbsolute, "0", false, 0}),
    [](const ::testing::TestParamInfo<GotoCase>& info) { return std::string(info.param.name); });

TEST(GotoDialog, StartsEmptyAndRemembersARefusedOk) {
  ProgramFixture f;
  f.Start(Bytes(100, 0));
  f.host.ExpectDialog("Goto", [](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(ids::go_to::kOffset), "");
    EXPECT_TRUE(d.Checked(ids::go_to::kRadix));
    EXPECT_TRUE(d.Checked(ids::go_to::kAbsolute));
    EXPECT_FALSE(d.Checked(ids::go_to::kDecimal));
    EXPECT_FALSE(d.Checked(ids::go_to::kRelative));
    d.Click(ids::go_to::kDecimal);
    d.Click(ids::go_to::kRelative);
    d.Type(ids::go_to::kOffset, "500");
    // The entry is relative to cursor 0, so 500 falls outside the 100 bytes; its text and both
    // button choices are stored all the same.
    d.Ok();  // refused: the dialog stays open
    EXPECT_FALSE(d.Ended());
    d.Cancel();
  });
  GotoCommand(f.program);

  f.host.ExpectDialog("Goto", [](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(ids::go_to::kOffset), "500");
    EXPECT_TRUE(d.Checked(ids::go_to::kDecimal));
    EXPECT_FALSE(d.Checked(ids::go_to::kRadix));
    EXPECT_TRUE(d.Checked(ids::go_to::kRelative));
    EXPECT_FALSE(d.Checked(ids::go_to::kAbsolute));
    // Typed, then cancelled: not remembered.
    d.Type(ids::go_to::kOffset, "7");
    d.Click(ids::go_to::kRadix);
    d.Cancel();
  });
  GotoCommand(f.program);
  EXPECT_EQ(f.program.view.cursorOffset, 0u);

  f.host.ExpectDialog("Goto", [](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(ids::go_to::kOffset), "500");
    EXPECT_TRUE(d.Checked(ids::go_to::kDecimal));
    d.Type(ids::go_to::kOffset, "50");
    d.Ok();
  });
  GotoCommand(f.program);
  // The cursor is still at 0, so the remembered Relative choice leads to 0 + 50.
  EXPECT_EQ(f.program.view.cursorOffset, 50u);
}

}  // namespace
}  // namespace tabulon::testing
