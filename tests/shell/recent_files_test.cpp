// SPDX-License-Identifier: GPL-3.0-or-later
// File > Open Recent: what enters the list, what the items show, choosing one, Clear List, and the list
// in the settings file from one start to the next.
#include "shell/recent_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "resources/menu.h"
#include "shell/settings.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

// The program with its home folder in the host's folder, so that the items show "~/name".
class RecentFilesTest : public ::testing::Test, public ProgramFixture {
 protected:
  // HOME has to point at the host's folder before a test body calls Start, so that the program
  // sees the changed value from its first look.
  void SetUp() override {
    // The value is copied into a string before the setenv below, which may invalidate the pointer
    // that getenv returned.
    if (const char* home = getenv("HOME")) oldHome = home;
    setenv("HOME", host.directory.c_str(), 1);
  }
  // HOME belongs to the whole process, so later tests would see the host's folder if it were not
  // put back.
  void TearDown() override {
    if (oldHome)
      setenv("HOME", oldHome->c_str(), 1);
    else
      unsetenv("HOME");
  }
  // The content of the file is its own name, so files made here differ from each other. An
  // existing file of that name is written over.
  std::string MakeFile(const std::string& name) {
    WriteFileBytes(host.Path(name), BytesOf(name));
    return host.Path(name);
  }
  // The choice is queued before the command runs, because the command takes it while it is
  // running.
  void Open(const std::string& name) {
    host.openChoices.push_back(FileChoice{MakeFile(name), name});
    host.Command(Command::Open);
  }
  // The texts of the ten items, empty ones (hidden) left out.
  std::vector<std::string> Items() const {
    // A command with no text and one with an empty text both count as hidden. The list closes up
    // over a gap, so a wrong position shows only in the number inside the label.
    std::vector<std::string> shown;
    for (int i = 0; i < kMaxRecentFiles; ++i) {
      auto it = host.menuTexts.find(resources::RecentFileCommand(i));
      if (it != host.menuTexts.end() && !it->second.empty()) shown.push_back(it->second);
    }
    return shown;
  }
  // Without a value, HOME was not set at all, which TearDown keeps apart from HOME set to an empty
  // string.
  std::optional<std::string> oldHome;
};

TEST_F(RecentFilesTest, OpenAndSaveAsPutTheFileFirstOnceUpToTenAndTheNextStartReadsThem) {
  Start(BytesOf("abc"));
  // The file given at the start enters the list without any Open command.
  EXPECT_EQ(Items(), std::vector<std::string>{"&1 ~/test.bin"});
  EXPECT_TRUE(host.MenuEnabled(Command::ClearRecentFiles));
  Open("a.bin");
  host.saveChoices.push_back(FileChoice{host.Path("saved.bin"), "saved.bin"});
  host.Command(Command::SaveAs);
  // Save Selection and the other outputs do not count; a file opened again moves up.
  program.selection = {0, 1};
  host.saveChoices.push_back(FileChoice{host.Path("part.bin"), "part.bin"});
  host.Command(Command::SaveSelection);
  Open("test.bin");
  // The list grows from test to a, test and then saved, a, test. Opening test.bin again moves it
  // to the front instead of adding a fourth entry.
  EXPECT_EQ(Items(), (std::vector<std::string>{"&1 ~/test.bin", "&2 ~/saved.bin", "&3 ~/a.bin"}));

  // Nine files on top of three make twelve, so the two oldest, a.bin and saved.bin, fall off the
  // end.
  for (int i = 1; i <= 9; ++i) Open("f" + std::to_string(i) + ".bin");
  // The tenth label underlines its 0, since the key 1 already belongs to the first item.
  const std::vector<std::string> ten = {"&1 ~/f9.bin", "&2 ~/f8.bin", "&3 ~/f7.bin", "&4 ~/f6.bin", "&5 ~/f5.bin",
                                        "&6 ~/f4.bin", "&7 ~/f3.bin", "&8 ~/f2.bin", "&9 ~/f1.bin", "1&0 ~/test.bin"};
  EXPECT_EQ(Items(), ten);
  ASSERT_TRUE(host.CloseWindow());
  const std::string settings = ReadFileText(host.SettingsPath());
  // Heading and first key are searched as one string, so nothing may stand between them.
  const std::size_t section = settings.find("[Recent Files]\nFile1=" + host.Path("f9.bin") + "\n");
  ASSERT_NE(section, std::string::npos) << settings;
  // If the Decimal Width line were missing, find would give npos, the largest value, and the
  // comparison would fail too.
  EXPECT_GT(section, settings.find("Decimal Width=10\n")) << "the eleven keys come first";
  EXPECT_NE(settings.find("File10=" + host.Path("test.bin") + "\n"), std::string::npos) << settings;
  EXPECT_EQ(settings.find("File11"), std::string::npos) << settings;

  // The next start: the list as it was, with the file it starts on put first.
  ProgramFixture next;
  // The settings have to be in place before Start, which reads them.
  WriteFileText(next.host.SettingsPath(), settings);
  next.Start(BytesOf("x"));
  // Its own file and the ten read make eleven. The last of the old list, test.bin in the first
  // host's folder, drops out, which leaves f1.bin at index 9.
  ASSERT_EQ(next.program.settings.recentFiles.size(), 10u);
  EXPECT_EQ(next.program.settings.recentFiles[0], next.filePath);
  EXPECT_EQ(next.program.settings.recentFiles[1], host.Path("f9.bin"));
  EXPECT_EQ(next.program.settings.recentFiles[9], host.Path("f1.bin"));
}

