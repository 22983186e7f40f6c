// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "output/text_dump.h"
#include "resources/dialog_ids.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

// What a run writes to standard output and standard error, and its exit code.
struct Outcome {
  // Empty when the run printed nothing and left the arguments to the window; a number when it
  // handled them itself.
  std::optional<int> exitCode;
  std::string out, err;
};

// Catches what a run prints in memory. open_memstream allocates each buffer and promises its
// address and size only after a flush or close, so the text is read through Finish and not from
// the members.
class Streams {
 public:
  Streams() : out_(open_memstream(&outData_, &outSize_)), err_(open_memstream(&errData_, &errSize_)) {}
  // Frees just the two buffers, which belong to the caller of open_memstream. The streams
  // themselves are closed by Finish, which has to run before this.
  ~Streams() {
    std::free(outData_);
    std::free(errData_);
  }
  // Closing comes first, because that is when the final addresses and sizes land in the members.
  // It closes both streams, so it is called once per object. The strings are built with their
  // sizes, so a zero byte in the output would not cut them short.
  Outcome Finish(std::optional<int> exitCode) {
    std::fclose(out_);
    std::fclose(err_);
    return Outcome{exitCode, std::string(outData_, outSize_), std::string(errData_, errSize_)};
  }
  std::FILE* out() { return out_; }
  std::FILE* err() { return err_; }

 private:
  // The addresses and sizes are declared above the streams because members are initialised in this
  // order. The other way round, these initialisers would run after open_memstream had already been
  // given the same members to fill.
  char* outData_ = nullptr;
  char* errData_ = nullptr;
  std::size_t outSize_ = 0, errSize_ = 0;
  std::FILE* out_;
  std::FILE* err_;
};

// Takes the path a real start takes, from parsing to running, with the two streams in memory. No
// input descriptor is passed, so the default of RunWithoutWindow holds; RunDumpOf is for runs that
// need their own.
Outcome RunArguments(const std::vector<std::string>& arguments, const std::string& settingsPath) {
  Streams streams;
  std::optional<int> code = RunWithoutWindow(ParseCommandLine(arguments), settingsPath, streams.out(), streams.err());
  return streams.Finish(code);
}

// Bytes of every value, in an order that is not a plain count.
Bytes Varied(std::size_t count) {
  Bytes b(count);
  // 37 is odd, so its multiples reach each remainder of 256, and the shifted part adds one more
  // after every eight bytes: offsets 0, 1, 7 and 8 hold 0, 37, 3 and 41. The pattern repeats after
  // 2048 bytes, not after 256, so a dump that is off by a few lines does not match by chance.
  for (std::size_t i = 0; i < count; ++i) b[i] = static_cast<std::uint8_t>(i * 37 + (i >> 3));
  return b;
}

// The first argument alone decides the action. The paths are near misses: one dash instead of two,
// a letter too many, a folder in front, or dashes alone.
TEST(CommandLine, AnyFirstArgumentButTheThreeOptionsIsThePathAsGiven) {
  const char* paths[] = {"-reverse", "-platform", "-h", "--helpx", "./--help", "a file with blanks", "--", "-"};
  for (const char* path : paths) {
    // The trailing --version is bait: a parser that looked past the first argument would pick the
    // wrong action, and one that kept it would leave two arguments in the list.
    CommandLine line = ParseCommandLine({path, "--version"});
    EXPECT_EQ(line.action, CommandLine::Action::Open) << path;
    EXPECT_EQ(line.arguments, std::vector<std::string>{path});
  }
  EXPECT_EQ(ParseCommandLine({}).action, CommandLine::Action::Open);
  EXPECT_TRUE(ParseCommandLine({}).arguments.empty());  // the Open dialog asks
}

