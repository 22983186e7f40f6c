// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/text_dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "resources/dialog_ids.h"
#include "support/fixture.h"
#include "text/format.h"
#include "view/base_layout.h"

namespace tabulon::testing {
namespace {

// Checks the text dump at two levels: single lines from TextDumpLine against literal strings, and
// complete files from WriteTextDump and PrintToFileCommand read back from disk. Documents are
// mostly runs of counting bytes, so a cell's value tells its position. Settings go in as text when
// the fixture starts and decide the base, the width and the offset column. The PrintToFile tests
// queue their dialog answers and file choices first, run the command, then look at its results.
std::string Blanks(std::size_t n) {
  return std::string(n, ' ');
}

// Bytes from `first` counting up.
Bytes Counting(std::size_t count, int first = 0x41) {
  Bytes b(count);
  // The cast wraps past 255: ten bytes from 250 are 250 to 255 and then 0 to 3.
  for (std::size_t i = 0; i < count; ++i) b[i] = static_cast<std::uint8_t>(first + static_cast<int>(i));
  return b;
}

struct LineCase {
  const char* name;
  std::string settings;
  Bytes bytes;
  std::uint32_t line, offset, count;
  std::string expected;
};

TEST(TextDumpLine, LaysOutOffsetCellsGroupsAndCharacters) {
  const LineCase cases[] = {
      {"hex, all in range", "", Counting(16), 0, 0, 16,
       "00000000   4142434445464748  494a4b4c4d4e4f50    ABCDEFGHIJKLMNOP"},
      {"hex, range starts inside the line", "", Counting(32), 0, 3, 20,
       "00000000   " + Blanks(6) + "4445464748  494a4b4c4d4e4f50    " + Blanks(3) + "DEFGHIJKLMNOP"},
      {"hex, range ends inside the line", "", Counting(32), 1, 3, 20,
       "00000010   51525354555657" + Blanks(2) + "  " + Blanks(16) + "    QRSTUVW" + Blanks(9)},
      {"hex, last line past the end of the document", "", Counting(20), 1, 0, 20,
       "00000010   51525354" + Blanks(8) + "  " + Blanks(16) + "    QRST" + Blanks(12)},
      {"hex, count 1", "", Counting(16), 0, 5, 1,
       "00000000   " + Blanks(10) + "46" + Blanks(4) + "  " + Blanks(16) + "    " + Blanks(5) + "F" + Blanks(10)},
      {"octal, nine-digit offset", SettingsText({{"Base", "1"}}), Counting(24), 1, 0, 24,
       "000000014   115116117120  121122123124  125126127130    MNOPQRSTUVWX"},
      {"binary, two blanks after every cell", SettingsText({{"Base", "2"}}), Bytes{0x01, 0x80, 0xff, 0x41}, 0, 0, 4,
       "00000000   00000001  10000000  11111111  01000001    ...A"},
      {"decimal", SettingsText({{"Base", "3"}}), Counting(10, 250), 0, 0, 10,
       "00000000   250251252253254  255000001002003    ......"
       "...."},
      {"width not a multiple of the group", SettingsText({{"Hex Width", "10"}}), Counting(10), 0, 0, 10,
       "00000000   4142434445464748  494a  ABCDEFGHIJ"},
      {"line numbers", SettingsText({{"Line Numbers", "1"}}), Counting(48), 2, 0, 48,
       "00000002   6162636465666768  696a6b6c6d6e6f70    abcdefghijklmnop"},
      {"decimal offsets", SettingsText({{"Decimal Addresses", "1"}}), Counting(48), 2, 0, 48,
       "00000032   6162636465666768  696a6b6c6d6e6f70    abcdefghijklmnop"},
  };
  for (const auto& c : cases) {
    ProgramFixture f;
    f.Start(c.bytes, c.settings);
    EXPECT_EQ(TextDumpLine(f.program, c.line, c.offset, c.count, TextFileCharacter), c.expected) << c.name;
  }
}

// A length is the sum of offset, three blanks, cells, two blanks per group, two blanks and
// characters. Hexadecimal gives 8 + 3 + 32 + 4 + 2 + 16 = 65, octal 9 + 3 + 36 + 6 + 2 + 12 = 68.
TEST(TextDumpLine, DefaultWidthsGiveTheUsualLineLengths) {
  const std::pair<const char*, std::size_t> cases[] = {{"0", 65}, {"1", 68}, {"2", 57}, {"3", 57}};
  for (const auto& [base, length] : cases) {
    ProgramFixture f;
    f.Start(Counting(100, 0), SettingsText({{"Base", base}}));
    EXPECT_EQ(TextDumpLine(f.program, 0, 0, 100, TextFileCharacter).size(), length) << "base " << base;
  }
}

TEST(TextDumpLine, TextFileShowsOnlyPrintableAsciiAndDelete) {
  ProgramFixture f;
  Bytes bytes{0x00, 0x1f, 0x20, 0x7e, 0x7f, 0x80, 0xa9, 0xff};
  // Filling the line to the default 16 bytes keeps padding out of the character column, so the
  // last 16 characters are exactly these bytes.
  bytes.resize(16, 'A');
  f.Start(bytes);
  const std::string line = TextDumpLine(f.program, 0, 0, 16, TextFileCharacter);
  EXPECT_EQ(line.substr(line.size() - 16), ".. ~\x7f...AAAAAAAA");
}

// A dump of more than a megabyte in every base, starting and ending inside a line, against the lines
// spelled out with the base's conversions: whole lines, cut lines and the pieces the file is written in.
TEST(WriteTextDump, LongRangesWriteEveryLineAsTheConversionsDo) {
  const std::string settings[] = {SettingsText({{"Base", "0"}}),
                                  SettingsText({{"Base", "1"}}),
                                  SettingsText({{"Base", "2"}}),
                                  SettingsText({{"Base", "3"}}),
                                  SettingsText({{"Line Numbers", "1"}, {"Hex Width", "13"}}),
                                  SettingsText({{"Hex Width", "24"}}),
                                  SettingsText({{"Decimal Addresses", "1"}, {"Base", "1"}})};
  constexpr std::uint32_t kSize = 300000;
  Bytes bytes(kSize);
  std::uint32_t seed = 99;
  // The multiplication wraps modulo 2^32 and the cast keeps bits 23 to 30. The fixed seed gives
  // the same bytes on each run.
  for (auto& b : bytes) b = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 23);
  for (const std::string& setting : settings) {
    ProgramFixture f;
    f.Start(bytes, setting);
    const BaseLayout& layout = f.program.layout();
    const auto w = static_cast<std::uint32_t>(layout.bytesPerLine);
    const auto g = static_cast<std::uint32_t>(layout.groupSize);
    // Both ends fall inside a line at each width used here. last is inclusive, hence the + 1 in
    // the count passed to WriteTextDump.
    const std::uint32_t first = 5, last = kSize - 6;
    std::string expected;
    for (std::uint32_t line = first / w; line <= last / w; ++line) {
      const std::uint32_t start = line * w;
      expected += f.program.settings.lineNumbers        ? text::Format("%08lu", {line})
                  : f.program.settings.decimalAddresses ? text::Format("%08lu", {start})
                                                        : text::Format(layout.offsetFormat, {start});
      expected += "   ";
      std::string characters;
      for (std::uint32_t j = 0; j < w; ++j) {
        const std::uint32_t p = start + j;
        const bool in = p >= first && p <= last;
        // The range test also guards the index: with width 13 the last line runs from 299988 to
        // 300000, one past the final byte.
        expected += in ? FormatCell(layout, f.program.settings.currentBase, bytes[p]) : layout.blankCell;
        characters += in ? TextFileCharacter(bytes[p]) : ' ';
        if ((j + 1) % g == 0) expected += "  ";
      }
      expected += "  " + characters + "\r\n";
    }
    const std::string path = f.host.Path("long.txt");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(WriteTextDump(f.program, file, first, last - first + 1));
    std::fclose(file);
    const std::string written = ReadFileText(path);
    const std::string name = "base " + std::to_string(f.program.settings.currentBase) + ", width " + std::to_string(w);
    // The shortest dump, at width 24, has 12500 lines of 93 characters, 1162500 bytes against a
    // limit of 1048576, so kSize has little room to shrink.
    ASSERT_GT(written.size(), std::size_t{1} << 20) << name;
    // Compared as a bool so that a failure prints one position instead of two strings of over a
    // megabyte.
    EXPECT_TRUE(written == expected)
        << name << ": first difference at "
        << std::mismatch(written.begin(), written.end(), expected.begin(), expected.end()).first - written.begin();
  }
}

class PrintToFile : public ::testing::Test {
 protected:
  ProgramFixture f;

