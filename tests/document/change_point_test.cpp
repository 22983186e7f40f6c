// SPDX-License-Identifier: GPL-3.0-or-later
// Every edit a user can make reaches the document's one change hook: replaying what the hook is told
// onto a copy of the bytes must give the document as the edit left it. An edit that writes into the
// block behind the primitives' back leaves the copy behind and fails here.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "document/spans.h"
#include "navigation/cursor.h"
#include "resources/dialog_ids.h"
#include "search/search.h"
#include "support/fixture.h"
#include "view/inspector.h"

namespace tabulon::testing {
namespace {

using Action = std::function<void(ProgramFixture&)>;

// Runs a table of edits (typing, inspector, block commands, clipboard, replace), each on a fresh
// program holding the same sixteen bytes. The test installs onChange after the start, performs the
// case's edit, then compares the document with the expected bytes and with a copy rebuilt from the
// hook's reports. A report carries an offset and two counts but the test takes the new bytes from
// the document, so the replay relies on the hook running once they are in place. Small helpers
// move the cursor, fill the clipboard and answer the Replace dialog.
struct EditCase {
  const char* name;
  Action edit;
  Bytes after;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// place of a dump of the struct.
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.name;
}

// Each character is the hex digit of its own offset, so an expected text shows which offsets an
// edit took: "013456789abcdef" lacks offset 2.
const Bytes kStart = BytesOf("0123456789abcdef");

void At(ProgramFixture& f, std::uint32_t offset) {
  Reposition(f.program, Move::To, offset);
  f.host.Pump();
}

// Both ends of a selection are included: {0, 2} copies the three bytes "012". The selection stays
// set afterwards, so a case that pastes sets or clears it itself.
void CopySelection(ProgramFixture& f, Selection selection) {
  f.program.selection = selection;
  f.host.Command(Command::Copy);
}

void ReplaceAll(ProgramFixture& f, const char* text, const char* replacement) {
  // Capturing by reference is enough here, since ReplaceCommand below runs the dialog before this
  // function returns.
  f.host.ExpectDialog("Replace", [&](ScriptedDialog& d) {
    d.Type(ids::search::kFind, text);
    d.Type(ids::search::kNewText, replacement);
    // A click toggles the box, so it is clicked only when checked; an unconditional click could
    // turn the prompt on.
    if (d.Checked(ids::search::kPrompt)) d.Click(ids::search::kPrompt);  // no question for each hit
    d.Ok();
  });
  ReplaceCommand(f.program);
}

class ChangePointTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(ChangePointTest, TheHookIsToldEveryChangeOfTheBytes) {
  const EditCase& c = GetParam();
  ProgramFixture f;
  f.Start(kStart, kInsertModeOn);
  Bytes replayed = f.Contents();
  int told = 0;
  // Set after Start and after the copy is taken, so that loading the bytes is not counted and the
  // replay begins from the document's present state.
  f.program.document.onChange = [&](const ByteChange& change) {
    ++told;
    const auto at = replayed.begin() + change.offset;
    // Old bytes go first, then the new ones enter at the same offset. For "345" replaced by "-", a
    // report of offset 3, removed 3, inserted 1 turns 012345678... into 012-678...
    replayed.erase(at, at + change.removed);
    Bytes now(change.inserted);
    ReadBytes(f.program.document, change.offset, now);
    // The position is computed again because erase has invalidated the iterator `at`.
    replayed.insert(replayed.begin() + change.offset, now.begin(), now.end());
  };

  c.edit(f);

