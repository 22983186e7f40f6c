// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/file_commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "document/document.h"
#include "navigation/cursor.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

// Runs the New, Open, Save, Save As and Save Selection commands against a scripted host and checks
// the document in memory, the file on disk, the title, the menu and the status line. A test queues
// the answers and file choices first, because the command consumes them while it runs, and
// afterwards reads what the host recorded. The helpers here read the painted status line or make
// an edit that leaves the document modified. A second fixture derived from this one covers files
// that another program changed after they were loaded.
class FileCommandsTest : public ::testing::Test, public ProgramFixture {
 protected:
  // The status line's fields, as the screen shows them after the next paint.
  std::string StatusText(int column, int count) {
    host.Pump();
    host.Paint();
    return host.RowText(program.view.visibleLines + 5, column, count);
  }
  std::string ModifiedMark() { return StatusText(38, 3); }
  std::string Question() const { return "File " + program.document.path + " has been modified!\nDo you wish to save?"; }
  void ChangeFirstByte(std::uint8_t value) {
    // Both steps matter: the new byte makes a later write visible on disk, while the flag is what
    // the save question and the "Mod" mark depend on.
    WriteBytes(program, 0, {&value, 1});
    program.document.modified = true;
  }
};

TEST_F(FileCommandsTest, NewGivesAnUntitledDocumentOfZeros) {
  // Starting with insert mode off puts the check mark on Fixed Length, so its absence further down
  // shows that New switched the mode and the menu together.
  Start(BytesOf("abc"), SettingsText({{"Insert Mode", "0"}}));
  ASSERT_TRUE(host.MenuChecked(Command::FixedLength));
  // A selection that is not empty, so that the 0..0 expected after New can only come from a reset.
  program.selection = {1, 2};

  NewCommand(program);
  host.Pump();

  EXPECT_TRUE(host.messages.empty());  // nothing was changed: no question
  EXPECT_EQ(Contents(), Bytes(1024, 0));
  // A new document counts as modified before any edit, which is why closing it or opening another
  // file asks about saving.
  EXPECT_TRUE(program.document.modified);
  EXPECT_EQ(program.document.insertMode, InsertMode::Inserting);
  EXPECT_FALSE(host.MenuChecked(Command::FixedLength));
  EXPECT_FALSE(host.MenuEnabled(Command::Save));
  EXPECT_EQ(host.title, "Tabulon - untitled.hex");
  EXPECT_EQ(program.document.path, "untitled.hex");
  EXPECT_EQ(program.document.name, "untitled.hex");
  EXPECT_EQ(program.view.cursorOffset, 0u);
  EXPECT_EQ(program.view.topLine, 0);
  EXPECT_EQ(program.selection.start, 0u);
  EXPECT_EQ(program.selection.end, 0u);
  EXPECT_EQ(ModifiedMark(), "Mod");
  EXPECT_EQ(StatusText(43, 19), "Size:1024" + std::string(10, ' '));  // no FIXED
}

TEST_F(FileCommandsTest, ClosingRightAfterNewAsksAndWritesIntoTheCurrentFolder) {
  Start(BytesOf("abc"));
  NewCommand(program);
  host.Pump();

  // The path "untitled.hex" is relative, so a save lands in whatever folder is current. The test
  // moves into the host's own directory for the close and moves back before the first ASSERT that
  // could leave the test early; otherwise later tests would run in the wrong folder.
  const auto previous = std::filesystem::current_path();
  ASSERT_EQ(::chdir(host.directory.c_str()), 0);
  host.answers.push_back(kAnswerYes);
  bool closed = host.CloseWindow();
  std::filesystem::current_path(previous);

  EXPECT_TRUE(closed);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "File untitled.hex has been modified!\nDo you wish to save?");
  EXPECT_EQ(host.messages[0].caption, "Tabulon Close");
  EXPECT_EQ(ReadFileBytes(host.Path("untitled.hex")), Bytes(1024, 0));
}

