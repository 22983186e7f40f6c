// SPDX-License-Identifier: GPL-3.0-or-later
// Every write path under faults: a full disk, no permission, a folder that vanishes and a kill at each
// step of the write. After each the old file is byte-identical (after a kill past the rename, the whole
// new one), and where the program still runs it has said why.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/files.h"
#include "output/ascii_export.h"
#include "output/text_dump.h"
#include "resources/dialog_ids.h"
#include "shell/file_commands.h"
#include "shell/load_file.h"
#include "shell/settings.h"
#include "support/faults.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

// Large enough for a write in two pieces, so that a kill can fall between them.
constexpr std::size_t kDocumentSize = 1536 * 1024;

Bytes OldDocument() {
  Bytes bytes(kDocumentSize);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 12));
  return bytes;
}

struct WritePath {
  const char* name;
  const char* target;  // in the host's folder
  bool inPlace;        // the file has a second name, so it is written in place
  bool severalPieces;  // the new file is written in more than one piece
  // The program as the user has it just before the write: a freshly loaded and edited document.
  void (*prepare)(ProgramFixture& f);
  // The write, run as the user would.
  void (*write)(ProgramFixture& f);
};

void PrintTo(const WritePath& path, std::ostream* out) {
  *out << path.name;
}

void EditDocument(ProgramFixture& f) {
  if (!LoadDocument(f.program, f.filePath)) return;
  const Bytes more(100, 0xEE);
  InsertBytes(f.program, 10, 100, more.data());
  f.program.document.modified = true;
}

void NoPreparation(ProgramFixture&) {}

void RunExport(ProgramFixture& f, const char* target, int mode) {
  f.host.ExpectDialog("ASCII_Export", [](ScriptedDialog& d) {
    d.Type(ids::ascii_export::kOffset, "0");
    // Rows of about 1.8 MB, written in two pieces.
    d.Type(ids::range::kCount, "100000");
    d.Ok();
  });
  f.host.saveChoices.push_back(FileChoice{f.host.Path(target), fs::path(target).filename()});
  f.host.ExpectDialog("Export_Exists", [mode](ScriptedDialog& d) { d.Click(mode); });
  ExportCommand(f.program);
}

const WritePath kPaths[] = {
    {"Save", "out/test.bin", false, true, EditDocument, [](ProgramFixture& f) { SaveCommand(f.program); }},
    {"SaveInPlace", "out/test.bin", true, true, EditDocument, [](ProgramFixture& f) { SaveCommand(f.program); }},
    {"SaveSelection", "out/part.bin", false, true, EditDocument,
     [](ProgramFixture& f) {
       f.program.selection = {5, static_cast<std::uint32_t>(f.program.document.size - 5)};
       f.host.saveChoices.push_back(FileChoice{f.host.Path("out/part.bin"), "part.bin"});
       SaveSelectionCommand(f.program);
     }},
    {"PrintToFile", "out/dump.txt", false, true, EditDocument,
     [](ProgramFixture& f) {
       f.host.ExpectDialog("HexPrint", [](ScriptedDialog& d) { d.Ok(); });
       f.host.saveChoices.push_back(FileChoice{f.host.Path("out/dump.txt"), "dump.txt"});
       PrintToFileCommand(f.program);
     }},
    {"ExportReplace", "out/export.txt", false, true, EditDocument,
     [](ProgramFixture& f) { RunExport(f, "out/export.txt", kExportReplace); }},
    {"ExportAppendBelow", "out/export.txt", false, true, EditDocument,
     [](ProgramFixture& f) { RunExport(f, "out/export.txt", kExportAppendBelow); }},
    {"ExportSideBySide", "out/export.txt", false, true, EditDocument,
     [](ProgramFixture& f) { RunExport(f, "out/export.txt", kExportSideBySide); }},
    {"Settings", "Tabulon.ini", false, false, NoPreparation,
     [](ProgramFixture& f) {
       f.program.settings.currentBase = 3;
       WriteSettings(f.program);
     }},
};

