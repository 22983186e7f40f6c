// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the main window's creation, sizing, closing and the end of the session.
#include "shell/main_window.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "document/document.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

// Starts the program on a scripted host and follows the main window from the command line through
// sizing and key lookup to closing and the end of the session. Most tests use a fixture that
// writes a file, optionally settings, and starts the program on it; some start-up tests build the
// host themselves to control the arguments. Answers and dialog choices are queued before the step
// that consumes them. The expected geometry is worked out from the line height and character width
// of the selected font, so a change to the layout shows up in several tests.
TEST(ShellStartUp, TheArgumentIsThePathBlanksAndAll) {
  ProgramFixture f;
  f.Start({0x10, 0x20}, "", "my file.bin");
  EXPECT_EQ(f.program.document.path, f.host.Path("my file.bin"));
  EXPECT_EQ(f.program.document.name, "my file.bin");
  EXPECT_EQ(f.Contents(), (Bytes{0x10, 0x20}));
  EXPECT_FALSE(f.program.document.modified);
  EXPECT_TRUE(f.host.windowAlive);
  EXPECT_EQ(f.host.titleHistory.front(), "Tabulon - " + f.host.Path("my file.bin"));
  EXPECT_EQ(f.host.title, "Tabulon - " + f.host.Path("my file.bin"));
  EXPECT_EQ(f.host.windowRect.x, 42);
  EXPECT_EQ(f.host.windowRect.y, 6);
  EXPECT_TRUE(f.host.messages.empty());
}

TEST(ShellStartUp, WithoutAnArgumentTheOpenDialogChoosesTheFile) {
  TestHost host;
  Program program{host};
  // Host, program and window are built in this order because each is constructed from the one
  // before it.
  MainWindow window{program};
  std::string path = host.Path("chosen.bin");
  WriteFileBytes(path, {7, 8, 9});
  host.openChoices.push_back(FileChoice{path, "chosen.bin"});
  ASSERT_TRUE(StartProgram(program, window, {}));
  EXPECT_EQ(host.openTitles, std::vector<std::string>{"Tabulon Open File"});
  EXPECT_EQ(program.document.name, "chosen.bin");
  // At start-up the title shows the full path even when the dialog chose the file; the short name
  // goes into document.name.
  EXPECT_EQ(host.title, "Tabulon - " + path);
  EXPECT_EQ(program.document.size, 3u);
}

// Both ways of having no document end with exit code 0 and no window. They differ in that a
// cancelled dialog is silent, while a failed load shows an error.
TEST(ShellStartUp, CancelledOpenOrFailedLoadEndsWithoutAWindow) {
  {
    TestHost host;
    host.openChoices.push_back(std::nullopt);
    EXPECT_EQ(RunProgram(host, {}), 0);
    EXPECT_FALSE(host.windowAlive);
    EXPECT_TRUE(host.messages.empty());
  }
  {
    TestHost host;
    std::string missing = host.Path("missing.bin");
    EXPECT_EQ(RunProgram(host, {missing}), 0);
    EXPECT_FALSE(host.windowAlive);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Unable to open " + missing + "!\nNo such file or directory");
    EXPECT_EQ(host.messages[0].caption, "Tabulon Load File");
    EXPECT_EQ(host.messages[0].style.icon, MessageIcon::Error);
    EXPECT_FALSE(fs::exists(host.SettingsPath()));
  }
}

TEST(ShellStartUp, RunProgramLoopsUntilTheWindowClosesAndReturnsZero) {
  TestHost host;
  std::string path = host.Path("run.bin");
  WriteFileBytes(path, {1});
  // The close has to be posted in advance, since RunProgram returns only when its loop has ended.
  host.PostClose();  // the user closes the window as soon as it is there
  EXPECT_EQ(RunProgram(host, {path}), 0);
  EXPECT_FALSE(host.windowAlive);
  EXPECT_TRUE(fs::exists(host.SettingsPath()));
}