// A name that looks like an option and names no file is told on the terminal, with the way to the
// options; any other path is the window's to open (or to report).
TEST(CommandLine, AMissingFileNamedLikeAnOptionIsToldOnTheTerminal) {
  TestHost host;
  const struct {
    std::string path;
    // std::nullopt marks the runs that must be left to the window, which also means that nothing
    // is printed.
    std::optional<int> exitCode;
    std::string err;
  } cases[] = {
      {"-h", 1, "tabulon: -h: No such file or directory; for the options see tabulon --help\n"},
      {"--helpx", 1, "tabulon: --helpx: No such file or directory; for the options see tabulon --help\n"},
      {host.Path("missing.bin"), std::nullopt, ""},
      {"", std::nullopt, ""},  // no file: the Open dialog
  };
  for (const auto& c : cases) {
    // An empty path stands for no argument at all. Passing it on as it is would give the parser
    // one empty argument, which is a different case.
    Outcome run = RunArguments(c.path.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.path},
                               host.SettingsPath());
    EXPECT_EQ(run.exitCode, c.exitCode) << c.path;
    EXPECT_EQ(run.err, c.err) << c.path;
    EXPECT_EQ(run.out, "") << c.path;
  }
}

TEST(CommandLine, HelpAndVersionPrintToStandardOutput) {
  TestHost host;
  Outcome help = RunArguments({"--help"}, host.SettingsPath());
  EXPECT_EQ(help.exitCode, 0);
  // Searching backwards from position 0 can match at position 0 alone, so this checks that the
  // text starts with the usage line.
  EXPECT_EQ(help.out.rfind("Usage: tabulon [FILE]\n", 0), 0u);
  EXPECT_NE(help.out.find("./--help"), std::string::npos);  // how to open a file of that name
  EXPECT_NE(help.out.find("--dump"), std::string::npos);
  EXPECT_EQ(help.err, "");

  Outcome version = RunArguments({"--version"}, host.SettingsPath());
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string("Tabulon ") + TABULON_EXPECTED_VERSION + "\n");
  EXPECT_EQ(version.err, "");
  // Neither option may create the settings file as a side effect.
  EXPECT_FALSE(fs::exists(host.SettingsPath()));
}

