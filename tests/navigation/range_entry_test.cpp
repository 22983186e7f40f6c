// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/range_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navigation/cursor.h"
#include "resources/dialog_ids.h"
#include "resources/dialogs.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

// Scripts type offsets and counts into range dialogs, and the tests check the resulting
// RangeEntry, the dialog's result and the message that refuses a bad range. RangeDialog joins
// RangeFields to the OK and Cancel buttons, and Run registers a script, opens the dialog and
// returns 1 for an accepted OK or 2 for Cancel. The entries belong to the program, so values carry
// over from one opening to the next within a test; the tables that reuse one program reset the
// entry for each row.
const RangeDialogKind kBlockDelete{
    false,
    false,
    true,
    ids::range::kOffset,
    "Block Delete range exceeds\nthe size of the file.",
    "Block Delete Count is negative or was\nspecified as an offset less than the\nstarting "
    "offset.",
    "Tabulon Block Delete"};
// The second flag is set for this kind and for SendPort, the two whose tests look at the
// entire-file box.
const RangeDialogKind kHexPrint{
    false,
    true,
    true,
    ids::range::kOffset,
    "Print range exceeds\nthe size of the file.",
    "Print Count is negative or was\nspecified as an offset less than the\nstarting offset.",
    "Tabulon Print"};
// The third flag is false only for this kind, the one expected to show the cursor offset even
// while a selection is set.
const RangeDialogKind kSendPort{false,
                                true,
                                false,
                                ids::range::kOffset,
                                "SendPort range exceeds\nthe size of the file.",
                                "SendPort Count is negative or was\nspecified as an offset less than the\nstarting "
                                "offset.",
                                "Tabulon SendPort"};
// The offset field has its own id here, while the count field shares ids::range::kCount with the
// others, so scripts must pass ids::ascii_export::kOffset for the offset.
const RangeDialogKind kAsciiExport{true,
                                   false,
                                   true,
                                   ids::ascii_export::kOffset,
                                   "Export Offset is not within\nthe size of the file.",
                                   "Export Count is negative or was\nspecified as an offset less than\nthe starting "
                                   "offset.",
                                   "Tabulon Export ASCII"};

// The smallest dialog procedure a range dialog can have: the range fields and OK and Cancel.
class RangeDialog : public DialogProcedure {
 public:
  // The unit is the size in bytes of one counted value: 1 for the byte dialogs, 2 for the S16
  // export.
  RangeDialog(Program& program, RangeEntry& entry, const RangeDialogKind& kind, std::uint32_t unit)
      : fields_(program, entry, kind), unit_(unit) {}
  void OnInit(DialogHandle& dialog) override { fields_.Open(dialog); }
  // The fields see each command first, so clicks on their buttons and box take effect there. OK
  // ends the dialog only when Accept returns true; otherwise it stays open for another try. Accept
  // is not reached on Cancel, because the id is tested first.
  void OnCommand(DialogHandle& dialog, int id) override {
    fields_.OnCommand(dialog, id);
    if (id == ids::kOk && fields_.Accept(dialog, unit_))
      dialog.End(ids::kOk);
    else if (id == ids::kCancel)
      dialog.End(ids::kCancel);
  }

 private:
  RangeFields fields_;
  std::uint32_t unit_;
};

// Deriving from the program fixture as well lets tests use host, program and Start directly.
// GoogleTest builds a new object for each test, so remembered entries do not pass from one test to
// another.
class RangeEntryTest : public ::testing::Test, public ProgramFixture {
 protected:
  // Runs one opening of a range dialog with the script; returns what the dialog ended with.
  int Run(const DialogTemplate& dialog, RangeEntry& entry, const RangeDialogKind& kind, TestHost::DialogScript script,
          std::uint32_t unit = 1) {
    // The script must be registered before RunDialog, which plays it against the dialog of this
    // name.
    host.ExpectDialog(dialog.name, std::move(script));
    RangeDialog procedure(program, entry, kind, unit);
    return host.RunDialog(dialog, procedure);
  }
  // Types the two fields and presses OK; a refused OK is followed by Cancel.
  static TestHost::DialogScript TypeAndOk(int offsetField, std::string offset, std::string count) {
    // Captured by copy because the script runs after this function has returned, when references
    // to its parameters would dangle.
    return [=](ScriptedDialog& d) {
      d.Type(offsetField, offset);
      d.Type(ids::range::kCount, count);
      d.Ok();
      if (!d.Ended()) d.Cancel();
    };
  }
  // Comparing the whole list checks the number and order of the messages along with their texts.
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : host.messages) texts.push_back(m.text);
    return texts;
  }
};

