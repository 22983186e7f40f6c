// SPDX-License-Identifier: GPL-3.0-or-later
// A command cancelled half way takes back what it changed: the bytes, the size, Mod, the cursor, the
// window and the selection as before it, the history as it was (what could be redone still can).
#include "navigation/take_back.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document.h"
#include "document/history.h"
#include "editing/undo.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

struct Seen {
  Bytes bytes;
  bool modified;
  std::uint64_t cursor, start, end;
  decltype(ViewState::topLine) topLine;
  bool canUndo, canRedo;
  friend bool operator==(const Seen&, const Seen&) = default;
};

Seen SeenOf(const ProgramFixture& f) {
  const Program& p = f.program;
  return {f.Contents(),    p.document.modified, p.view.cursorOffset, p.selection.start,
          p.selection.end, p.view.topLine,      CanUndo(p),          CanRedo(p)};
}

// A command that changes the bytes in every way, moves the cursor and the selection, then is cancelled.
void CancelledCommand(ProgramFixture& f, bool& takenBack) {
  Program& p = f.program;
  StepScope step(p);
  const Bytes ab = BytesOf("AB");
  WriteBytes(p, 2, ab);
  const Bytes xyz = BytesOf("XYZ");
  InsertBytes(p, 0, 3, xyz.data());
  DeleteBytes(p, 100, 50);
  InvertBytes(p, 10, 20);
  FillPattern(p, ab.data(), 2, 40, 10);
  p.view.cursorOffset = 77;
  p.view.topLine = 3;
  p.selection = {5, 9};
  takenBack = TakeBackOpenStep(p);
}

TEST(TakeBackOpenStep, LeavesEverythingAsBeforeTheCommand) {
  struct Case {
    const char* name;
    void (*before)(ProgramFixture&);  // the history before the cancelled command
  };
  const Case cases[] = {
      {"a file as loaded", [](ProgramFixture&) {}},
      {"an edited file", [](ProgramFixture& f) { f.host.TypeText("41"); }},
      {"a step that can be redone",
       [](ProgramFixture& f) {
         f.host.TypeText("41");
         f.host.TypeText("42");
         UndoCommand(f.program);
       }},
      {"back at the saved state, with a step to redo",
       [](ProgramFixture& f) {
         f.host.TypeText("41");
         UndoCommand(f.program);
       }},
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    Bytes bytes(4096);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13);
    f.Start(bytes, kInsertModeOn);
    c.before(f);
    f.program.selection = {1, 2};
    const Seen before = SeenOf(f);
    bool takenBack = false;
    CancelledCommand(f, takenBack);
    EXPECT_TRUE(takenBack) << c.name;
    EXPECT_EQ(SeenOf(f), before) << c.name;
    // The history works on as if the command had never run: redo, then undo everything back to the file.
    const bool couldRedo = CanRedo(f.program);
    RedoCommand(f.program);
    if (couldRedo) {
      EXPECT_NE(f.Contents(), before.bytes) << c.name << ": the step to redo is still there";
    }
    while (CanUndo(f.program)) UndoCommand(f.program);
    EXPECT_EQ(f.Contents(), bytes) << c.name;
    EXPECT_FALSE(f.program.document.modified) << c.name;
  }
}

TEST(TakeBackOpenStep, OutsideACommandOrWithNothingChangedItChangesNothing) {
  ProgramFixture f;
  f.Start(BytesOf("0123456789"), kInsertModeOn);
  EXPECT_FALSE(TakeBackOpenStep(f.program)) << "no command is running";
  {
    StepScope step(f.program);
    f.program.view.cursorOffset = 4;
    EXPECT_TRUE(TakeBackOpenStep(f.program));
    EXPECT_EQ(f.program.view.cursorOffset, 0u) << "the cursor goes back";
  }
  EXPECT_FALSE(CanUndo(f.program));
  EXPECT_EQ(f.Contents(), BytesOf("0123456789"));
}

}  // namespace
}  // namespace tabulon::testing
