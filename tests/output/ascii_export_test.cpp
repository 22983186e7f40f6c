// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/ascii_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "document/document.h"
#include "output/text_dump.h"
#include "resources/dialog_ids.h"
#include "support/fixture.h"
#include "text/format.h"
#include "values/value_format.h"

namespace tabulon::testing {
namespace {

// Checks the ASCII export from end to end: a document of known bytes is started, scripted answers
// for the dialogs are queued, the export runs, and the written file is compared byte for byte. A
// row is an optional index column with its delimiter, a blank, the value padded with blanks to 15
// characters and CR LF. Side by side puts the old lines of an existing file before the rows.
// Answers must be queued before the command, which uses them up as its dialogs open. Two tests
// skip the dialogs: one formats single values, the other builds its expected file with a second,
// simpler implementation of the rules.
std::string Value(const std::string& text) {
  return text + std::string(text.size() < 15 ? 15 - text.size() : 0, ' ');
}

// Holds one started program and one target path for a test. Tests that loop over cases make their
// own ProgramFixture in each pass instead, so that remembered options and files of one case cannot
// reach the next.
class Export : public ::testing::Test {
 protected:
  ProgramFixture f;
  // The file the exports go to by default. Nothing exists there until a test writes it, so the
  // first export meets no question about an existing file.
  std::string path;

  void SetUp() override { path = f.host.Path("out.txt"); }

