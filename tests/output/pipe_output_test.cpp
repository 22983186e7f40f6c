// SPDX-License-Identifier: GPL-3.0-or-later
// Print to File and Export onto a named pipe: never a wait for a program that is not there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "output/ascii_export.h"
#include "output/text_dump.h"
#include "resources/dialog_ids.h"
#include "support/faults.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

class OntoANamedPipe : public ::testing::Test {
 protected:
  ProgramFixture f;
  std::string pipe;

  void SetUp() override {
    f.Start(BytesOf("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    pipe = f.host.Path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  }

  // The command in a child that an alarm ends if it waits: what it showed, or "waited".
  std::string RunCommand(void (*command)(ProgramFixture&)) {
    const ChildResult result = RunInChild([&] {
      ::alarm(20);
      command(f);
      std::string shown;
      for (const auto& message : f.host.messages) shown += message.text + "|";
      return shown;
    });
    return result.exitCode == 0 ? result.output : "waited";
  }

  static void PrintToFile(ProgramFixture& f) {
    f.host.ExpectDialog("HexPrint", [](ScriptedDialog& d) { d.Ok(); });
    f.host.saveChoices.push_back(FileChoice{f.host.Path("pipe"), "pipe"});
    PrintToFileCommand(f.program);
  }

  static void Export(ProgramFixture& f, int mode) {
    f.host.ExpectDialog("ASCII_Export", [](ScriptedDialog& d) {
      d.Type(ids::ascii_export::kOffset, "0");
      d.Type(ids::range::kCount, "3");
      d.Ok();
    });
    f.host.saveChoices.push_back(FileChoice{f.host.Path("pipe"), "pipe"});
    // It is there: the question comes first.
    f.host.ExpectDialog("Export_Exists", [mode](ScriptedDialog& d) { d.Click(mode); });
    ExportCommand(f.program);
  }
};

TEST_F(OntoANamedPipe, WithoutAReaderItIsSaidAtOnce) {
  EXPECT_EQ(RunCommand(PrintToFile),
            "Unable to open file " + pipe + ": no program is reading it!\nNo such device or address|");
  EXPECT_EQ(RunCommand([](ProgramFixture& f) { Export(f, kExportReplace); }),
            "Unable to open " + pipe + ": no program is reading it!\nNo such device or address|");
  // There is nothing to add to or merge with in a pipe.
  EXPECT_EQ(RunCommand([](ProgramFixture& f) { Export(f, kExportAppendBelow); }), "Unable to open " + pipe + "!|");
  EXPECT_EQ(RunCommand([](ProgramFixture& f) { Export(f, kExportSideBySide); }), "Unable to open " + pipe + "!|");
}

TEST_F(OntoANamedPipe, AReaderGetsTheWholeDump) {
  // The reader: a child that copies what comes through the pipe into a file.
  const std::string received = f.host.Path("received.txt");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t reader = ::fork();
  if (reader == 0) {
    // Open at once (no writer yet), say so, then read until the writer has come and gone.
    const int in = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    const int out = ::open(received.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    (void)!::write(ready[1], "r", 1);
    char buffer[4096];
    bool seen = false;
    for (int idle = 0; idle < 20000;) {
      const ssize_t got = ::read(in, buffer, sizeof buffer);
      if (got > 0) {
        seen = true;
        (void)!::write(out, buffer, static_cast<std::size_t>(got));
      } else if (got == 0 && seen) {
        break;
      } else {
        ++idle;
        ::usleep(1000);
      }
    }
    ::_exit(0);
  }
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(RunCommand(PrintToFile), "");
  int status = 0;
  ASSERT_EQ(::waitpid(reader, &status, 0), reader);
  EXPECT_EQ(ReadFileText(received).substr(0, 12), "00000000   4");
  EXPECT_NE(ReadFileText(received).find("ABCDEFGHIJKLMNOP"), std::string::npos);
}

TEST(OntoAPipeNobodyEmpties, AWaitingBoxHoldsTheWindowAndItsStopGivesTheWriteUp) {
  ProgramFixture f;
  f.Start(Bytes(64 * 1024, 0x41));
  const std::string pipe = f.host.Path("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // A reader that holds its end open and never reads: the dump fills the pipe.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  int pumps = 0;
  f.host.onPump = [&] {
    if (++pumps == 3 && !f.host.progressBoxes.empty()) f.host.progressBoxes.back()->stopped = true;
  };
  const ChildResult result = RunInChild([&] {
    ::alarm(20);
    f.host.ExpectDialog("HexPrint", [](ScriptedDialog& d) { d.Ok(); });
    f.host.saveChoices.push_back(FileChoice{pipe, "pipe"});
    PrintToFileCommand(f.program);
    std::string shown;
    for (const auto& box : f.host.progressBoxes)
      shown += box->caption + ": " + box->texts.at(0) + (box->holdsWindow ? " (holds the window)" : "") + "|";
    for (const auto& message : f.host.messages) shown += message.text + "|";
    return shown;
  });
  ::close(reader);
  EXPECT_EQ(result.exitCode, 0) << "the write waited on";
  EXPECT_EQ(result.output,
            "Tabulon Print to File: Waiting for the program that reads " + pipe + " (holds the window)|");
}

}  // namespace
}  // namespace tabulon::testing