TEST(ShellWindow, CreationSetsFieldsScrollRangeCheckMarksAndClipboardFormat) {
  struct Case {
    std::string settings;
    // The first two rows spread the same ten commands over both lists, so each of these check
    // marks is tested on and off. The third row looks only at the font: number 7 gives the ANSI
    // font just as 2 does.
    std::vector<Command> checked, unchecked;
    FontKind font;
  } cases[] = {
      {"",
       {Command::FixedLength, Command::BytesSwapped, Command::OemFont, Command::Hexadecimal},
       {Command::LineNumbers, Command::DecimalOffset, Command::AnsiFont, Command::Octal, Command::Binary,
        Command::Decimal},
       FontKind::Oem},
      {SettingsText({{"Line Numbers", "1"},
                     {"Insert Mode", "1"},
                     {"Byte Swapped", "0"},
                     {"Decimal Addresses", "1"},
                     {"Font Number", "2"},
                     {"Base", "2"}}),
       {Command::LineNumbers, Command::DecimalOffset, Command::AnsiFont, Command::Binary},
       {Command::FixedLength, Command::BytesSwapped, Command::OemFont, Command::Hexadecimal, Command::Octal,
        Command::Decimal},
       FontKind::Ansi},
      {SettingsText({{"Font Number", "7"}}), {Command::AnsiFont}, {Command::OemFont}, FontKind::Ansi},
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    f.Start({1}, c.settings);
    for (Command id : c.checked) EXPECT_TRUE(f.host.MenuChecked(id)) << id << " with " << c.settings;
    for (Command id : c.unchecked) EXPECT_FALSE(f.host.MenuChecked(id)) << id << " with " << c.settings;
    EXPECT_EQ(f.host.scrollMin, 0);
    EXPECT_EQ(f.host.scrollMax, 10000);
    ASSERT_EQ(f.host.fields.size(), 8u);
    // The eight fields have the ids 300, 304 and so on up to 328.
    for (int i = 0; i < 8; ++i) {
      ASSERT_TRUE(f.host.fields.count(300 + 4 * i)) << 300 + 4 * i;
      EXPECT_EQ(f.host.fields[300 + 4 * i].font, c.font);
    }
    EXPECT_EQ(f.program.window.currentFont, c.font);
    EXPECT_EQ(f.program.clipboardFormat, f.host.RegisterClipboardFormat("Tabulon"));
  }
}

TEST(ShellWindow, TheFirstSizeFitsTheWindowToTheLineAndPlacesTheFields) {
  ProgramFixture f;
  f.Start({1});
  // OEM font: lineHeight 12, charWidth 8. Hex at 16 bytes: a line of 63 characters.
  EXPECT_EQ(f.host.windowRect, (Rect{42, 6, 64 * 8 + 4 + kScrollBarWidth + kFrameWidth, 418 + kFrameHeight}));
  // The height adds up as 4 + 28 * 12 + 78 = 418: top margin, 28 dump lines and the panel below
  // them.
  EXPECT_EQ(f.program.view.visibleLines, 28);
  EXPECT_EQ(f.program.window.panelHeight, 78);
  EXPECT_EQ(f.program.window.fitCount, 0);

  // Each field named for screen readers by the label beside it.
  struct Place {
    int id, x, row, width;
    const char* name;
  } places[] = {{300, 30, 1, 44, "S8"},     {304, 30, 3, 44, "U8"},    {308, 126, 1, 60, "S16"},
                {312, 126, 3, 60, "U16"},   {316, 238, 1, 100, "S32"}, {320, 238, 3, 100, "U32"},
                {324, 390, 1, 116, "FP32"}, {328, 390, 3, 116, "FP64"}};
  for (const Place& p : places) {
    // Fields sit below the dump, so their position follows the number of visible lines. For field
    // 300, in row 1, y is (1 + 28) * 12 + 2 = 350.
    EXPECT_EQ(f.host.fields[p.id].place, (Rect{p.x, (p.row + 28) * 12 + 2, p.width, 18})) << p.id;
    EXPECT_EQ(f.host.fields[p.id].name, p.name) << p.id;
  }

  // Later size events no longer move the window.
  f.host.Resize({500, 300});
  EXPECT_EQ(f.host.windowRect.width, 500 + kFrameWidth);
  EXPECT_EQ(f.program.view.visibleLines, 18);
  EXPECT_EQ(f.host.fields[300].place.y, 19 * 12 + 2);
}

