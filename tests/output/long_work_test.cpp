// SPDX-License-Identifier: GPL-3.0-or-later
// The long commands that only read the document (Checksum, Print to File, Print, the three exports)
// as long work: short work shows no box; long work shows its box after the delay with a rising count
// and finishes; Cancel leaves the document, the view, the history and the files as they were. While
// the box is open the window takes no input and a close request waits for the work's end.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "document/history.h"
#include "editing/block.h"
#include "output/ascii_export.h"
#include "output/print.h"
#include "output/text_dump.h"
#include "support/fixture.h"
#include "support/slow_work.h"

namespace tabulon::testing {
namespace {

// 4 MiB: several slices of every command; 4 KiB: work well under the box's delay.
constexpr std::size_t kLong = std::size_t{4} << 20;
constexpr std::size_t kShort = std::size_t{4} << 10;

Bytes Sample(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 12));
  return bytes;
}

std::size_t SizeOf(const ProgramFixture& f) {
  return static_cast<std::size_t>(f.program.document.size);
}

void SelectAll(ProgramFixture& f) {
  f.program.selection.start = 0;
  f.program.selection.end = f.program.document.size - 1;
}

// Everything a cancelled command must leave as it found it.
struct State {
  Bytes bytes;
  bool modified;
  std::uint64_t cursor;
  decltype(ViewState::topLine) topLine;
  std::uint64_t selectionStart, selectionEnd;
  std::size_t steps, applied;
  std::map<std::string, Bytes> files;  // the host's folder: names and contents

  static State Of(const ProgramFixture& f) {
    State s{f.Contents(),
            f.program.document.modified,
            f.program.view.cursorOffset,
            f.program.view.topLine,
            f.program.selection.start,
            f.program.selection.end,
            f.program.history.steps.size(),
            f.program.history.applied,
            {}};
    for (const auto& entry : std::filesystem::directory_iterator(f.host.directory))
      s.files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
    return s;
  }
};

void ExpectSame(const State& before, const State& after) {
  EXPECT_TRUE(after.bytes == before.bytes) << "the document's bytes";
  EXPECT_EQ(after.modified, before.modified);
  EXPECT_EQ(after.cursor, before.cursor);
  EXPECT_EQ(after.topLine, before.topLine);
  EXPECT_EQ(after.selectionStart, before.selectionStart);
  EXPECT_EQ(after.selectionEnd, before.selectionEnd);
  EXPECT_EQ(after.steps, before.steps);
  EXPECT_EQ(after.applied, before.applied);
  std::vector<std::string> namesBefore, namesAfter;
  for (const auto& [name, bytes] : before.files) namesBefore.push_back(name);
  for (const auto& [name, bytes] : after.files) namesAfter.push_back(name);
  EXPECT_EQ(namesAfter, namesBefore) << "nothing left beside the files";
  for (const auto& [name, bytes] : before.files)
    if (after.files.count(name)) {
      EXPECT_TRUE(after.files.at(name) == bytes) << name << " changed";
    }
}

struct LongCommand {
  const char* name;
  const char* caption;
  const char* unit;
  std::function<void(ProgramFixture&)> run;
  // What the command gives when it runs to its end.
  std::function<void(ProgramFixture&)> expectDone;
};

void PrintTo(const LongCommand& command, std::ostream* out) {
  *out << command.name;
}

const char kOld[] = "an old line\r\nand another\r\n";

void ExportAs(ProgramFixture& f, int mode) {
  f.host.ExpectDialog("ASCII_Export", [](ScriptedDialog& d) { d.Ok(); });
  f.host.saveChoices.push_back(FileChoice{f.host.Path("old.txt"), "old.txt"});
  f.host.ExpectDialog("Export_Exists", [mode](ScriptedDialog& d) { d.Click(mode); });
  ExportCommand(f.program);
}

// One line of the export for each byte (S8, no index): a blank, the value in 15 characters, CR LF.
constexpr std::size_t kExportLine = 1 + 15 + 2;

