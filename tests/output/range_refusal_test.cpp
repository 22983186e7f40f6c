// SPDX-License-Identifier: GPL-3.0-or-later
// The range dialogs of the output commands and of Block Delete refuse a range with their own texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editing/block.h"
#include "output/ascii_export.h"
#include "output/hex_print_dialog.h"
#include "output/port_output.h"
#include "resources/dialog_ids.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

// Runs the hex print, port output, ASCII export and Block Delete dialogs against a 32-byte
// document with ranges that do not fit it, and expects a refusal. Each table row carries the
// dialog, the call that opens it, the offset and count to type and the warning to expect. The
// script has to be queued before the command runs; it presses OK, notes whether the dialog
// survived, then cancels. The checks on message and document follow once the command has returned.
TEST(RangeRefusal, EachDialogSaysItsOwnTextAndStaysOpen) {
  struct Case {
    const char* dialog;
    std::function<void(Program&)> run;
    const char* offset;
    const char* count;
    const char* text;
    const char* caption;
  };
  // 100000 is past the end of 32 bytes. @5 gives the count as an end offset, and 5 lies before the
  // starting offset 10, so the count would be negative.
  const Case cases[] = {
      {"HexPrint", [](Program& p) { RunHexPrintDialog(p); }, "0", "100000",
       "Print range exceeds\nthe size of the file.", "Tabulon Print"},
      {"HexPrint", [](Program& p) { RunHexPrintDialog(p); }, "10", "@5",
       "Print Count is negative or was\nspecified as an offset less than the\nstarting offset.", "Tabulon Print"},
      {"SendPort", [](Program& p) { RunSendPortDialog(p); }, "0", "100000",
       "SendPort range exceeds\nthe size of the file.", "Tabulon SendPort"},
      {"SendPort", [](Program& p) { RunSendPortDialog(p); }, "10", "@5",
       "SendPort Count is negative or was\nspecified as an offset less than the\nstarting offset.", "Tabulon SendPort"},
      {"ASCII_Export", [](Program& p) { RunAsciiExportDialog(p); }, "100000", "1",
       "Export Offset is not within\nthe size of the file.", "Tabulon Export ASCII"},
      {"ASCII_Export", [](Program& p) { RunAsciiExportDialog(p); }, "10", "@5",
       "Export Count is negative or was\nspecified as an offset less than\nthe starting offset.",
       "Tabulon Export ASCII"},
      {"BlockDelete", [](Program& p) { BlockDeleteCommand(p); }, "10", "@5",
       "Block Delete Count is negative or was\nspecified as an offset less than the\nstarting offset.",
       "Tabulon Block Delete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + " " + c.offset + " " + c.count);
    ProgramFixture f;
    f.Start(Bytes(32, 0), kInsertModeOn);
    bool stayedOpen = false;
    f.host.ExpectDialog(c.dialog, [&](ScriptedDialog& d) {
      if (d.Checked(ids::range::kEntireFile)) d.Click(ids::range::kEntireFile);  // Entire File off
      // The export dialog keeps its offset in field 101, the others in 103.
      d.Type(std::string(c.dialog) == "ASCII_Export" ? 101 : 103, c.offset);
      d.Type(ids::range::kCount, c.count);
      d.Ok();
      // Read between OK and Cancel, because after Cancel the dialog has ended whether or not OK
      // closed it.
      stayedOpen = !d.Ended();
      d.Cancel();
    });
    c.run(f.program);
    EXPECT_TRUE(stayedOpen);
    // The refusal must be the only message, and the check also guards the indexing below.
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_EQ(f.host.messages[0].text, c.text);
    EXPECT_EQ(f.host.messages[0].caption, c.caption);
    EXPECT_EQ(f.host.messages[0].style.icon, MessageIcon::Warning);
    EXPECT_EQ(f.Contents(), Bytes(32, 0));
  }
}

}  // namespace
}  // namespace tabulon::testing