// Byte dialog, 100 bytes, offset in hex (the radix button), count in decimal, remembered count 7.
TEST_F(RangeEntryTest, ByteDialogReadsEndFormAndChecksTheRange) {
  // The wanted offset and count are checked for refused rows too, since an OK stores what it read
  // even when the range is then refused.
  struct Case {
    const char* offset;
    const char* count;
    bool accepted;
    std::uint32_t wantOffset;
    std::uint32_t wantCount;
    const char* message;  // when refused
  };
  // An end form gives count = end - offset + 1: hex 60 is 96, so "@99" gives 99 - 96 + 1 = 4. The
  // last byte is offset + count - 1 in 32 bits and must lie in the file; that failure is reported
  // ahead of a bad count. So "5" with "0" ends at 4, inside the file, and gets the count message,
  // while "60" with "5" ends at 100 and gets the range message. A bare "@" takes the shown 7 as
  // the end: 7 - 2 + 1 = 6.
  const Case cases[] = {
      {"0", "0", false, 0, 0, "range"},  // the end 0 + 0 - 1 wraps to the largest number
      {"5", "0", false, 5, 0, "count"},
      {"a", "@10", true, 10, 1, nullptr},  // the end is the offset itself
      {"60", "@99", true, 0x60, 4, nullptr},
      {"60", "5", false, 0x60, 5, "range"},  // one byte past the end
      {"64", "1", false, 100, 1, "range"},   // the offset is the size
      {"a", "@5", false, 10, static_cast<std::uint32_t>(-4), "count"},
      {"5", "-1", false, 5, 0xFFFFFFFFu, "count"},  // the end wraps into the file; the sign refuses it
      {"2", "", true, 2, 7, nullptr},               // no digit: the count shown at the opening
      {"2", "many", true, 2, 7, nullptr},
      {"2", " @20", true, 2, 7, nullptr},  // a blank before "@" is no end form
      {"2", "@", true, 2, 6, nullptr},     // the end form on the shown count 7
      {"  0x1F", "3 bytes", true, 31, 3, nullptr},
      {"", "3", true, 0, 3, nullptr},  // an empty offset keeps the cursor offset
  };
  Start(Bytes(100, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.offset) + " / " + c.count);
    // Cleared for each row so that the expected single message is the one this row caused.
    host.messages.clear();
    // A refused OK also changes the entry, so each row starts again from offset 0 and the count of
    // 7 that the rows without digits fall back on.
    program.blockDelete = RangeEntry{0, 7, EntryRadix::BaseRadix, EntryRadix::Decimal, false};
    int result = Run(resources::BlockDeleteDialog(), program.blockDelete, kBlockDelete,
                     TypeAndOk(ids::range::kOffset, c.offset, c.count));
    EXPECT_EQ(program.blockDelete.offset, c.wantOffset);
    EXPECT_EQ(program.blockDelete.count, c.wantCount);
    if (c.accepted) {
      EXPECT_EQ(result, 1);
      EXPECT_TRUE(host.messages.empty());
    } else {
      EXPECT_EQ(result, 2);
      ASSERT_EQ(host.messages.size(), 1u);
      // The table only names the kind of refusal; the full text comes from the same kind object
      // the dialog was given, so the two cannot drift apart.
      EXPECT_EQ(host.messages[0].text,
                std::string(c.message) == "range" ? kBlockDelete.rangeMessage : kBlockDelete.countMessage);
      EXPECT_EQ(host.messages[0].caption, "Tabulon Block Delete");
      EXPECT_EQ(host.messages[0].style.icon, MessageIcon::Warning);
      EXPECT_EQ(host.messages[0].style.buttons, MessageButtons::Ok);
      EXPECT_TRUE(host.messages[0].style.owned);
    }
  }
  EXPECT_TRUE(host.beeps.empty());
}

