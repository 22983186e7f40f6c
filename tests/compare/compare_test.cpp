// SPDX-License-Identifier: GPL-3.0-or-later
#include "compare/compare.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "document/document.h"
#include "navigation/cursor.h"
#include "resources/dialog_ids.h"
#include "support/fixture.h"
#include "view/base_layout.h"
#include "view/paint.h"

namespace tabulon::testing {
namespace {

// The runs of differing bytes counted one byte at a time: past the shorter side every byte differs.
std::vector<DiffRun> ModelRuns(const Bytes& a, const Bytes& b) {
  std::vector<DiffRun> runs;
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (i < a.size() && i < b.size() && a[i] == b[i]) continue;
    if (!runs.empty() && runs.back().end() == i)
      ++runs.back().length;
    else
      runs.push_back({i, 1});
  }
  return runs;
}

Bytes RandomBytes(std::mt19937& random, std::size_t count) {
  Bytes bytes(count);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// A copy with changed bytes: a few scattered ones, or nearly all, so that both long equal stretches and
// dense differences are met.
Bytes Mutated(std::mt19937& random, Bytes bytes, double share) {
  std::bernoulli_distribution flip(share);
  for (auto& b : bytes)
    if (flip(random)) b = static_cast<std::uint8_t>(b + 1 + random() % 255);
  return bytes;
}

KeyPress F6(bool shift = false) {
  KeyPress key;
  key.virtualKey = kKeyF6;
  key.shift = shift;
  return key;
}

class CompareTest : public ::testing::Test {
 protected:
  ProgramFixture f;
  TestHost& host = f.host;
  Program& program = f.program;
  std::string otherPath;

  // The document holds `mine`; the compare runs against a file holding `theirs`.
  void Begin(const Bytes& mine, const Bytes& theirs, std::uint64_t quietLimit = std::uint64_t{256} << 20) {
    f.Start(mine);
    program.document.insertMode = InsertMode::Inserting;
    program.compare.quietLimit = quietLimit;
    otherPath = host.Path("other.bin");
    WriteFileBytes(otherPath, theirs);
    ASSERT_TRUE(StartCompare(program, otherPath, "other.bin"));
    host.Pump();
  }
  int StatusRow() const { return program.view.visibleLines + 5; }
};

TEST(AppendDifferencesTest, FindsTheRunsOfRandomPairsAndJoinsAcrossPieces) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    const std::size_t n = random() % 3000;
    const Bytes a = RandomBytes(random, n);
    const double shares[] = {0.0, 0.001, 0.05, 0.5, 0.99, 1.0};
    const Bytes b = Mutated(random, a, shares[round % 6]);
    // Handed over in two pieces split anywhere, as the second file is read: a run across the cut is one.
    const std::size_t cut = n == 0 ? 0 : random() % (n + 1);
    std::vector<DiffRun> runs;
    AppendDifferences(a.data(), b.data(), cut, 1000, runs);
    AppendDifferences(a.data() + cut, b.data() + cut, n - cut, 1000 + cut, runs);
    std::vector<DiffRun> expected = ModelRuns(a, b);
    for (auto& run : expected) run.offset += 1000;
    ASSERT_EQ(runs, expected) << "round " << round << " size " << n << " cut " << cut;
  }
}

TEST(SpliceRunsTest, ReplacesARangeAndJoinsAcrossItsEnds) {
  struct Case {
    const char* name;
    std::vector<DiffRun> runs;
    std::uint64_t from, to;
    std::vector<DiffRun> fresh, expected;
  };
  const Case cases[] = {
      {"into nothing", {}, 0, 10, {{2, 3}}, {{2, 3}}},
      {"a run cut at both ends", {{0, 20}}, 5, 10, {}, {{0, 5}, {10, 10}}},
      {"joined to both neighbours", {{0, 5}, {10, 5}}, 5, 10, {{5, 5}}, {{0, 15}}},
      {"a touching run before stays apart when the fresh one is not at the start",
       {{0, 5}},
       5,
       10,
       {{7, 1}},
       {{0, 5}, {7, 1}}},
      {"runs inside dropped", {{1, 1}, {3, 1}, {5, 1}, {20, 1}}, 0, 10, {{9, 1}}, {{9, 1}, {20, 1}}},
      {"fresh run reaches the next", {{1, 1}, {10, 3}}, 2, 10, {{8, 2}}, {{1, 1}, {8, 5}}},
  };
  for (const Case& c : cases) {
    std::vector<DiffRun> runs = c.runs;
    SpliceRuns(runs, c.from, c.to, c.fresh);
    EXPECT_EQ(runs, c.expected) << c.name;
  }
}