// Wrong arguments end with exit code 2, while a file that cannot be read or output that cannot be
// written ends with 1. Standard output stays empty, so a script never takes the message for a
// dump.
TEST(CommandLine, BadOptionsAndValuesExitTwoWithOneLine) {
  TestHost host;
  const std::string file = host.Path("f.bin");
  // With 40 bytes the valid offsets are 0 to 39, so --from 40 is the first one past the end.
  WriteFileBytes(file, Varied(40));
  // Ends the messages about the arguments themselves. The messages about an offset past the end do
  // not carry it, since there the option is well formed and just does not suit the file.
  const std::string help = "; see tabulon --help\n";
  // The large numbers probe the width of the parsing. 18446744073709551616 and 0x10000000000000000
  // are both 2^64, one more than 64 bits hold, and are refused as numbers. 0xffffffffffffffff
  // still fits, so it is refused only against the file size and shown in decimal. 4294967296 is
  // 2^32, which would become the valid offset 0 if it were cut to 32 bits.
  const struct {
    // A value can be missing in two ways: --base as the last argument has none, while --width= has
    // an empty one and is reported as such. In the row with "-" the dash already counts as the
    // FILE, so the real name after it is one too many.
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {{"--dump"}, "tabulon: --dump needs a FILE" + help},
      {{"--dump", "--base"}, "tabulon: --base needs a value" + help},
      {{"--dump", "--base", "hexadecimal", file},
       "tabulon: --base must be hex, oct, bin or dec, not \"hexadecimal\"" + help},
      {{"--dump", "--width", "0", file}, "tabulon: --width must be a number from 1 to 80, not \"0\"" + help},
      {{"--dump", "--width", "81", file}, "tabulon: --width must be a number from 1 to 80, not \"81\"" + help},
      {{"--dump", "--width", "0x10", file}, "tabulon: --width must be a number from 1 to 80, not \"0x10\"" + help},
      {{"--dump", "--width=", file}, "tabulon: --width must be a number from 1 to 80, not \"\"" + help},
      {{"--dump", "--from", "-1", file},
       "tabulon: --from must be a decimal number or a hexadecimal one starting with 0x, not \"-1\"" + help},
      {{"--dump", "--from", "12k", file},
       "tabulon: --from must be a decimal number or a hexadecimal one starting with 0x, not \"12k\"" + help},
      {{"--dump", "--from", "0x", file},
       "tabulon: --from must be a decimal number or a hexadecimal one starting with 0x, not \"0x\"" + help},
      {{"--dump", "--from", "18446744073709551616", file},
       "tabulon: --from must be a decimal number or a hexadecimal one starting with 0x, not \"18446744073709551616\"" +
           help},
      {{"--dump", "--count", "0x10000000000000000", file},
       "tabulon: --count must be a decimal number or a hexadecimal one starting with 0x, not \"0x10000000000000000\"" +
           help},
      {{"--dump", "--from", "4294967296", file},
       "tabulon: " + file + ": --from 4294967296 is past the end (40 bytes)\n"},
      {{"--dump", "--from", "0xffffffffffffffff", file},
       "tabulon: " + file + ": --from 18446744073709551615 is past the end (40 bytes)\n"},
      {{"--dump", "--count", "0", file}, "tabulon: --count must be at least 1" + help},
      {{"--dump", "--line-numbers=1", file}, "tabulon: --line-numbers takes no value" + help},
      {{"--dump", "--use-settings=yes", file}, "tabulon: --use-settings takes no value" + help},
      {{"--dump", "--colour", file}, "tabulon: unknown option --colour" + help},
      {{"--dump", "-", file}, "tabulon: --dump takes one FILE, not \"" + file + "\" as well" + help},
      {{"--dump", "--from", "40", file}, "tabulon: " + file + ": --from 40 is past the end (40 bytes)\n"},
  };
  for (const auto& c : cases) {
    Outcome run = RunArguments(c.arguments, host.SettingsPath());
    // The arguments joined with blanks, so that a failure names its row.
    std::string shown;
    for (const auto& a : c.arguments) shown += a + " ";
    EXPECT_EQ(run.exitCode, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_EQ(run.err, c.err) << shown;
  }
}

// Runs the dump over `in` for "-" (or for the path given) and gives the outcome.
Outcome RunDumpOf(const std::vector<std::string>& arguments, int in, const std::string& settingsPath) {
  // The descriptor stays with the caller: the tests below use one for several runs and close it
  // themselves, so a dump must not close it.
  Streams streams;
  std::optional<int> code =
      RunWithoutWindow(ParseCommandLine(arguments), settingsPath, streams.out(), streams.err(), in);
  return streams.Finish(code);
}

// Opening a folder for reading succeeds and the error comes with the read, so the folder cases
// cover a later failure than the missing file does. Each message names the FILE as it was given,
// which is "-" for standard input.
TEST(CommandLine, DumpOfAFileThatCannotBeReadExitsOneWithOneLine) {
  TestHost host;
  const std::string folder = host.Path("folder");
  fs::create_directory(folder);
  // Serves as standard input in each run, but matters just for the row with "-".
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folderFd, 0);
  const struct {
    std::string path;
    std::string err;
  } cases[] = {
      {host.Path("missing.bin"), "tabulon: " + host.Path("missing.bin") + ": No such file or directory\n"},
      {folder, "tabulon: " + folder + ": Is a directory\n"},
      {"-", "tabulon: -: Is a directory\n"},  // standard input is the folder
  };
  for (const auto& c : cases) {
    Outcome run = RunDumpOf({"--dump", c.path}, folderFd, host.SettingsPath());
    EXPECT_EQ(run.exitCode, 1) << c.path;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
  ::close(folderFd);
}

TEST(CommandLine, DumpThatCannotBeWrittenExitsOneWithOneLine) {
  TestHost host;
  const std::string file = host.Path("f.bin");
  WriteFileBytes(file, Varied(100));
  // On Linux each write to /dev/full fails with "No space left on device", which stands in for a
  // full disk.
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  // Without a buffer the error arises at the write, inside RunDump. In a buffer, these few lines
  // could wait until the fclose below, when the exit code is already decided. setvbuf has to come
  // before any other use of the stream.
  std::setvbuf(full, nullptr, _IONBF, 0);
  Streams streams;
  // Calls RunDump directly with the device as output, so of the two memory streams only the one
  // for errors is used.
  const int code = RunDump(ParseCommandLine({"--dump", file}).dump, host.SettingsPath(), full, streams.err());
  std::fclose(full);
  Outcome run = streams.Finish(code);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "tabulon: standard output: No space left on device\n");
}

