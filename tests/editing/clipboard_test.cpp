#include "editing/clipboard.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "navigation/cursor.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

constexpr const char* kNoDeletion = "File is FIXED length,\nno deletion allowed!";
constexpr int kTextFormat = 1;  // what another program puts on the clipboard for plain text

Bytes Record(const std::string& bytes) {
  Bytes record{static_cast<std::uint8_t>(bytes.size()), 0, 0, 0};
  record.insert(record.end(), bytes.begin(), bytes.end());
  return record;
}

void ExpectOnlyMessage(const ProgramFixture& f, const std::string& text, const std::string& caption) {
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0].text, text);
  EXPECT_EQ(f.host.messages[0].caption, caption);
  EXPECT_EQ(f.host.messages[0].style.icon, MessageIcon::Warning);
  EXPECT_TRUE(f.host.messages[0].style.owned);
}

TEST(ClipboardTest, CopyPutsTheLengthAndTheBytesUnderTheTabulonFormatOnly) {
  ProgramFixture f;
  f.Start({0x10, 0x20, 0x30, 0x40, 0x50});
  f.host.clipboard->data[kTextFormat] = BytesOf("text");
  f.program.selection = {0, 3};
  f.host.Command(Command::Copy);

  ASSERT_EQ(f.host.clipboard->data.size(), 1u);
  EXPECT_EQ(f.host.clipboard->data[f.program.clipboardFormat], (Bytes{4, 0, 0, 0, 0x10, 0x20, 0x30, 0x40}));
  EXPECT_EQ(f.program.clipboardFormat, f.host.RegisterClipboardFormat("Tabulon"));
  EXPECT_EQ(f.Contents(), (Bytes{0x10, 0x20, 0x30, 0x40, 0x50}));
  EXPECT_FALSE(f.program.document.modified);
  EXPECT_TRUE(f.host.messages.empty());
}

struct EmptySelectionCase {
  const char* name;
  Command command;
  const char* caption;
  std::uint32_t start, end;
};

void PrintTo(const EmptySelectionCase& c, std::ostream* os) {
  *os << c.name;
}

class EmptySelectionTest : public ::testing::TestWithParam<EmptySelectionCase> {};

TEST_P(EmptySelectionTest, SaysNoDataSelected) {
  const EmptySelectionCase& c = GetParam();
  ProgramFixture f;
  f.Start({1, 2, 3, 4}, SettingsText({{"Insert Mode", "1"}}));
  f.program.selection = {c.start, c.end};
  f.host.Command(c.command);
  ExpectOnlyMessage(f, "No Data Selected", c.caption);
  EXPECT_TRUE(f.host.clipboard->data.empty());
  EXPECT_EQ(f.Contents(), (Bytes{1, 2, 3, 4}));
}