TEST_F(FileCommandsTest, SaveAsAfterNewEnablesSaveForTheChosenFile) {
  Start(BytesOf("abc"));
  NewCommand(program);
  const std::string target = host.Path("out.bin");
  host.saveChoices.push_back(FileChoice{target, "out.bin"});

  SaveAsCommand(program);

  ASSERT_EQ(host.saveRequests.size(), 1u);
  // The dialog is offered the document's current name, which is still the one that New gave it.
  EXPECT_EQ(host.saveRequests[0].initialName, "untitled.hex");
  EXPECT_EQ(host.title, "Tabulon - out.bin");
  EXPECT_TRUE(host.MenuEnabled(Command::Save));
  EXPECT_EQ(ReadFileBytes(target), Bytes(1024, 0));
  EXPECT_EQ(ModifiedMark(), "   ");

  // Plain Save must now follow the path chosen in Save As: byte 0 becomes 0x41 and the other 1023
  // bytes stay zero.
  ChangeFirstByte(0x41);
  SaveCommand(program);
  Bytes expected(1024, 0);
  expected[0] = 0x41;
  EXPECT_EQ(ReadFileBytes(target), expected);
  EXPECT_EQ(ModifiedMark(), "   ");
  EXPECT_EQ(ReadFileBytes(filePath), BytesOf("abc"));  // the file the program started on is untouched
}

// F2 belongs to the greyed Save item: after New it must not write untitled.hex.
TEST_F(FileCommandsTest, TheSaveKeyDoesNothingWhileSaveIsGreyed) {
  Start(BytesOf("abc"));
  NewCommand(program);
  host.Pump();
  KeyPress f2;
  f2.virtualKey = kKeyF2;

  // If F2 did write, the relative name would resolve to this directory, which is where the check
  // below looks for the file.
  const auto previous = std::filesystem::current_path();
  ASSERT_EQ(::chdir(host.directory.c_str()), 0);
  host.SendKey(f2);
  // Keys are looked up by focus, so F2 is tried a second time from an edit field, where another
  // key table applies.
  host.focus = Focus{Focus::Field, 300};
  host.SendKey(f2);
  std::filesystem::current_path(previous);

  EXPECT_FALSE(std::filesystem::exists(host.Path("untitled.hex")));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(ModifiedMark(), "Mod");

  // Once Save As has given the document a file, F2 saves it again, from the dump as from a field.
  const std::string target = host.Path("saved.bin");
  host.saveChoices.push_back(FileChoice{target, "saved.bin"});
  SaveAsCommand(program);
  for (Focus focus : {Focus{Focus::Dump, 0}, Focus{Focus::Field, 300}}) {
    // Each round writes a different value, 0x41 and then 0x42, so the second round cannot pass on
    // what the first one saved.
    ChangeFirstByte(focus.kind == Focus::Dump ? 0x41 : 0x42);
    host.focus = focus;
    host.SendKey(f2);
    EXPECT_EQ(ReadFileBytes(target)[0], focus.kind == Focus::Dump ? 0x41 : 0x42);
    EXPECT_FALSE(program.document.modified);
  }
}

TEST_F(FileCommandsTest, SaveAsCancelledChangesNothing) {
  Start(BytesOf("abc"));
  ChangeFirstByte(0x7A);
  const std::string title = host.title;
  // An empty choice stands for a cancelled dialog. The edit must then stay in memory only, with
  // the path, the title and the modified flag as they were.
  host.saveChoices.push_back(std::nullopt);

  SaveAsCommand(program);

  EXPECT_EQ(host.title, title);
  EXPECT_EQ(program.document.path, filePath);
  EXPECT_TRUE(program.document.modified);
  EXPECT_EQ(ReadFileBytes(filePath), BytesOf("abc"));
}

TEST_F(FileCommandsTest, OpenAfterNewLoadsTheChosenFileAndEnablesSave) {
  Start(BytesOf("abc"));
  NewCommand(program);
  ASSERT_FALSE(host.MenuEnabled(Command::Save));
  // Moves the cursor off the start, so that the offset 0 expected after Open proves a reset.
  Reposition(program, Move::To, 2);
  // New left the document modified, so Open asks its question before it shows the dialog, and this
  // answer has to be queued as well.
  host.answers.push_back(kAnswerNo);  // the new document is not kept
  const std::string other = host.Path("other.bin");
  WriteFileBytes(other, BytesOf("0123456789"));
  host.openChoices.push_back(FileChoice{other, "other.bin"});

  OpenCommand(program);
  host.Pump();

  EXPECT_EQ(Contents(), BytesOf("0123456789"));
  // After Open the title carries the short name from the dialog, while document.path holds the
  // full path.
  EXPECT_EQ(host.title, "Tabulon - other.bin");
  EXPECT_EQ(program.document.path, other);
  EXPECT_TRUE(host.MenuEnabled(Command::Save));
  EXPECT_EQ(program.view.cursorOffset, 0u);
  EXPECT_EQ(ModifiedMark(), "   ");
}