// Random pairs (equal sizes and not, empty, identical), then random edits of every kind, undone now and
// then: after each the marks are those of the document as it stands against the file. A quiet limit of
// a few bytes sends the long changes through the progress box after the command.
TEST_F(CompareTest, RunsFollowRandomEditsAsAByteByByteModelSays) {
  std::mt19937 random(23);
  const std::size_t sizes[][2] = {{0, 0},      {0, 700},    {700, 0},     {1000, 1000}, {1000, 1000},
                                  {1500, 900}, {900, 1500}, {5000, 5001}, {1, 1},       {40000, 40000}};
  for (std::size_t k = 0; k < std::size(sizes); ++k) {
    ProgramFixture run;
    Program& p = run.program;
    std::mt19937 content(static_cast<unsigned>(k));
    const Bytes mine = RandomBytes(content, sizes[k][0]);
    Bytes theirs(mine.begin(), mine.begin() + static_cast<std::ptrdiff_t>(std::min(sizes[k][0], sizes[k][1])));
    const Bytes extra = RandomBytes(content, sizes[k][1] - theirs.size());
    theirs.insert(theirs.end(), extra.begin(), extra.end());
    // Pair 3 stays identical; the others differ sparsely or densely.
    if (k != 3) theirs = Mutated(content, theirs, k % 2 == 0 ? 0.002 : 0.3);
    run.Start(mine);
    p.document.insertMode = InsertMode::Inserting;
    p.compare.quietLimit = k % 3 == 0 ? 64 : std::uint64_t{256} << 20;
    const std::string path = run.host.Path("other.bin");
    WriteFileBytes(path, theirs);
    ASSERT_TRUE(StartCompare(p, path, "other.bin"));
    ASSERT_EQ(p.compare.runs, ModelRuns(run.Contents(), theirs)) << "pair " << k << " at the start";

    for (int step = 0; step < 60; ++step) {
      const std::uint32_t size = p.document.size;
      const std::uint32_t at = size == 0 ? 0 : static_cast<std::uint32_t>(random() % size);
      const std::uint32_t room = size - at;
      const std::uint32_t count = room == 0 ? 0 : 1 + static_cast<std::uint32_t>(random() % std::min(room, 64u));
      const Bytes bytes = RandomBytes(random, 1 + random() % 40);
      std::string what;
      switch (random() % 7) {
        case 0:
          if (count > 0) WriteBytes(p, at, std::span(bytes.data(), std::min<std::size_t>(count, bytes.size())));
          what = "write";
          break;
        case 1:
          InsertBytes(p, at, static_cast<std::uint32_t>(bytes.size()), bytes.data());
          what = "insert";
          break;
        case 2:
          if (count > 0) DeleteBytes(p, at, count);
          what = "delete";
          break;
        case 3:
          ReplaceBytes(p, at, count, bytes);
          what = "replace";
          break;
        case 4:
          if (count > 0) InvertBytes(p, at, count);
          what = "invert";
          break;
        case 5:
          // Writes back the file's own bytes: the run there must go.
          if (at < theirs.size() && count > 0)
            WriteBytes(p, at, std::span(theirs.data() + at, std::min<std::size_t>(count, theirs.size() - at)));
          what = "write theirs";
          break;
        default:
          run.host.Command(Command::Undo);
          what = "undo";
          break;
      }
      SettleCompare(p);
      ASSERT_EQ(p.compare.runs, ModelRuns(run.Contents(), theirs))
          << "pair " << k << " step " << step << " after " << what << " at " << at;
      ASSERT_FALSE(p.compare.Dirty());
    }
  }
}

