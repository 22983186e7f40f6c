// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo as the user sees them: every kind of change taken back and made again, keys, menu,
// the Mod mark, FIXED length, the bounded memory, and a long random session against a model.
#include "editing/undo.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "document/history.h"
#include "navigation/cursor.h"
#include "platform/key_router.h"
#include "resources/dialog_ids.h"
#include "support/fixture.h"
#include "view/inspector.h"

namespace tabulon::testing {
namespace {

constexpr const char* kNoInsertion = "File is FIXED length,\nno insertion allowed!";
constexpr const char* kNoDeletion = "File is FIXED length,\nno deletion allowed!";
constexpr const char* kTooLarge = "This change is too large to be undone.\nDo it anyway?";

// What the user sees of the document: its bytes (and so its size), the cursor, the selection, Mod.
struct State {
  Bytes bytes;
  Offset cursor = 0;
  Offset start = 0;
  Offset end = 0;
  bool modified = false;
  friend bool operator==(const State&, const State&) = default;
};

void PrintTo(const State& s, std::ostream* os) {
  *os << "size " << s.bytes.size() << " cursor " << s.cursor << " selection " << s.start << ".." << s.end
      << (s.modified ? " Mod" : "") << " bytes";
  for (std::uint8_t b : s.bytes) *os << ' ' << int{b};
}

State StateOf(const ProgramFixture& f) {
  return {f.Contents(), f.program.view.cursorOffset, f.program.selection.start, f.program.selection.end,
          f.program.document.modified};
}

// Bytes drawn from a few letters, so that searches hit often and in both cases.
Bytes RandomDocument(std::uint32_t seed, std::size_t size) {
  std::mt19937 random(seed);
  const std::string letters = "abAB01.";
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(letters[random() % letters.size()]);
  return bytes;
}

KeyPress Key(int virtualKey, bool ctrl, bool alt = false, bool shift = false) {
  KeyPress key;
  key.virtualKey = virtualKey;
  key.ctrl = ctrl;
  key.alt = alt;
  key.shift = shift;
  // Ctrl and a letter make its control code; Ctrl+Shift+Z makes 0x1A as Ctrl+Z does.
  if (ctrl && virtualKey >= 'A' && virtualKey <= 'Z') key.character = virtualKey - 'A' + 1;
  if (virtualKey == kKeyBackspace) key.character = 0x08;
  return key;
}

void At(ProgramFixture& f, std::uint32_t offset) {
  Reposition(f.program, Move::To, offset);
  f.host.Pump();
}

// Offsets are typed in the dialogs' radix, hexadecimal here; counts in decimal.
std::string Hex(std::uint32_t value) {
  const char* digits = "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), digits[value % 16]);
    value /= 16;
  } while (value != 0);
  return text;
}

void Select(ProgramFixture& f, std::uint32_t start, std::uint32_t end) {
  f.program.selection = {start, end};
}

void Fill(ProgramFixture& f, const char* text, const char* offset, const char* count) {
  f.host.ExpectDialog("BlockFill", [=](ScriptedDialog& d) {
    d.Click(ids::format::kText);
    d.Type(ids::block_fill::kText, text);
    d.Type(ids::range::kOffset, offset);
    d.Type(ids::range::kCount, count);
    d.Ok();
  });
  f.host.Command(Command::BlockFill);
}

void Delete(ProgramFixture& f, const char* offset, const char* count) {
  f.host.ExpectDialog("BlockDelete", [=](ScriptedDialog& d) {
    d.Type(ids::range::kOffset, offset);
    d.Type(ids::range::kCount, count);
    d.Ok();
  });
  f.host.Command(Command::BlockDelete);
}

// Replace every hit without a question; `backward` searches from the end.
void ReplaceAll(ProgramFixture& f, const char* find, const char* with, bool backward = false, bool exact = false) {
  f.host.ExpectDialog("Replace", [=](ScriptedDialog& d) {
    d.Click(ids::format::kText);
    d.Type(ids::search::kFind, find);
    d.Type(ids::search::kNewText, with);
    d.Click(backward ? ids::search::kBackward : ids::search::kForward);
    d.Click(ids::search::kEntireScope);
    if (d.Checked(ids::search::kCaseSensitive) != exact) d.Click(ids::search::kCaseSensitive);
    if (d.Checked(ids::search::kPrompt)) d.Click(ids::search::kPrompt);
    d.Ok();
  });
  f.host.Command(Command::Replace);
}

struct ChangeCase {
  const char* name;
  std::function<void(ProgramFixture&)> prepare;  // cursor and selection before the change
  std::function<void(ProgramFixture&)> change;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}

class UndoEachChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(UndoEachChange, UndoRestoresTheStateBeforeAndRedoTheStateAfter) {
  const ChangeCase& c = GetParam();
  ProgramFixture f;
  f.Start(RandomDocument(7, 200), kInsertModeOn);
  c.prepare(f);
  const State before = StateOf(f);
  const bool older = f.host.MenuEnabled(Command::Undo);
  c.change(f);
  const State after = StateOf(f);
  ASSERT_NE(after.bytes, before.bytes);
  ASSERT_TRUE(after.modified);
  const auto clipboard = f.host.clipboard->data;
  EXPECT_TRUE(f.host.MenuEnabled(Command::Undo));
  EXPECT_FALSE(f.host.MenuEnabled(Command::Redo));