INSTANTIATE_TEST_SUITE_P(Commands, EmptySelectionTest,
                         ::testing::Values(EmptySelectionCase{"CopyOneByte", Command::Copy, "Tabulon Copy", 2, 2},
                                           EmptySelectionCase{"CopyNothingMarked", Command::Copy, "Tabulon Copy", 0, 0},
                                           EmptySelectionCase{"CutOneByte", Command::Cut, "Tabulon Cut", 1, 1},
                                           EmptySelectionCase{"CutEndBeforeStart", Command::Cut, "Tabulon Cut", 3, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClipboardTest, CutRemovesTheBytesAndBringsSelectionAndCursorToTheNewEnd) {
  ProgramFixture f;
  f.Start({0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5}, SettingsText({{"Insert Mode", "1"}}));
  Reposition(f.program, kMoveTo, 5);
  f.program.selection = {2, 4};
  f.host.Command(Command::Cut);

  EXPECT_EQ(f.Contents(), (Bytes{0xB0, 0xB1, 0xB5}));
  EXPECT_EQ(f.host.clipboard->data[f.program.clipboardFormat], (Bytes{3, 0, 0, 0, 0xB2, 0xB3, 0xB4}));
  EXPECT_TRUE(f.program.document.modified);
  EXPECT_EQ(f.program.selection.start, 2u);
  EXPECT_EQ(f.program.selection.end, 2u);
  EXPECT_EQ(f.program.view.cursorOffset, 2u);
  EXPECT_EQ(f.program.view.cursorColumn, 2);
  EXPECT_EQ(f.program.view.cursorRow, 0);
}

TEST(ClipboardTest, CutUnderFixedLengthRefusesAndTouchesNothing) {
  ProgramFixture f;
  f.Start({1, 2, 3, 4});
  f.program.selection = {0, 1};
  f.host.Command(Command::Cut);
  EXPECT_EQ(f.host.beeps, std::vector<BeepKind>{BeepKind::Warning});
  ExpectOnlyMessage(f, kNoDeletion, "Tabulon");
  EXPECT_TRUE(f.host.clipboard->data.empty());
  EXPECT_EQ(f.Contents(), (Bytes{1, 2, 3, 4}));
}

TEST(ClipboardTest, CutOfEveryByteLeavesAnEmptyDocumentWithTheCursorAtZero) {
  ProgramFixture f;
  f.Start({1, 2, 3}, SettingsText({{"Insert Mode", "1"}}));
  Reposition(f.program, kMoveTo, 2);
  f.program.selection = {0, 2};
  f.host.Command(Command::Cut);
  EXPECT_TRUE(f.Contents().empty());
  EXPECT_EQ(f.program.view.cursorOffset, 0u);
  EXPECT_EQ(f.program.selection.start, 0u);
  EXPECT_EQ(f.program.selection.end, 0u);

  f.host.Command(Command::Paste);  // and the bytes come back
  EXPECT_EQ(f.Contents(), (Bytes{1, 2, 3}));
}

struct PasteCase {
  const char* name;
  const char* insertMode;
  std::string document;
  std::uint32_t cursor;
  std::uint32_t start, end;  // the selection
  std::string clipboard;
  std::string after;
  std::uint32_t cursorAfter;
  std::uint32_t startAfter, endAfter;
  bool refused;
};

void PrintTo(const PasteCase& c, std::ostream* os) {
  *os << c.name;
}

class PasteTest : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PasteTest, InsertsOrReplacesTheSelection) {
  const PasteCase& c = GetParam();
  ProgramFixture f;
  f.Start(BytesOf(c.document), SettingsText({{"Insert Mode", c.insertMode}}));
  Reposition(f.program, kMoveTo, c.cursor);
  f.program.selection = {c.start, c.end};
  f.host.clipboard->data[f.program.clipboardFormat] = Record(c.clipboard);
  f.host.Command(Command::Paste);

  EXPECT_EQ(f.Contents(), BytesOf(c.after));
  EXPECT_EQ(f.program.view.cursorOffset, c.cursorAfter);
  EXPECT_EQ(f.program.selection.start, c.startAfter);
  EXPECT_EQ(f.program.selection.end, c.endAfter);
  EXPECT_EQ(f.program.document.modified, !c.refused);
  if (c.refused) {
    EXPECT_EQ(f.host.beeps, std::vector<BeepKind>{BeepKind::Warning});
    ExpectOnlyMessage(f, kNoDeletion, "Tabulon");
  } else {
    EXPECT_TRUE(f.host.messages.empty());
  }
  // The data stays on the clipboard.
  EXPECT_EQ(f.host.clipboard->data[f.program.clipboardFormat], Record(c.clipboard));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasteTest,
    ::testing::Values(PasteCase{"AtTheCursor", "1", "AB", 1, 0, 0, "xy", "AxyB", 1, 0, 0, false},
                      PasteCase{"OverTheSelection", "1", "ABCD", 3, 1, 2, "xyz", "AxyzD", 3, 1, 2, false},
                      PasteCase{"ShorterOverTheSelection", "1", "ABCDEF", 5, 1, 4, "x", "AxF", 2, 1, 2, false},
                      PasteCase{"FixedSameLength", "0", "ABCDE", 0, 1, 3, "xyz", "AxyzE", 0, 1, 3, false},
                      PasteCase{"FixedShorterSelection", "0", "ABCDE", 0, 1, 2, "xyz", "ABCDE", 0, 1, 2, true},
                      PasteCase{"FixedNoSelection", "0", "ABCDE", 2, 0, 0, "xyz", "ABCDE", 2, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct NoDataCase {
  const char* name;
  bool ours;  // under the Tabulon format, else as text
  Bytes data;
};

void PrintTo(const NoDataCase& c, std::ostream* os) {
  *os << c.name;
}

class PasteNoDataTest : public ::testing::TestWithParam<NoDataCase> {};

TEST_P(PasteNoDataTest, SaysNoDataAvailable) {
  const NoDataCase& c = GetParam();
  ProgramFixture f;
  f.Start(BytesOf("AB"), SettingsText({{"Insert Mode", "1"}}));
  f.host.clipboard->data[c.ours ? f.program.clipboardFormat : kTextFormat] = c.data;
  f.host.Command(Command::Paste);
  ExpectOnlyMessage(f, "No Data Available in Clipboard", "Tabulon Paste");
  EXPECT_EQ(f.Contents(), BytesOf("AB"));
  EXPECT_FALSE(f.program.document.modified);
}

INSTANTIATE_TEST_SUITE_P(Clipboards, PasteNoDataTest,
                         ::testing::Values(NoDataCase{"OnlyText", false, BytesOf("hello")},
                                           NoDataCase{
                                               "LengthClaimsMoreThanTheRecordHolds", true, {5, 0, 0, 0, 'x', 'y'}},
                                           NoDataCase{"RecordShorterThanItsLength", true, {1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClipboardTest, BytesCopiedInOneWindowArePastedInAnother) {
  ProgramFixture first;
  ProgramFixture second;
  second.host.clipboard = first.host.clipboard;  // one desktop clipboard
  first.Start(BytesOf("hello"));
  second.Start(BytesOf("[]"), SettingsText({{"Insert Mode", "1"}}));
  first.program.selection = {1, 3};
  first.host.Command(Command::Copy);
  Reposition(second.program, kMoveTo, 1);
  second.host.Command(Command::Paste);
  EXPECT_EQ(second.Contents(), BytesOf("[ell]"));
}

}  // namespace
}  // namespace tabulon::testing