// A long range is compared in stripes side by side: runs across every possible seam of the stripes
// come out whole, and the file's extra bytes join the run before them.
TEST_F(CompareTest, ALongCompareInStripesFindsRunsAcrossTheirSeams) {
  std::mt19937 random(11);
  const Bytes mine = RandomBytes(random, (std::size_t{17} << 20) + 12345);
  Bytes theirs = mine;
  for (std::size_t seam = 65536; seam < theirs.size(); seam += 65536)
    for (std::size_t i = seam - 3; i < seam + 2; ++i) theirs[i] ^= 0xFF;
  for (std::size_t i = theirs.size() - 5; i < theirs.size(); ++i) theirs[i] ^= 1;
  theirs.push_back(0);
  Begin(mine, theirs);
  EXPECT_EQ(program.compare.runs, ModelRuns(mine, theirs));
  EXPECT_EQ(program.compare.runs.back(), (DiffRun{mine.size() - 5, 6}));
}

TEST_F(CompareTest, F6AndShiftF6WalkTheRunsAndBeepAtTheEnds) {
  Bytes mine(4096, 0);
  Bytes theirs = mine;
  const std::uint32_t planted[] = {5, 6, 7, 700, 2048, 4000};  // runs at 5 (3 bytes), 700, 2048, 4000
  for (std::uint32_t at : planted) theirs[at] = 1;
  theirs.resize(5000, 0);  // and the file's extra bytes, past the document's end
  Begin(mine, theirs);
  ASSERT_EQ(program.compare.runs.size(), 5u);
  const std::uint32_t starts[] = {5, 700, 2048, 4000};
  const auto bytesPerLine = static_cast<std::uint32_t>(program.layout().bytesPerLine);
  for (std::uint32_t start : starts) {
    host.SendKey(F6());
    host.Pump();
    EXPECT_EQ(program.view.cursorOffset, start);
    // As Goto puts it: the cursor's line at the top of the window.
    EXPECT_EQ(program.view.topLine, static_cast<std::int32_t>(start / bytesPerLine));
  }
  EXPECT_TRUE(host.beeps.empty());
  // The run of the file's extra bytes has no byte of the document to stand on.
  host.SendKey(F6());
  EXPECT_EQ(host.beeps.size(), 1u);
  EXPECT_EQ(program.view.cursorOffset, 4000u);
  for (int i = 2; i >= 0; --i) {
    host.SendKey(F6(true));
    EXPECT_EQ(program.view.cursorOffset, starts[i]);
  }
  host.SendKey(F6(true));
  EXPECT_EQ(host.beeps.size(), 2u);
  EXPECT_EQ(program.view.cursorOffset, 5u);
  // From inside a run, back goes to its start.
  Reposition(program, Move::To, 6);
  host.SendKey(F6(true));
  EXPECT_EQ(program.view.cursorOffset, 5u);
  // Without a compare both keys only beep.
  EndCompare(program);
  host.SendKey(F6());
  host.SendKey(F6(true));
  EXPECT_EQ(host.beeps.size(), 4u);
  EXPECT_EQ(program.view.cursorOffset, 5u);
}

TEST_F(CompareTest, StatusLineNamesTheRunAtTheCursor) {
  Bytes mine(256, 'a');
  Bytes theirs = mine;
  theirs[3] = theirs[4] = theirs[100] = theirs[200] = 'b';
  f.Start(mine);
  const std::string before = host.RowText(StatusRow(), 0, 100);
  otherPath = host.Path("other.bin");
  WriteFileBytes(otherPath, theirs);
  ASSERT_TRUE(StartCompare(program, otherPath, "other.bin"));
  host.Pump();
  // No run at the cursor: nothing more than before.
  EXPECT_EQ(host.RowText(StatusRow(), 0, 100), before);
  host.SendKey(F6());
  host.Pump();
  // The fields before it stay where they were.
  EXPECT_EQ(host.RowText(StatusRow(), 18, 44), before.substr(18, 44));
  EXPECT_EQ(host.RowText(StatusRow(), 62, 12), " Diff 1/3   ");
  EXPECT_EQ(host.CellAt(63, StatusRow()).text, kBlue);
  // The window fitted to the dump lines was widened so that the field shows whole.
  const CellGeometry geometry = Geometry(program);
  EXPECT_LE(geometry.X(62 + 9), host.ClientSize().width - kScrollBarWidth);  // the right edge of its last cell
  Reposition(program, Move::Right);
  EXPECT_EQ(host.RowText(StatusRow(), 62, 12), " Diff 1/3   ");
  Reposition(program, Move::Right);  // offset 5: in no run, the field drawn blank over the old text
  EXPECT_EQ(host.RowText(StatusRow(), 62, 12), std::string(12, ' '));
  host.SendKey(F6());
  host.SendKey(F6());
  EXPECT_EQ(host.RowText(StatusRow(), 62, 12), " Diff 3/3   ");
  // The compare ended: the window is drawn as it was before it.
  EndCompare(program);
  host.ClearScreen();
  host.Pump();
  Reposition(program, Move::Start);
  EXPECT_EQ(host.RowText(StatusRow(), 0, 100), before);
}

