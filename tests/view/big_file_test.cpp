// SPDX-License-Identifier: GPL-3.0-or-later
// A sparse file of 8 GiB opened whole: the painted offsets and the status line at its end, Goto near
// the end, a range typed with offsets past 32 bits, and the clipboard's limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "editing/clipboard.h"
#include "output/ascii_export.h"
#include "output/text_dump.h"
#include "resources/dialog_ids.h"
#include "state/program.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

constexpr Offset kSize = Offset{8} << 30;

class BigFileTest : public ::testing::Test {
 protected:
  // The file is all zeros but its last two bytes, 12 34; it takes no room on the disk.
  void Open(const std::string& settings = "") {
    const std::string path = f.host.Path("big.bin");
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kSize)), 0);
    const std::uint8_t tail[] = {0x12, 0x34};
    ASSERT_EQ(::pwrite(fd, tail, 2, static_cast<off_t>(kSize - 2)), 2);
    ::close(fd);
    if (!settings.empty()) WriteFileText(f.host.SettingsPath(), settings);
    ASSERT_TRUE(StartProgram(f.program, f.window, {path}));
    f.host.Pump();
    ASSERT_EQ(f.program.document.size, kSize);
  }
  // A window row's text up to its last character.
  std::string Row(int row) const {
    const std::string text = f.host.RowText(row, 0, 100);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  std::string StatusRow() const { return Row(f.program.view.visibleLines + 5); }
  void Goto(const std::string& typed, int radixButton, int modeButton) {
    f.host.ExpectDialog("Goto", [&](ScriptedDialog& d) {
      d.Click(radixButton);
      d.Click(modeButton);
      d.Type(ids::go_to::kOffset, typed);
      d.Ok();
      if (!d.Ended()) d.Cancel();
    });
    f.host.Command(Command::Goto);
    f.host.Pump();
  }

  ProgramFixture f;
};

TEST_F(BigFileTest, CtrlEndShowsTheLastLinesInAWiderColumnAndTheWholeStatusLine) {
  Open();
  f.host.Command(Command::GotoEnd);
  f.host.Pump();
  const ViewState& view = f.program.view;
  ASSERT_EQ(view.cursorOffset, kSize - 1);
  const int last = static_cast<int>(view.lineCount - 1 - view.topLine);
  // Nine hex digits on every line; the cells start a column further right than below 4 GiB.
  EXPECT_EQ(
      Row(last),
      "1fffffff0   0000000000000000 0000000000001234   \xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA \xFA\xFA\xFA\xFA\xFA\xFA\x12"
      "4");
  // The window's first line: the last page of the file's 2^29 lines.
  char top[32];
  std::snprintf(top, sizeof top, "%09llx   ", static_cast<unsigned long long>(kSize - 16 * view.visibleLines));
  EXPECT_EQ(Row(0).substr(0, 12), top);
  EXPECT_EQ(StatusRow(), "Cursor:1ffffffff  Mode:Hex [  ]            Size:8589934592 FIXED");
  // The scroll bar has a step a line (2^29 of them, below 2^30), and its thumb on the top line.
  EXPECT_EQ(f.host.scrollMax, 1 << 29);
  EXPECT_EQ(f.host.scrollPos, view.topLine);
}

// Print to File and the export read a range past 4 GiB where it lies, not at its offset cut to 32 bits.
TEST_F(BigFileTest, TheTextDumpAndTheExportReadARangePast32Bits) {
  Open();
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(WriteTextDump(f.program, out, kSize - 16, 16, {}));
  std::rewind(out);
  char line[128] = {};
  ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
  std::fclose(out);
  EXPECT_STREQ(line, "1fffffff0   0000000000000000  0000000000001234    ...............4\r\n");
  std::string value;
  AppendExportValueText(f.program, kSize - 2, kFormatU8, value);
  EXPECT_EQ(value, "18");
}

// The thumb dragged anywhere on the scroll bar of 2^29 steps puts that line at the top.
TEST_F(BigFileTest, TheDraggedThumbTakesTheWindowToItsLine) {
  Open();
  f.host.Command(Command::GotoEnd);
  f.host.Pump();
  for (const int thumb : {0, 1, 3 << 27, (1 << 29) - 40}) {
    SCOPED_TRACE(thumb);
    f.host.Scroll(kScrollThumbTrack, thumb);
    EXPECT_EQ(f.program.view.topLine, thumb);
    EXPECT_EQ(f.host.scrollPos, thumb);
    char offset[16];
    std::snprintf(offset, sizeof offset, "%09llx", 16ull * static_cast<unsigned>(thumb));
    EXPECT_EQ(Row(0).substr(0, 9), offset);
  }
}

