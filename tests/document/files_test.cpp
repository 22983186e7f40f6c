// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and saving whole files, the file dialogs and the question before unsaved changes are lost.
#include "document/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "document/document.h"
#include "shell/load_file.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

// Runs loading, saving and the questions to the user against real files in the test host's folder,
// then checks the bytes on disk, the state of the document and the messages the host recorded.
// Hold leaves its bytes both in the document and in the file at its path, so an edit afterwards
// makes the two differ. Failures come from missing paths, a folder opened as a file, or a limit on
// file size. Answers and dialog choices are queued in the host before the call that asks for them.
// One test uses ProgramFixture instead, to go through the Save command.
class DocumentFiles : public LoadedDocument {
 protected:
  // The names in the host's folder, to see that no temporary file stays behind.
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(host.directory)) names.push_back(entry.path().filename());
    // A directory is listed in no fixed order, so the names are sorted to compare equal from run
    // to run.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(DocumentFiles, LoadHoldsTheFileWithItsLineCount) {
  // The sizes take in the empty file and both sides of a full last line: 1023 bytes round up to
  // the same 64 lines as 1024, while 70000 / 16 is exactly 4375.
  struct Case {
    std::size_t size;
    int lines;
  } cases[] = {{0, 0}, {1023, 64}, {1024, 64}, {70000, 4375}};
  for (const Case& c : cases) {
    Bytes bytes(c.size);
    // Mixing in the higher bits makes each block of 256 bytes differ from the next: offset 0 holds
    // 0 and offset 256 holds 1, so a block loaded to the wrong place would show.
    for (std::size_t i = 0; i < c.size; ++i) bytes[i] = static_cast<std::uint8_t>(i ^ (i >> 8));
    std::string path = host.Path("load.bin");
    WriteFileBytes(path, bytes);
    // Marked as changed beforehand, so that the check below proves the load clears the mark.
    program.document.modified = true;
    ASSERT_TRUE(LoadDocument(program, path)) << c.size;
    EXPECT_EQ(Contents(), bytes) << c.size;
    EXPECT_EQ(program.view.lineCount, c.lines) << c.size;
    EXPECT_FALSE(program.document.modified) << c.size;
  }
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(DocumentFiles, LoadFailuresAreToldAndKeepThePreviousDocument) {
  fs::create_directory(host.Path("folder"));
  // The second line of each text is the system's own wording of the error, for a missing file and
  // for a folder.
  struct Case {
    std::string path, text;
  } cases[] = {
      {host.Path("missing.bin"), "Unable to open " + host.Path("missing.bin") + "!\nNo such file or directory"},
      // A folder is not a file that can be opened as a document.
      {host.Path("folder"), "Unable to open " + host.Path("folder") + "!\nIs a directory"},
  };
  for (const Case& c : cases) {
    Hold({1, 2, 3});
    // The mark is set so that a failed load which cleared it would be caught. The user's unsaved
    // changes must still count as unsaved.
    program.document.modified = true;
    host.messages.clear();
    host.beeps.clear();
    EXPECT_FALSE(LoadDocument(program, c.path));
    ASSERT_EQ(host.messages.size(), 1u) << c.path;
    EXPECT_EQ(host.messages[0].text, c.text);
    EXPECT_EQ(host.messages[0].caption, "Tabulon Load File");
    EXPECT_EQ(host.messages[0].style.icon, MessageIcon::Error);
    EXPECT_FALSE(host.messages[0].style.owned);
    EXPECT_EQ(host.beeps, std::vector<BeepKind>{BeepKind::Plain});
    EXPECT_EQ(Contents(), (Bytes{1, 2, 3})) << c.path;
    EXPECT_TRUE(program.document.modified) << c.path;
    EXPECT_EQ(program.view.lineCount, 1);
  }
}