// ASCII_Export with a two-byte unit (S16) in a 100-byte file: the end form counts whole values.
TEST_F(RangeEntryTest, UnitDialogDividesTheEndFormAndChecksWholeUnits) {
  struct Case {
    const char* offset;
    const char* count;
    bool accepted;
    std::uint32_t wantCount;
    const char* message;
  };
  // The length in bytes is divided by the unit: hex 63 is 99, so 99 - 2 + 1 = 62 bytes make 31
  // values. From offset 10, "@2" gives 2 - 10 + 1 = -7 bytes, hence -3. "@0" covers one byte and
  // yields 0 values, refused by the count message, unlike the 0 at offset 0 in the byte dialog.
  // The wrapping row shows that the end cannot be checked in 32 bits: 48 + 2 x 0x7FFFFFF0 would
  // come out as 16, well inside the file.
  const Case cases[] = {
      {"0", "@5", true, 3, nullptr},  // six bytes: three values
      {"0", "@4", true, 2, nullptr},  // five bytes: the quotient is truncated
      {"0", "@0", false, 0, "count"},
      {"4", "0", false, 0, "count"},
      {"a", "@2", false, static_cast<std::uint32_t>(-3), "count"},  // -7 / 2 truncates toward zero
      {"0", "50", true, 50, nullptr},                               // exactly the whole file
      {"0", "51", false, 51, "range"},
      {"2", "@63", true, 31, nullptr},
      {"30", "2147483632", false, 0x7FFFFFF0u, "range"},  // 48 + 2 x count wraps to 16 in 32 bits
      {"64", "1", false, 1, "range"},
  };
  Start(Bytes(100, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.offset) + " / " + c.count);
    host.messages.clear();
    program.asciiExport = RangeEntry{0, 1, EntryRadix::BaseRadix, EntryRadix::Decimal, false};
    // The final 2 is the unit; leaving it out would fall back on Run's default of 1 and count
    // single bytes.
    int result = Run(resources::AsciiExportDialog(), program.asciiExport, kAsciiExport,
                     TypeAndOk(ids::ascii_export::kOffset, c.offset, c.count), 2);
    EXPECT_EQ(program.asciiExport.count, c.wantCount);
    if (c.accepted) {
      EXPECT_EQ(result, 1);
      EXPECT_TRUE(host.messages.empty());
    } else {
      EXPECT_EQ(result, 2);
      EXPECT_EQ(MessageTexts(),
                std::vector<std::string>{std::string(c.message) == "range" ? kAsciiExport.rangeMessage
                                                                           : kAsciiExport.countMessage});
      EXPECT_EQ(host.messages.back().caption, "Tabulon Export ASCII");
    }
  }
}