// Standard input, a pipe, a named pipe and a device give what they hold, read to their end, as the
// same bytes in a file do; an empty one writes nothing.
TEST(CommandLine, DumpReadsStandardInputPipesAndDevicesToTheirEnd) {
  TestHost host;
  // More than a pipe holds at once and more than the first piece the reading grows from.
  const Bytes bytes = Varied(200000);
  const std::string file = host.Path("f.bin");
  WriteFileBytes(file, bytes);
  // The dump of the regular file is the reference for the pipe and the named pipe below.
  const Outcome fromFile = RunArguments({"--dump", "--base", "oct", file}, host.SettingsPath());
  ASSERT_EQ(fromFile.exitCode, 0);
  // An empty reference would let a pipe that gave nothing pass as equal.
  ASSERT_FALSE(fromFile.out.empty());

  // A writer on its own thread feeds the pipe while the dump reads it.
  auto feed = [](int fd, Bytes data) {
    // The thread owns the bytes, moved into it, and the descriptor, which it closes at the end.
    // That close is what the reader sees as the end of the data; while a write end stays open, the
    // dump keeps waiting.
    return std::thread([fd, data = std::move(data)] {
      std::size_t done = 0;
      while (done < data.size()) {
        // A pipe may take just part of what is offered, so the loop goes on from where the last
        // write stopped.
        ssize_t put = ::write(fd, data.data() + done, data.size() - done);
        // An error ends the feeding but still reaches the close, so the reader is not left
        // waiting.
        if (put <= 0) break;
        done += static_cast<std::size_t>(put);
      }
      ::close(fd);
    });
  };
  for (const bool empty : {false, true}) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // With no bytes the thread closes its end at once, and the dump meets the end of the data on
    // its first read.
    std::thread writer = feed(ends[1], empty ? Bytes{} : bytes);
    Outcome run = RunDumpOf({"--dump", "--base", "oct", "-"}, ends[0], host.SettingsPath());
    // The writer is joined before the read end is closed, because a write to a pipe without a
    // reader raises SIGPIPE, which by default ends the whole test program.
    writer.join();
    ::close(ends[0]);
    EXPECT_EQ(run.exitCode, 0) << empty;
    EXPECT_EQ(run.err, "") << empty;
    EXPECT_EQ(run.out, empty ? "" : fromFile.out) << empty;
  }

  const std::string fifo = host.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a named pipe for writing blocks until someone opens it for reading, and here that is
  // the dump itself, so the open has to happen on another thread.
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    // Waits for the inner thread, so that joining the outer one below means that all bytes are
    // written and the descriptor is closed.
    if (fd >= 0) feed(fd, bytes).join();
  });
  Outcome run = RunArguments({"--dump", "--base=oct", fifo}, host.SettingsPath());
  writer.join();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, fromFile.out);

  const int null = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(null, 0);
  // The device is reached once by its name and once as standard input. Both give the end of the
  // data at once, which counts as success without output.
  for (const char* path : {"/dev/null", "-"}) {
    Outcome nothing = RunDumpOf({"--dump", path}, null, host.SettingsPath());
    EXPECT_EQ(nothing.exitCode, 0) << path;
    EXPECT_EQ(nothing.out, "") << path;
    EXPECT_EQ(nothing.err, "") << path;
  }
  ::close(null);
}