// Two separate programs are checked: the long decimal line in the default OEM font, then the ANSI
// font with the default line of 16 bytes.
TEST(ShellWindow, DecimalAtTwentyBytesWidensTheWindowWithTheAnsiFont) {
  ProgramFixture f;
  f.Start({1}, SettingsText({{"Base", "3"}, {"Decimal Width", "20"}}));
  EXPECT_EQ(f.program.settings.currentBase, kDecimal);
  EXPECT_EQ(f.program.layout().bytesPerLine, 20);
  // 8 offset + 63 digits + 23 characters + 5 blanks = 99 characters.
  EXPECT_EQ(f.host.windowRect.width, 100 * 8 + 4 + kScrollBarWidth + kFrameWidth);

  ProgramFixture ansi;
  ansi.Start({1}, SettingsText({{"Font Number", "2"}}));
  // ANSI font: lineHeight 16, charWidth 7; the panel is 8 + 96 pixels.
  EXPECT_EQ(ansi.program.window.lineHeight, 16);
  EXPECT_EQ(ansi.program.window.panelHeight, 104);
  // (429 - 5 - 104) / 16 gives exactly 20 lines, so the window height expected below comes back to
  // 429 plus the frame.
  int visible = (429 - 5 - 104) / 16;
  EXPECT_EQ(ansi.program.view.visibleLines, visible);
  EXPECT_EQ(ansi.host.windowRect,
            (Rect{42, 6, 64 * 7 + 3 + kScrollBarWidth + kFrameWidth, 5 + visible * 16 + 104 + kFrameHeight}));
}

TEST(ShellWindow, MinimisingShowsTheNameAndRestoringThePath) {
  ProgramFixture f;
  f.Start({1}, "", "name.bin");
  int lines = f.program.view.visibleLines;
  // A minimised window reports an empty size. Computing the lines from it would give (0 - 4 - 78)
  // / 12 = -6, so the previous count has to be kept.
  f.host.Resize({}, kSizeMinimized);
  EXPECT_EQ(f.host.title, "Tabulon - name.bin");
  EXPECT_EQ(f.program.view.visibleLines, lines) << "a minimised window keeps its line count";
  f.host.Resize({600, 400}, kSizeRestored);
  EXPECT_EQ(f.host.title, "Tabulon - " + f.host.Path("name.bin"));
  // Minimised once more, so that maximising also starts from the short title and has to bring the
  // path back.
  f.host.Resize({}, kSizeMinimized);
  f.host.Resize({900, 700}, kSizeMaximized);
  EXPECT_EQ(f.host.title, "Tabulon - " + f.host.Path("name.bin"));
}

TEST(ShellWindow, ATinyWindowShowsNoDumpLinesUntilItGrowsAgain) {
  ProgramFixture f;
  f.Start(Bytes(64, 0x41));
  f.host.Resize({300, 50});
  // (50 - 4 - 78) / 12 truncates toward zero.
  EXPECT_EQ(f.program.view.visibleLines, -2);
  EXPECT_EQ(f.host.fields[304].place.y, (3 - 2) * 12 + 2);
  f.host.Pump();
  EXPECT_EQ(f.host.RowText(0, 0, 8), "        ");

  f.host.Resize({600, 400});
  f.host.Pump();
  // (400 - 4 - 78) / 12 = 26 lines. The 64 bytes fill four of them, and the second line starts at
  // offset 10 in hexadecimal.
  EXPECT_EQ(f.program.view.visibleLines, 26);
  EXPECT_EQ(f.host.RowText(0, 0, 8), "00000000");
  EXPECT_EQ(f.host.RowText(1, 0, 8), "00000010");
}

TEST(ShellWindow, CancelAtTheCloseQuestionKeepsTheWindowAndWritesNothing) {
  ProgramFixture f;
  f.Start({1, 2});
  WriteBytes(f.program, 0, std::vector<std::uint8_t>{0x55});
  f.program.document.modified = true;
  f.host.answers = {kAnswerCancel};
  EXPECT_FALSE(f.host.CloseWindow());
  EXPECT_TRUE(f.host.windowAlive);
  // Without a quit code the message loop goes on, so the cancelled close leaves a running program
  // with its edit still in memory.
  EXPECT_FALSE(f.host.quitCode.has_value());
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0].text, "File " + f.filePath + " has been modified!\nDo you wish to save?");
  EXPECT_EQ(f.host.messages[0].caption, "Tabulon Close");
  EXPECT_EQ(f.host.messages[0].style.buttons, MessageButtons::YesNoCancel);
  EXPECT_EQ(f.host.messages[0].style.icon, MessageIcon::Question);
  EXPECT_FALSE(fs::exists(f.host.SettingsPath()));
  EXPECT_EQ(ReadFileBytes(f.filePath), (Bytes{1, 2}));
  EXPECT_EQ(f.Contents(), (Bytes{0x55, 2}));
}