// Both ends of a selection are included, so 10 to 20 shows hex a and 20 - 10 + 1 = 11 bytes. It is
// taken only when the end lies after the start; otherwise the cursor at 20 is shown, which is 14
// in hex.
TEST_F(RangeEntryTest, OpeningTakesASelectionOrTheCursor) {
  Start(Bytes(100, 0));
  Reposition(program, Move::To, 20);
  struct Case {
    std::uint32_t start, end;
    const char* offsetShown;
    const char* countShown;
  };
  const Case cases[] = {
      {10, 20, "a", "11"},  // the selection, its length in bytes
      {15, 15, "14", "1"},  // a single marked byte is no selection: the cursor and the remembered count
      {30, 10, "14", "1"},
  };
  for (const Case& c : cases) {
    program.selection = {c.start, c.end};
    // Reset for each row so that the count of 1 in the last two rows is the remembered one,
    // whatever the selection row left in the entry.
    program.asciiExport = RangeEntry{0, 1, EntryRadix::BaseRadix, EntryRadix::Decimal, false};
    Run(resources::AsciiExportDialog(), program.asciiExport, kAsciiExport, [&](ScriptedDialog& d) {
      EXPECT_EQ(d.Text(ids::ascii_export::kOffset), c.offsetShown);
      EXPECT_EQ(d.Text(ids::range::kCount), c.countShown);
      EXPECT_TRUE(d.Checked(ids::range::kOffsetRadix));
      EXPECT_FALSE(d.Checked(ids::range::kOffsetDecimal));
      EXPECT_FALSE(d.Checked(ids::range::kCountRadix));
      EXPECT_TRUE(d.Checked(ids::range::kCountDecimal));
      d.Cancel();
    });
  }
  // SendPort ignores the selection.
  program.selection = {10, 20};
  Run(resources::SendPortDialog(), program.sendPort, kSendPort, [&](ScriptedDialog& d) {
    // Both the selection's start and the cursor are available here; 20 is the cursor in decimal,
    // where the selection would have shown 10.
    EXPECT_EQ(d.Text(ids::range::kOffset), "20");
    d.Cancel();
  });
}

// One button of each radio pair is chosen from the start: Decimal, as the entry is read.
TEST_F(RangeEntryTest, SendPortFirstOpeningIsDecimalWithItsButtonsChosen) {
  Start(Bytes(100, 0));
  Reposition(program, Move::To, 20);
  int result = Run(resources::SendPortDialog(), program.sendPort, kSendPort, [&](ScriptedDialog& d) {
    for (int id : {ids::range::kOffsetRadix, ids::range::kCountRadix, ids::range::kEntireFile})
      EXPECT_FALSE(d.Checked(id)) << id;
    EXPECT_TRUE(d.Checked(ids::range::kOffsetDecimal));
    EXPECT_TRUE(d.Checked(ids::range::kCountDecimal));
    for (int id :
         {ids::range::kOffsetLabel, ids::range::kOffset, ids::range::kCountLabel, ids::range::kCount,
          ids::range::kOffsetRadix, ids::range::kOffsetDecimal, ids::range::kCountRadix, ids::range::kCountDecimal})
      EXPECT_TRUE(d.Enabled(id)) << id;
    EXPECT_EQ(d.Text(ids::range::kOffset), "20");
    EXPECT_EQ(d.Text(ids::range::kCount), "0");
    // Offset 20 with count 0 ends at 20 + 0 - 1 = 19, which is inside the file, so the count
    // message is the one that appears.
    d.Ok();  // the count of 0 inside the file
    EXPECT_EQ(host.messages.size(), 1u);
    // The refused dialog is still open, so the same script corrects both fields and presses OK
    // again.
    d.Type(ids::range::kOffset, "16");
    d.Type(ids::range::kCount, "10");
    d.Ok();
  });
  EXPECT_EQ(result, 1);
  // One message for two presses of OK: the corrected entry raised none.
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{kSendPort.countMessage});
  EXPECT_EQ(host.messages[0].caption, "Tabulon SendPort");
  // Read as hex, the same text would have given 22.
  EXPECT_EQ(program.sendPort.offset, 16u);  // read in decimal
  EXPECT_EQ(program.sendPort.count, 10u);
  EXPECT_EQ(program.sendPort.offsetChoice, EntryRadix::Decimal);
  EXPECT_EQ(program.sendPort.countChoice, EntryRadix::Decimal);
}

