// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: what a start reads from it and what a close writes back.
#include "shell/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/fixture.h"

namespace tabulon::testing {
namespace {

// Runs a whole program on a test host and checks the settings file around it: a start reads the
// file, commands or direct assignments change the settings, a close writes them, and the tests
// compare the file's text and the messages shown. What a start should read has to stand at the
// settings path before `Start` is called. Each fixture brings a host of its own, so the cases of a
// loop do not share a settings file. The text below is the section a close writes when no file was
// there and nothing was changed; its lines end in LF.
const char* const kDefaultSettingsFile =
    "[Settings]\n"
    "Font Number=1\n"
    "Insert Mode=0\n"
    "Base/ASCII Mode=0\n"
    "Base=0\n"
    "Byte Swapped=1\n"
    "Decimal Addresses=0\n"
    "Line Numbers=0\n"
    "Hex Width=16\n"
    "Octal Width=12\n"
    "Binary Width=4\n"
    "Decimal Width=10\n";

TEST(ShellSettings, NoFileStartsWithTheDefaultsAndACloseWritesAllElevenInOrder) {
  ProgramFixture f;
  f.Start({1, 2, 3});
  EXPECT_EQ(f.program.settings.currentBase, kHex);
  EXPECT_EQ(f.program.layout().bytesPerLine, 16);
  EXPECT_EQ(f.program.document.insertMode, InsertMode::FixedLength);
  EXPECT_EQ(f.program.window.currentFont, FontKind::Oem);
  EXPECT_FALSE(std::filesystem::exists(f.host.SettingsPath())) << "nothing is written before the close";

  ASSERT_TRUE(f.host.CloseWindow());
  // The file opened follows in its own section.
  EXPECT_EQ(ReadFileText(f.host.SettingsPath()),
            std::string(kDefaultSettingsFile) + "\n[Recent Files]\nFile1=" + f.filePath + "\n");
}

// All eleven values differ from their defaults, so a key that is not read, or is read into the
// wrong field, shows up in the checks before the close.
TEST(ShellSettings, ValuesOfTheFileAreReadAndWrittenBack) {
  ProgramFixture f;
  f.Start({1, 2, 3}, SettingsText({{"Font Number", "2"},
                                   {"Insert Mode", "1"},
                                   {"Base/ASCII Mode", "1"},
                                   {"Base", "2"},
                                   {"Byte Swapped", "0"},
                                   {"Decimal Addresses", "1"},
                                   {"Line Numbers", "1"},
                                   {"Hex Width", "8"},
                                   {"Octal Width", "6"},
                                   {"Binary Width", "2"},
                                   {"Decimal Width", "20"}}));
  const Program& p = f.program;
  EXPECT_EQ(p.settings.fontNumber, 2);
  EXPECT_EQ(p.document.insertMode, InsertMode::Inserting);
  EXPECT_EQ(p.settings.asciiMode, 1);
  EXPECT_EQ(p.settings.currentBase, kBinary);
  EXPECT_EQ(p.settings.bytesSwapped, ByteOrder::BigEndian);
  EXPECT_EQ(p.settings.decimalAddresses, 1);
  EXPECT_EQ(p.settings.lineNumbers, 1);
  EXPECT_EQ(p.layouts[kHex].bytesPerLine, 8);
  EXPECT_EQ(p.layouts[kOctal].bytesPerLine, 6);
  EXPECT_EQ(p.layouts[kBinary].bytesPerLine, 2);
  EXPECT_EQ(p.layouts[kDecimal].bytesPerLine, 20);

  ASSERT_TRUE(f.host.CloseWindow());
  // The file's lines end in CR LF: so do the program's.
  EXPECT_EQ(ReadFileText(f.host.SettingsPath()),
            "[Settings]\r\nFont Number=2\r\nInsert Mode=1\r\nBase/ASCII Mode=1\r\nBase=2\r\nByte Swapped=0\r\n"
            "Decimal Addresses=1\r\nLine Numbers=1\r\nHex Width=8\r\nOctal Width=6\r\nBinary Width=2\r\n"
            "Decimal Width=20\r\n\r\n[Recent Files]\r\nFile1=" +
                f.filePath + "\r\n");
}

// A hex width of 80 is taken and 81 is not, so 80 is the upper bound; 0 and negative widths fall
// back to 16. A number is read from the front of the text: " 7 bytes" gives 7, while "abc" and an
// empty value give the default 12. Base takes 0 to 3, and the key "base" in small letters is found
// too.
TEST(ShellSettings, ValuesThatWouldBreakTheLayoutTakeTheirDefaults) {
  struct Case {
    const char* key;
    const char* text;
    int base, hexWidth, octalWidth;
  } cases[] = {
      {"Hex Width", "0", kHex, 16, 12},  {"Hex Width", "81", kHex, 16, 12},    {"Hex Width", "80", kHex, 80, 12},
      {"Hex Width", "-5", kHex, 16, 12}, {"Octal Width", "abc", kHex, 16, 12}, {"Octal Width", " 7 bytes", kHex, 16, 7},
      {"Octal Width", "", kHex, 16, 12}, {"Base", "4", kHex, 16, 12},          {"Base", "-1", kHex, 16, 12},
      {"Base", "1", kOctal, 16, 12},     {"base", "3", kDecimal, 16, 12},
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    // The file holds this one key, so the other two expected values of a case are defaults: a
    // rejected width must not disturb the base or the other width.
    f.Start({1}, SettingsText({{c.key, c.text}}));
    EXPECT_EQ(f.program.settings.currentBase, c.base) << c.key << "=" << c.text;
    EXPECT_EQ(f.program.layouts[kHex].bytesPerLine, c.hexWidth) << c.key << "=" << c.text;
    EXPECT_EQ(f.program.layouts[kOctal].bytesPerLine, c.octalWidth) << c.key << "=" << c.text;
  }
}

// The eleven keys are written together at the head of their section, in their fixed order, though
// the file held only Base. The unknown key Colour moves behind them, and the new recent files'
// section goes in before [Later] rather than at the end of the file.
TEST(ShellSettings, OtherSectionsAndKeysOfTheFileAreKept) {
  ProgramFixture f;
  f.Start({1},
          "; my ports\r\n[Ports]\r\nCOM1=/dev/ttyUSB0\r\n\r\n[Settings]\r\nBase=1\r\nColour=3\r\n[Later]\r\nx=1\r\n");
  ASSERT_TRUE(f.host.CloseWindow());
  std::string text = ReadFileText(f.host.SettingsPath());
  EXPECT_EQ(text,
            "; my ports\r\n[Ports]\r\nCOM1=/dev/ttyUSB0\r\n\r\n[Settings]\r\nFont Number=1\r\nInsert Mode=0\r\n"
            "Base/ASCII Mode=0\r\nBase=1\r\nByte Swapped=1\r\nDecimal Addresses=0\r\nLine Numbers=0\r\n"
            "Hex Width=16\r\nOctal Width=12\r\nBinary Width=4\r\nDecimal Width=10\r\nColour=3\r\n"
            "\r\n[Recent Files]\r\nFile1=" +
                f.filePath + "\r\n[Later]\r\nx=1\r\n");

  // What was written reads back the same.
  ProgramFixture again;
  // The second fixture has another folder, so the text is copied there. `Start` gets no settings
  // text and therefore leaves this file as it is.
  WriteFileText(again.host.SettingsPath(), text);
  again.Start({1});
  EXPECT_EQ(again.program.settings.currentBase, kOctal);
}

TEST(ShellSettings, ASettingsFileThatIsALinkStaysALink) {
  ProgramFixture f;
  const std::string kept = f.host.Path("dotfiles/Tabulon.ini");
  std::filesystem::create_directory(f.host.Path("dotfiles"));
  WriteFileText(kept, SettingsText({{"Base", "2"}}));
  std::filesystem::create_symlink(kept, f.host.SettingsPath());
  f.Start({1});
  // Base 2 can only come from the link's target, so this shows that the start read through the
  // link before the close is tested.
  ASSERT_EQ(f.program.settings.currentBase, kBinary);
  f.host.Command(Command::Decimal);

  ASSERT_TRUE(f.host.CloseWindow());
  EXPECT_TRUE(std::filesystem::is_symlink(f.host.SettingsPath()));
  std::string text = ReadFileText(kept);
  // The written file keeps the CR LF ends that `SettingsText` gave it.
  EXPECT_NE(text.find("Base=3\r\n"), std::string::npos) << text;
}

TEST(ShellSettings, ALinkToASettingsFileNotYetMadeIsWrittenThrough) {
  // The link may lead into a folder that does not exist yet either.
  for (const char* kept : {"dotfiles/Tabulon.ini", "dotfiles/new/Tabulon.ini"}) {
    ProgramFixture f;
    std::filesystem::create_directory(f.host.Path("dotfiles"));
    // The target is relative, so the system resolves it from the folder that holds the link. Only
    // "dotfiles" exists at this point: in the second case the write has to make "new" as well.
    std::filesystem::create_symlink(kept, f.host.SettingsPath());
    f.Start({1});
    f.host.Command(Command::Decimal);
    ASSERT_TRUE(f.host.CloseWindow());
    EXPECT_TRUE(std::filesystem::is_symlink(f.host.SettingsPath())) << kept;
    // With no earlier file to take a line end from, the lines end in LF here, unlike those of the
    // test above.
    EXPECT_NE(ReadFileText(f.host.Path(kept)).find("Base=3\n"), std::string::npos) << kept;
    EXPECT_TRUE(f.host.messages.empty()) << kept;
  }
}

TEST(ShellSettings, ASettingsFileThatCannotBeWrittenIsToldAtTheClose) {
  ProgramFixture f;
  f.Start({1});
  // Where the settings file should be stands a folder.
  std::filesystem::create_directory(f.host.SettingsPath());
  // The folder was put there after the start, so the start had nothing to complain of and the
  // single message comes from the close. Its last line is the system's text for the error.
  ASSERT_TRUE(f.host.CloseWindow()) << "the program closes all the same";
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0].text, "Unable to write " + f.host.SettingsPath() + "!\nIs a directory");
  EXPECT_EQ(f.host.messages[0].caption, "Tabulon Save Settings");
}