TEST_F(CompareTest, DifferingBytesAreAmberUnderTheSelectionAndTheCursor) {
  Bytes mine(64, 'a');
  Bytes theirs = mine;
  for (int i : {1, 2, 3, 17}) theirs[static_cast<std::size_t>(i)] = 'b';
  f.Start(mine);
  host.ClearScreen();
  host.Invalidate(true);
  host.Pump();
  const BaseLayout& layout = program.layout();
  auto digit = [&](int j, int row = 0) { return host.CellAt(DigitColumn(layout, j), row); };
  auto character = [&](int j, int row = 0) { return host.CellAt(AsciiColumn(layout, j), row); };
  std::vector<Cell> plain;
  for (int j = 0; j < layout.bytesPerLine; ++j) plain.push_back(digit(j)), plain.push_back(character(j));

  otherPath = host.Path("other.bin");
  WriteFileBytes(otherPath, theirs);
  ASSERT_TRUE(StartCompare(program, otherPath, "other.bin"));
  program.selection = {3, 6};
  host.Invalidate(true);
  host.Pump();
  // Byte 0 is the cursor's; 1 and 2 differ; 3 differs and is selected; 4 is selected only; 17 differs on line 1.
  EXPECT_EQ(digit(0).background, kRed);
  EXPECT_EQ(character(0).background, kRed);
  for (int j : {1, 2}) {
    EXPECT_EQ(digit(j).background, kAmber) << j;
    EXPECT_EQ(character(j).background, kAmber) << j;
    EXPECT_EQ(digit(j).text, j % 2 == 0 ? kBlack : kBlue) << j;
    EXPECT_EQ(character(j).text, kBlack) << j;
  }
  EXPECT_EQ(digit(3).background, kBlue);
  EXPECT_EQ(character(3).background, kBlack);
  EXPECT_EQ(digit(4).background, kBlack);
  EXPECT_EQ(digit(1, 1).background, kAmber);
  EXPECT_EQ(character(1, 1).background, kAmber);
  EXPECT_EQ(digit(7).background, kWhite);
  EXPECT_EQ(character(8).background, kWhite);
  // The cursor on a differing byte inside the selection, then outside it.
  Reposition(program, Move::To, 3);
  host.Pump();
  EXPECT_EQ(digit(3).background, kMagenta);
  Reposition(program, Move::To, 2);
  host.Pump();
  EXPECT_EQ(digit(2).background, kRed);
  EXPECT_EQ(digit(3).background, kBlue);

  // Off again: every cell of the line as it was before the compare.
  program.selection = {0, 0};
  Reposition(program, Move::Start);
  EndCompare(program);
  host.Pump();
  std::vector<Cell> after;
  for (int j = 0; j < layout.bytesPerLine; ++j) after.push_back(digit(j)), after.push_back(character(j));
  EXPECT_EQ(after, plain);
}