// A sparse file of 64 GiB dumps at once from any offset, its offsets in the column as wide as its last
// one needs, in every numbering: the lines as the user reads them, near its start, across 4 GiB and at
// its end, where "Tabulon!" are its last bytes.
TEST(CommandLine, DumpsAFilePast4GiBFromAnyOffsetWithTheWideColumn) {
  TestHost host;
  const std::string file = host.Path("large.bin");
  // Shifted as an Offset, since 64 << 30 is 2^36 and does not fit an int. The file has 68719476736
  // bytes and its last offset is 0xfffffffff, which takes nine hexadecimal digits.
  constexpr Offset kSize = Offset{64} << 30;
  {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // Sets the length without writing any data: the gap reads as zeros and takes next to no room
    // on file systems with sparse files.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kSize)), 0);
    // The eight characters go to offset 68719476728, or 0xffffffff8, so they fill the second half
    // of the last 16-byte line.
    ASSERT_EQ(::pwrite(fd, "Tabulon!", 8, static_cast<off_t>(kSize - 8)), 8);
    ::close(fd);
  }
  // Sixteen hexadecimal digits show a group of eight bytes, two groups to a line. In the character
  // column the same group is eight places wide, hence the halves cut from the blanks below.
  const std::string zeros16 = "0000000000000000", blanks16(16, ' '), dots8(8, '.');
  // A line from its data column on; each case puts the offset and three blanks in front.
  const std::string zeroLine = zeros16 + "  " + zeros16 + "    " + std::string(16, '.') + "\r\n";
  // The last line of the file: eight zero bytes, then 54 61 62 75 6c 6f 6e 21, which are the
  // characters of "Tabulon!".
  const std::string lastHexLine = "0000000000000000  546162756c6f6e21    " + dots8 + "Tabulon!\r\n";
  // The column width follows the last offset of the file, not the offsets printed. In decimal that
  // is 68719476735 with eleven digits, so 99999984 is shown as 00099999984 and does not widen the
  // column when the next line reaches 100000000.
  const struct {
    const char* name;
    // The run across 4 GiB starts at 0xfffffff8 and takes 16 bytes, so it ends at 0x100000007:
    // half of one line and half of the next, with blanks where the other halves would be. An
    // offset kept in 32 bits would fall back to 0 on the second line.
    std::vector<std::string> options;
    // The line number is the offset divided by the line length: 0xffffffff0 / 16 is 4294967295. In
    // octal a line holds 12 bytes in groups of four, three digits to a byte, so the last 16 bytes
    // make one full line at 777777777760 and four bytes at 777777777774.
    std::string out;
  } cases[] = {
      {"the first line", {"--count", "16"}, "000000000   " + zeroLine},
      {"across 4 GiB",
       {"--from", "0xfffffff8", "--count", "16"},
       "0fffffff0   " + blanks16 + "  " + zeros16 + "    " + blanks16.substr(8) + dots8 + "\r\n" + "100000000   " +
           zeros16 + "  " + blanks16 + "    " + dots8 + blanks16.substr(8) + "\r\n"},
      {"the end, from the middle of its line",
       {"--from", "68719476728"},
       "ffffffff0   " + blanks16 + "  546162756c6f6e21    " + blanks16.substr(8) + "Tabulon!\r\n"},
      {"decimal offsets", {"--decimal-offsets", "--from", "0xffffffff0"}, "68719476720   " + lastHexLine},
      {"decimal offsets into the ninth digit",
       {"--decimal-offsets", "--from", "99999984", "--count", "32"},
       "00099999984   " + zeroLine + "00100000000   " + zeroLine},
      {"line numbers", {"--line-numbers", "--from", "0xffffffff0", "--count", "0x10"}, "4294967295   " + lastHexLine},
      {"octal, the last line past the end",
       {"--base", "oct", "--from", "0xffffffff0"},
       "777777777760   000000000000  000000000000  124141142165    ........Tabu\r\n"
       "777777777774   154157156041  " +
           std::string(12, ' ') + "  " + std::string(12, ' ') + "    lon!" + blanks16.substr(8) + "\r\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"--dump"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(file);
    const Outcome run = RunArguments(arguments, host.SettingsPath());
    EXPECT_EQ(run.exitCode, 0) << c.name;
    EXPECT_EQ(run.err, "") << c.name;
    EXPECT_EQ(run.out, c.out) << c.name;
  }
  // The offset equals the size, so it is the first one past the end, and the message must show
  // both numbers uncut.
  const Outcome past = RunArguments({"--dump", "--from", "68719476736", file}, host.SettingsPath());
  EXPECT_EQ(past.exitCode, 2);
  EXPECT_EQ(past.err, "tabulon: " + file + ": --from 68719476736 is past the end (68719476736 bytes)\n");
}

TEST(CommandLine, DumpWritesNoSettingsFile) {
  TestHost host;
  const std::string file = host.Path("f.bin");
  WriteFileBytes(file, Varied(20));
  // The folder does not exist yet, so a run that tried to save its settings would show itself by
  // creating it.
  const std::string settingsPath = host.Path("config/Tabulon.ini");
  Outcome run = RunArguments({"--dump", "--base", "oct", file}, settingsPath);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(fs::exists(host.Path("config")));  // not even its folder

  // The stored base and width differ from the options of the run below, so saving those options
  // would change the text.
  const std::string settings = SettingsText({{"Base", "2"}, {"Binary Width", "3"}});
  WriteFileText(host.SettingsPath(), settings);
  EXPECT_EQ(RunArguments({"--dump", "--base", "hex", "--width", "7", file}, host.SettingsPath()).exitCode, 0);
  EXPECT_EQ(ReadFileText(host.SettingsPath()), settings);
}

// An empty file is no error: without --from, offset 0 is not reported as past the end although the
// file has no byte there.
TEST(CommandLine, DumpOfAnEmptyFileWritesNothing) {
  TestHost host;
  WriteFileBytes(host.Path("empty.bin"), {});
  Outcome run = RunArguments({"--dump", host.Path("empty.bin")}, host.SettingsPath());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

// The dump against Print to File of the same bytes, range and layout: once with the layout given as
// options, once with it read from the settings file (--use-settings), which is otherwise left alone.
struct DumpCase {
  const char* name;
  std::vector<std::string> options;                              // before FILE
  std::string dumpSettings;                                      // the settings file --dump finds, if any
  std::string printSettings;                                     // the settings Print to File runs with
  std::optional<std::pair<std::uint32_t, std::uint32_t>> range;  // decimal offset and count; none: entire file
};

// The program's own Print to File gives the expected text, so no layout is spelled out in the
// cases. The caller passes its ProgramFixture in, which lets each case start a fresh program with
// its own settings.
class DumpMatchesPrintToFile : public ::testing::Test {
 protected:
  // The dialog script and the file choice are set up before the command, because the command asks
  // for both while it runs.
  std::string PrintToFile(ProgramFixture& f, const DumpCase& c) {
    f.host.ExpectDialog("HexPrint", [&](ScriptedDialog& d) {
      if (c.range) {
        // The click toggles the box, so it is made only when the box is checked; otherwise it
        // would switch the entire file back on.
        if (d.Checked(ids::range::kEntireFile)) d.Click(ids::range::kEntireFile);
        d.Click(ids::range::kOffsetDecimal);  // offset in decimal
        d.Click(ids::range::kCountDecimal);   // count in decimal
        d.Type(ids::range::kOffset, std::to_string(c.range->first));
        d.Type(ids::range::kCount, std::to_string(c.range->second));
      }
      d.Ok();
    });
    f.host.saveChoices.push_back(FileChoice{f.host.Path("print.txt"), "print.txt"});
    PrintToFileCommand(f.program);
    // A message would mean that the printing ran into trouble. It is an EXPECT since the fatal
    // assertions of GoogleTest need a function that returns void.
    EXPECT_TRUE(f.host.messages.empty()) << c.name;
    return ReadFileText(f.host.Path("print.txt"));
  }
};

TEST_F(DumpMatchesPrintToFile, InEveryBaseWithOptionsOrSettings) {
  // The options write this range in both notations: 0x25 is 37 and 0x96 is 150.
  const std::pair<std::uint32_t, std::uint32_t> inner{37, 150};
  // Each row states one layout twice, as dump options or settings and as print settings. A lone
  // --from runs to the end of the 300 bytes, so 5 pairs with a count of 295 and 299 with 1. A
  // width given as an option goes to the base in force: with binary from the settings, --width 5
  // matches a Binary Width of 5. With the base changed by option, the stored width of the new base
  // is used.
  const DumpCase cases[] = {
      {"hex, defaults", {}, "", "", std::nullopt},
      {"octal by option", {"--base", "oct"}, "", SettingsText({{"Base", "1"}}), std::nullopt},
      {"binary by option, width 3, range",
       {"--base", "bin", "--width", "3", "--from", "0x25", "--count", "150"},
       "",
       SettingsText({{"Base", "2"}, {"Binary Width", "3"}}),
       inner},
      {"decimal by option, line numbers, range",
       {"--base=dec", "--line-numbers", "--from", "37", "--count=0x96"},
       "",
       SettingsText({{"Base", "3"}, {"Line Numbers", "1"}}),
       inner},
      {"hex, options ended by --", {"--base", "hex", "--"}, "", "", std::nullopt},
      {"hex, width 80, decimal offsets",
       {"--width", "80", "--decimal-offsets"},
       "",
       SettingsText({{"Hex Width", "80"}, {"Decimal Addresses", "1"}}),
       std::nullopt},
      {"the settings file left alone without --use-settings",
       {"--from", "5"},
       SettingsText({{"Base", "1"}, {"Hex Width", "9"}, {"Line Numbers", "1"}, {"Decimal Addresses", "1"}}),
       "",
       std::pair<std::uint32_t, std::uint32_t>{5, 295}},
      {"octal from the settings",
       {"--use-settings"},
       SettingsText({{"Base", "1"}, {"Octal Width", "9"}, {"Line Numbers", "1"}}),
       SettingsText({{"Base", "1"}, {"Octal Width", "9"}, {"Line Numbers", "1"}}),
       std::nullopt},
      {"binary from the settings, width by option",
       {"--width", "5", "--use-settings"},
       SettingsText({{"Base", "2"}, {"Decimal Addresses", "1"}}),
       SettingsText({{"Base", "2"}, {"Binary Width", "5"}, {"Decimal Addresses", "1"}}),
       std::nullopt},
      {"decimal from the settings, base by option wins",
       {"--use-settings", "--base", "dec", "--from", "299"},
       SettingsText({{"Base", "0"}, {"Decimal Width", "7"}}),
       SettingsText({{"Base", "3"}, {"Decimal Width", "7"}}),
       std::pair<std::uint32_t, std::uint32_t>{299, 1}},
  };
  for (const DumpCase& c : cases) {
    ProgramFixture f;
    f.Start(Varied(300), c.printSettings);
    const std::string expected = PrintToFile(f, c);
    // Two empty texts would be equal, so a print that gave nothing must stop the test here.
    ASSERT_FALSE(expected.empty()) << c.name;

    // Kept apart from the settings the program was started with, so the dump can pick up a layout
    // only from its options or from this path.
    const std::string dumpSettings = f.host.Path("dump.ini");
    if (!c.dumpSettings.empty()) WriteFileText(dumpSettings, c.dumpSettings);
    std::vector<std::string> arguments{"--dump"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(f.filePath);
    Outcome run = RunArguments(arguments, dumpSettings);
    EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
    EXPECT_EQ(run.err, "") << c.name;
    EXPECT_EQ(run.out, expected) << c.name;
  }
}

// 90 + 4294967295 does not fit in 32 bits and would wrap to 89, an end before the start. The dump
// must give the ten bytes from 90 to 99, the same as a print of exactly that count.
TEST_F(DumpMatchesPrintToFile, ACountPastTheEndStopsAtTheEnd) {
  ProgramFixture f;
  f.Start(Varied(100));
  const std::string expected =
      PrintToFile(f, {"rest of the file", {}, "", "", std::pair<std::uint32_t, std::uint32_t>{90, 10}});
  Outcome run = RunArguments({"--dump", "--from", "90", "--count", "4294967295", f.filePath}, f.host.Path("none.ini"));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, expected);
}

// XDG_CONFIG_HOME counts just when it is an absolute path; relative, empty or unset, it gives way
// to .config under HOME. A slash at the end of HOME is not doubled, and without HOME the path
// starts at the root.
TEST(SettingsFile, AnAbsoluteXdgConfigHomeOrElseTheHomeConfigFolder) {
  struct Case {
    // nullptr leaves the variable unset, while "" sets it to an empty text.
    const char* xdg;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/xdg/conf", "/home/u", "/xdg/conf/Tabulon.ini"},
      {"relative/conf", "/home/u", "/home/u/.config/Tabulon.ini"},
      {nullptr, "/home/u/", "/home/u/.config/Tabulon.ini"},
      {"", nullptr, "/.config/Tabulon.ini"},
  };
  const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
  const char* savedHome = std::getenv("HOME");
  // Copied into strings because a later setenv may invalidate the pointers from getenv. The test
  // for null is needed since a string cannot be built from a null pointer.
  const std::optional<std::string> xdgBefore = savedXdg ? std::optional<std::string>(savedXdg) : std::nullopt;
  const std::optional<std::string> homeBefore = savedHome ? std::optional<std::string>(savedHome) : std::nullopt;
  auto set = [](const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  };
  // The environment belongs to the whole process, so both variables are put back after the loop. A
  // failed EXPECT lets the loop go on and still reaches that point, which an ASSERT would not.
  for (const Case& c : cases) {
    set("XDG_CONFIG_HOME", c.xdg);
    set("HOME", c.home);
    EXPECT_EQ(SettingsFilePath(), c.expected) << (c.xdg ? c.xdg : "(none)");
  }
  set("XDG_CONFIG_HOME", xdgBefore ? xdgBefore->c_str() : nullptr);
  set("HOME", homeBefore ? homeBefore->c_str() : nullptr);
}

}  // namespace
}  // namespace tabulon::testing
