// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/print.h"

#include <gtest/gtest.h>

#include <string>

#include "resources/dialog_ids.h"
#include "support/fixture.h"
#include "text/format.h"

namespace tabulon::testing {
namespace {

// The default test printer: line height 60, widest character 40, page 4800 x 6400 at 600 dpi, so the
// margins are 450, the limit 5770 and a full page holds (6400 - 900) / 60 - 4 = 87 lines.
constexpr int kLines = 87;
constexpr int kMargin = 450;
constexpr int kLineHeight = 60;
// Counted in line heights from the top margin, the header stands at 0, the text lines at 3 to 89
// and the footer at 92, which is 450 + 92 * 60 = 5970.
constexpr int kFooterY = kMargin + (kLines + 5) * kLineHeight;

// Each job is checked as lists of placed texts, one list for each page, in the order they were
// drawn: header, text lines, footer. So page[n] is the nth text line, and a page has two entries
// more than it has lines.
class Printing : public ::testing::Test {
 protected:
  ProgramFixture f;

  // Prints the whole document (the first HexPrint opening has Entire File checked).
  const PrintJob& PrintAll(PrinterSpec printer = {}) {
    // The dialog's answer and the printer are queued before the command, which uses them up as it
    // runs. PrintAll expects a single job in the host, so a test calls it once, and tests with
    // several cases make a new ProgramFixture for each.
    f.host.ExpectDialog("HexPrint", [](ScriptedDialog& d) { d.Ok(); });
    f.host.printers.push_back(printer);
    PrintCommand(f.program);
    EXPECT_EQ(f.host.printJobs.size(), 1u);
    return *f.host.printJobs.back();
  }
  std::string Header() const { return "Tabulon - " + f.filePath; }
  // Takes 40 units for each character: "Page 1" is 240 wide and starts at (4800 - 240) / 2 = 2280.
  // Text wider than the page gives a negative start.
  static int Centre(const std::string& text, int width = 4800) {
    return (width - static_cast<int>(text.size()) * 40) / 2;
  }
};

TEST_F(Printing, OnePageHoldsHeaderLinesAndFooter) {
  // Exactly 87 full lines, so this also shows that a page filled to its last line is not followed
  // by an empty one.
  f.Start(Bytes(kLines * 16, 0x41));
  const PrintJob& job = PrintAll();
  EXPECT_EQ(job.documentName, "Tabulon Print");
  EXPECT_TRUE(job.started);
  EXPECT_TRUE(job.ended);
  EXPECT_EQ(job.openPages, 0);
  ASSERT_EQ(job.pages.size(), 1u);
  const auto& page = job.pages[0];
  ASSERT_EQ(page.size(), static_cast<std::size_t>(kLines + 2));
  EXPECT_EQ(page.front().text, Header());
  EXPECT_EQ(page.front().x, Centre(Header()));
  EXPECT_EQ(page.front().y, kMargin);
  EXPECT_EQ(page[1].x, kMargin);
  EXPECT_EQ(page[1].y, kMargin + 3 * kLineHeight);
  EXPECT_EQ(page[1].text, "00000000   4141414141414141  4141414141414141    AAAAAAAAAAAAAAAA");
  EXPECT_EQ(page[kLines].y, kMargin + (kLines + 2) * kLineHeight);
  // The last line begins at byte 86 * 16 = 1376, which is 0x560.
  EXPECT_EQ(page[kLines].text.substr(0, 8), "00000560");
  EXPECT_EQ(page.back().text, "Page 1");
  EXPECT_EQ(page.back().x, Centre("Page 1"));
  EXPECT_EQ(page.back().y, kFooterY);
  EXPECT_EQ(f.host.waitCursorOn, 1);
  EXPECT_FALSE(f.host.waiting);
}

TEST_F(Printing, PagesBreakAfterAFullPage) {
  struct Case {
    int lines;
    std::vector<int> linesPerPage;
  } cases[] = {{kLines + 1, {kLines, 1}}, {2 * kLines, {kLines, kLines}}, {2 * kLines + 3, {kLines, kLines, 3}}};
  for (const auto& c : cases) {
    // A new program for every case brings back the first opening of HexPrint, with Entire File
    // checked, and an empty list of jobs.
    ProgramFixture g;
    g.Start(Bytes(static_cast<std::size_t>(c.lines) * 16, 0x30));
    g.host.ExpectDialog("HexPrint", [](ScriptedDialog& d) { d.Ok(); });
    g.host.printers.push_back(PrinterSpec{});
    PrintCommand(g.program);
    ASSERT_EQ(g.host.printJobs.size(), 1u);
    const PrintJob& job = *g.host.printJobs[0];
    ASSERT_EQ(job.pages.size(), c.linesPerPage.size()) << c.lines << " lines";
    for (std::size_t p = 0; p < job.pages.size(); ++p) {
      const auto& page = job.pages[p];
      const std::string number = "Page " + std::to_string(p + 1);
      ASSERT_EQ(page.size(), static_cast<std::size_t>(c.linesPerPage[p] + 2)) << number;
      EXPECT_EQ(page.front().text, "Tabulon - " + g.filePath) << number;
      EXPECT_EQ(page.front().y, kMargin) << number;
      EXPECT_EQ(page[1].y, kMargin + 3 * kLineHeight) << number;
      // Offsets run on across pages: the second page starts at 87 * 16 = 1392, printed as
      // 00000570.
      EXPECT_EQ(page[1].text.substr(0, 8), text::Format("%08lx", {static_cast<std::uint32_t>(p * kLines * 16)}));
      EXPECT_EQ(page.back().text, number);
      // The footer keeps its place on a page that is not full, even below a single line.
      EXPECT_EQ(page.back().y, kFooterY) << number;
    }
    EXPECT_EQ(job.openPages, 0);
  }
}

TEST_F(Printing, SmallPagesHoldFewLines) {
  // (H - 2 y0) / lh of 5 or less leaves one line per page; 6 exactly gives two, since a line standing
  // exactly at the limit still fits.
  struct Case {
    int pageHeight;
    // The margins take 900, so the heights leave 5, 2 and 6 line heights. Taking off 4 as for a
    // full page gives 1, -2 and 2, and a result below 1 is raised to 1 so that every page makes
    // progress.
    std::size_t linesPerPage;
  } cases[] = {{900 + 5 * kLineHeight, 1}, {900 + 2 * kLineHeight, 1}, {900 + 6 * kLineHeight, 2}};
  for (const auto& c : cases) {
    ProgramFixture g;
    g.Start(Bytes(4 * 16, 0x41));
    g.host.ExpectDialog("HexPrint", [](ScriptedDialog& d) { d.Ok(); });
    PrinterSpec small;
    small.page = {4800, c.pageHeight};
    g.host.printers.push_back(small);
    PrintCommand(g.program);
    ASSERT_EQ(g.host.printJobs.size(), 1u);
    const PrintJob& job = *g.host.printJobs[0];
    ASSERT_EQ(job.pages.size(), 4 / c.linesPerPage) << c.pageHeight;
    for (std::size_t p = 0; p < job.pages.size(); ++p) {
      const auto& page = job.pages[p];
      ASSERT_EQ(page.size(), c.linesPerPage + 2) << c.pageHeight;
      EXPECT_EQ(page[0].text, "Tabulon - " + g.filePath);
      EXPECT_EQ(page[1].y, kMargin + 3 * kLineHeight);
      EXPECT_EQ(page.back().text, "Page " + std::to_string(p + 1));
      // The footer moves with the page's capacity: 450 + 6 * 60 = 810 for one line, 450 + 7 * 60 =
      // 870 for two.
      EXPECT_EQ(page.back().y, kMargin + (static_cast<int>(c.linesPerPage) + 5) * kLineHeight) << c.pageHeight;
    }
  }
}

TEST_F(Printing, PrinterWithoutLineHeightStillEndsItsPages) {
  f.Start(Bytes(2 * 16, 0x41));
  PrinterSpec flat;
  // With a line height of 0 the position never moves down the page, and dividing the page height
  // by it is not possible. Both lines are still expected on one page, between the header and the
  // footer.
  flat.metrics = {0, 0, 30, 40};
  const PrintJob& job = PrintAll(flat);
  ASSERT_EQ(job.pages.size(), 1u);
  EXPECT_EQ(job.pages[0].size(), 4u);
  EXPECT_EQ(job.pages[0].back().text, "Page 1");
  EXPECT_TRUE(job.ended);
}

TEST_F(Printing, HeaderWiderThanThePageStartsLeftOfIt) {
  f.Start(Bytes(16, 0x41), "", std::string(150, 'n') + ".bin");
  PrinterSpec narrow;
  narrow.page = {2000, 6400};
  const PrintJob& job = PrintAll(narrow);
  ASSERT_FALSE(job.pages.empty());
  // The header has at least 164 characters, 6560 units on a page of 2000, so it starts at -2280 or
  // further left. The start is not held at 0 or at the margin.
  EXPECT_LT(job.pages[0][0].x, 0);
  EXPECT_EQ(job.pages[0][0].x, Centre(Header(), 2000));
}

TEST_F(Printing, CharacterPartFollowsTheScreenFont) {
  Bytes bytes{0x05, 0x20, 0x41, 0x7f, 0x80, 0xe9, 0xff, 0x00};
  bytes.resize(16, 0x42);
  // Font 1 keeps 0x20 to 0x7f of these bytes and shows the others as dots, font 2 also keeps those
  // from 0x80 up, and font 3 keeps them all. The last string is given its length of 8 because it
  // ends in a zero byte, which would otherwise be lost.
  const std::pair<const char*, std::string> cases[] = {
      {"1", ". A\x7f...."},
      {"2", ". A\x7f\x80\xe9\xff."},
      {"3", std::string("\x05 A\x7f\x80\xe9\xff\x00", 8)},
  };
  for (const auto& [font, characters] : cases) {
    ProgramFixture g;
    g.Start(bytes, SettingsText({{"Font Number", font}}));
    g.host.ExpectDialog("HexPrint", [](ScriptedDialog& d) { d.Ok(); });
    g.host.printers.push_back(PrinterSpec{});
    PrintCommand(g.program);
    ASSERT_EQ(g.host.printJobs.size(), 1u);
    const std::string& line = g.host.printJobs[0]->pages.at(0).at(1).text;
    // The character part is the last 16 characters of the line: the eight bytes under test, then
    // the eight 0x42 that fill the row.
    EXPECT_EQ(line.substr(line.size() - 16), characters + "BBBBBBBB") << "font " << font;
  }
}

TEST_F(Printing, CancelledPrintDialogPrintsNothing) {
  f.Start(Bytes(16, 0x41));
  f.host.ExpectDialog("HexPrint", [](ScriptedDialog& d) { d.Ok(); });
  // An empty entry stands for a print dialog that was cancelled. The wait cursor must not have
  // been shown by then.
  f.host.printers.push_back(std::nullopt);
  PrintCommand(f.program);
  EXPECT_TRUE(f.host.printJobs.empty());
  EXPECT_EQ(f.host.waitCursorOn, 0);

  f.host.ExpectDialog("HexPrint", [](ScriptedDialog& d) { d.Cancel(); });
  PrintCommand(f.program);  // the print dialog would fail the test: no answer is queued
  EXPECT_TRUE(f.host.printJobs.empty());
}

TEST_F(Printing, RangeInsideALinePrintsTheWholeLine) {
  f.Start(Bytes(64, 0x41));
  f.host.ExpectDialog("HexPrint", [](ScriptedDialog& d) {
    // Entire File is checked at the first opening, so this click clears it and lets the range be
    // typed.
    d.Click(ids::range::kEntireFile);
    d.Type(ids::range::kOffset, "14");
    // HexPrint reads this field as the last offset, not as a number of bytes. The offset above is
    // hexadecimal, so 0x14 is 20 and the range 20 to 21 holds two bytes.
    d.Type(ids::range::kCount, "@21");  // decimal: bytes 0x14 and 0x15
    d.Ok();
  });
  f.host.printers.push_back(PrinterSpec{});
  PrintCommand(f.program);
  ASSERT_EQ(f.host.printJobs.size(), 1u);
  const auto& page = f.host.printJobs[0]->pages.at(0);
  ASSERT_EQ(page.size(), 3u);
  // The line starts at 0x10, so the range covers its bytes 4 and 5. The bytes outside it become
  // blanks of the same width, two in the hex part and one in the character part, which keeps the
  // columns in place.
  EXPECT_EQ(page[1].text, "00000010   " + std::string(8, ' ') + "4141" + std::string(4, ' ') + "  " +
                              std::string(16, ' ') + "    " + std::string(4, ' ') + "AA" + std::string(10, ' '));
}

}  // namespace
}  // namespace tabulon::testing