TEST_F(RangeEntryTest, EntireFileDisablesTheFieldsAndTakesTheWholeDocument) {
  Start(Bytes(50, 0));
  // The box governs the labels and radio buttons as well as the two edit fields, so all eight ids
  // must change state together.
  const std::vector<int> ranged{ids::range::kOffsetLabel, ids::range::kOffset,      ids::range::kCountLabel,
                                ids::range::kCount,       ids::range::kOffsetRadix, ids::range::kOffsetDecimal,
                                ids::range::kCountRadix,  ids::range::kCountDecimal};
  // HexPrint starts with the box checked.
  int result = Run(resources::HexPrintDialog(), program.hexPrint, kHexPrint, [&](ScriptedDialog& d) {
    EXPECT_TRUE(d.Checked(ids::range::kEntireFile));
    for (int id : ranged) EXPECT_FALSE(d.Enabled(id)) << id;
    d.Click(ids::range::kEntireFile);
    for (int id : ranged) EXPECT_TRUE(d.Enabled(id)) << id;
    // These values are valid but differ from the whole file, so the final result shows that
    // checking the box again overrides typed text.
    d.Type(ids::range::kOffset, "10");
    d.Type(ids::range::kCount, "5");
    d.Click(ids::range::kEntireFile);
    for (int id : ranged) EXPECT_FALSE(d.Enabled(id)) << id;
    d.Ok();
  });
  EXPECT_EQ(result, 1);
  // With the box checked the entry becomes offset 0 and the file's size, 50, in place of the typed
  // 10 and 5.
  EXPECT_EQ(program.hexPrint.offset, 0u);
  EXPECT_EQ(program.hexPrint.count, 50u);

  // A click on the box is remembered at once, even when the dialog is cancelled.
  Run(resources::HexPrintDialog(), program.hexPrint, kHexPrint, [](ScriptedDialog& d) {
    d.Click(ids::range::kEntireFile);
    d.Cancel();
  });
  EXPECT_FALSE(program.hexPrint.entireFile);
  // A further opening shows that the cleared box is restored from the entry and that the fields
  // start out enabled to match.
  Run(resources::HexPrintDialog(), program.hexPrint, kHexPrint, [&](ScriptedDialog& d) {
    EXPECT_FALSE(d.Checked(ids::range::kEntireFile));
    for (int id : ranged) EXPECT_TRUE(d.Enabled(id)) << id;
    d.Cancel();
  });
}

// The box starts checked, so OK takes offset 0 and count 0. As in the byte table, 0 + 0 - 1 wraps
// to the largest number, and the range message appears rather than the count message.
TEST_F(RangeEntryTest, EntireFileOfAnEmptyDocumentIsOutOfRange) {
  Start(Bytes{});
  int result = Run(resources::HexPrintDialog(), program.hexPrint, kHexPrint, [](ScriptedDialog& d) {
    d.Ok();
    EXPECT_FALSE(d.Ended());
    d.Cancel();
  });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Print range exceeds\nthe size of the file."});
  EXPECT_EQ(host.messages[0].caption, "Tabulon Print");
}

TEST_F(RangeEntryTest, BaseDecidesTheRadixOfTheFirstButtons) {
  struct Case {
    const char* base;
    const char* radixName;
    const char* offsetShown;  // the cursor at 20
    const char* typed;        // read back in the radix
    std::uint32_t read;
  };
  // The cursor at 20 is 14 in hex and 24 in octal. Octal "17" reads as 8 + 7 = 15, while "19"
  // stops before the 9 and reads as 1. A "0x" prefix is accepted in hex, so "0x1F" is 31.
  const Case cases[] = {
      {"0", "Hex", "14", "1f", 31},   {"1", "Oct", "24", "17", 15}, {"1", "Oct", "24", "19", 1},  // 9 is no octal digit
      {"2", "Hex", "14", "0x1F", 31}, {"3", "Hex", "14", "20", 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("base ") + c.base + " " + c.typed);
    // Base is passed in at the start, so each row starts a program of its own; the program and
    // host inherited by the test are not used here.
    ProgramFixture f;
    f.Start(Bytes(100, 0), SettingsText({{"Base", c.base}}));
    Reposition(f.program, Move::To, 20);
    // A selection would take the place of the cursor offset that each row expects to see.
    f.program.selection = {};
    f.host.ExpectDialog("BlockDelete", [&](ScriptedDialog& d) {
      EXPECT_EQ(d.Text(ids::range::kOffsetRadix), c.radixName);
      EXPECT_EQ(d.Text(ids::range::kOffsetDecimal), "Decimal");
      EXPECT_EQ(d.Text(ids::range::kCountRadix), c.radixName);
      EXPECT_EQ(d.Text(ids::range::kCountDecimal), "Decimal");
      EXPECT_EQ(d.Text(ids::range::kOffset), c.offsetShown);
      d.Type(ids::range::kOffset, c.typed);
      d.Click(ids::range::kCountRadix);  // the count in the radix as well
      d.Type(ids::range::kCount, c.typed);
      // Offset and count are equal, and even the largest row ends at 32 + 32 - 1 = 63, inside the
      // 100 bytes. OK is therefore accepted, and the script needs no Cancel.
      d.Ok();
    });
    // Run would use the inherited host and program, so the procedure is built by hand for the
    // row's own fixture.
    RangeDialog procedure(f.program, f.program.blockDelete, kBlockDelete, 1);
    f.host.RunDialog(resources::BlockDeleteDialog(), procedure);
    EXPECT_EQ(f.program.blockDelete.offset, c.read);
    EXPECT_EQ(f.program.blockDelete.count, c.read);
  }
}