TEST_F(DocumentFiles, SaveWritesExactlyTheDocumentOverALongerOrShorterFile) {
  Hold(Bytes(100, 0x11));
  // The document is now 40 bytes while its file still has 100. A save that wrote over the file
  // without cutting it would leave 60 old bytes at the end.
  DeleteBytes(program, 0, 60);
  ASSERT_TRUE(WriteDocument(program, program.document.path));
  EXPECT_EQ(ReadFileBytes(program.document.path), Bytes(40, 0x11));

  const Bytes more(3000, 0x22);
  // Offset 40 is the size, so this appends, and the next save has to make the file longer, from 40
  // to 3040 bytes.
  ASSERT_TRUE(InsertBytes(program, 40, 3000, more.data()));
  ASSERT_TRUE(WriteDocument(program, program.document.path));
  Bytes expected(40, 0x11);
  expected.insert(expected.end(), more.begin(), more.end());
  EXPECT_EQ(ReadFileBytes(program.document.path), expected);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"held.bin"});
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(DocumentFiles, SaveKeepsThePermissionBitsAndWritesThroughASymbolicLink) {
  Hold({5, 6, 7});
  std::string target = host.Path("target.bin");
  std::string link = host.Path("link.bin");
  WriteFileBytes(target, {0xFF});
  // The bits are set outright because those of a created file depend on the umask. 0640 also
  // differs from the 0644 a new file gets below, so a save that lost the old bits would be seen.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  // The link's target is relative, so it is found from the folder of the link and not from the
  // working directory.
  fs::create_symlink("target.bin", link);

  ASSERT_TRUE(WriteDocument(program, link));
  EXPECT_TRUE(fs::is_symlink(link)) << "the link must stay a link";
  EXPECT_EQ(ReadFileBytes(target), (Bytes{5, 6, 7}));
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  // The mask drops the file type, which st_mode holds next to the permission bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  // A new file gets the usual bits of a created file.
  std::string fresh = host.Path("fresh.bin");
  // The umask belongs to the whole process and may differ from run to run. With 022 the usual 0666
  // of a created file becomes 0644, and the old mask is put back right after the save.
  mode_t mask = umask(022);
  ASSERT_TRUE(WriteDocument(program, fresh));
  umask(mask);
  ASSERT_EQ(stat(fresh.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  EXPECT_EQ(ReadFileBytes(fresh), (Bytes{5, 6, 7}));
}

TEST_F(DocumentFiles, SaveWritesOverTheFileWhenNoTemporaryCanStandBesideIt) {
  Hold({5, 6, 7});
  // The longest names leave no room for a temporary file's longer name: the file is still saved.
  const std::string longName = host.Path(std::string(250, 'n'));
  ASSERT_TRUE(WriteDocument(program, longName));
  EXPECT_EQ(ReadFileBytes(longName), (Bytes{5, 6, 7}));
  // The first save created the file; this one meets ten existing bytes and must also cut them down
  // to three.
  WriteFileBytes(longName, Bytes(10, 0xAB));
  ASSERT_TRUE(WriteDocument(program, longName));
  EXPECT_EQ(ReadFileBytes(longName), (Bytes{5, 6, 7}));
  EXPECT_TRUE(host.messages.empty());

  // A file with a second name is written over, so both names show the saved bytes.
  const std::string first = host.Path("first.bin");
  const std::string second = host.Path("second.bin");
  WriteFileBytes(first, Bytes(10, 0xCD));
  fs::create_hard_link(first, second);
  // Renaming a new file over this name would part the two: the second name would keep the old
  // bytes and the link count would fall to one.
  ASSERT_TRUE(WriteDocument(program, first));
  EXPECT_EQ(ReadFileBytes(first), (Bytes{5, 6, 7}));
  EXPECT_EQ(ReadFileBytes(second), (Bytes{5, 6, 7}));
  EXPECT_EQ(fs::hard_link_count(first), 2u);
}

TEST_F(DocumentFiles, FailedSaveLeavesTheOldFileWholeAndTellsWhy) {
  Hold(Bytes(100, 0x33));
  Bytes bigger(20000, 0x44);
  // The document is now 20100 bytes, far over the limit of 4096 set below, while its file still
  // has the 100 old ones.
  ASSERT_TRUE(InsertBytes(program, 0, static_cast<std::uint32_t>(bigger.size()), bigger.data()));
  {
    // The limit holds until the block closes, so only this save runs under it.
    FileSizeLimit limit(4096);
    EXPECT_FALSE(WriteDocument(program, program.document.path));
  }
  EXPECT_EQ(ReadFileBytes(program.document.path), Bytes(100, 0x33));
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"held.bin"}) << "the temporary file must be removed";
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Unable to write " + program.document.path + "!\nFile too large");
  EXPECT_EQ(host.messages[0].caption, "Tabulon Save File");
  EXPECT_EQ(host.messages[0].style.icon, MessageIcon::Error);

  // A folder that does not exist cannot take the file at all.
  host.messages.clear();
  std::string nowhere = host.Path("no/such/folder/file.bin");
  EXPECT_FALSE(WriteDocument(program, nowhere, "Tabulon Save File"));
  ASSERT_EQ(host.messages.size(), 1u);
  // The text says "open" here and "write" above: with no folder the save fails before there is a
  // file to write to.
  EXPECT_EQ(host.messages[0].text, "Unable to open " + nowhere + "!\nNo such file or directory");
  EXPECT_EQ(host.messages[0].caption, "Tabulon Save File");
  EXPECT_FALSE(host.messages[0].style.owned);
}