  f.host.Command(Command::Undo);
  EXPECT_EQ(StateOf(f), before);
  EXPECT_EQ(f.host.MenuEnabled(Command::Undo), older);
  EXPECT_TRUE(f.host.MenuEnabled(Command::Redo));

  f.host.Command(Command::Redo);
  EXPECT_EQ(StateOf(f), after);
  // One undo gives the state before the whole command: it was one step.
  f.host.Command(Command::Undo);
  EXPECT_EQ(StateOf(f), before);
  EXPECT_EQ(f.host.clipboard->data, clipboard);
  EXPECT_TRUE(f.host.beeps.empty());
}

auto Nothing = [](ProgramFixture&) {};

INSTANTIATE_TEST_SUITE_P(
    Changes, UndoEachChange,
    ::testing::Values(
        ChangeCase{"HexDigits", [](ProgramFixture& f) { At(f, 40); }, [](ProgramFixture& f) { f.host.TypeText("c3"); }},
        ChangeCase{"BinaryDigits",
                   [](ProgramFixture& f) {
                     f.host.Command(Command::Binary);
                     At(f, 9);
                   },
                   [](ProgramFixture& f) { f.host.TypeText("10100101"); }},
        ChangeCase{"AsciiCharacter",
                   [](ProgramFixture& f) {
                     At(f, 199);
                     f.host.Command(Command::ToggleEditMode);
                   },
                   [](ProgramFixture& f) { f.host.TypeText("Q"); }},
        ChangeCase{"Plus", [](ProgramFixture& f) { At(f, 3); }, [](ProgramFixture& f) { f.host.TypeText("+"); }},
        ChangeCase{"Minus", [](ProgramFixture& f) { At(f, 0); }, [](ProgramFixture& f) { f.host.TypeText("-"); }},
        ChangeCase{"InsertByte", [](ProgramFixture& f) { At(f, 17); },
                   [](ProgramFixture& f) { f.host.Command(Command::InsertByte); }},
        ChangeCase{"DeleteLastByte", [](ProgramFixture& f) { At(f, 199); },
                   [](ProgramFixture& f) { f.host.Command(Command::DeleteByte); }},
        ChangeCase{"ValueField", [](ProgramFixture& f) { At(f, 196); },
                   [](ProgramFixture& f) {
                     f.host.focus = Focus{Focus::Field, InspectorFieldId(3)};  // U16
                     f.host.SetFieldText(InspectorFieldId(3), "65535");
                     f.host.Command(Command::Enter);
                   }},
        ChangeCase{"BlockFill", Nothing, [](ProgramFixture& f) { Fill(f, "xyz", "10", "20"); }},
        ChangeCase{"BlockDeleteToTheEnd", [](ProgramFixture& f) { At(f, 190); },
                   [](ProgramFixture& f) { Delete(f, "20", "168"); }},
        ChangeCase{"Cut", [](ProgramFixture& f) { Select(f, 150, 199); },
                   [](ProgramFixture& f) { f.host.Command(Command::Cut); }},
        ChangeCase{"PasteAtTheCursor",
                   [](ProgramFixture& f) {
                     Select(f, 0, 9);
                     f.host.Command(Command::Copy);
                     Select(f, 0, 0);
                     At(f, 100);
                   },
                   [](ProgramFixture& f) { f.host.Command(Command::Paste); }},
        ChangeCase{"PasteOverFewerBytes",
                   [](ProgramFixture& f) {
                     Select(f, 0, 9);
                     f.host.Command(Command::Copy);
                     Select(f, 190, 192);
                     At(f, 191);
                   },
                   [](ProgramFixture& f) { f.host.Command(Command::Paste); }},
        ChangeCase{"PasteOverAsManyBytes",
                   [](ProgramFixture& f) {
                     Select(f, 0, 9);
                     f.host.Command(Command::Copy);
                     Select(f, 100, 109);
                   },
                   [](ProgramFixture& f) { f.host.Command(Command::Paste); }},
        ChangeCase{"BooleanNot", [](ProgramFixture& f) { Select(f, 5, 60); },
                   [](ProgramFixture& f) { f.host.Command(Command::BooleanNot); }},
        ChangeCase{"ReplaceAllSameLength", Nothing, [](ProgramFixture& f) { ReplaceAll(f, "ab", "XY"); }},
        ChangeCase{"ReplaceAllLonger", Nothing, [](ProgramFixture& f) { ReplaceAll(f, "1", "<2>"); }},
        ChangeCase{"ReplaceAllShorterExact", Nothing, [](ProgramFixture& f) { ReplaceAll(f, "aB", "", false, true); }},
        ChangeCase{"ReplaceAllBackwardLonger", Nothing, [](ProgramFixture& f) { ReplaceAll(f, "a.", "--+", true); }},
        ChangeCase{"ReplaceAllBackwardShorter", Nothing, [](ProgramFixture& f) { ReplaceAll(f, "b0", "", true); }},
        // The replacement holds the pattern: each hit lies inside the one before.
        ChangeCase{"ReplaceAllIntoItsOwnReplacement", [](ProgramFixture& f) { Select(f, 0, 20); },
                   [](ProgramFixture& f) {
                     f.host.ExpectDialog("Replace", [](ScriptedDialog& d) {
                       d.Type(ids::search::kFind, "a");
                       d.Type(ids::search::kNewText, "aa");
                       d.Click(ids::search::kSelected);
                       if (d.Checked(ids::search::kPrompt)) d.Click(ids::search::kPrompt);
                       d.Ok();
                     });
                     f.host.Command(Command::Replace);
                   }},
        ChangeCase{"ReplaceAskingEachHit",
                   [](ProgramFixture& f) {
                     f.host.answers = {kAnswerYes, kAnswerNo, kAnswerYes, kAnswerCancel};
                   },
                   [](ProgramFixture& f) {
                     f.host.ExpectDialog("Replace", [](ScriptedDialog& d) {
                       d.Type(ids::search::kFind, "1");
                       d.Type(ids::search::kNewText, "one");
                       if (!d.Checked(ids::search::kPrompt)) d.Click(ids::search::kPrompt);
                       d.Ok();
                     });
                     f.host.Command(Command::Replace);
                   }},
        ChangeCase{"SearchNextOfAReplace",
                   [](ProgramFixture& f) {
                     f.host.answers = {kAnswerYes, kAnswerCancel};
                     f.host.ExpectDialog("Replace", [](ScriptedDialog& d) {
                       d.Type(ids::search::kFind, "0");
                       d.Type(ids::search::kNewText, "zero");
                       if (!d.Checked(ids::search::kPrompt)) d.Click(ids::search::kPrompt);
                       d.Ok();
                     });
                     f.host.Command(Command::Replace);
                     f.host.answers = {kAnswerYes, kAnswerYes, kAnswerCancel};
                   },
                   [](ProgramFixture& f) { f.host.Command(Command::SearchNext); }}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST(UndoTest, KeysOfTheDumpUndoAndRedoAlsoInAsciiModeAndOnlyWithExactModifiers) {
  ProgramFixture f;
  f.Start(BytesOf("hello"), kInsertModeOn);
  f.host.Command(Command::ToggleEditMode);  // ASCII typing
  const State start = StateOf(f);

  // Nothing to undo or redo: the keys do nothing and type nothing.
  f.host.SendKey(Key('Z', true));
  f.host.SendKey(Key('Y', true));
  EXPECT_EQ(StateOf(f), start);

  f.host.TypeText("J");
  const State typed = StateOf(f);
  f.host.SendKey(Key('Z', true));
  EXPECT_EQ(StateOf(f), start);
  f.host.SendKey(Key('Z', true, false, true));  // Ctrl+Shift+Z
  EXPECT_EQ(StateOf(f), typed);
  f.host.SendKey(Key(kKeyBackspace, false, true));  // Alt+Backspace
  EXPECT_EQ(StateOf(f), start);
  f.host.SendKey(Key('Y', true));
  EXPECT_EQ(StateOf(f), typed);

  // Ctrl+Alt+Z is neither; other control characters are typed as before.
  f.host.SendKey(Key('Z', true, true));
  EXPECT_EQ(f.Contents(), BytesOf("Jello"));
  At(f, 4);
  f.host.SendKey(Key('T', true));  // Ctrl+T types 0x14
  EXPECT_EQ(f.Contents(), (Bytes{'J', 'e', 'l', 'l', 0x14}));
}

TEST(UndoTest, UndoDropsHalfTypedDigitsAndTheHiddenSequenceStaysUntouched) {
  ProgramFixture f;
  f.Start(BytesOf("abcd"));
  At(f, 1);
  f.host.TypeText("41");
  f.host.TypeText("7");  // half a byte
  f.host.SendKey(Key('Z', true));
  EXPECT_EQ(f.Contents(), BytesOf("abcd"));
  EXPECT_EQ(f.program.pending.count, 0);
  EXPECT_EQ(f.program.view.cursorOffset, 1u);
  // 0x1A and 0x19 are typed as digits.
  f.host.TypeText("1a19");
  EXPECT_EQ(f.Contents(), (Bytes{'a', 0x1A, 0x19, 'd'}));

  // Backspace takes back a digit, not a step.
  f.host.TypeText("6");
  f.host.SendKey(Key(kKeyBackspace, false));
  EXPECT_EQ(f.Contents(), (Bytes{'a', 0x1A, 0x19, 'd'}));
}

TEST(UndoTest, AValueFieldKeepsTheKeysAndTheMenuItemAbandonsItsTextFirst) {
  ProgramFixture f;
  f.Start(BytesOf("abcd"));
  f.host.TypeText("00");
  const int field = InspectorFieldId(0);
  f.host.SendKey(Key(kKeyTab, false));
  ASSERT_EQ(f.host.focus.kind, Focus::Field);
  f.host.TypeText("12");
  // The keys are the field's own business.
  for (const KeyPress& key : {Key('Z', true), Key('Y', true), Key('Z', true, false, true)})
    EXPECT_EQ(RouteKey(*f.host.procedure(), key, f.host.focus).kind, KeyRoute::Field);
  EXPECT_EQ(f.Contents(), (Bytes{0, 'b', 'c', 'd'}));

  f.host.Command(Command::Undo);  // from the menu
  EXPECT_EQ(f.Contents(), BytesOf("abcd"));
  EXPECT_EQ(f.host.focus.kind, Focus::Dump);
  EXPECT_EQ(f.host.fields[field].text, "97");  // the typed text is gone; the field shows 'a'
}

TEST(UndoTest, TheModMarkFollowsTheSavedStateAndTheHistorySurvivesASave) {
  ProgramFixture f;
  f.Start(BytesOf("0123"));
  f.host.TypeText("41");
  f.host.TypeText("42");
  f.host.Command(Command::Save);  // Save: "AB23"
  EXPECT_FALSE(f.program.document.modified);
  f.host.Command(Command::Undo);
  EXPECT_EQ(f.Contents(), BytesOf("A123"));
  EXPECT_TRUE(f.program.document.modified);
  f.host.Command(Command::Undo);
  EXPECT_TRUE(f.program.document.modified);
  f.host.Command(Command::Redo);
  f.host.Command(Command::Redo);
  EXPECT_FALSE(f.program.document.modified);

  // Save Selection moves nothing.
  f.program.selection = {0, 1};
  f.host.saveChoices.push_back(FileChoice{f.host.Path("part.bin"), "part.bin"});
  f.host.Command(Command::Undo);
  f.host.Command(Command::SaveSelection);
  EXPECT_TRUE(f.program.document.modified);
  f.host.Command(Command::Redo);
  EXPECT_FALSE(f.program.document.modified);

  // A new change after an undo drops the saved state with the redo steps.
  f.host.Command(Command::Undo);
  At(f, 3);
  f.host.TypeText("+");
  EXPECT_FALSE(f.host.MenuEnabled(Command::Redo));
  f.host.Command(Command::Undo);
  EXPECT_EQ(f.Contents(), BytesOf("A123"));
  EXPECT_TRUE(f.program.document.modified);
  EXPECT_EQ(ReadFileBytes(f.filePath), BytesOf("AB23"));
}

TEST(UndoTest, NewAndOpenEndTheHistory) {
  ProgramFixture f;
  f.Start(BytesOf("0123"));
  f.host.TypeText("41");
  f.host.Command(Command::Save);
  WriteFileBytes(f.host.Path("other.bin"), BytesOf("xyz"));
  f.host.openChoices.push_back(FileChoice{f.host.Path("other.bin"), "other.bin"});
  f.host.Command(Command::Open);
  EXPECT_FALSE(f.host.MenuEnabled(Command::Undo));
  f.host.Command(Command::Undo);
  EXPECT_EQ(f.Contents(), BytesOf("xyz"));

  f.host.TypeText("31");
  f.host.answers.push_back(kAnswerNo);  // do not save
  f.host.Command(Command::New);
  EXPECT_FALSE(f.host.MenuEnabled(Command::Undo));
  f.host.TypeText("ff");
  f.host.Command(Command::Undo);
  EXPECT_EQ(f.Contents(), Bytes(1024, 0));
  EXPECT_TRUE(f.program.document.modified);  // a new document has never been saved
}

TEST(UndoTest, FixedLengthRefusesUndoAndRedoThatChangeTheSizeAndKeepsTheStep) {
  ProgramFixture f;
  f.Start(BytesOf("abc"), kInsertModeOn);
  At(f, 1);
  f.host.Command(Command::InsertByte);   // insert a zero byte
  f.host.Command(Command::FixedLength);  // FIXED length
  const State inserted = StateOf(f);
  f.host.Command(Command::Undo);
  EXPECT_EQ(StateOf(f), inserted);
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0].text, kNoDeletion);
  EXPECT_EQ(f.host.messages[0].caption, "Tabulon");
  EXPECT_EQ(f.host.messages[0].style.icon, MessageIcon::Warning);
  EXPECT_EQ(f.host.beeps.size(), 1u);
  EXPECT_TRUE(f.host.MenuEnabled(Command::Undo));

  f.host.Command(Command::FixedLength);
  f.host.Command(Command::Undo);
  EXPECT_EQ(f.Contents(), BytesOf("abc"));
  f.host.Command(Command::FixedLength);
  f.host.Command(Command::Redo);
  EXPECT_EQ(f.Contents(), BytesOf("abc"));
  EXPECT_EQ(f.host.messages.back().text, kNoInsertion);

  // A step that keeps the size is undone under FIXED length too.
  f.host.TypeText("7a");
  f.host.Command(Command::Undo);
  EXPECT_EQ(f.Contents(), BytesOf("abc"));
  EXPECT_EQ(f.host.messages.size(), 2u);
}

// Only what a step adds to memory counts against the bound: a delete, cut, fill or Not of any length
// keeps the bytes it removed in the pieces before it and is undone without a question; a paste keeps
// its bytes and is asked about when they alone pass the bound.
TEST(UndoTest, OnlyAChangeThatAddsTooMuchIsAskedForFirst) {
  ProgramFixture f;
  f.Start(RandomDocument(3, 600), kInsertModeOn);
  f.program.history.floor = 200;  // the document is larger: the bound is its 600 bytes
  f.host.TypeText("41");
  const State start = StateOf(f);

  Delete(f, "0", "590");
  Fill(f, "7", "0", "10");
  Select(f, 0, 9);
  f.host.Command(Command::BooleanNot);
  EXPECT_TRUE(f.host.messages.empty());
  for (int k = 0; k < 3; ++k) f.host.Command(Command::Undo);
  ASSERT_EQ(StateOf(f), start);

  Select(f, 0, 589);
  f.host.Command(Command::Cut);  // 590 bytes on the clipboard, none asked for
  EXPECT_TRUE(f.host.messages.empty());
  const State cut = StateOf(f);
  EXPECT_EQ(cut.bytes.size(), 10u);

  // Ten bytes left: the bound is the floor, which the pasted 590 bytes pass.
  f.host.answers = {kAnswerNo};
  f.host.Command(Command::Paste);
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0].text, kTooLarge);
  EXPECT_EQ(f.host.messages[0].caption, "Tabulon Undo");
  EXPECT_EQ(f.host.messages[0].style.icon, MessageIcon::Question);
  EXPECT_EQ(f.host.messages[0].style.buttons, MessageButtons::YesNo);
  EXPECT_EQ(StateOf(f), cut);
  ASSERT_TRUE(f.host.MenuEnabled(Command::Undo));

  f.host.answers = {kAnswerYes};
  f.host.Command(Command::Paste);  // over the ten bytes still selected
  EXPECT_EQ(f.Contents().size(), 590u);
  EXPECT_FALSE(f.host.MenuEnabled(Command::Undo));
}