// With Decimal chosen the number ends at the "x", leaving 0; the prefix does not switch the radix.
// The count of 4 makes 0 to 3 a valid range, so OK is accepted.
TEST_F(RangeEntryTest, DecimalChoiceReadsHexPrefixAsZero) {
  Start(Bytes(100, 0));
  Run(resources::BlockDeleteDialog(), program.blockDelete, kBlockDelete, [](ScriptedDialog& d) {
    d.Click(ids::range::kOffsetDecimal);
    d.Type(ids::range::kOffset, "0x1F");
    d.Type(ids::range::kCount, "4");
    d.Ok();
  });
  EXPECT_EQ(program.blockDelete.offset, 0u);
  EXPECT_EQ(program.blockDelete.offsetChoice, EntryRadix::Decimal);
}

TEST_F(RangeEntryTest, RefusedOkStaysRememberedAfterCancel) {
  Start(Bytes(100, 0));
  Run(resources::BlockDeleteDialog(), program.blockDelete, kBlockDelete, [](ScriptedDialog& d) {
    d.Type(ids::range::kOffset, "30");
    d.Click(ids::range::kCountRadix);
    // Hex 30 is 48, so the range would end at 48 + 200 - 1 = 247, beyond the last byte at 99.
    d.Type(ids::range::kCount, "c8");  // 200 bytes: refused
    d.Ok();
    EXPECT_FALSE(d.Ended());
    EXPECT_EQ(d.Text(ids::range::kCount), "c8");  // the text stays as typed
    d.Cancel();
  });
  // Accept stores the offset, the count and the radix choices before it refuses them, so the
  // Cancel that follows does not bring back the old values.
  EXPECT_EQ(program.blockDelete.offset, 0x30u);
  EXPECT_EQ(program.blockDelete.count, 200u);

  // Typed and cancelled without OK: not remembered.
  Run(resources::BlockDeleteDialog(), program.blockDelete, kBlockDelete, [](ScriptedDialog& d) {
    EXPECT_TRUE(d.Checked(ids::range::kCountRadix));
    EXPECT_FALSE(d.Checked(ids::range::kCountDecimal));
    // The count of 200 is shown in the remembered radix, which is why the same text comes back.
    EXPECT_EQ(d.Text(ids::range::kCount), "c8");
    EXPECT_EQ(d.Text(ids::range::kOffset), "0");  // the opening takes the cursor offset again
    d.Click(ids::range::kCountDecimal);
    d.Type(ids::range::kCount, "50");
    d.Cancel();
  });
  EXPECT_EQ(program.blockDelete.count, 200u);
  // The click on Decimal is dropped along with the typed 50: radix choices are stored on OK,
  // unlike the entire-file box, whose click counts at once.
  EXPECT_EQ(program.blockDelete.countChoice, EntryRadix::BaseRadix);
}

}  // namespace
}  // namespace tabulon::testing