// Yes to the question of Open saves the document; when no file is then chosen the document stays,
// and the status line shows it saved at once, without waiting for another redraw.
TEST_F(FileCommandsTest, OpenCancelledAfterItsQuestionSavedShowsTheDocumentSaved) {
  Start(BytesOf("abc"));
  ChangeFirstByte('x');
  ASSERT_EQ(ModifiedMark(), "Mod");
  host.answers.push_back(kAnswerYes);
  host.openChoices.push_back(std::nullopt);

  OpenCommand(program);
  host.Pump();

  EXPECT_EQ(ReadFileBytes(program.document.path), BytesOf("xbc"));
  EXPECT_FALSE(program.document.modified);
  // Reads the row directly instead of through ModifiedMark(), which would paint first and so hide
  // a redraw that the command failed to request.
  EXPECT_EQ(host.RowText(program.view.visibleLines + 5, 38, 3), "   ");
}

TEST_F(FileCommandsTest, OpenOfAnUnreadableFileKeepsTheOldDocument) {
  Start(BytesOf("abc"));
  const std::string title = host.title;
  // Gone between the dialog and the load.
  host.openChoices.push_back(FileChoice{host.Path("gone.bin"), "gone.bin"});

  OpenCommand(program);

  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Unable to open " + host.Path("gone.bin") + "!\nNo such file or directory");
  EXPECT_EQ(Contents(), BytesOf("abc"));
  EXPECT_EQ(host.title, title);
  EXPECT_EQ(program.document.path, filePath);
  EXPECT_EQ(program.document.name, "test.bin");

  // Saving after the failed load shows which path the document kept. Had Open already switched to
  // the new path, this would create gone.bin instead of writing "Abc" to the old file.
  ChangeFirstByte(0x41);
  SaveCommand(program);
  EXPECT_EQ(ReadFileBytes(filePath), BytesOf("Abc"));
  EXPECT_FALSE(std::filesystem::exists(host.Path("gone.bin")));
}

TEST_F(FileCommandsTest, OpenCancelledInItsDialogKeepsPathAndName) {
  Start(BytesOf("abc"));
  // The document is unmodified, so no answer is queued: Open goes straight to its dialog.
  host.openChoices.push_back(std::nullopt);
  OpenCommand(program);
  EXPECT_EQ(program.document.path, filePath);
  EXPECT_EQ(program.document.name, "test.bin");
  EXPECT_EQ(Contents(), BytesOf("abc"));
}