TEST_F(CompareTest, DifferencesListsTheRunsAndAClickGoesThere) {
  Bytes mine = BytesOf("0123456789abcdefghijklmnopqrstuvwxyz");
  Bytes theirs = mine;
  theirs[2] = 'X';
  for (int i = 20; i < 30; ++i) theirs[static_cast<std::size_t>(i)] = '-';
  theirs.push_back('!');
  theirs.push_back('?');
  Begin(mine, theirs);
  std::vector<std::string> rows;
  host.ExpectDialog("Differences", [&](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(ids::differences::kSummary), "other.bin: 3 runs, 13 bytes differ");
    EXPECT_EQ(d.Text(ids::differences::kHeading), "Offset        Length  This document            Other file");
    rows = d.ListItems(ids::differences::kList);
    d.ClickRow(ids::differences::kList, 1);
    EXPECT_EQ(program.view.cursorOffset, 20u);
    d.ClickRow(ids::differences::kList, 0);
    EXPECT_EQ(program.view.cursorOffset, 2u);
    d.PressEnter();
  });
  host.Command(Command::Differences);
  EXPECT_EQ(host.dialogsRun, std::vector<std::string>{"Differences"});
  const std::vector<std::string> expected = {
      "00000002           1  32                       58",
      "00000014          10  6B 6C 6D 6E 6F 70 71 72  2D 2D 2D 2D 2D 2D 2D 2D",
      "00000024           2                           21 3F",
  };
  EXPECT_EQ(rows, expected);

  // Without a compare there is nothing to list.
  EndCompare(program);
  host.answers.push_back(kAnswerOk);
  host.Command(Command::Differences);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].caption, "Tabulon Differences");
}

TEST_F(CompareTest, ASecondFileChangedOnDiskIsToldAndComparedAgain) {
  Bytes mine(100, 0);
  Bytes theirs = mine;
  theirs[10] = 1;
  Begin(mine, theirs);
  ASSERT_EQ(program.compare.runs, (std::vector<DiffRun>{{10, 1}}));
  // Another program writes the file anew: other bytes and another length.
  Bytes changed = mine;
  changed[50] = 2;
  changed.resize(90);
  ::unlink(otherPath.c_str());
  WriteFileBytes(otherPath, changed);
  host.answers.push_back(kAnswerOk);
  host.SendKey(F6());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "File " + otherPath + " has been changed on disk by another program.");
  EXPECT_EQ(host.messages[0].caption, "Tabulon Compare");
  EXPECT_EQ(program.compare.runs, ModelRuns(mine, changed));
  EXPECT_EQ(program.view.cursorOffset, 50u);

  // A file that is gone ends the compare.
  ::unlink(otherPath.c_str());
  host.answers.push_back(kAnswerOk);
  host.SendKey(F6());
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[1].text.rfind("Unable to open " + otherPath + "!", 0), 0u) << host.messages[1].text;
  EXPECT_FALSE(program.compare.active);
  EXPECT_FALSE(program.document.onChange);
}

TEST_F(CompareTest, ALongCompareShowsItsProgressAndStopEndsIt) {
  std::mt19937 random(5);
  const Bytes mine = RandomBytes(random, 100000);
  Begin(mine, Mutated(random, mine, 0.01), 1000);
  ASSERT_EQ(host.progressBoxes.size(), 1u);
  EXPECT_EQ(host.progressBoxes[0]->caption, "Tabulon Compare");
  EXPECT_EQ(host.progressBoxes[0]->texts.front(), "Comparing with other.bin\n0 of 0 MiB compared");
  EXPECT_FALSE(host.progressBoxes[0]->open);
  EXPECT_TRUE(program.compare.active);

  // An insert at the front compares everything behind it again; Stop during that ends the compare.
  int pumps = 0;
  host.onPump = [&] {
    if (++pumps == 3 && !host.progressBoxes.empty()) host.progressBoxes.back()->stopped = true;
  };
  host.Command(Command::InsertByte);
  ASSERT_EQ(host.progressBoxes.size(), 2u);
  EXPECT_FALSE(host.progressBoxes[1]->open);
  EXPECT_FALSE(program.compare.active);
  EXPECT_TRUE(program.compare.runs.empty());
  EXPECT_FALSE(program.document.onChange);
  EXPECT_EQ(host.waitCursorOn, host.waitCursorOff);
  // The edit itself stands.
  EXPECT_EQ(f.Contents().size(), mine.size() + 1);
}

TEST_F(CompareTest, OpeningAnotherFileEndsTheCompare) {
  Begin(Bytes(10, 0), Bytes(10, 1));
  ASSERT_EQ(program.compare.runs.size(), 1u);
  const std::string next = host.Path("next.bin");
  WriteFileBytes(next, Bytes(10, 1));
  host.openChoices.push_back(FileChoice{next, "next.bin"});
  host.Command(Command::Open);
  EXPECT_FALSE(program.compare.active);
  EXPECT_FALSE(program.document.onChange);
}

}  // namespace
}  // namespace tabulon::testing