TEST_F(RecentFilesTest, ChoosingAFileAsksAboutChangesFirstAndAVanishedFileLeavesTheList) {
  Start(BytesOf("abc"));
  Open("a.bin");
  host.TypeText("41");  // the first byte becomes 41: Mod

  host.answers.push_back(kAnswerCancel);
  // Items are counted from 0: a.bin, opened last, is item 0 and test.bin is item 1.
  host.Command(resources::RecentFileCommand(1));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "File " + host.Path("a.bin") + " has been modified!\nDo you wish to save?");
  EXPECT_EQ(host.messages[0].caption, "Tabulon File Open");
  EXPECT_EQ(program.document.path, host.Path("a.bin")) << "Cancel opens nothing";

  // The cancelled try did not reorder the list, so item 1 is still test.bin. No drops the typed
  // byte and lets the opening go on.
  host.answers.push_back(kAnswerNo);
  host.Command(resources::RecentFileCommand(1));
  EXPECT_EQ(program.document.path, filePath);
  EXPECT_EQ(Contents(), BytesOf("abc"));
  EXPECT_EQ(host.title, "Tabulon - test.bin");
  EXPECT_EQ(Items(), (std::vector<std::string>{"&1 ~/test.bin", "&2 ~/a.bin"}));

  std::filesystem::remove(host.Path("a.bin"));
  host.messages.clear();
  // The document just opened has no changes, so no answer is queued and the one message expected
  // is the failure itself.
  host.Command(resources::RecentFileCommand(1));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Unable to open " + host.Path("a.bin") + "!\nNo such file or directory");
  EXPECT_EQ(host.messages[0].caption, "Tabulon Load File");
  EXPECT_EQ(Items(), std::vector<std::string>{"&1 ~/test.bin"});
  EXPECT_EQ(program.document.path, filePath) << "the document stays";

  // Something that is there but cannot be opened stays for another time.
  Open("other.bin");
  // Going back to test.bin moves other.bin to item 1, so that it is not the open document when it
  // is replaced on disk.
  host.Command(resources::RecentFileCommand(1));
  std::filesystem::remove(host.Path("other.bin"));
  // A directory under the same name makes the opening fail with an error other than a missing
  // file, and the entry must survive that.
  std::filesystem::create_directory(host.Path("other.bin"));
  host.messages.clear();
  host.Command(resources::RecentFileCommand(1));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Unable to open " + host.Path("other.bin") + "!\nIs a directory");
  EXPECT_EQ(Items(), (std::vector<std::string>{"&1 ~/test.bin", "&2 ~/other.bin"}));
}

TEST_F(RecentFilesTest, ClearListEmptiesTheMenuAndTheSection) {
  Start(BytesOf("abc"), "[Recent Files]\nFile1=/kept/elsewhere.bin\n; a note\n");
  Open("a.bin");
  // A path outside the home folder is shown in full, without "~".
  EXPECT_EQ(Items(), (std::vector<std::string>{"&1 ~/a.bin", "&2 ~/test.bin", "&3 /kept/elsewhere.bin"}));
  host.Command(Command::ClearRecentFiles);
  EXPECT_TRUE(Items().empty());
  EXPECT_FALSE(host.MenuEnabled(Command::ClearRecentFiles));
  // Choosing an item that is no longer shown does nothing.
  host.Command(resources::RecentFileCommand(0));
  EXPECT_EQ(program.document.path, host.Path("a.bin"));
  ASSERT_TRUE(host.CloseWindow());
  const std::string settings = ReadFileText(host.SettingsPath());
  // Searching backwards from position 0 can match only at the very start of the text. The heading
  // and the note must outlive the keys that stood between them.
  EXPECT_EQ(settings.rfind("[Recent Files]\n; a note\n[Settings]\n", 0), 0u) << settings;
  EXPECT_EQ(settings.find("File1"), std::string::npos) << settings;
}