TEST(UndoTest, AReplaceRunThatOutgrowsTheBoundClearsTheHistoryWithoutAsking) {
  ProgramFixture f;
  f.Start(Bytes(300, 'a'), kInsertModeOn);
  f.program.history.floor = 500;
  f.host.TypeText("62");
  ReplaceAll(f, "a", "bb");  // each hit records its offset: over a hundred of them outgrow 500 bytes
  const Bytes replaced = f.Contents();
  EXPECT_TRUE(f.host.messages.empty());
  EXPECT_GT(replaced.size(), 400u);
  EXPECT_FALSE(f.host.MenuEnabled(Command::Undo));
  f.host.Command(Command::Undo);
  EXPECT_EQ(f.Contents(), replaced);
}

TEST(UndoTest, TheOldestStepsGoFirstAndASavedStateDroppedLeavesTheDocumentModified) {
  ProgramFixture f;
  f.Start(Bytes(64, 0), kInsertModeOn);
  f.program.history.floor = 1000;
  // One typed byte records two bytes and a change: 26 bytes each.
  const std::uint64_t perStep = RecordedSize(1, 1);
  const std::uint64_t kept = 1000 / perStep;
  for (int k = 0; k < 60; ++k) f.host.TypeText("11");
  int undone = 0;
  while (f.host.MenuEnabled(Command::Undo)) {
    f.host.Command(Command::Undo);
    ++undone;
  }
  EXPECT_EQ(static_cast<std::uint64_t>(undone), kept);
  Bytes expected(64, 0);
  for (std::uint64_t k = 0; k < 60 - kept; ++k) expected[k] = 0x11;
  EXPECT_EQ(f.Contents(), expected);
  EXPECT_TRUE(f.program.document.modified);
}