const std::vector<LongCommand>& Commands() {
  static const std::vector<LongCommand> commands = {
      {"Checksum", "Tabulon Checksum", "bytes",
       [](ProgramFixture& f) {
         f.host.answers.push_back(kAnswerOk);
         ChecksumCommand(f.program);
       },
       [](ProgramFixture& f) {
         ASSERT_EQ(f.host.messages.size(), 1u);
         const Checksums sums = ComputeChecksums(f.program, 0, SizeOf(f) - 1);
         EXPECT_EQ(f.host.messages[0].text, "32 bit Checksum = " + std::to_string(sums.sum32) +
                                                "\n16 bit Checksum = " + std::to_string(sums.sum16) +
                                                "\n 8 bit Checksum = " + std::to_string(sums.sum8) + "\n");
       }},
      {"Print to File", "Tabulon Print to File", "bytes",
       [](ProgramFixture& f) {
         f.host.ExpectDialog("HexPrint", [](ScriptedDialog& d) { d.Ok(); });
         f.host.saveChoices.push_back(FileChoice{f.host.Path("old.txt"), "old.txt"});
         PrintToFileCommand(f.program);
       },
       [](ProgramFixture& f) {
         const std::string dump = ReadFileText(f.host.Path("old.txt"));
         const std::size_t lines = SizeOf(f) / 16;
         ASSERT_EQ(dump.size(), lines * 67);
         EXPECT_EQ(dump.substr(dump.size() - 67),
                   TextDumpLine(f.program, static_cast<std::uint32_t>(lines - 1), 0,
                                static_cast<std::uint32_t>(SizeOf(f)), TextFileCharacter) +
                       "\r\n");
       }},
      {"Print", "Tabulon Print", "pages",
       [](ProgramFixture& f) {
         f.host.ExpectDialog("HexPrint", [](ScriptedDialog& d) { d.Ok(); });
         f.host.printers.push_back(PrinterSpec{});
         PrintCommand(f.program);
       },
       [](ProgramFixture& f) {
         ASSERT_EQ(f.host.printJobs.size(), 1u);
         EXPECT_TRUE(f.host.printJobs[0]->ended);
         EXPECT_FALSE(f.host.printJobs[0]->aborted);
         // 87 lines on each page of the test printer.
         EXPECT_EQ(f.host.printJobs[0]->pages.size(), (SizeOf(f) / 16 + 86) / 87);
       }},
      {"Export, Replace", "Tabulon Export ASCII", "values", [](ProgramFixture& f) { ExportAs(f, kExportReplace); },
       [](ProgramFixture& f) { EXPECT_EQ(ReadFileText(f.host.Path("old.txt")).size(), SizeOf(f) * kExportLine); }},
      {"Export, Append below", "Tabulon Export ASCII", "values",
       [](ProgramFixture& f) { ExportAs(f, kExportAppendBelow); },
       [](ProgramFixture& f) {
         const std::string text = ReadFileText(f.host.Path("old.txt"));
         EXPECT_EQ(text.size(), sizeof kOld - 1 + SizeOf(f) * kExportLine);
         EXPECT_EQ(text.substr(0, sizeof kOld - 1), kOld);
       }},
      {"Export, Append side-by-side", "Tabulon Export ASCII", "values",
       [](ProgramFixture& f) { ExportAs(f, kExportSideBySide); },
       [](ProgramFixture& f) {
         // Each row: the old line padded to 11, the delimiter, a blank and the row.
         EXPECT_EQ(ReadFileText(f.host.Path("old.txt")).size(), SizeOf(f) * (11 + 2 + kExportLine));
       }},
  };
  return commands;
}

class LongWorkOf : public ::testing::TestWithParam<LongCommand> {
 protected:
  ProgramFixture f;

  // Each command works on the whole file: the checksum's selection, the export's range, and the
  // first print range (Entire File).
  void Start(std::size_t size) {
    f.Start(Sample(size));
    WriteFileText(f.host.Path("old.txt"), kOld);
    SelectAll(f);
  }
};

TEST_P(LongWorkOf, ShortWorkShowsNoBox) {
  Start(kShort);
  GetParam().run(f);
  EXPECT_TRUE(f.host.progressBoxes.empty());
  GetParam().expectDone(f);
}

TEST_P(LongWorkOf, LongWorkShowsItsBoxWithARisingCountAndFinishes) {
  Start(kLong);
  {
    SlowWork slow(3);
    GetParam().run(f);
  }
  ASSERT_EQ(f.host.progressBoxes.size(), 1u);
  const ProgressRecord& box = *f.host.progressBoxes[0];
  EXPECT_EQ(box.caption, GetParam().caption);
  EXPECT_EQ(box.button, ProgressButton::Cancel);
  EXPECT_TRUE(box.holdsWindow);
  EXPECT_FALSE(box.open) << "the box goes when the work ends";
  EXPECT_FALSE(box.cancelling);
  const std::vector<std::uint64_t> counts = ShownCounts(box);
  ASSERT_GE(counts.size(), 3u);
  const std::uint64_t total = box.bars.front().second;
  EXPECT_GT(total, 0u);
  for (std::size_t i = 0; i < counts.size(); ++i) {
    EXPECT_NE(box.texts[i].find(" of " + std::to_string(total) + " " + GetParam().unit), std::string::npos)
        << box.texts[i];
    EXPECT_EQ(box.bars[i], std::make_pair(counts[i], total)) << "the bar shows the count";
    if (i > 0) {
      EXPECT_GT(counts[i], counts[i - 1]) << box.texts[i];
    }
  }
  EXPECT_LT(counts.front(), total) << "the box was shown during the work";
  GetParam().expectDone(f);
}