TEST(DocumentFilesSave, AFailedSaveCommandKeepsTheDocumentMarkedAsChanged) {
  ProgramFixture f;
  f.Start(Bytes(100, 0x33));
  Bytes bigger(20000, 0x44);
  ASSERT_TRUE(InsertBytes(f.program, 0, static_cast<std::uint32_t>(bigger.size()), bigger.data()));
  f.program.document.modified = true;
  {
    FileSizeLimit limit(4096);
    // Going through the command tests what follows a failed write as well: the mark of unsaved
    // changes must not be cleared.
    f.host.Command(Command::Save);
  }
  EXPECT_TRUE(f.program.document.modified);
  EXPECT_EQ(ReadFileBytes(f.filePath), Bytes(100, 0x33));
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0].text, "Unable to write " + f.filePath + "!\nFile too large");

  // Once the disk has room again the same command saves.
  f.host.messages.clear();
  // Nothing is edited or set between the two tries, so the failed one must have left all 20000 +
  // 100 bytes ready to be saved.
  f.host.Command(Command::Save);
  EXPECT_FALSE(f.program.document.modified);
  EXPECT_EQ(ReadFileBytes(f.filePath).size(), 20100u);
  EXPECT_TRUE(f.host.messages.empty());
}

TEST_F(DocumentFiles, SelectionWritesItsBytesAndStopsAtTheDocumentEnd) {
  Bytes bytes(30);
  for (int i = 0; i < 30; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  Hold(bytes);
  std::string path = host.Path("part.bin");
  // Both ends belong to the selection: 10 to 20 are 11 bytes, hence the exclusive end of 21 in the
  // expected range.
  program.selection = {10, 20};
  ASSERT_TRUE(WriteSelection(program, path));
  EXPECT_EQ(ReadFileBytes(path), Bytes(bytes.begin() + 10, bytes.begin() + 21));

  // Marks left behind by a deletion reach past the end: only the bytes that exist are written.
  DeleteBytes(program, 0, 15);
  ASSERT_TRUE(WriteSelection(program, path));
  EXPECT_EQ(ReadFileBytes(path), Bytes(bytes.begin() + 25, bytes.end()));

  host.messages.clear();
  EXPECT_FALSE(WriteSelection(program, host.Path("gone/part.bin")));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].caption, "Tabulon Save Selection");
}

