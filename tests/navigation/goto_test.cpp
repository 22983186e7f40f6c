#include "navigation/goto.h"

#include <gtest/gtest.h>

#include <string>

#include "navigation/cursor.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

constexpr const char* kRefusal = "Goto Index is not within\nthe size of the file.";

struct GotoCase {
  const char* name;
  const char* base;      // the "Base" setting
  std::uint32_t size;    // of the file
  std::uint32_t cursor;  // before the Goto
  int baseChoice;        // 104 Decimal, 105 the radix
  int modeChoice;        // 107 Absolute, 108 Relative
  const char* text;
  bool accepted;
  std::uint32_t target;  // the cursor afterwards, when accepted
};

class GotoTest : public ::testing::TestWithParam<GotoCase> {};

TEST_P(GotoTest, MovesTheCursorOrRefuses) {
  const GotoCase& c = GetParam();
  ProgramFixture f;
  f.Start(Bytes(c.size, 0), SettingsText({{"Base", c.base}}));
  Reposition(f.program, kMoveTo, c.cursor);
  const std::int32_t topBefore = f.program.view.topLine;

  f.host.ExpectDialog("Goto", [&](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(105), std::string(c.base) == "1" ? "Oct" : "Hex");
    d.Click(c.baseChoice);
    d.Click(c.modeChoice);
    d.Type(102, c.text);
    d.Ok();
    EXPECT_EQ(d.Ended(), c.accepted);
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

INSTANTIATE_TEST_SUITE_P(Targets, GotoTest,
                         ::testing::Values(GotoCase{"HexRadix", "0", 1024, 0, 105, 107, "100", true, 256},
                                           GotoCase{"HexPrefix", "0", 1024, 0, 105, 107, " 0x1f", true, 31},
                                           GotoCase{"Decimal", "0", 1024, 0, 104, 107, "100", true, 100},
                                           GotoCase{"OctalRadix", "1", 1024, 0, 105, 107, "100", true, 64},
                                           GotoCase{"BinaryBaseReadsHex", "2", 1024, 0, 105, 107, "10", true, 16},
                                           GotoCase{"RelativeBack", "0", 1024, 100, 104, 108, "-5", true, 95},
                                           GotoCase{"RelativeBeforeStart", "0", 1024, 3, 104, 108, "-5", false, 0},
                                           GotoCase{"RelativeZero", "0", 1024, 100, 104, 108, "0", true, 100},
                                           GotoCase{"LastByte", "0", 100, 0, 105, 107, "63", true, 99},
                                           GotoCase{"PastTheEnd", "0", 100, 0, 105, 107, "64", false, 0},
                                           GotoCase{"NegativeAbsolute", "0", 100, 50, 104, 107, "-1", false, 0},
                                           GotoCase{"NoNumber", "0", 100, 50, 104, 108, "end", false, 0},
                                           GotoCase{"EmptyDocument", "0", 0, 0, 105, 107, "0", false, 0}),
                         [](const ::testing::TestParamInfo<GotoCase>& info) { return std::string(info.param.name); });

TEST(GotoDialog, StartsEmptyAndRemembersARefusedOk) {
  ProgramFixture f;
  f.Start(Bytes(100, 0));
  f.host.ExpectDialog("Goto", [](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(102), "");
    EXPECT_TRUE(d.Checked(105));
    EXPECT_TRUE(d.Checked(107));
    EXPECT_FALSE(d.Checked(104));
    EXPECT_FALSE(d.Checked(108));
    d.Click(104);
    d.Click(108);
    d.Type(102, "500");
    d.Ok();  // refused: the dialog stays open
    EXPECT_FALSE(d.Ended());
    d.Cancel();
  });
  GotoCommand(f.program);
  EXPECT_EQ(f.program.dialogResult, 2);

  f.host.ExpectDialog("Goto", [](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(102), "500");
    EXPECT_TRUE(d.Checked(104));
    EXPECT_FALSE(d.Checked(105));
    EXPECT_TRUE(d.Checked(108));
    EXPECT_FALSE(d.Checked(107));
    // Typed, then cancelled: not remembered.
    d.Type(102, "7");
    d.Click(105);
    d.Cancel();
  });
  GotoCommand(f.program);
  EXPECT_EQ(f.program.view.cursorOffset, 0u);

  f.host.ExpectDialog("Goto", [](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(102), "500");
    EXPECT_TRUE(d.Checked(104));
    d.Type(102, "50");
    d.Ok();
  });
  GotoCommand(f.program);
  EXPECT_EQ(f.program.dialogResult, 1);
  EXPECT_EQ(f.program.view.cursorOffset, 50u);
}

}  // namespace
}  // namespace tabulon::testing