// Puts the settings file two folders below the host's own, neither of which exists when a test
// begins.
class NestedSettingsHost : public TestHost {
 public:
  std::string SettingsPath() const override { return Path("config/tabulon/Tabulon.ini"); }
};

TEST(ShellSettings, WritingCreatesTheMissingFolder) {
  NestedSettingsHost host;
  Program program{host};
  ReadSettings(program);
  program.settings.currentBase = kDecimal;
  WriteSettings(program);
  // A second program on the same host has only the file to learn the base from. Its layout then
  // has 10 bytes a line, the default decimal width, which shows that the layout follows the base
  // read.
  Program later{host};
  ReadSettings(later);
  EXPECT_EQ(later.settings.currentBase, kDecimal);
  EXPECT_EQ(later.layout().bytesPerLine, 10);
}

TEST(ShellSettings, LinesTheProgramDoesNotOwnAreWrittenBackByteForByte) {
  struct Case {
    const char* name;
    std::string before, after;  // after: with "<recent>" for the recent files' section
  };
  // The eleven keys as written, with Base 2 and Hex Width 8 as the files below set them.
  auto lines = [&](const std::string& newline) {
    // The bar marks a line end, so one list of keys serves both the LF and the CR LF files.
    std::string text;
    for (char c : std::string("Font Number=1|Insert Mode=0|Base/ASCII Mode=0|Base=2|Byte Swapped=1|Decimal "
                              "Addresses=0|Line Numbers=0|Hex Width=8|Octal Width=12|Binary Width=4|Decimal Width=10|"))
      text += c == '|' ? newline : std::string(1, c);
    return text;
  };
  // The length is given because the text begins with a zero byte: built from the pointer alone,
  // the string would be empty.
  const std::string binary("\x00\x01\x02\xff\r\r\n", 7);
  // The literal is split after the zero byte because a hex escape takes every hex digit that
  // follows, and the "a" of "ary" is one.
  const std::string inside(
      "bin\x00"
      "ary\r\n",
      9);
  const std::string unended("\xfe\xff\r\x00", 4);
  // In the first case the line end comes from the binary line, which ends in CR LF, although
  // [Settings] itself ends in LF and keeps it. In the last, File3 is renumbered to File2, since
  // the file just opened takes File1.
  const Case cases[] = {
      // Binary lines, bare CRs, LF and CR LF mixed, no line end at the end; our own lines end as the
      // file's first line does, and the recent files' new section comes after the settings' section.
      {"a binary file with a settings section",
       binary + "junk=1\r\n[Settings]\nBase=2\n" + inside + "Hex Width=8\r\n[Other]\n" + unended,
       binary + "junk=1\r\n[Settings]\n" + lines("\r\n") + inside + "\r\n[Recent Files]\r\n<recent>\r\n[Other]\n" +
           unended},
      // Without one, the program's sections follow the file's last line, given its line end.
      {"a section name among blanks", "[Settings ]\nBase=2\nHex Width=8\n[Other]\n" + unended,
       "[Settings ]\n" + lines("\n") + "\n[Recent Files]\n<recent>\n[Other]\n" + unended},
      {"a binary file without one", "[Other]\nBase=3\n" + unended,
       "[Other]\nBase=3\n" + unended + "\n[Settings]\n" + lines("\n") + "\n[Recent Files]\n<recent>\n"},
      // A single unended line that ends in CR ends in CR LF once it is given its end: so do ours, and the
      // next write finds the file as this one left it.
      {"one unended line ending in CR", "x=1\r",
       "x=1\r\n[Settings]\r\n" + lines("\r\n") + "\r\n[Recent Files]\r\n<recent>\r\n"},
      // The recent files' own section stays where it is, and so do its lines that are not the program's;
      // the files listed there follow the one just opened.
      {"a recent files' section before the settings",
       "[Recent Files]\n; mine\nFile3=/x\n[Settings]\nBase=2\nHex Width=8",
       "[Recent Files]\n<recent>\nFile2=/x\n; mine\n[Settings]\n" + lines("\n")},
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    f.Start({1}, c.before);
    // As the file left them, or as the program sets them.
    f.program.settings.currentBase = kBinary;
    // The widths go in the order hex, octal, binary, decimal. Files without a Base or Hex Width
    // setting would have loaded 0 and 16; setting both here lets the same expected lines serve all
    // the cases.
    f.program.layouts = BuildBaseLayout(8, 12, 4, 10);
    ASSERT_TRUE(f.host.CloseWindow()) << c.name;
    std::string after = c.after;
    // The path is known only once the fixture has started, so the mark, 8 characters long, is
    // replaced in a copy of the expected text.
    after.replace(after.find("<recent>"), 8, "File1=" + f.filePath);
    EXPECT_EQ(ReadFileText(f.host.SettingsPath()), after) << c.name;
    EXPECT_TRUE(f.host.messages.empty()) << c.name;

    // Written again with nothing changed, the file is not touched at all.
    struct stat first {
    }, second{};
    // The inode number is compared because the same text could also have been written anew: a new
    // file renamed into place would have another number.
    ASSERT_EQ(::stat(f.host.SettingsPath().c_str(), &first), 0);
    WriteSettings(f.program);
    ASSERT_EQ(::stat(f.host.SettingsPath().c_str(), &second), 0);
    EXPECT_EQ(first.st_ino, second.st_ino) << c.name;
  }
}