TEST_F(DocumentFiles, FileDialogsUseTheirTitlesAndFillPathAndName) {
  std::string path = "old", name = "old";
  // An empty choice stands for Cancel. In the open dialog it clears both strings, which start as
  // "old" to make that visible.
  host.openChoices.push_back(std::nullopt);
  EXPECT_FALSE(ChooseOpenFile(program, path, name));
  EXPECT_EQ(path, "");
  EXPECT_EQ(name, "");
  host.openChoices.push_back(FileChoice{"/data/a b.bin", "a b.bin"});
  EXPECT_TRUE(ChooseOpenFile(program, path, name));
  EXPECT_EQ(path, "/data/a b.bin");
  EXPECT_EQ(name, "a b.bin");
  EXPECT_EQ(host.openTitles, (std::vector<std::string>{"Tabulon Open File", "Tabulon Open File"}));

  // Cancel differs here from the open dialog: the path passed in stays as it was.
  host.saveChoices.push_back(std::nullopt);
  EXPECT_FALSE(ChooseSaveFile(program, path, name));
  EXPECT_EQ(path, "/data/a b.bin") << "Cancel keeps the path";
  host.saveChoices.push_back(FileChoice{"/data/c.bin", "c.bin"});
  EXPECT_TRUE(ChooseSaveFile(program, path, name));
  EXPECT_EQ(path, "/data/c.bin");
  EXPECT_EQ(name, "c.bin");
  ASSERT_EQ(host.saveRequests.size(), 2u);
  EXPECT_EQ(host.saveRequests[0].title, "Tabulon Save File");
  // The path held on entry is offered as the starting name, here the one chosen in the open dialog
  // before.
  EXPECT_EQ(host.saveRequests[0].initialName, "/data/a b.bin");
  EXPECT_TRUE(host.saveRequests[0].askBeforeReplacing);
}

TEST_F(DocumentFiles, SavePromptAsksOnlyAboutChangesAndYesWrites) {
  Hold({1, 2});
  // Without changes the answer is Yes although no box was shown, so Yes alone does not mean that
  // anything was asked or written.
  EXPECT_EQ(SavePrompt(program, "Tabulon File New", false), kAnswerYes);
  EXPECT_TRUE(host.messages.empty()) << "no question without changes";

  const std::uint8_t nine = 9;
  WriteBytes(program, 0, {&nine, 1});
  program.document.modified = true;
  // At shutdown the box has no Cancel button. The case that answers Yes has to stay last: it
  // writes the file and clears the mark, after which no question would come up. Until then the
  // file keeps its old bytes {1, 2}.
  struct Case {
    bool shutdown;
    int answer;
    MessageButtons buttons;
    Bytes file;
  } cases[] = {
      {false, kAnswerCancel, MessageButtons::YesNoCancel, {1, 2}},
      {false, kAnswerNo, MessageButtons::YesNoCancel, {1, 2}},
      {true, kAnswerNo, MessageButtons::YesNo, {1, 2}},
      {true, kAnswerYes, MessageButtons::YesNo, {9, 2}},
  };
  for (const Case& c : cases) {
    host.messages.clear();
    host.answers = {c.answer};
    EXPECT_EQ(SavePrompt(program, "Tabulon Close", c.shutdown), c.answer);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "File " + program.document.path + " has been modified!\nDo you wish to save?");
    EXPECT_EQ(host.messages[0].caption, "Tabulon Close");
    EXPECT_EQ(host.messages[0].style.icon, MessageIcon::Question);
    EXPECT_EQ(host.messages[0].style.buttons, c.buttons);
    EXPECT_EQ(ReadFileBytes(program.document.path), c.file);
  }
  EXPECT_FALSE(program.document.modified) << "the Yes that wrote the file leaves nothing to save";

  // Yes gives Yes even when the write fails; the failure is shown.
  WriteBytes(program, 1, {&nine, 1});
  program.document.path = host.Path("gone/held.bin");
  host.messages.clear();
  host.answers = {kAnswerYes};
  EXPECT_EQ(SavePrompt(program, "Tabulon File Open", false), kAnswerYes);
  // The first message is the question and the second the failure, which carries the caption of
  // saving and not the one given to the prompt.
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[1].text, "Unable to open " + program.document.path + "!\nNo such file or directory");
  EXPECT_EQ(host.messages[1].caption, "Tabulon Save File");
  // The mark is what tells a failed save from a good one here, since the answer is Yes in both
  // cases.
  EXPECT_TRUE(program.document.modified);
}

}  // namespace
}  // namespace tabulon::testing