TEST(ShellWindow, NoClosesWithoutSavingAndYesSavesThenBothWriteTheSettings) {
  struct Case {
    int answer;
    Bytes file;
  } cases[] = {{kAnswerNo, {1, 2}}, {kAnswerYes, {0x55, 2}}};
  for (const Case& c : cases) {
    ProgramFixture f;
    f.Start({1, 2});
    WriteBytes(f.program, 0, std::vector<std::uint8_t>{0x55});
    f.program.document.modified = true;
    // Opened by hand, so that the check after the close can see it being shut.
    f.host.helpOpen = true;
    f.host.answers = {c.answer};
    EXPECT_TRUE(f.host.CloseWindow());
    EXPECT_EQ(f.host.quitCode, 0);
    EXPECT_FALSE(f.host.helpOpen) << "the help is closed with the program";
    EXPECT_EQ(ReadFileBytes(f.filePath), c.file);
    EXPECT_TRUE(fs::exists(f.host.SettingsPath()));
    EXPECT_EQ(f.program.document.pieces, nullptr) << "the bytes are released with the window";
    EXPECT_EQ(f.program.document.size, 0u);
  }
}

TEST(ShellWindow, AFailedSaveAtCloseIsToldAndTheProgramStillCloses) {
  ProgramFixture f;
  f.Start({1, 2});
  f.program.document.modified = true;
  // Pointing the path into a folder that does not exist makes the write fail after the user has
  // answered Yes.
  f.program.document.path = f.host.Path("gone/test.bin");
  f.host.answers = {kAnswerYes};
  // A write error does not stop the close, unlike No to the question about overwriting a file
  // changed on disk. The edit is lost here, but the settings are still written.
  EXPECT_TRUE(f.host.CloseWindow());
  ASSERT_EQ(f.host.messages.size(), 2u);
  EXPECT_EQ(f.host.messages[1].text, "Unable to open " + f.host.Path("gone/test.bin") + "!\nNo such file or directory");
  EXPECT_EQ(f.host.messages[1].caption, "Tabulon Save File");
  EXPECT_TRUE(fs::exists(f.host.SettingsPath()));
}

// The end of the session offers no Cancel because it cannot be refused. The window is closed as
// part of it, and that close must not put its own question again, hence the single message for
// either answer.
TEST(ShellWindow, TheEndOfTheSessionAsksYesOrNoOnceAndCloses) {
  struct Case {
    int answer;
    Bytes file;
  } cases[] = {{kAnswerNo, {1, 2}}, {kAnswerYes, {0x66, 2}}};
  for (const Case& c : cases) {
    ProgramFixture f;
    f.Start({1, 2});
    WriteBytes(f.program, 0, std::vector<std::uint8_t>{0x66});
    f.program.document.modified = true;
    f.host.answers = {c.answer};
    f.host.EndSession();
    EXPECT_FALSE(f.host.windowAlive);
    EXPECT_EQ(f.host.quitCode, 0);
    ASSERT_EQ(f.host.messages.size(), 1u) << "one question only";
    EXPECT_EQ(f.host.messages[0].caption, "Tabulon Close (Windows Exit)");
    EXPECT_EQ(f.host.messages[0].style.buttons, MessageButtons::YesNo);
    EXPECT_EQ(ReadFileBytes(f.filePath), c.file);
    EXPECT_TRUE(fs::exists(f.host.SettingsPath()));
  }
}

// An empty result means that the key is no command for that focus. The right arrow is one only in
// the dump; in a field it has to remain free for moving the caret.
TEST(ShellWindow, KeysAreLookedUpInTheTableOfTheFocus) {
  ProgramFixture f;
  f.Start({1});
  KeyPress right;
  right.virtualKey = kKeyRight;
  EXPECT_TRUE(f.window.TranslateKey(right, Focus{Focus::Dump, 0}).has_value());
  EXPECT_FALSE(f.window.TranslateKey(right, Focus{Focus::Field, 300}).has_value())
      << "the arrow keys belong to the field";
  EXPECT_FALSE(f.window.TranslateKey(right, Focus{Focus::Other, 0}).has_value());
}

}  // namespace
}  // namespace tabulon::testing