TEST_F(RecentFilesTest, ANameThatIsNotUtf8KeepsItsBytesInTheListAndTheFile) {
  const std::string name = "\xff\xfe-x.bin";
  Start(BytesOf("abc"), "", name);
  // Neither FF nor FE can occur in UTF-8, so each is read as a code page 1252 character: FF
  // becomes U+00FF, written C3 BF, and FE becomes U+00FE, written C3 BE.
  EXPECT_EQ(Items(), std::vector<std::string>{"&1 ~/\xc3\xbf\xc3\xbe-x.bin"}) << "shown as code page 1252";
  ASSERT_TRUE(host.CloseWindow());
  const std::string settings = ReadFileText(host.SettingsPath());
  EXPECT_NE(settings.find("File1=" + host.directory + "/%FF%FE-x.bin\n"), std::string::npos) << settings;

  ProgramFixture next;
  WriteFileText(next.host.SettingsPath(), settings);
  next.Start(BytesOf("x"));
  ASSERT_EQ(next.program.settings.recentFiles.size(), 2u);
  EXPECT_EQ(next.program.settings.recentFiles[1], filePath);
  // Opening through the list works only if the escapes were turned back into the exact bytes of
  // the name on disk.
  next.host.Command(resources::RecentFileCommand(1));
  EXPECT_EQ(next.program.document.path, filePath);
  EXPECT_EQ(next.Contents(), BytesOf("abc"));
}

TEST(RecentFileLabel, ShowsThePathShortenedWithItsNumber) {
  const std::string longFolder = "/home/u/projects/firmware/builds/2026/release-candidate/images/final/image.bin";
  // The home folder counts only as a whole leading folder, so /home/user2 is not under /home/u. An
  // ampersand is doubled because a single one marks the key. The long results fit 60 characters
  // before the number: the row of n gives 29 + 3 + 28 = 60, and the folder rows give 58 and 55,
  // where one more folder would make 67 and 62.
  const struct {
    int index;
    std::string path, home, shown;
  } cases[] = {
      {0, "/home/u/a.bin", "/home/u", "&1 ~/a.bin"},
      {0, "/home/u/a.bin", "/home/u/", "&1 ~/a.bin"},
      {1, "/home/user2/a.bin", "/home/u", "&2 /home/user2/a.bin"},
      {2, "/home/u", "/home/u", "&3 /home/u"},
      {3, "/a.bin", "/", "&4 /a.bin"},
      {9, "/srv/x & y.bin", "", "1&0 /srv/x && y.bin"},
      {4, "/d/\xff\xfe-x.bin", "", "&5 /d/\xc3\xbf\xc3\xbe-x.bin"},
      {5, "/d/caf\xc3\xa9.bin", "", "&6 /d/caf\xc3\xa9.bin"},
      {6, "/d/a\tb\nc", "", "&7 /d/a?b?c"},
      {0, longFolder, "/home/u", "&1 ~/.../builds/2026/release-candidate/images/final/image.bin"},
      {0, longFolder, "", "&1 /home/.../2026/release-candidate/images/final/image.bin"},
      {0, "/" + std::string(100, 'n'), "", "&1 " + std::string(29, 'n') + "..." + std::string(28, 'n')},
  };
  for (const auto& c : cases) EXPECT_EQ(RecentFileLabel(c.index, c.path, c.home), c.shown) << c.path;
}

TEST(RecentFileLabel, PathsKeptInTheSettingsFileComeBackByteForByte) {
  // The percent sign is escaped because it starts an escape, and line ends because a key takes one
  // line. A blank is escaped at the end but not inside. C3 stays when A9 completes the character
  // and is escaped when it stands alone.
  const struct {
    std::string path, kept;
  } cases[] = {
      {"/a b/c.bin", "/a b/c.bin"},
      {"/x/\xff\xfe-x.bin", "/x/%FF%FE-x.bin"},
      {"/x/caf\xc3\xa9.bin", "/x/caf\xc3\xa9.bin"},
      {"/x/100%.bin", "/x/100%25.bin"},
      {"/x/a\nb\rc\x7f", "/x/a%0Ab%0Dc%7F"},
      {"/x/blank ", "/x/blank%20"},
      {"/x/\xc3", "/x/%C3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeSettingsPath(c.path), c.kept);
    EXPECT_EQ(UnescapeSettingsPath(c.kept), c.path);
  }
  // G is not a hex digit, and %4 has one digit where two are needed.
  EXPECT_EQ(UnescapeSettingsPath("/x/%G1%4"), "/x/%G1%4") << "no escape, taken as it stands";
}

}  // namespace
}  // namespace tabulon::testing