TEST_P(LongWorkOf, CancelLeavesEverythingAsItWas) {
  Start(kLong);
  const State before = State::Of(f);
  {
    SlowWork slow(3, [this](int slice) {
      if (slice == 3) f.host.progressBoxes.back()->stopped = true;
    });
    GetParam().run(f);
    EXPECT_LE(slow.slices(), 4) << "the work stops at the first slice after Cancel";
  }
  ASSERT_EQ(f.host.progressBoxes.size(), 1u);
  const ProgressRecord& box = *f.host.progressBoxes[0];
  EXPECT_TRUE(box.cancelling) << "the box said \"Cancelling...\"";
  EXPECT_FALSE(box.open);
  EXPECT_TRUE(f.host.messages.empty()) << "a cancel is the user's own choice: nothing to tell";
  if (!f.host.printJobs.empty()) {
    EXPECT_TRUE(f.host.printJobs[0]->aborted) << "the print job is withdrawn";
    EXPECT_FALSE(f.host.printJobs[0]->ended);
  }
  ExpectSame(before, State::Of(f));
  // The same command runs to its end afterwards.
  f.host.answers.clear();
  f.host.printJobs.clear();
  GetParam().run(f);
  GetParam().expectDone(f);
}

INSTANTIATE_TEST_SUITE_P(Commands, LongWorkOf, ::testing::ValuesIn(Commands()),
                         [](const ::testing::TestParamInfo<LongCommand>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

// A printer whose job cannot be withdrawn prints the pages it reached; the user is told so.
TEST(LongWorkOfPrint, ACancelThePrinterCannotTakeBackSaysWhatWasPrinted) {
  ProgramFixture f;
  f.Start(Sample(kLong));
  SelectAll(f);
  PrinterSpec printer;
  printer.withdrawsJobs = false;
  f.host.printers.push_back(printer);
  f.host.ExpectDialog("HexPrint", [](ScriptedDialog& d) { d.Ok(); });
  {
    SlowWork slow(3, [&f](int slice) {
      if (slice == 3) f.host.progressBoxes.back()->stopped = true;
    });
    PrintCommand(f.program);
  }
  ASSERT_EQ(f.host.printJobs.size(), 1u);
  const PrintJob& job = *f.host.printJobs[0];
  EXPECT_FALSE(job.aborted);
  EXPECT_TRUE(job.ended);
  const std::uint64_t pages = (SizeOf(f) / 16 + 86) / 87;
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0].caption, "Tabulon Print");
  EXPECT_EQ(f.host.messages[0].text, "Printing stopped after " + std::to_string(job.pages.size()) + " of " +
                                         std::to_string(pages) +
                                         " pages.\nThe pages already sent to the printer could not be withdrawn.");
  EXPECT_LT(job.pages.size(), pages);
}

// While the box is open, the window takes nothing: no key, no click, no command; a close request
// asks nothing then, and the close goes on once the work has stopped.
TEST(LongWorkHoldsTheWindow, KeysClicksAndCommandsDoNothingAndTheCloseWaitsForTheEnd) {
  ProgramFixture f;
  f.Start(Sample(kLong));
  SelectAll(f);
  bool closedDuringTheWork = true;
  {
    SlowWork slow(3, [&](int slice) {
      if (slice != 2) return;
      KeyPress right;
      right.virtualKey = kKeyRight;
      f.host.SendKey(right);
      f.host.TypeText("41");
      f.host.Command(Command::BlockDelete);
      f.host.MouseDown(MouseButton::Left, 200, 40);
      f.host.CloseWindow();
      closedDuringTheWork = !f.host.windowAlive;
    });
    f.host.answers.push_back(kAnswerOk);
    ChecksumCommand(f.program);
  }
  EXPECT_FALSE(closedDuringTheWork);
  EXPECT_EQ(f.host.heldInputs, 5) << "the key, the two characters, the command and the click";
  EXPECT_EQ(f.program.view.cursorOffset, 0u);
  EXPECT_TRUE(f.Contents() == Sample(kLong));
  ASSERT_EQ(f.host.messages.size(), 1u) << "the checksum's answer, and no question from the close";
  EXPECT_EQ(f.host.messages[0].caption, "Tabulon Checksum");
  EXPECT_TRUE(f.host.windowAlive);
  f.host.Pump();
  EXPECT_FALSE(f.host.windowAlive) << "the held close went on after the work";
}

}  // namespace
}  // namespace tabulon::testing