class WriteFaults : public ::testing::TestWithParam<WritePath> {
 protected:
  ProgramFixture f;
  std::string target;
  Bytes oldBytes;

  void SetUp() override {
    const WritePath& path = GetParam();
    fs::create_directory(f.host.Path("out"));
    f.Start(OldDocument(), SettingsText({{"Base", "0"}}), "out/test.bin");
    target = f.host.Path(path.target);
    if (path.inPlace) fs::create_hard_link(target, f.host.Path("out/second.bin"));
    oldBytes = target == f.filePath ? OldDocument() : BytesOf("old line 1\r\nold line 2\r\n");
    if (path.target == std::string("Tabulon.ini")) oldBytes = BytesOf(SettingsText({{"Base", "0"}}));
    WriteFileBytes(target, oldBytes);
  }

  // The write in a child, which reports the messages it was shown, one per line pair.
  ChildResult Run(const std::function<void()>& before = nullptr) {
    return RunInChild([&] {
      f.host.messages.clear();
      GetParam().prepare(f);
      if (before) before();
      GetParam().write(f);
      std::string shown;
      for (const auto& message : f.host.messages) shown += message.text + "\n--\n";
      return shown;
    });
  }

  std::vector<std::string> Names(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The names that belong in the target's folder: no temporary and no copy of old bytes stays behind.
  std::vector<std::string> ExpectedNames() const {
    if (GetParam().target == std::string("Tabulon.ini")) return {"Tabulon.ini", "out"};
    std::vector<std::string> names{"test.bin"};
    if (GetParam().inPlace) names.push_back("second.bin");
    if (target != f.filePath) names.push_back(fs::path(target).filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string Folder() const { return fs::path(target).parent_path(); }

  void TearDown() override {
    f.host.ForgetDialogScripts();
    f.host.saveChoices.clear();
    f.host.answers.clear();
  }
};

TEST_P(WriteFaults, OldFileStaysWholeAndTheReasonIsShown) {
  const ChildResult clean = Run();
  ASSERT_EQ(clean.exitCode, 0);
  ASSERT_EQ(clean.output, "") << "the write succeeds without a fault";
  const Bytes newBytes = ReadFileBytes(target);
  ASSERT_NE(newBytes, oldBytes);
  const auto limit = static_cast<rlim_t>(std::min(oldBytes.size(), newBytes.size()) + 10);
  const WriteStep first = GetParam().inPlace ? WriteStep::OpenInPlace : WriteStep::CreateTemporary;

  struct Fault {
    const char* name;
    std::function<void()> inChild;
    const char* reason;
  } faults[] = {
      // Each fault lives until the child ends.
      {"disk full", [limit] { new FileSizeLimit(limit); }, "File too large"},
      // With the new bytes half written where there are several pieces.
      {"no room", [pieces = GetParam().severalPieces] { new InjectedFault(WriteStep::Write, pieces ? 2 : 1, ENOSPC); },
       "No space left on device"},
      {"no permission",
       [this] {
         ::chmod(f.host.directory.c_str(), 0);
         BecomeUnprivileged();
       },
       "Permission denied"},
  };
  for (const Fault& fault : faults) {
    WriteFileBytes(target, oldBytes);
    const ChildResult result = Run(fault.inChild);
    ::chmod(f.host.directory.c_str(), 0700);
    EXPECT_EQ(result.exitCode, 0) << fault.name;
    EXPECT_EQ(ReadFileBytes(target), oldBytes) << fault.name;
    if (GetParam().inPlace) {
      EXPECT_EQ(ReadFileBytes(f.host.Path("out/second.bin")), oldBytes) << fault.name;
    }
    EXPECT_NE(result.output.find(std::string("!\n") + fault.reason + "\n--\n"), std::string::npos)
        << fault.name << ": " << result.output;
    EXPECT_EQ(result.output.rfind("Unable to ", 0), 0u) << fault.name << ": " << result.output;
    EXPECT_EQ(Names(Folder()), ExpectedNames()) << fault.name;
  }

  // The folder vanishes just before the write begins: nothing is written anywhere, and it is said why.
  const std::string folder = Folder();
  const ChildResult vanished =
      Run([first, folder] { new InjectedFault(first, 1, 0, [folder] { fs::remove_all(folder); }); });
  EXPECT_EQ(vanished.exitCode, 0);
  if (GetParam().target == std::string("Tabulon.ini")) {
    // The settings' folder is made again, as at the first close of a new user.
    EXPECT_EQ(vanished.output, "");
  } else {
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_NE(vanished.output.find("!\nNo such file or directory\n--\n"), std::string::npos) << vanished.output;
  }
}

TEST_P(WriteFaults, AKillAtAnyStepLeavesTheOldFileOrTheWholeNewOne) {
  const ChildResult clean = Run();
  ASSERT_EQ(clean.output, "");
  const Bytes newBytes = ReadFileBytes(target);
  struct Kill {
    WriteStep step;
    int occurrence;
    bool newFile;  // the write was complete: the new file is in place
    bool told;     // the old bytes were put back at the next load, which says so
  };
  std::vector<Kill> kills;
  if (GetParam().inPlace)
    kills = {{WriteStep::OpenInPlace, 1, false, false}, {WriteStep::Backup, 1, false, false},
             {WriteStep::Write, 1, false, true},        {WriteStep::Write, 2, false, true},
             {WriteStep::Sync, 1, false, true},         {WriteStep::DropBackup, 1, false, true}};
  else
    kills = {{WriteStep::CreateTemporary, 1, false, false},
             {WriteStep::Write, 1, false, false},
             {WriteStep::Sync, 1, false, false},
             {WriteStep::Link, 1, false, false},
             {WriteStep::Rename, 1, false, false},
             {WriteStep::Renamed, 1, true, false}};
  if (GetParam().severalPieces && !GetParam().inPlace) kills.push_back({WriteStep::Write, 2, false, false});

  for (const Kill& kill : kills) {
    const std::string what =
        "step " + std::to_string(static_cast<int>(kill.step)) + " #" + std::to_string(kill.occurrence);
    WriteFileBytes(target, oldBytes);
    const ChildResult result = Run([kill] { new InjectedFault(kill.step, kill.occurrence, 0); });
    ASSERT_TRUE(result.killed) << what;
    if (GetParam().inPlace) {
      // The next start puts back what a write in place had begun to change, and says so.
      Program next(f.host);
      f.host.messages.clear();
      ASSERT_TRUE(LoadDocument(next, f.filePath)) << what;
      ASSERT_EQ(f.host.messages.size(), kill.told ? 1u : 0u) << what;
      if (kill.told) {
        EXPECT_EQ(f.host.messages[0].text, "File " + f.filePath +
                                               " was being saved when the program stopped.\nIts previous contents "
                                               "have been put back.");
      }
      EXPECT_EQ(ReadFileBytes(f.host.Path("out/second.bin")), oldBytes) << what;
      EXPECT_EQ(DocumentBytes(next), oldBytes) << what;
    }
    EXPECT_EQ(ReadFileBytes(target), kill.newFile ? newBytes : oldBytes) << what;

    // The next write finds nothing in its way and leaves no temporary of the killed one behind.
    WriteFileBytes(target, oldBytes);
    EXPECT_EQ(Run().output, "") << what;
    EXPECT_EQ(ReadFileBytes(target), newBytes) << what;
    EXPECT_EQ(Names(Folder()), ExpectedNames()) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWritePath, WriteFaults, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<WritePath>& info) { return info.param.name; });

}  // namespace
}  // namespace tabulon::testing