TEST(ShellSettings, AFileThatIsNotPlainOrTooLargeIsLeftAloneAndSaidSoAtStartAndClose) {
  struct Case {
    const char* name;
    // Puts the obstacle at the settings path, and is called before the start so that both the read
    // and the write meet it.
    std::function<void(const std::string&)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"1 MiB and one byte of line ends",
       [](const std::string& path) { WriteFileText(path, std::string(kLargestSettingsFile + 1, '\n')); },
       "Larger than 1 MiB"},
      {"a named pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "Not a plain file"},
      {"a link to a device that never ends",
       [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }, "Not a plain file"},
      {"a link to a device that is always full",
       [](const std::string& path) { std::filesystem::create_symlink("/dev/full", path); }, "Not a plain file"},
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    const std::string path = f.host.SettingsPath();
    c.make(path);
    // The name itself is looked at, not what it leads to, so a link to a device counts as a link.
    // The check after the close can then tell if a plain file has taken its place.
    const auto kind = std::filesystem::symlink_status(path).type();
    // Only a plain file is read here: the pipe would wait for a writer, and the devices would give
    // zeros without end.
    const std::string bytes = kind == std::filesystem::file_type::regular ? ReadFileText(path) : "";
    f.Start({1, 2, 3});
    ASSERT_EQ(f.host.messages.size(), 1u) << c.name;
    EXPECT_EQ(f.host.messages[0].text,
              "Unable to read " + path + "!\n" + c.reason + "\nThe program starts with the default settings.")
        << c.name;
    EXPECT_EQ(f.host.messages[0].caption, "Tabulon Load Settings") << c.name;
    EXPECT_EQ(f.program.layout().bytesPerLine, 16) << c.name;

    // Changes a setting, so that the close has something it would otherwise write.
    f.host.Command(Command::Decimal);
    ASSERT_TRUE(f.host.CloseWindow()) << c.name;
    ASSERT_EQ(f.host.messages.size(), 2u) << c.name;
    EXPECT_EQ(f.host.messages[1].text,
              "The settings are not written to " + path + "!\n" + c.reason + "\nIt is left as it is.")
        << c.name;
    EXPECT_EQ(f.host.messages[1].caption, "Tabulon Save Settings") << c.name;
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), kind) << c.name;
    if (kind == std::filesystem::file_type::regular) {
      EXPECT_EQ(ReadFileText(path), bytes) << c.name;
    }
  }
}

TEST(ShellSettings, AFileOfTheLargestSizeIsReadAndOneThatStopsBeingPlainIsNotWritten) {
  ProgramFixture f;
  std::string text = SettingsText({{"Base", "2"}});
  // Filling up with line ends brings the file to exactly the largest size allowed; one byte more
  // is the refused case of the test above.
  text.resize(kLargestSettingsFile, '\n');
  f.Start({1}, text);
  EXPECT_TRUE(f.host.messages.empty());
  EXPECT_EQ(f.program.settings.currentBase, kBinary);

  // Something else takes the name while the program runs.
  std::filesystem::remove(f.host.SettingsPath());
  // An ordinary open of a pipe for writing waits for a reader, and there is none, so a close that
  // simply opened this name would hang.
  ASSERT_EQ(::mkfifo(f.host.SettingsPath().c_str(), 0600), 0);
  ASSERT_TRUE(f.host.CloseWindow());
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0].text,
            "The settings are not written to " + f.host.SettingsPath() + "!\nNot a plain file\nIt is left as it is.");
  EXPECT_TRUE(std::filesystem::is_fifo(f.host.SettingsPath()));
}

}  // namespace
}  // namespace tabulon::testing