  EXPECT_EQ(f.Contents(), c.after);
  // A lower bound only: an edit may report itself in several steps, such as one for each typed
  // digit, as long as the replay ends at the same bytes.
  EXPECT_GE(told, 1);
  EXPECT_EQ(replayed, f.Contents());
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ChangePointTest,
    ::testing::Values(
        EditCase{"TypedDigits", [](ProgramFixture& f) { At(f, 3); f.host.TypeText("7a"); },
                 BytesOf("012z456789abcdef")},
        EditCase{"PlusKey", [](ProgramFixture& f) { At(f, 0); f.host.TypeText("+"); }, BytesOf("1123456789abcdef")},
        EditCase{"CharacterEntry",
                 [](ProgramFixture& f) {
                   At(f, 15);
                   f.host.Command(Command::ToggleEditMode);  // the character area takes the keys
                   f.host.TypeText("Z");
                 },
                 BytesOf("0123456789abcdeZ")},
        EditCase{"InsertByte", [](ProgramFixture& f) { At(f, 2); f.host.Command(Command::InsertByte); },
                 Bytes{'0', '1', 0, '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'}},
        EditCase{"DeleteByte", [](ProgramFixture& f) { At(f, 2); f.host.Command(Command::DeleteByte); }, BytesOf("013456789abcdef")},
        EditCase{"InspectorField",
                 [](ProgramFixture& f) {
                   At(f, 4);
                   f.host.focus = Focus{Focus::Field, InspectorFieldId(0)};
                   // Decimal 33 is 0x21, the character '!', which replaces the '4' at offset 4.
                   f.host.SetFieldText(InspectorFieldId(0), "33");
                   f.host.Command(Command::Enter);
                 },
                 BytesOf("0123!56789abcdef")},
        EditCase{"BlockFill",
                 [](ProgramFixture& f) {
                   f.host.ExpectDialog("BlockFill", [](ScriptedDialog& d) {
                     d.Click(ids::format::kText);  // ASCII
                     d.Type(ids::block_fill::kText, "xy");
                     d.Type(ids::range::kOffset, "4");
                     // The count is of repetitions, not bytes: "xy" three times overwrites the six
                     // bytes at offsets 4 to 9 and leaves the length at sixteen.
                     d.Type(ids::range::kCount, "3");
                     d.Ok();
                   });
                   f.host.Command(Command::BlockFill);
                 },
                 BytesOf("0123xyxyxyabcdef")},
        EditCase{"BlockDelete",
                 [](ProgramFixture& f) {
                   f.host.ExpectDialog("BlockDelete", [](ScriptedDialog& d) {
                     d.Type(ids::range::kOffset, "4");
                     d.Type(ids::range::kCount, "10");
                     d.Ok();
                   });
                   f.host.Command(Command::BlockDelete);
                 },
                 BytesOf("0123ef")},
        EditCase{"BooleanNot",
                 [](ProgramFixture& f) {
                   // Offsets 1 and 2 hold 0x31 and 0x32, whose complements are 0xCE and 0xCD.
                   f.program.selection = {1, 2};
                   f.host.Command(Command::BooleanNot);
                 },
                 Bytes{'0', 0xCE, 0xCD, '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'}},
        EditCase{"Cut",
                 [](ProgramFixture& f) {
                   f.program.selection = {2, 5};
                   f.host.Command(Command::Cut);
                 },
                 BytesOf("016789abcdef")},
        EditCase{"PasteAtTheCursor",
                 [](ProgramFixture& f) {
                   CopySelection(f, {0, 2});
                   // Without this the copied range would still be selected, and the paste would
                   // replace it instead of inserting before the 'f' at offset 15.
                   f.program.selection = {};
                   At(f, 15);
                   f.host.Command(Command::Paste);
                 },
                 BytesOf("0123456789abcde012f")},
        EditCase{"PasteOverAsManyBytes",
                 [](ProgramFixture& f) {
                   CopySelection(f, {0, 2});
                   f.program.selection = {10, 12};
                   f.host.Command(Command::Paste);
                 },
                 BytesOf("0123456789012def")},
        EditCase{"PasteOverMoreBytes",
                 [](ProgramFixture& f) {
                   CopySelection(f, {0, 1});
                   // Five bytes, "abcde", give way to the two copied ones, so the document shrinks
                   // from sixteen bytes to thirteen and the removed and inserted counts differ.
                   f.program.selection = {10, 14};
                   f.host.Command(Command::Paste);
                 },
                 BytesOf("012345678901f")},
        EditCase{"ReplaceShorter", [](ProgramFixture& f) { ReplaceAll(f, "345", "-"); }, BytesOf("012-6789abcdef")},
        EditCase{"ReplaceSameLength", [](ProgramFixture& f) { ReplaceAll(f, "345", "***"); },
                 BytesOf("012***6789abcdef")},
        EditCase{"ReplaceLonger", [](ProgramFixture& f) { ReplaceAll(f, "f", "FFF"); }, BytesOf("0123456789abcdeFFF")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tabulon::testing