// The question before New and Open: Cancel changes nothing, No drops the changes, Yes saves them.
TEST_F(FileCommandsTest, QuestionBeforeNewAndOpen) {
  // The onDisk bytes are those expected in the original file after the command. They differ from
  // "abc" only for Yes, since that is the one answer that writes the edit.
  struct Case {
    const char* name;
    bool open;
    int answer;
    bool proceeds;
    Bytes onDisk;
  };
  const Case cases[] = {
      {"New Cancel", false, kAnswerCancel, false, BytesOf("abc")},
      {"New No", false, kAnswerNo, true, BytesOf("abc")},
      {"New Yes", false, kAnswerYes, true, BytesOf("Zbc")},
      {"Open Cancel", true, kAnswerCancel, false, BytesOf("abc")},
      {"Open No", true, kAnswerNo, true, BytesOf("abc")},
      {"Open Yes", true, kAnswerYes, true, BytesOf("Zbc")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own program and host, so messages, answers and files of one row cannot
    // reach the next.
    ProgramFixture f;
    f.Start(BytesOf("abc"));
    const std::string title = f.host.title;
    const std::uint8_t z = 'Z';
    WriteBytes(f.program, 0, {&z, 1});
    f.program.document.modified = true;
    const std::string other = f.host.Path("other.bin");
    WriteFileBytes(other, BytesOf("xy"));
    f.host.answers.push_back(c.answer);
    // A file choice is queued only for the rows that should get as far as the dialog.
    if (c.open && c.proceeds) f.host.openChoices.push_back(FileChoice{other, "other.bin"});

    if (c.open)
      OpenCommand(f.program);
    else
      NewCommand(f.program);

    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_EQ(f.host.messages[0].text, "File " + f.filePath + " has been modified!\nDo you wish to save?");
    EXPECT_EQ(f.host.messages[0].caption, c.open ? "Tabulon File Open" : "Tabulon File New");
    EXPECT_EQ(f.host.messages[0].style.buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(ReadFileBytes(f.filePath), c.onDisk);
    if (!c.proceeds) {
      // No dialog title was recorded, so the question comes before the dialog and Cancel ends the
      // command there.
      EXPECT_TRUE(f.host.openTitles.empty());
      EXPECT_EQ(f.host.title, title);
      EXPECT_EQ(f.program.document.path, f.filePath);
      EXPECT_EQ(f.Contents(), BytesOf("Zbc"));
      EXPECT_TRUE(f.program.document.modified);
    } else {
      EXPECT_EQ(f.Contents(), c.open ? BytesOf("xy") : Bytes(1024, 0));
      EXPECT_EQ(f.host.title, c.open ? "Tabulon - other.bin" : "Tabulon - untitled.hex");
    }
  }
}

TEST_F(FileCommandsTest, FailedSaveStillShowsModified) {
  Start(BytesOf("abc"));
  ChangeFirstByte(0x41);
  // The file was replaced by a folder: it cannot be written.
  std::filesystem::remove(filePath);
  // Opening a directory for writing fails even for a privileged user, which removing write
  // permission from a file would not ensure.
  std::filesystem::create_directory(filePath);

  SaveCommand(program);

  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Unable to open " + filePath + "!\nIs a directory");
  EXPECT_EQ(host.messages[0].caption, "Tabulon Save File");
  EXPECT_TRUE(program.document.modified);
  EXPECT_EQ(ModifiedMark(), "Mod");
}

TEST_F(FileCommandsTest, SaveSelectionWritesTheMarkedBytes) {
  Bytes bytes(40);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  Start(bytes);
  // The edit lies outside the selection. It keeps the document modified, so the test can see that
  // saving a part does not clear the flag.
  ChangeFirstByte(0xFF);
  const std::string title = host.title;
  program.selection = {10, 20};
  const std::string target = host.Path("part.bin");
  host.saveChoices.push_back(FileChoice{target, "part.bin"});

  SaveSelectionCommand(program);

  ASSERT_EQ(host.saveRequests.size(), 1u);
  EXPECT_EQ(host.saveRequests[0].initialName, "");
  // The end of a selection is inclusive: 10..20 means 11 bytes, hence the copy up to begin() + 21.
  EXPECT_EQ(ReadFileBytes(target), Bytes(bytes.begin() + 10, bytes.begin() + 21));
  EXPECT_EQ(program.document.path, filePath);
  EXPECT_EQ(program.document.name, "test.bin");
  EXPECT_EQ(host.title, title);
  EXPECT_TRUE(program.document.modified);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(FileCommandsTest, SaveSelectionWithoutASelectionRefuses) {
  Start(Bytes(40, 0));
  // Covers a reversed range, a single position and the start of the document. A range with start
  // equal to end counts as no selection, although the end is inclusive otherwise.
  for (Selection selection : {Selection{20, 10}, Selection{15, 15}, Selection{0, 0}}) {
    SCOPED_TRACE(std::to_string(selection.start) + ".." + std::to_string(selection.end));
    host.messages.clear();
    program.selection = selection;
    SaveSelectionCommand(program);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "No Data Selected");
    EXPECT_EQ(host.messages[0].caption, "Tabulon Save Selection");
    EXPECT_EQ(host.messages[0].style.icon, MessageIcon::Warning);
    EXPECT_TRUE(host.messages[0].style.owned);
  }
  // The refusal comes before the dialog, so no save request may have been recorded in any round.
  EXPECT_TRUE(host.saveRequests.empty());
  EXPECT_TRUE(host.beeps.empty());
}

// Another program's write: different bytes, and a modification time that surely differs.
void WriteElsewhere(const std::string& path, const std::string& text) {
  WriteFileText(path, text);
  // The first entry is the access time, left alone by UTIME_OMIT; the second sets the modification
  // time to a fixed moment long past. Without it, a write soon after the load could end up with
  // the same timestamp.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Fixture for saves where the file on disk may no longer be the one that was loaded or last saved.
// It holds the expected overwrite question and the check for it.
class ChangedOnDisk : public FileCommandsTest {
 protected:
  std::string Asked() const {
    return "File " + filePath + " has been changed on disk by another program.\nOverwrite it?";
  }
  // The index tells where the question falls among the messages: 0 for a plain Save, 1 when the
  // close question came first. The ASSERT leaves only this helper, not the calling test.
  void ExpectAsked(std::size_t at = 0) {
    ASSERT_GT(host.messages.size(), at);
    EXPECT_EQ(host.messages[at].text, Asked());
    EXPECT_EQ(host.messages[at].caption, "Tabulon Save File");
    EXPECT_EQ(host.messages[at].style.buttons, MessageButtons::YesNo);
  }
};

TEST_F(ChangedOnDisk, SaveAsksBeforeWritingOverAnotherProgramsChange) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
  } cases[] = {
      {"written over", [](const std::string& path) { WriteElsewhere(path, "theirs"); }},
      // Replaced by a new file of the same size and time: only its identity differs.
      {"replaced",
       [](const std::string& path) {
         struct stat before {};
         ::stat(path.c_str(), &before);
         // The copy is created while the old file still exists, so the two cannot share an inode
         // number. Removing the old file first could let the file system hand the same number out
         // again.
         const std::string other = path + ".new";
         WriteFileText(other, ReadFileText(path));
         struct timespec times[2] = {before.st_atim, before.st_mtim};
         ::utimensat(AT_FDCWD, other.c_str(), times, 0);
         std::filesystem::rename(other, path);
       }},
  };
  for (const Case& c : cases) {
    Start(BytesOf("abc"));
    ChangeFirstByte('Z');
    c.change(filePath);
    // Read back rather than spelled out, because the rows differ: "theirs" after the overwrite,
    // still "abc" after the replacement.
    const std::string theirs = ReadFileText(filePath);

    host.answers = {kAnswerNo};
    SaveCommand(program);
    ExpectAsked();
    EXPECT_EQ(ReadFileText(filePath), theirs) << c.name;
    EXPECT_TRUE(program.document.modified) << c.name;
    EXPECT_EQ(Contents(), BytesOf("Zbc")) << c.name;

    host.messages.clear();
    host.answers = {kAnswerYes};
    // The earlier No must not have accepted the other program's version as known, so the same save
    // has to ask again.
    SaveCommand(program);
    ExpectAsked();
    EXPECT_EQ(ReadFileText(filePath), "Zbc") << c.name;
    EXPECT_FALSE(program.document.modified) << c.name;

    // What was just saved is what the next save compares with: no question.
    host.messages.clear();
    ChangeFirstByte('Y');
    SaveCommand(program);
    EXPECT_TRUE(host.messages.empty()) << c.name;
    EXPECT_EQ(ReadFileText(filePath), "Ybc") << c.name;
  }
}

TEST_F(ChangedOnDisk, AFileThatIsGoneIsWrittenAndSaveAsAsksNothingMore) {
  Start(BytesOf("abc"));
  ChangeFirstByte('Z');
  // With the file gone there is nothing to overwrite, so Save creates it again without a question.
  std::filesystem::remove(filePath);
  SaveCommand(program);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(ReadFileText(filePath), "Zbc");

  // Save As onto the same file: its dialog has asked before replacing it.
  WriteElsewhere(filePath, "theirs");
  ChangeFirstByte('Y');
  host.saveChoices.push_back(FileChoice{filePath, "test.bin"});
  SaveAsCommand(program);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(ReadFileText(filePath), "Ybc");
}

TEST_F(ChangedOnDisk, NoAfterTheCloseQuestionKeepsTheEditsOpenButNotAtTheEndOfTheSession) {
  Start(BytesOf("abc"));
  ChangeFirstByte('Z');
  WriteElsewhere(filePath, "theirs");
  // The first answer goes to the question about saving the changes, the second to the overwrite
  // question that this save raises.
  host.answers = {kAnswerYes, kAnswerNo};
  EXPECT_FALSE(host.CloseWindow()) << "No cancels the close, as Cancel does";
  ExpectAsked(1);
  EXPECT_EQ(ReadFileText(filePath), "theirs");
  EXPECT_TRUE(program.document.modified);
  EXPECT_FALSE(std::filesystem::exists(host.SettingsPath())) << "a cancelled close writes no settings";

  // The end of the session cannot be cancelled: No only skips the write.
  host.messages.clear();
  // The same two answers are queued again, because the cancelled close used up the first pair and
  // left the document modified.
  host.answers = {kAnswerYes, kAnswerNo};
  host.EndSession();
  ExpectAsked(1);
  EXPECT_EQ(ReadFileText(filePath), "theirs");
  EXPECT_TRUE(std::filesystem::exists(host.SettingsPath()));
}

}  // namespace
}  // namespace tabulon::testing