// A long session of mixed edits, moves, saves, undos and redos. The model keeps, for each step, the
// bytes after it and the cursor and selection on both sides; a command is a step exactly when the
// document's change point hears of it.
TEST(UndoTest, ARandomSessionMatchesAModel) {
  ProgramFixture f;
  f.Start(RandomDocument(11, 48), kInsertModeOn);
  std::mt19937 random(2024);
  auto pick = [&](std::uint32_t n) { return n == 0 ? 0u : static_cast<std::uint32_t>(random() % n); };

  struct ModelStep {
    State after;
    State before;
  };
  std::vector<ModelStep> steps;
  std::size_t applied = 0;
  constexpr std::size_t kNoSavedState = SIZE_MAX;
  std::size_t saved = 0;  // the position whose bytes the file holds
  State base = StateOf(f);
  int changes = 0;
  f.program.document.onChange = [&](const ByteChange&) { ++changes; };
  auto bytesAt = [&](std::size_t position) { return position == 0 ? base.bytes : steps[position - 1].after.bytes; };
  f.host.answers.assign(100000, kAnswerYes);

  int undos = 0;
  int redos = 0;
  for (int action = 0; action < 3000; ++action) {
    const std::uint32_t size = static_cast<std::uint32_t>(f.Contents().size());
    const std::uint32_t choice = pick(20);
    if (choice < 4) {
      const bool undo = choice < 2;
      f.host.Command(undo ? Command::Undo : Command::Redo);
      if (undo && applied > 0) {
        --applied;
        ++undos;
        State expected = steps[applied].before;
        expected.bytes = bytesAt(applied);
        expected.modified = saved != applied;
        ASSERT_EQ(StateOf(f), expected) << "undo at action " << action;
      } else if (!undo && applied < steps.size()) {
        ++applied;
        ++redos;
        State expected = steps[applied - 1].after;
        expected.modified = saved != applied;
        ASSERT_EQ(StateOf(f), expected) << "redo at action " << action;
      }
      continue;
    }
    const State before = StateOf(f);
    changes = 0;
    switch (choice) {
      case 4:
      case 5:
        At(f, pick(size));
        break;
      case 6:
        Select(f, pick(size), pick(size));
        break;
      case 7:
        f.host.TypeText(std::string(1, "0123456789abcdef"[pick(16)]));
        break;
      case 8:
        f.host.TypeText(pick(2) ? "+" : "-");
        break;
      case 9:
        f.host.Command(pick(2) ? Command::InsertByte : Command::DeleteByte);
        break;
      case 10:
        f.host.Command(Command::ToggleEditMode);  // to ASCII typing and back, a character between
        f.host.TypeText(std::string(1, static_cast<char>('A' + pick(26))));
        f.host.Command(Command::ToggleEditMode);
        break;
      case 11:
        if (size > 4) {
          const std::uint32_t offset = pick(size / 2);
          Fill(f, "fx", Hex(offset).c_str(), std::to_string(1 + pick((size - offset) / 2)).c_str());
        }
        break;
      case 12:
        if (size > 8) Delete(f, Hex(pick(size / 2)).c_str(), std::to_string(1 + pick(4)).c_str());
        break;
      case 13:
        f.host.Command(pick(2) ? Command::Cut : Command::Copy);
        break;
      case 14:
        if (size < 400) f.host.Command(Command::Paste);
        break;
      case 15:
        f.host.Command(Command::BooleanNot);
        break;
      case 16: {
        const char* finds[] = {"a", "ab", "B0", "1"};
        const char* withs[] = {"", "Q", "xyz", "ab"};
        if (size < 300) ReplaceAll(f, finds[pick(4)], withs[pick(4)], pick(2) != 0);
        break;
      }
      case 17:
        f.host.Command(Command::Save);
        saved = applied;
        continue;
      default:
        f.host.TypeText("+");
        break;
    }
    f.host.ForgetDialogScripts();
    f.host.messages.clear();
    if (changes == 0) continue;
    steps.resize(applied);
    if (saved != kNoSavedState && saved > applied) saved = kNoSavedState;
    ModelStep step{StateOf(f), before};
    step.before.modified = false;
    steps.push_back(step);
    ++applied;
  }
  f.host.answers.clear();
  // The session reached deep into the history both ways.
  EXPECT_GT(undos, 200);
  EXPECT_GT(redos, 50);
  if (saved != kNoSavedState) {
    EXPECT_EQ(ReadFileBytes(f.filePath), bytesAt(saved));
  }
}