  // Runs the export with a dialog script; `exists` answers Export_Exists when it opens (0: not expected).
  void Run(std::function<void(ScriptedDialog&)> script, int exists = 0, const std::string& file = "out.txt") {
    // The script is captured by value because the dialog opens later, inside ExportCommand. OK is
    // pressed here, after the script, so scripts passed to Run must not close the dialog
    // themselves.
    f.host.ExpectDialog("ASCII_Export", [script](ScriptedDialog& d) {
      script(d);
      d.Ok();
    });
    f.host.saveChoices.push_back(FileChoice{f.host.Path(file), file});
    // The answer is queued only where the test expects the question, which depends on whether the
    // target file exists at that moment.
    if (exists)
      f.host.ExpectDialog("Export_Exists", [exists](ScriptedDialog& d) {
        EXPECT_TRUE(d.HasLargeFont(110));
        d.Click(exists);
      });
    ExportCommand(f.program);
  }
  // Builds a script that types the offset and the count and then runs `more`, if there is one. The
  // [=] copies the strings behind the reference parameters; capturing them by reference would
  // leave the script with dangling temporaries once the caller's statement ends.
  static std::function<void(ScriptedDialog&)> Range(const std::string& offset, const std::string& count,
                                                    std::function<void(ScriptedDialog&)> more = nullptr) {
    return [=](ScriptedDialog& d) {
      d.Type(ids::ascii_export::kOffset, offset);
      d.Type(ids::range::kCount, count);
      if (more) more(d);
    };
  }
};

// The byte 0xfe comes out as -2 because the default format is signed 8 bit. The index is
// right-aligned to seven characters, then come the delimiter and the blank before the value, hence
// the two blanks after "      0".
TEST_F(Export, IndexColumnWithSpaceDelimiter) {
  f.Start(Bytes{12, 0xfe, 5});
  Run(Range("0", "3", [](ScriptedDialog& d) { d.Click(ids::ascii_export::kExportIndex); }));
  EXPECT_EQ(ReadFileText(path),
            "      0  " + Value("12") + "\r\n      1  " + Value("-2") + "\r\n      2  " + Value("5") + "\r\n");
  EXPECT_TRUE(f.host.messages.empty());
  ASSERT_EQ(f.host.saveRequests.size(), 1u);
  EXPECT_EQ(f.host.saveRequests[0].title, "Tabulon Export ASCII Save File");
  // The export asks its own question with Export_Exists, which also offers appending and merging,
  // so the save dialog must not ask about replacing as well.
  EXPECT_FALSE(f.host.saveRequests[0].askBeforeReplacing);
}

// The count is in values, not bytes: 2 with U16 uses all four bytes. Stored least significant
// first, ff 01 is 0x01ff = 511 and 00 80 is 0x8000 = 32768. The leading blank belongs to the row,
// not to the index column, so it stays without an index.
TEST_F(Export, WithoutIndexEveryLineStartsWithABlank) {
  f.Start(Bytes{0xff, 0x01, 0x00, 0x80});
  Run(Range("0", "2", [](ScriptedDialog& d) { d.Click(ids::format::kU16); }));  // U16
  EXPECT_EQ(ReadFileText(path), " " + Value("511") + "\r\n " + Value("32768") + "\r\n");
}

TEST_F(Export, ReplaceAndAppendBelowAnExistingFile) {
  f.Start(Bytes{1, 2, 3});
  WriteFileText(path, "old line\r\n");
  Run(Range("0", "2", [](ScriptedDialog& d) { d.Click(ids::ascii_export::kExportIndex); }), kExportAppendBelow);
  EXPECT_EQ(ReadFileText(path), "old line\r\n      0  " + Value("1") + "\r\n      1  " + Value("2") + "\r\n");

  // The dialog remembers its choices; the index counts from 0 again.
  f.host.ExpectDialog("ASCII_Export", [](ScriptedDialog& d) {
    EXPECT_TRUE(d.Checked(ids::ascii_export::kExportIndex));
    // Only the offset is typed. The count of 2 is still there from the first run, so the values at
    // offsets 1 and 2 are written, which are 2 and 3.
    d.Type(ids::ascii_export::kOffset, "1");
    d.Ok();
  });
  f.host.saveChoices.push_back(FileChoice{path, "out.txt"});
  f.host.ExpectDialog("Export_Exists", [](ScriptedDialog& d) { d.Click(kExportAppendBelow); });
  ExportCommand(f.program);
  EXPECT_EQ(ReadFileText(path), "old line\r\n      0  " + Value("1") + "\r\n      1  " + Value("2") + "\r\n      0  " +
                                    Value("2") + "\r\n      1  " + Value("3") + "\r\n");

  // The index box is not clicked again, yet the row has an index: the choice is still on from the
  // first run. After Replace nothing of the earlier five lines is left.
  Run(Range("2", "1"), kExportReplace);
  EXPECT_EQ(ReadFileText(path), "      0  " + Value("3") + "\r\n");
}

TEST_F(Export, CancelAtTheQuestionLeavesTheFileAlone) {
  f.Start(Bytes{1, 2, 3});
  WriteFileText(path, "keep\n");
  // The 2 answers the question with Cancel. The file must keep even its bare LF, so it may not be
  // opened for writing before the question is answered.
  Run(Range("0", "3"), 2);
  EXPECT_EQ(ReadFileText(path), "keep\n");
}

// Old lines lose their line ends and are padded to the longest one, then the delimiter, a blank
// and the row follow. In the first case the width is 4, so "ab" gets two blanks and the third
// value, which has no old line left, gets four. Old lines beyond the last value are copied as they
// are, without padding, and a missing final line end stays missing.
TEST_F(Export, SideBySideMergesTheOldLines) {
  struct Case {
    const char* name;
    std::string old;
    std::string expected;
  } cases[] = {
      {"shorter old file, LF and CR LF ends", "ab\r\nabcd\n",
       "ab  ,  " + Value("12") + "\r\nabcd,  " + Value("-2") + "\r\n    ,  " + Value("5") + "\r\n"},
      {"empty old file", "", ",  " + Value("12") + "\r\n,  " + Value("-2") + "\r\n,  " + Value("5") + "\r\n"},
      {"last old line without a line end", "x\r\nyy",
       "x ,  " + Value("12") + "\r\nyy,  " + Value("-2") + "\r\n  ,  " + Value("5") + "\r\n"},
      {"longer old file keeps its other lines", "a\r\nbbb\r\nc\r\nd\r\ne",
       "a  ,  " + Value("12") + "\r\nbbb,  " + Value("-2") + "\r\nc  ,  " + Value("5") + "\r\nd\r\ne"},
      {"a line of exactly one piece is one old line", std::string(1023, 'z') + "\r\nb\r\n",
       std::string(1023, 'z') + ",  " + Value("12") + "\r\nb" + std::string(1022, ' ') + ",  " + Value("-2") + "\r\n" +
           std::string(1023, ' ') + ",  " + Value("5") + "\r\n"},
  };
  for (const auto& c : cases) {
    ProgramFixture g;
    g.Start(Bytes{12, 0xfe, 5});
    const std::string file = g.host.Path("merge.txt");
    WriteFileText(file, c.old);
    g.host.ExpectDialog("ASCII_Export", [](ScriptedDialog& d) {
      // The offset is left at its initial 0, and the index stays off, so after the comma come just
      // the blank of the merge and the blank of the row.
      d.Type(ids::range::kCount, "3");
      d.Click(ids::ascii_export::kComma);  // Comma
      d.Ok();
    });
    g.host.saveChoices.push_back(FileChoice{file, "merge.txt"});
    g.host.ExpectDialog("Export_Exists", [](ScriptedDialog& d) { d.Click(kExportSideBySide); });
    ExportCommand(g.program);
    EXPECT_EQ(ReadFileText(file), c.expected) << c.name;
    // No working file of this name may remain beside the result.
    EXPECT_FALSE(std::filesystem::exists(g.host.Path("tabulon.$$$"))) << c.name;
  }
}

// Sets up three things a merge could damage: an unrelated file beside the link, a planted link
// beside the real file, and the link and permissions of the target itself. The merge has to go
// through the link to the real file and change nothing but its contents.
TEST_F(Export, TheMergeTouchesNoOtherFileAndKeepsModeAndLink) {
  f.Start(Bytes{12, 0xfe, 5});
  // Files of the name an older merge wrote through: a plain file and a link planted to another file.
  const std::string victim = f.host.Path("victim.txt");
  WriteFileText(victim, "keep me");
  std::filesystem::create_directory(f.host.Path("real"));
  std::filesystem::create_symlink(victim, f.host.Path("real/tabulon.$$$"));
  WriteFileText(f.host.Path("tabulon.$$$"), "unrelated");
  // The export path is a link to a private file in another folder.
  const std::string real = f.host.Path("real/data.txt");
  WriteFileText(real, "a\r\nb\r\n");
  // Owner-only permissions differ from what a newly created file usually gets, so a merge that
  // replaced the file without carrying the mode over would show up below.
  ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
  std::filesystem::create_symlink(real, path);

  Run(Range("0", "2"), kExportSideBySide);
  EXPECT_TRUE(f.host.messages.empty());
  // The width is 1, so three blanks follow each old letter: the Space delimiter, the blank of the
  // merge and the blank of the row.
  EXPECT_EQ(ReadFileText(real), "a   " + Value("12") + "\r\nb   " + Value("-2") + "\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(path)) << "the export path stays a link";
  struct stat info {};
  ASSERT_EQ(::stat(real.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds and keeps the permission bits with
  // set-user-ID, set-group-ID and sticky.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadFileText(victim), "keep me");
  EXPECT_TRUE(std::filesystem::is_symlink(f.host.Path("real/tabulon.$$$")));
  EXPECT_EQ(ReadFileText(f.host.Path("tabulon.$$$")), "unrelated");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(f.host.Path("real")))
    names.push_back(entry.path().filename());
  // A directory iterator gives its entries in no specified order, so they are sorted before the
  // comparison. Comparing the full list finds a leftover temporary of any name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"data.txt", "tabulon.$$$"})) << "no temporary stays behind";
}

// The old line of 3000 characters counts as three pieces, the longest 1023, so each of the 4000
// rows is padded to that width and the result would be about 4 MB. The write fails part way, and
// the old file must then still be complete, not cut off or half merged.
TEST_F(Export, AMergeThatCannotBeWrittenWholeKeepsTheOldFile) {
  f.Start(Bytes(4000, 7));
  const std::string old = std::string(3000, 'o') + "\r\n";
  WriteFileText(path, old);
  {
    // The old file of 3002 bytes was written before the limit and fits below it. The block ends
    // the limit before the results are read and checked.
    FileSizeLimit full(4096);  // the merged file would be far larger
    Run(Range("0", "4000"), kExportSideBySide);
  }
  EXPECT_EQ(ReadFileText(path), old);
  EXPECT_FALSE(std::filesystem::exists(f.host.Path("tabulon.$$$")));
  // This has to be an ASSERT: calling back() on an empty list of messages would be undefined.
  ASSERT_FALSE(f.host.messages.empty());
  EXPECT_EQ(f.host.messages.back().text, "Unable to write " + path + "!\nFile too large");
  EXPECT_EQ(f.host.messages.back().caption, "Tabulon Export ASCII");
}

TEST_F(Export, SideBySideWithIndexAndTabAndALongOldLine) {
  f.Start(Bytes{7, 8});
  // A line longer than 1023 characters counts as two old lines.
  WriteFileText(path, std::string(1030, 'z') + "\r\n");
  Run(Range("0", "2",
            [](ScriptedDialog& d) {
              d.Click(ids::ascii_export::kExportIndex);
              d.Click(ids::ascii_export::kTab);
            }),
      kExportSideBySide);
  // The 1030 characters split into 1023 and 7, and the second piece is padded with 1016 blanks to
  // the same width. The delimiter stands twice in each row, once after the old line and once after
  // the index.
  EXPECT_EQ(ReadFileText(path), std::string(1023, 'z') + "\t       0\t " + Value("7") + "\r\n" + std::string(7, 'z') +
                                    std::string(1016, ' ') + "\t       1\t " + Value("8") + "\r\n");
}

// The target itself has the name that other tests check for leftovers. Its old lines must be read
// in full before anything replaces them, otherwise "one" and "two" would be lost.
TEST_F(Export, SideBySideIntoAFileNamedLikeTheTemporaryOne) {
  f.Start(Bytes{1, 2});
  WriteFileText(f.host.Path("tabulon.$$$"), "one\r\ntwo\r\n");
  Run(Range("0", "2"), kExportSideBySide, "tabulon.$$$");
  EXPECT_EQ(ReadFileText(f.host.Path("tabulon.$$$")),
            "one  " + std::string(" ") + Value("1") + "\r\ntwo   " + Value("2") + "\r\n");
}

// From one value to the next the position moves by the value's width plus the skip, in unsigned
// arithmetic, and the export stops when the position is past the end. With S8 and skip 4 it visits
// 0, 5, 10 and 15; 20 is outside, so the count of 5 gives four rows. Skip -1 makes the step 0 and
// repeats the value. Skip -3 goes from 1 to -1, which wraps to a huge offset and ends the export
// after one row.
TEST_F(Export, SkipCountAndOffsetsDecideWhichValuesAreWritten) {
  Bytes sixteen(16);
  // The byte at offset n is 10 + n, so an expected value shows at once which offset it was read
  // from. For S16 at offset 10 the bytes are 20 and 21, which give 0x1514 = 5396.
  for (int i = 0; i < 16; ++i) sixteen[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(10 + i);
  struct Case {
    const char* name;
    Bytes bytes;
    // Fills in the dialog but does not press OK; the loop below does that.
    std::function<void(ScriptedDialog&)> script;
    std::string expected;
  } cases[] = {
      {"skip carries past the end", sixteen,
       Range("0", "5", [](ScriptedDialog& d) { d.Type(ids::ascii_export::kSkip, "4"); }),
       " " + Value("10") + "\r\n " + Value("15") + "\r\n " + Value("20") + "\r\n " + Value("25") + "\r\n"},
      {"skip of minus the unit repeats the value", sixteen,
       Range("1", "3", [](ScriptedDialog& d) { d.Type(ids::ascii_export::kSkip, "-1"); }),
       " " + Value("11") + "\r\n " + Value("11") + "\r\n " + Value("11") + "\r\n"},
      {"negative skip wraps below 0", sixteen,
       Range("1", "3", [](ScriptedDialog& d) { d.Type(ids::ascii_export::kSkip, "-3"); }), " " + Value("11") + "\r\n"},
      {"add offset to index is decimal in the hex base", sixteen,
       Range("a", "2",
             [](ScriptedDialog& d) {
               d.Click(ids::ascii_export::kExportIndex);
               d.Click(ids::ascii_export::kAddOffset);
               d.Click(ids::format::kS16);  // S16
             }),
       "     10  " + Value("5396") + "\r\n     12  " + Value("5910") + "\r\n"},
      {"S32 with the end form @15", sixteen, Range("0", "@15", [](ScriptedDialog& d) { d.Click(ids::format::kS32); }),
       " " + Value("218893066") + "\r\n " + Value("286265102") + "\r\n " + Value("353637138") + "\r\n " +
           Value("421009174") + "\r\n"},
      {"a value past the end is completed with zeros", Bytes{1, 0, 9, 2, 0, 9, 0xff},
       Range("0", "3",
             [](ScriptedDialog& d) {
               d.Click(ids::format::kU16);  // U16
               d.Type(ids::ascii_export::kSkip, "1");
             }),
       " " + Value("1") + "\r\n " + Value("2") + "\r\n " + Value("255") + "\r\n"},
  };
  for (const auto& c : cases) {
    ProgramFixture g;
    g.Start(c.bytes);
    const std::string file = g.host.Path("values.txt");
    // Capturing by reference is fine here because the dialog runs inside ExportCommand, in the
    // same pass of the loop, while `c` and `g` still exist.
    g.host.ExpectDialog("ASCII_Export", [&](ScriptedDialog& d) {
      c.script(d);
      d.Ok();
    });
    g.host.saveChoices.push_back(FileChoice{file, "values.txt"});
    ExportCommand(g.program);
    EXPECT_EQ(ReadFileText(file), c.expected) << c.name;
    EXPECT_TRUE(g.host.messages.empty()) << c.name;
  }
}

// Calls the value formatter directly, without rows or padding. Exponents have at least three
// digits, as in 1e+010, and infinity and not-a-number are written as words. A one-byte value reads
// the same in both byte orders.
TEST_F(Export, ValueTextsOfEachFormat) {
  struct Case {
    PatternFormat format;
    Bytes bytes;
    // Nonzero reads the bytes least significant first, 0 most significant first: 01 02 as S16 with
    // 0 is 0x0102 = 258.
    int bytesSwapped;
    const char* expected;
  } cases[] = {
      {kFormatS8, {0x80}, 1, "-128"},
      {kFormatU8, {0x80}, 1, "128"},
      {kFormatS16, {0x00, 0x80}, 1, "-32768"},
      {kFormatU16, {0x34, 0x12}, 1, "4660"},
      {kFormatS32, {0xff, 0xff, 0xff, 0xff}, 1, "-1"},
      {kFormatU32, {0xff, 0xff, 0xff, 0xff}, 1, "4294967295"},
      {kFormatFP32, {0x00, 0x00, 0x80, 0x3f}, 1, "1"},
      {kFormatFP32, {0x00, 0x00, 0x80, 0x7f}, 1, "inf"},
      {kFormatFP32, {0x00, 0x00, 0xc0, 0x7f}, 1, "nan"},
      {kFormatFP64, {0x00, 0x00, 0x00, 0x20, 0x5f, 0xa0, 0x02, 0x42}, 1, "1e+010"},
      {kFormatFP64, {0x69, 0x1d, 0x55, 0x4d, 0x10, 0x75, 0xef, 0xbe}, 1, "-1.5e-005"},
      {kFormatS16, {0x01, 0x02}, 0, "258"},
      {kFormatU32, {0x12, 0x34, 0x56, 0x78}, 0, "305419896"},
      {kFormatFP32, {0x3f, 0x80, 0x00, 0x00}, 0, "1"},
      {kFormatS8, {0x80}, 0, "-128"},
  };
  for (const auto& c : cases) {
    ProgramFixture g;
    Bytes bytes = c.bytes;
    // Zeros fill the document up to 8 bytes, the widest format here. They lie after the value, so
    // narrower formats do not read them.
    bytes.resize(8, 0);
    g.Start(bytes);
    g.program.settings.bytesSwapped = c.bytesSwapped != 0 ? ByteOrder::LittleEndian : ByteOrder::BigEndian;
    std::string text;
    AppendExportValueText(g.program, 0, c.format, text);
    EXPECT_EQ(text, c.expected) << c.format << " swapped " << c.bytesSwapped;
  }
}

// Exports of more than a megabyte, so that rows, merged old lines and the old lines after the last value
// fall on both sides of every piece the file is written in; each line is checked against the rules
// spelled out with the printf-style conversions.
TEST_F(Export, LongExportsWriteEveryRowAsTheConversionsDo) {
  // One long export: how the values are read, how the rows look, and what the file holds
  // beforehand.
  struct Case {
    const char* name;
    PatternFormat format;
    int bytesSwapped;
    bool index, offsetIndex;
    Delimiter delimiter;
    std::uint32_t size;  // of the document; a last value past its end is completed with zeros
    // With 0 the file still exists but is empty.
    std::size_t oldLines;
    int mode;
    // Start of the first value, and the bytes left out between two values.
    std::uint32_t offset = 0, skip = 0;
    bool edited = false;  // bytes written over here and there first, so that the values stand in many pieces
  } cases[] = {
      {"S8 with index", kFormatS8, 1, true, false, Delimiter::Space, 90000, 0, kExportReplace},
      {"FP32 stored most significant first", kFormatFP32, 0, false, false, Delimiter::Space, 4 * 80000 + 2, 0,
       kExportReplace},
      {"FP64 with offsets and tabs", kFormatFP64, 1, true, true, Delimiter::Tab, 8 * 60000, 0, kExportReplace},
      {"S16 merged beside more old lines", kFormatS16, 0, true, false, Delimiter::Comma, 2 * 50000 + 1, 180000,
       kExportSideBySide},
      {"S32 from an odd offset with a skip, over edited bytes", kFormatS32, 1, false, false, Delimiter::Space, 600000,
       0, kExportReplace, 3, 3, true},
  };
  for (const auto& c : cases) {
    ProgramFixture g;
    Bytes bytes(c.size);
    std::uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so each run tests the same bytes. The
    // byte is taken from bits 23 to 30 because the low bits of such a generator repeat after short
    // periods.
    for (auto& b : bytes) b = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 23);
    g.Start(bytes);
    // The condition on `edited` sits in the loop header, so unedited cases skip the loop. The
    // edits overwrite and never insert, so the size stays as given.
    for (std::uint32_t at = 1000; c.edited && at < c.size; at += 6007) {
      const std::uint8_t written[] = {static_cast<std::uint8_t>(at), static_cast<std::uint8_t>(at >> 8)};
      ASSERT_TRUE(WriteBytes(g.program, at, {written, at + 1 < c.size ? 2u : 1u}));
      // The expected rows are computed from `bytes`, so each edit of the document has to be
      // repeated here.
      std::copy_n(written, at + 1 < c.size ? 2 : 1, bytes.begin() + at);
    }
    g.program.settings.bytesSwapped = c.bytesSwapped != 0 ? ByteOrder::LittleEndian : ByteOrder::BigEndian;
    const int width = ValueWidth(ValueFormatOf(c.format));
    ExportOptions& options = g.program.exportOptions;
    options.format = c.format;
    // No dialog runs in this test, so the unit is set by hand to match the format; the step from
    // value to value below counts on the same width.
    options.valueUnit = width;
    options.exportIndex = c.index;
    options.addOffsetToIndex = c.offsetIndex;
    options.delimiter = c.delimiter;
    options.skip = c.skip;
    g.program.asciiExport.offset = c.offset;
    // Larger than the number of values in any case, so the end of the document ends the export,
    // just as it ends the loop below.
    g.program.asciiExport.count = 0xFFFFFFFFu;

    const std::string file = g.host.Path("long.txt");
    std::string old, expected;
    for (std::size_t i = 0; i < c.oldLines; ++i)
      old += text::Format("old line %u\r\n", {static_cast<std::uint32_t>(i)});
    const std::size_t mergeWidth =
        c.oldLines ? text::Format("old line %u", {static_cast<std::uint32_t>(c.oldLines - 1)}).size() : 0;
    WriteFileText(file, old);

    const char delimiter = c.delimiter == Delimiter::Comma ? ',' : c.delimiter == Delimiter::Tab ? '\t' : ' ';
    // The next old line to be used. The row loop takes one line per value, and the loop after it
    // writes out the rest.
    std::size_t next = 0;
    // A value that begins before the end still counts when its last bytes lie outside; they are
    // read as zeros. In the S32 case the step is 4 + 3 = 7, starting at 3.
    for (std::uint32_t k = 0, pos = c.offset; pos < c.size; ++k, pos += static_cast<std::uint32_t>(width) + c.skip) {
      // The value's bits: the stored bytes least significant first, or most significant first.
      std::uint64_t bits = 0;
      for (int i = 0; i < width; ++i) {
        const std::uint64_t b =
            pos + static_cast<std::uint32_t>(i) < c.size ? bytes[pos + static_cast<std::uint32_t>(i)] : 0;
        // For two bytes 12 34 stored most significant first, the first is shifted by 8 and the
        // second by 0, giving 0x1234. The byte is held in 64 bits because FP64 shifts by up to 56.
        bits |= b << 8 * (c.bytesSwapped ? i : width - 1 - i);
      }
      std::string value;
      // The cast to the narrow signed type comes first so that the sign is extended: 0xfe becomes
      // -2, not 254.
      if (c.format == kFormatS8)
        value = text::Format("%d", {static_cast<std::int32_t>(static_cast<std::int8_t>(bits))});
      if (c.format == kFormatS16)
        value = text::Format("%d", {static_cast<std::int32_t>(static_cast<std::int16_t>(bits))});
      if (c.format == kFormatS32) value = text::Format("%d", {static_cast<std::int32_t>(bits)});
      // The bits are reinterpreted as a float and then widened, since %g takes a double. A plain
      // numeric cast would turn the bit pattern into a number of its own.
      if (c.format == kFormatFP32)
        value = text::Format("%g", {static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bits)))});
      if (c.format == kFormatFP64) value = text::Format("%lg", {std::bit_cast<double>(bits)});
      if (c.mode == kExportSideBySide) {
        // Once the old lines are used up the text is empty, and the padding below then fills the
        // whole width.
        const std::string line =
            next < c.oldLines ? text::Format("old line %u", {static_cast<std::uint32_t>(next++)}) : std::string();
        expected += line + std::string(mergeWidth - line.size(), ' ');
        expected += delimiter;
        expected += ' ';
      }
      // The index column is either the running number of the row or the value's offset, followed
      // by the delimiter.
      const std::string index =
          c.index ? text::Format("%7lu%c", {c.offsetIndex ? pos : k, static_cast<std::int32_t>(delimiter)}) : "";
      expected += text::Format("%s %-15s\r\n", {index, value});
    }
    // In the merged case 50001 values meet 180000 old lines, so 129999 lines are left and follow
    // unpadded.
    for (; next < c.oldLines; ++next) expected += text::Format("old line %u\r\n", {static_cast<std::uint32_t>(next)});

    WriteExport(g.program, file, c.mode);
    EXPECT_TRUE(g.host.messages.empty()) << c.name;
    const std::string written = ReadFileText(file);
    // Guards the purpose of the test: a shorter file might not reach past a single piece of
    // output.
    ASSERT_GT(written.size(), std::size_t{1} << 20) << c.name;
    // Compared with == inside EXPECT_TRUE so that a failure gives the position of the first
    // difference instead of printing megabytes of text. The four-iterator form of mismatch also
    // copes with files of different length.
    EXPECT_TRUE(written == expected)
        << c.name << ": first difference at "
        << std::mismatch(written.begin(), written.end(), expected.begin(), expected.end()).first - written.begin();
  }
}

// The skip field has a radix choice of its own, labelled after the base of the program but
// starting at decimal. Octal 17 is 15 bytes, so the step is 16 and the values at offsets 0 and 16
// are written, 10 and 26.
TEST_F(Export, SkipIsShownAndReadInTheRadixOfTheBase) {
  Bytes bytes(20);
  for (int i = 0; i < 20; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(10 + i);
  f.Start(bytes, SettingsText({{"Base", "1"}}));
  f.host.ExpectDialog("ASCII_Export", [](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(ids::ascii_export::kSkipRadix), "Oct");
    EXPECT_EQ(d.Text(ids::range::kOffsetRadix), "Oct");
    EXPECT_TRUE(d.Checked(ids::ascii_export::kSkipDecimal));
    EXPECT_TRUE(d.Checked(ids::format::kS8));
    EXPECT_TRUE(d.Checked(ids::ascii_export::kSpace));
    EXPECT_EQ(d.Text(ids::ascii_export::kSkip), "0");
    d.Click(ids::ascii_export::kSkipRadix);
    d.Type(ids::ascii_export::kSkip, "17");  // octal: 15 bytes
    d.Type(ids::range::kCount, "2");
    d.Ok();
  });
  f.host.saveChoices.push_back(FileChoice{path, "out.txt"});
  ExportCommand(f.program);
  EXPECT_EQ(ReadFileText(path), " " + Value("10") + "\r\n " + Value("26") + "\r\n");

  f.host.ExpectDialog("ASCII_Export", [](ScriptedDialog& d) {
    EXPECT_TRUE(d.Checked(ids::ascii_export::kSkipRadix));
    // The remembered skip is shown in the remembered radix: 17 again, not 15.
    EXPECT_EQ(d.Text(ids::ascii_export::kSkip), "17");
    d.Cancel();
  });
  ExportCommand(f.program);  // no save dialog follows a Cancel
  EXPECT_EQ(f.host.saveRequests.size(), 1u);
}

TEST_F(Export, SaveDialogRemembersItsOwnLastPath) {
  f.Start(Bytes{1, 2});
  Run(Range("0", "1"));
  // A second file name keeps Export_Exists from opening, since the first export has already
  // created out.txt.
  Run(Range("0", "1"), 0, "second.txt");
  // Print to File keeps a memory of its own: its first use starts in the current folder.
  f.host.ExpectDialog("HexPrint", [](ScriptedDialog& d) { d.Ok(); });
  // Answers the save dialog with no file. The request is recorded all the same, and its starting
  // folder is all this test needs from it.
  f.host.saveChoices.push_back(std::nullopt);
  PrintToFileCommand(f.program);
  ASSERT_EQ(f.host.saveRequests.size(), 3u);
  const std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(f.host.saveRequests[0].initialDirectory, here);
  // What is remembered is the full path of the last file, its name included, not just the folder.
  EXPECT_EQ(f.host.saveRequests[1].initialDirectory, path);
  EXPECT_EQ(f.host.saveRequests[2].initialDirectory, here);
}

// The folder "missing" is never created, so opening the file fails. The user gets exactly one
// warning, with the full path and the system's reason.
TEST_F(Export, ReportsAFileThatCannotBeOpened) {
  f.Start(Bytes{1, 2});
  const std::string missing = f.host.Path("missing/out.txt");
  f.host.ExpectDialog("ASCII_Export", [](ScriptedDialog& d) { d.Ok(); });
  f.host.saveChoices.push_back(FileChoice{missing, "out.txt"});
  ExportCommand(f.program);
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0].text, "Unable to open " + missing + "!\nNo such file or directory");
  EXPECT_EQ(f.host.messages[0].caption, "Tabulon Export Open File");
  EXPECT_EQ(f.host.messages[0].style.icon, MessageIcon::Warning);
}

}  // namespace
}  // namespace tabulon::testing