  // The HexPrint dialog with Entire File cleared and this range typed (offset in hex, count decimal).
  void ExpectRange(const std::string& offset, const std::string& count) {
    // Captured by copy, because the script runs later, inside the command, when the strings passed
    // to ExpectRange may be gone.
    f.host.ExpectDialog("HexPrint", [=](ScriptedDialog& d) {
      if (d.Checked(ids::range::kEntireFile)) d.Click(ids::range::kEntireFile);
      d.Type(ids::range::kOffset, offset);
      d.Type(ids::range::kCount, count);
      d.Ok();
    });
  }
  void Choose(const std::string& name) { f.host.saveChoices.push_back(FileChoice{f.host.Path(name), name}); }
};

TEST_F(PrintToFile, WritesEveryLineTheRangeTouchesWithCrLf) {
  f.Start(Counting(40));
  ExpectRange("1c", "6");  // bytes 0x1c..0x21: the end of line 1 and the start of line 2
  Choose("dump.txt");
  PrintToFileCommand(f.program);

  EXPECT_EQ(ReadFileText(f.host.Path("dump.txt")), "00000010   " + Blanks(16) + "  " + Blanks(8) + "5d5e5f60" + "    " +
                                                       Blanks(12) + "]^_`\r\n" + "00000020   6162" + Blanks(12) + "  " +
                                                       Blanks(16) + "    ab" + Blanks(14) + "\r\n");
  EXPECT_EQ(f.host.waitCursorOn, 1);
  EXPECT_FALSE(f.host.waiting);
  EXPECT_TRUE(f.host.messages.empty());
  ASSERT_EQ(f.host.saveRequests.size(), 1u);
  EXPECT_EQ(f.host.saveRequests[0].title, "Tabulon Print Save File");
  EXPECT_TRUE(f.host.saveRequests[0].askBeforeReplacing);
}

// No range is typed, so a dump of all 17 bytes shows that Entire File is on initially. The dump is
// 134 bytes, shorter than the 500 already there, so a file that was not truncated would still end
// in x.
TEST_F(PrintToFile, EntireFileAtTheFirstUseAndAnExistingFileIsEmptied) {
  f.Start(Counting(17));
  WriteFileText(f.host.Path("dump.txt"), std::string(500, 'x'));
  f.host.ExpectDialog("HexPrint", [](ScriptedDialog& d) { d.Ok(); });
  Choose("dump.txt");
  PrintToFileCommand(f.program);
  EXPECT_EQ(ReadFileText(f.host.Path("dump.txt")),
            "00000000   4142434445464748  494a4b4c4d4e4f50    ABCDEFGHIJKLMNOP\r\n"
            "00000010   51" +
                Blanks(14) + "  " + Blanks(16) + "    Q" + Blanks(15) + "\r\n");
}

TEST_F(PrintToFile, SaveDialogStartsWhereTheLastOneEnded) {
  f.Start(Counting(16));
  for (int i = 0; i < 3; ++i) f.host.ExpectDialog("HexPrint", [](ScriptedDialog& d) { d.Ok(); });
  Choose("first.txt");
  f.host.saveChoices.push_back(std::nullopt);
  Choose("third.txt");
  PrintToFileCommand(f.program);
  PrintToFileCommand(f.program);
  PrintToFileCommand(f.program);
  ASSERT_EQ(f.host.saveRequests.size(), 3u);
  EXPECT_EQ(f.host.saveRequests[0].initialDirectory, std::filesystem::current_path().string());
  EXPECT_EQ(f.host.saveRequests[1].initialDirectory, f.host.Path("first.txt"));
  EXPECT_EQ(f.host.saveRequests[2].initialDirectory, "");  // the cancelled use ended empty
}

TEST_F(PrintToFile, CancelInTheRangeDialogAsksForNoFile) {
  f.Start(Counting(16));
  f.host.ExpectDialog("HexPrint", [](ScriptedDialog& d) { d.Cancel(); });
  PrintToFileCommand(f.program);  // a save dialog would fail the test: none is queued
  EXPECT_TRUE(f.host.saveRequests.empty());
}

TEST_F(PrintToFile, ReportsAFileThatCannotBeOpenedOrWritten) {
  f.Start(Counting(16));
  const std::string missing = f.host.Path("no/such/folder/dump.txt");
  // The first path fails at opening because its folder does not exist. On Linux /dev/full opens
  // but refuses writes as if the disk were full, so the second case reaches the write error.
  struct Case {
    std::string path, message;
  } cases[] = {
      {missing, "Unable to open file " + missing + "!\nNo such file or directory"},
      {"/dev/full", "Unable to write file /dev/full!\nNo space left on device"},
  };
  for (const auto& c : cases) {
    // Both cases share one fixture, so the first message has to go before the count of one below.
    f.host.messages.clear();
    f.host.ExpectDialog("HexPrint", [](ScriptedDialog& d) { d.Ok(); });
    f.host.saveChoices.push_back(FileChoice{c.path, "dump.txt"});
    PrintToFileCommand(f.program);
    ASSERT_EQ(f.host.messages.size(), 1u) << c.path;
    EXPECT_EQ(f.host.messages[0].text, c.message);
    EXPECT_EQ(f.host.messages[0].caption, "Tabulon Print to File");
    EXPECT_EQ(f.host.messages[0].style.icon, MessageIcon::Warning);
    EXPECT_FALSE(f.host.waiting);
  }
}

}  // namespace
}  // namespace tabulon::testing