// Saves between undo and redo steps, made with the keys a user presses: after every action the Mod
// mark is off exactly where the history stands on the state the file holds, and then the file holds
// the bytes. Besides F2, Open writes the file (Yes to its question, then no file chosen), and now and
// then a save fails on a full disk and changes nothing. In the last sessions the history keeps only
// its few last steps, so that the saved state drops out of it; there the Mod mark must still be on
// wherever the bytes may differ from the file.
TEST(UndoTest, SavesBetweenUndoAndRedoKeepTheModMarkOnTheSavedBytes) {
  for (std::uint32_t seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const bool bounded = seed > 12;
    ProgramFixture f;
    f.Start(RandomDocument(seed, 6), SettingsText({{"Insert Mode", "1"}}));
    if (bounded) f.program.history.floor = 100;  // three or so steps of one byte
    std::mt19937 random(seed);
    int changes = 0;
    f.program.document.onChange = [&](const ByteChange&) { ++changes; };
    std::vector<Bytes> states{f.Contents()};  // the bytes at each position of the history
    std::size_t position = 0;
    constexpr std::size_t kNoSavedState = SIZE_MAX;
    std::size_t saved = 0;  // the position the file holds
    std::string trail;
    for (int action = 0; action < 300; ++action) {
      changes = 0;
      const std::uint32_t choice = random() % 9;
      const bool edit = choice < 3;
      switch (choice) {
        case 0:
          trail += " Insert";
          f.host.SendKey(KeyPress{kKeyInsert});
          break;
        case 1:
          trail += " Delete";
          f.host.SendKey(KeyPress{kKeyDelete});
          break;
        case 2:
          trail += " +";
          f.host.TypeText("+");
          break;
        case 3:
        case 4:
          trail += " Ctrl+Z";
          f.host.SendKey(Key('Z', true));
          if (position > 0) --position;
          break;
        case 5:
          trail += " Ctrl+Y";
          f.host.SendKey(Key('Y', true));
          if (position + 1 < states.size()) ++position;
          break;
        case 6:
          trail += " F2";
          f.host.SendKey(KeyPress{kKeyF2});
          saved = position;
          break;
        case 7:
          // Yes to "save?", then Cancel in the Open dialog: the document stays, now saved.
          trail += " Open";
          if (f.program.document.modified) f.host.answers.push_back(kAnswerYes);
          f.host.openChoices.push_back(std::nullopt);
          f.host.SendKey(KeyPress{kKeyF3});
          saved = position;
          break;
        default: {
          trail += " F2-full";
          FileSizeLimit full(0);
          f.host.SendKey(KeyPress{kKeyF2});
          if (f.Contents().empty()) saved = position;  // no byte to write: the save succeeds
          break;
        }
      }
      f.host.messages.clear();
      // An edit that changed bytes is a new step (undo and redo are heard at the change point too).
      if (edit && changes > 0) {
        states.resize(position + 1);
        states.push_back(f.Contents());
        ++position;
        if (saved >= position) saved = kNoSavedState;  // dropped with the redo steps
      }
      if (!bounded) {
        ASSERT_EQ(f.Contents(), states[position]) << trail;
        ASSERT_EQ(f.program.document.modified, saved != position) << trail;
      }
      if (!f.program.document.modified) {
        ASSERT_EQ(ReadFileBytes(f.filePath), f.Contents()) << trail;
      }
    }
  }
}

// The sequence of keys a user once saw keep Mod with the saved bytes on screen.
TEST(UndoTest, InsertUndoAndRedoWithSavesBetweenEndWithoutMod) {
  ProgramFixture f;
  f.Start(BytesOf("abcd"), SettingsText({{"Insert Mode", "1"}}));
  const KeyPress f2{kKeyF2};
  for (const KeyPress& key : {KeyPress{kKeyInsert}, Key('Z', true), f2, Key('Y', true), f2, Key('Z', true), f2})
    f.host.SendKey(key);
  EXPECT_EQ(f.Contents(), BytesOf("abcd"));
  EXPECT_FALSE(f.program.document.modified);
  f.host.SendKey(KeyPress{kKeyDelete});
  f.host.SendKey(Key('Z', true));
  EXPECT_EQ(ReadFileBytes(f.filePath), BytesOf("abcd"));
  EXPECT_FALSE(f.program.document.modified);
  f.host.Paint();
  EXPECT_EQ(f.host.RowText(f.program.view.visibleLines + 5, 38, 3), "   ");
}

}  // namespace
}  // namespace tabulon::testing