TEST_F(BigFileTest, GotoTakesOffsetsPastThirtyTwoBits) {
  Open();
  const struct {
    const char* typed;
    int radix;
    int mode;
    bool accepted;
    Offset cursor;
  } cases[] = {
      {"1fffffff0", ids::go_to::kRadix, ids::go_to::kAbsolute, true, 0x1fffffff0},
      {"4294967296", ids::go_to::kDecimal, ids::go_to::kAbsolute, true, Offset{1} << 32},  // no longer 0
      {"8589934591", ids::go_to::kDecimal, ids::go_to::kAbsolute, true, kSize - 1},
      {"-10", ids::go_to::kDecimal, ids::go_to::kRelative, true, kSize - 11},
      {"8589934592", ids::go_to::kDecimal, ids::go_to::kAbsolute, false, kSize - 11},  // the size itself
      {"-1", ids::go_to::kDecimal, ids::go_to::kAbsolute, false, kSize - 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    f.host.messages.clear();
    Goto(c.typed, c.radix, c.mode);
    EXPECT_EQ(f.program.view.cursorOffset, c.cursor);
    EXPECT_EQ(f.host.messages.size(), c.accepted ? 0u : 1u);
    if (c.accepted) {
      EXPECT_EQ(f.program.view.topLine, static_cast<Line>(c.cursor / 16));
    }
  }
  Goto("1fffffff0", ids::go_to::kRadix, ids::go_to::kAbsolute);
  EXPECT_EQ(
      Row(0),
      "1fffffff0   0000000000000000 0000000000001234   \xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA \xFA\xFA\xFA\xFA\xFA\xFA\x12"
      "4");
  EXPECT_EQ(StatusRow(), "Cursor:1fffffff0  Mode:Hex [  ]            Size:8589934592 FIXED");
}

TEST_F(BigFileTest, BlockDeleteTakesAWideRangeAndChecksItAgainstTheWholeSize) {
  Open(kInsertModeOn);
  const struct {
    const char* offset;
    const char* count;
    bool accepted;
    Offset sizeAfter;
  } cases[] = {
      {"200000000", "1", false, kSize},           // the size: past the end
      {"100000000", "@200000000", false, kSize},  // one byte past the end
      {"100000000", "-1", false, kSize},          // no count
      {"100000000", "@1ffffffef", true, kSize - 0xfffffff0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.offset) + " / " + c.count);
    f.host.messages.clear();
    f.host.ExpectDialog("BlockDelete", [&](ScriptedDialog& d) {
      d.Type(ids::range::kOffset, c.offset);
      d.Click(ids::range::kCountRadix);
      d.Type(ids::range::kCount, c.count);
      d.Ok();
      if (!d.Ended()) d.Cancel();
    });
    f.host.Command(Command::BlockDelete);
    f.host.Pump();
    EXPECT_EQ(f.program.document.size, c.sizeAfter);
    EXPECT_EQ(f.host.messages.size(), c.accepted ? 0u : 1u);
  }
}

TEST_F(BigFileTest, ACopyOrCutPastTheLimitIsRefusedBeforeAnythingChanges) {
  Open(kInsertModeOn);
  f.host.clipboard->data[f.program.clipboardFormat] = Bytes{1, 0, 0, 0, 'x'};
  const struct {
    Command command;
    const char* caption;
    Offset end;
    const char* message;
  } cases[] = {
      {Command::Copy, "Tabulon Copy", kClipboardLimit,
       "The selection of 1073741825 bytes is too large for the clipboard:\nat most 1073741824 bytes can be copied."},
      {Command::Cut, "Tabulon Cut", kSize - 1,
       "The selection of 8589934592 bytes is too large for the clipboard:\nat most 1073741824 bytes can be copied."},
      {Command::CopyHexText, "Tabulon Copy", kClipboardLimit / 3,
       "The selection of 357913942 bytes is too large for the clipboard:\nat most 357913941 bytes can be copied."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    f.host.messages.clear();
    f.program.selection = {0, c.end};
    f.host.Command(c.command);
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_EQ(f.host.messages[0].text, c.message);
    EXPECT_EQ(f.host.messages[0].caption, c.caption);
    EXPECT_EQ(f.program.document.size, kSize);
    EXPECT_FALSE(f.program.document.modified);
    EXPECT_EQ(f.host.clipboard->data[f.program.clipboardFormat], (Bytes{1, 0, 0, 0, 'x'}));
    EXPECT_FALSE(f.host.clipboard->text.has_value());
  }
}

}  // namespace
}  // namespace tabulon::testing
