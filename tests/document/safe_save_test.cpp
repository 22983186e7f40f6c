// SPDX-License-Identifier: GPL-3.0-or-later
// How a save keeps the old bytes: in place beside a folder we may not write, through a named temporary
// where the filesystem has no unnamed one, and what it does with what killed saves left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/files.h"
#include "shell/file_commands.h"
#include "shell/load_file.h"
#include "support/faults.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSize = 1536 * 1024;  // two pieces

Bytes Pattern(std::uint8_t seed) {
  Bytes bytes(kSize);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + seed + (i >> 10));
  return bytes;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Shown(const TestHost& host) {
  std::string shown;
  for (const auto& message : host.messages) shown += message.text + "|";
  return shown;
}

// A file the user may write in a folder they may not: no temporary can stand beside it, so it is
// written in place, with its old bytes kept in the user's cache folder meanwhile.
class InPlaceInAFolderWeMayNotWrite : public ::testing::Test {
 protected:
  TestHost host;
  std::string folder, file, cache;
  const Bytes oldBytes = Pattern(1);

  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hand the file to another user";
    ::chmod(host.directory.c_str(), 0755);
    folder = host.Path("shared");
    file = folder + "/data.bin";
    cache = host.Path("cache");
    fs::create_directory(folder);
    fs::create_directory(cache);
    WriteFileBytes(file, oldBytes);
    // The folder stays root's; the file and the cache are the user's.
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(cache.c_str(), 65534, 65534), 0);
  }

  // As the user: load the file, change every byte, save; then report what was shown.
  ChildResult SaveAsUser(WriteStep step, int occurrence, int error) {
    return RunInChild([&] {
      ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
      BecomeUnprivileged();
      Program program(host);
      if (!LoadDocument(program, file)) return std::string("load failed");
      program.document.path = file;
      const Bytes fresh = Pattern(2);
      WriteBytes(program, 0, fresh);
      program.document.modified = true;
      InjectedFault fault(step, occurrence, error);
      SaveCommand(program);
      return Shown(host);
    });
  }

  ChildResult LoadAsUser() {
    return RunInChild([&] {
      ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
      BecomeUnprivileged();
      Program program(host);
      if (!LoadDocument(program, file)) return std::string("load failed");
      return Shown(host) + (DocumentBytes(program) == oldBytes ? "old" : "not old");
    });
  }
};

TEST_F(InPlaceInAFolderWeMayNotWrite, AFullDiskHalfWayPutsTheOldBytesBack) {
  // The disk fills after the first piece of the new bytes went over the old ones.
  const ChildResult result = SaveAsUser(WriteStep::Write, 2, ENOSPC);
  EXPECT_EQ(result.output, "Unable to write " + file + "!\nNo space left on device|");
  EXPECT_EQ(ReadFileBytes(file), oldBytes);
  EXPECT_EQ(Names(folder), std::vector<std::string>{"data.bin"});
  EXPECT_TRUE(fs::is_empty(cache + "/tabulon")) << "the copy is removed again";

  // Without a fault the same save goes through in place.
  EXPECT_EQ(SaveAsUser(WriteStep::Write, 0, 0).output, "");
  EXPECT_EQ(ReadFileBytes(file), Pattern(2));
  EXPECT_EQ(Names(folder), std::vector<std::string>{"data.bin"});
}

TEST_F(InPlaceInAFolderWeMayNotWrite, TheNextLoadAfterAKillHalfWayPutsTheOldBytesBack) {
  const ChildResult killed = SaveAsUser(WriteStep::Write, 2, 0);
  ASSERT_TRUE(killed.killed);
  const Bytes half = ReadFileBytes(file);
  ASSERT_NE(half, oldBytes) << "the kill left the file half written";
  EXPECT_EQ(fs::path(Names(cache + "/tabulon").at(0)).string().rfind("tabulon-backup-", 0), 0u);

  EXPECT_EQ(LoadAsUser().output, "File " + file +
                                     " was being saved when the program stopped.\nIts previous contents have been "
                                     "put back.|old");
  EXPECT_EQ(ReadFileBytes(file), oldBytes);
  EXPECT_TRUE(fs::is_empty(cache + "/tabulon"));
  // Only once: the copy is gone.
  EXPECT_EQ(LoadAsUser().output, "old");
}

class Temporaries : public LoadedDocument {
 protected:
  std::vector<std::string> Leftovers() {
    std::vector<std::string> found;
    for (const std::string& name : Names(host.directory))
      if (name.rfind(".held.bin.tabulon-", 0) == 0) found.push_back(name);
    return found;
  }
};

TEST_F(Temporaries, WithoutUnnamedFilesANamedOneIsUsedAndAKilledOneIsRemovedByTheNextSave) {
  Hold(Pattern(1));
  const Bytes fresh = Pattern(3);
  WriteBytes(program, 0, fresh);
  {
    // The filesystem has no unnamed files: the named temporary is written, then renamed.
    InjectedFault noUnnamed(WriteStep::CreateTemporary, 1, EOPNOTSUPP);
    ASSERT_TRUE(WriteDocument(program, program.document.path));
  }
  EXPECT_EQ(ReadFileBytes(program.document.path), fresh);
  EXPECT_TRUE(Leftovers().empty());

  // Killed while the named temporary is written: it stays, visible, until the next save of the file.
  const ChildResult killed = RunInChild([&] {
    SetWriteFaultHook([](WriteStep step) {
      if (step == WriteStep::CreateTemporary) return EOPNOTSUPP;
      if (step == WriteStep::Write) ::kill(::getpid(), SIGKILL);
      return 0;
    });
    WriteDocument(program, program.document.path);
    return std::string();
  });
  ASSERT_TRUE(killed.killed);
  EXPECT_EQ(ReadFileBytes(program.document.path), fresh);
  ASSERT_EQ(Leftovers().size(), 1u);

  // A temporary that a running save holds is not touched; the killed one is removed.
  const std::string live = host.Path(".held.bin.tabulon-LiVe01");
  WriteFileText(live, "another save at work");
  const int liveFd = ::open(live.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);
  ASSERT_TRUE(WriteDocument(program, program.document.path));
  EXPECT_EQ(Leftovers(), std::vector<std::string>{".held.bin.tabulon-LiVe01"});
  ::close(liveFd);
  EXPECT_EQ(ReadFileText(live), "another save at work");
  EXPECT_TRUE(host.messages.empty()) << Shown(host);
}

TEST_F(Temporaries, AnUnnamedTemporaryKilledBeforeItsRenameLeavesNothingToFind) {
  Hold(Pattern(1));
  for (WriteStep step : {WriteStep::Write, WriteStep::Sync, WriteStep::Link}) {
    const ChildResult killed = RunInChild([&] {
      InjectedFault kill(step, 1, 0);
      WriteDocument(program, program.document.path);
      return std::string();
    });
    ASSERT_TRUE(killed.killed);
    EXPECT_EQ(Names(host.directory), std::vector<std::string>{"held.bin"}) << static_cast<int>(step);
    EXPECT_EQ(ReadFileBytes(program.document.path), Pattern(1));
  }
}

// A file with a second name, so that its save goes in place, and the save killed after its first piece
// of new bytes went over the old ones. What comes after it must never lose either version.
class AKilledSaveInPlace : public ::testing::Test {
 public:
  TestHost host;
  std::string folder = host.Path("data");
  std::string file;
  const Bytes oldBytes = Pattern(1);
  const Bytes newBytes = Pattern(2);

  void MakeFile(const std::string& name) {
    fs::create_directory(folder);
    file = folder + "/" + name;
    WriteFileBytes(file, oldBytes);
    fs::create_hard_link(file, folder + "/other.bin");
  }

  // The save of the new bytes, by a program that loaded the file by path, killed half way.
  void KillSave(const std::string& path) {
    const ChildResult killed = RunInChild([&] {
      Program program(host);
      if (!LoadDocument(program, path)) return std::string("load failed");
      program.document.path = path;
      WriteBytes(program, 0, newBytes);
      program.document.modified = true;
      InjectedFault kill(WriteStep::Write, 2, 0);
      SaveCommand(program);
      return std::string("not killed");
    });
    ASSERT_TRUE(killed.killed) << killed.output;
    const Bytes torn = ReadFileBytes(file);
    ASSERT_NE(torn, oldBytes);
    ASSERT_NE(torn, newBytes);
  }

  // What a load by path said, and whether the document holds the old bytes.
  std::string Load(const std::string& path) {
    host.messages.clear();
    Program program(host);
    if (!LoadDocument(program, path)) return "load failed";
    return Shown(host) + (DocumentBytes(program) == oldBytes ? "old" : "not old");
  }

  std::string PutBack(const std::string& path) const {
    return "File " + path + " was being saved when the program stopped.\nIts previous contents have been put back.|";
  }
  std::string KeptIn(const std::string& path, const std::string& copy) const {
    return "File " + path +
           " was being saved when the program stopped and has been changed since.\nIts previous contents are kept "
           "in " +
           copy + ".|";
  }
};

TEST_F(AKilledSaveInPlace, EveryNameOfTheFileFindsItsOldBytes) {
  struct Case {
    const char* name;
    const char* fileName;
    std::function<std::string(AKilledSaveInPlace&)> openedAs;  // the path the next load uses
  } cases[] = {
      {"the same name", "data.bin", [](AKilledSaveInPlace& t) { return t.file; }},
      {"a name with a newline", "new\nline.bin", [](AKilledSaveInPlace& t) { return t.file; }},
      {"a symbolic link to its folder", "data.bin",
       [](AKilledSaveInPlace& t) {
         fs::create_directory_symlink(t.folder, t.host.Path("link"));
         return t.host.Path("link/data.bin");
       }},
      {"its other hard link", "data.bin", [](AKilledSaveInPlace& t) { return t.folder + "/other.bin"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::remove(host.Path("link"));
    MakeFile(c.fileName);
    KillSave(file);
    const std::string path = c.openedAs(*this);
    EXPECT_EQ(Load(path), PutBack(path) + "old");
    EXPECT_EQ(ReadFileBytes(file), oldBytes);
    std::vector<std::string> names{c.fileName, "other.bin"};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Names(folder), names) << "the copy is gone once it is back";
    EXPECT_EQ(Load(path), "old");
  }
}

TEST_F(AKilledSaveInPlace, AFileChangedSinceStaysAsItIsAndItsOldContentsAreKeptBeside) {
  const Bytes report = BytesOf("Report of another program, fifty bytes long......\n");
  ASSERT_EQ(report.size(), 50u);
  struct Case {
    const char* name;
    std::function<void(const std::string&)> write;  // the other program's write
    bool secondSave;  // then a program that loaded the file before the kill saves it, instead of a load
  } cases[] = {
      {"a report written over it", [&](const std::string& path) { WriteFileBytes(path, report); }, false},
      {"a report over its first bytes",
       [&](const std::string& path) {
         const int fd = ::open(path.c_str(), O_WRONLY);
         ASSERT_EQ(::pwrite(fd, report.data(), report.size(), 0), 50);
         ::close(fd);
       },
       false},
      {"a report after its end",
       [&](const std::string& path) {
         const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
         ASSERT_EQ(::write(fd, report.data(), report.size()), 50);
         ::close(fd);
       },
       false},
      {"a report, then a second save", [&](const std::string& path) { WriteFileBytes(path, report); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    MakeFile("data.bin");
    Program earlier(host);
    ASSERT_TRUE(LoadDocument(earlier, file));
    KillSave(file);
    c.write(file);
    const Bytes changed = ReadFileBytes(file);
    const std::string copy = file + ".tabulon-previous";
    host.messages.clear();
    if (c.secondSave) {
      const Bytes third = Pattern(3);
      WriteBytes(earlier, 0, third);
      ASSERT_TRUE(WriteDocument(earlier, file));
      EXPECT_EQ(Shown(host), KeptIn(file, copy));
      EXPECT_EQ(ReadFileBytes(file), third);
    } else {
      EXPECT_EQ(Load(file), KeptIn(file, copy) + "not old");
      EXPECT_EQ(ReadFileBytes(file), changed) << "nothing is put back over the other program's bytes";
    }
    EXPECT_EQ(ReadFileBytes(copy), oldBytes);
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"data.bin", "data.bin.tabulon-previous", "other.bin"}));
    // Said once: the copy in the cache or beside the file is gone, the kept one stays for the user.
    host.messages.clear();
    Program later(host);
    ASSERT_TRUE(LoadDocument(later, file));
    EXPECT_EQ(Shown(host), "");
  }
}

TEST_F(AKilledSaveInPlace, ASecondSaveOfTheUntouchedTornFileReplacesItWhole) {
  MakeFile("data.bin");
  Program earlier(host);
  ASSERT_TRUE(LoadDocument(earlier, file));
  KillSave(file);
  const Bytes third = Pattern(3);
  WriteBytes(earlier, 0, third);
  ASSERT_TRUE(WriteDocument(earlier, file));
  EXPECT_EQ(Shown(host), "");
  EXPECT_EQ(ReadFileBytes(file), third);
  EXPECT_EQ(ReadFileBytes(folder + "/other.bin"), third);
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"data.bin", "other.bin"}));
}

TEST_F(Temporaries, ARenameRefusedAfterAllPutsTheNewBytesInPlace) {
  Hold(Pattern(1));
  struct stat old {};
  ASSERT_EQ(::stat(program.document.path.c_str(), &old), 0);
  WriteBytes(program, 0, Pattern(2));
  {
    InjectedFault refused(WriteStep::Rename, 1, EPERM);
    ASSERT_TRUE(WriteDocument(program, program.document.path));
  }
  struct stat saved {};
  ASSERT_EQ(::stat(program.document.path.c_str(), &saved), 0);
  EXPECT_EQ(saved.st_ino, old.st_ino);
  EXPECT_EQ(ReadFileBytes(program.document.path), Pattern(2));
  EXPECT_EQ(Names(host.directory), std::vector<std::string>{"held.bin"});
  EXPECT_TRUE(host.messages.empty()) << Shown(host);
}

// Text written piece by piece over a file with a second name: the pieces are gathered first, so that
// the old bytes can be copied aside with the checks of the new ones before any is written over.
TEST_F(Temporaries, AStreamedWriteInPlaceIsGatheredFirstAndPutBackAfterAKill) {
  Hold(Pattern(1));
  const std::string dump = host.Path("dump.txt");
  const std::string old = std::string(3 << 20, 'o');
  WriteFileText(dump, old);
  fs::create_hard_link(dump, host.Path("link.txt"));
  const auto writeDump = [&](const std::string& text) {
    SafeFile file;
    bool written = file.Open(dump);
    for (std::size_t at = 0; written && at < text.size(); at += 1 << 20)
      written = file.Write(text.data() + at, std::min<std::size_t>(1 << 20, text.size() - at));
    return written && file.Commit();
  };
  std::string fresh(2 << 20, 'n');
  ASSERT_TRUE(writeDump(fresh));
  EXPECT_EQ(ReadFileText(host.Path("link.txt")), fresh);
  EXPECT_EQ(Names(host.directory), (std::vector<std::string>{"dump.txt", "held.bin", "link.txt"}));

  WriteFileText(dump, old);
  const ChildResult killed = RunInChild([&] {
    // Two pieces are gathered, then written over the file: killed after the first of them.
    InjectedFault kill(WriteStep::Write, 4, 0);
    writeDump(fresh);
    return std::string();
  });
  ASSERT_TRUE(killed.killed);
  ASSERT_NE(ReadFileText(dump), old);
  EXPECT_EQ(RecoverInterruptedSave(host.Path("link.txt")).kind, Recovery::Restored);
  EXPECT_EQ(ReadFileText(dump), old);
  EXPECT_EQ(Names(host.directory), (std::vector<std::string>{"dump.txt", "held.bin", "link.txt"}));
}

TEST_F(Temporaries, AFileOfTheUserNamedLikeATemporaryStays) {
  Hold(Pattern(1));
  const std::string mine = host.Path(".held.bin.tabulon-abcdef");
  WriteFileText(mine, "the user's own notes");
  WriteBytes(program, 0, Pattern(2));
  ASSERT_TRUE(WriteDocument(program, program.document.path));
  EXPECT_EQ(ReadFileText(mine), "the user's own notes");
  EXPECT_EQ(ReadFileBytes(program.document.path), Pattern(2));
}

std::map<std::string, std::string> Attributes(const std::string& path) {
  std::map<std::string, std::string> found;
  char names[4096];
  const ssize_t length = ::listxattr(path.c_str(), names, sizeof names);
  for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    char value[4096];
    const ssize_t size = ::getxattr(path.c_str(), names + at, value, sizeof value);
    found[names + at] = std::string(value, size > 0 ? static_cast<std::size_t>(size) : 0);
  }
  return found;
}

TEST_F(Temporaries, ASaveKeepsTheExtendedAttributesAndTheAcl) {
  Hold(Pattern(1));
  const std::string& path = program.document.path;
  ASSERT_EQ(::setxattr(path.c_str(), "user.origin", "camera 2", 8, 0), 0);
  ASSERT_EQ(std::system(("setfacl -m u:nobody:rw- '" + path + "'").c_str()), 0);
  const std::map<std::string, std::string> before = Attributes(path);
  ASSERT_EQ(before.count("system.posix_acl_access"), 1u);
  struct stat old {};
  ASSERT_EQ(::stat(path.c_str(), &old), 0);

  WriteBytes(program, 0, Pattern(2));
  ASSERT_TRUE(WriteDocument(program, path));
  struct stat saved {};
  ASSERT_EQ(::stat(path.c_str(), &saved), 0);
  EXPECT_NE(saved.st_ino, old.st_ino) << "written through a temporary";
  EXPECT_EQ(Attributes(path), before);
  EXPECT_EQ(saved.st_mode, old.st_mode);
  EXPECT_EQ(ReadFileBytes(path), Pattern(2));
}

// A file the user may write but does not own, in a folder they may write: a new file renamed over it
// would be theirs (or, with the sticky bit, the rename is refused), so it is written in place.
TEST(AnotherUsersFile, IsSavedInPlaceAndKeepsItsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand the file to another user";
  struct Case {
    const char* name;
    mode_t folderMode;
    uid_t owner;
    gid_t group;
  } cases[] = {
      {"another owner", 0777, 0, 0},
      {"another owner, sticky folder", 01777, 0, 0},
      {"a group the user is not in", 0777, 65534, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host;
    ::chmod(host.directory.c_str(), 0755);
    const std::string folder = host.Path("shared");
    const std::string file = folder + "/data.bin";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), c.folderMode);
    WriteFileBytes(file, Pattern(1));
    ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    struct stat old {};
    ASSERT_EQ(::stat(file.c_str(), &old), 0);
    const ChildResult result = RunInChild([&] {
      ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
      BecomeUnprivileged();
      Program program(host);
      if (!LoadDocument(program, file)) return std::string("load failed");
      program.document.path = file;
      WriteBytes(program, 0, Pattern(2));
      return WriteDocument(program, file) ? Shown(host) : "failed: " + Shown(host);
    });
    EXPECT_EQ(result.output, "");
    struct stat saved {};
    ASSERT_EQ(::stat(file.c_str(), &saved), 0);
    EXPECT_EQ(saved.st_uid, c.owner);
    EXPECT_EQ(saved.st_gid, c.group);
    EXPECT_EQ(saved.st_ino, old.st_ino) << "written in place";
    EXPECT_EQ(ReadFileBytes(file), Pattern(2));
    EXPECT_EQ(Names(folder), std::vector<std::string>{"data.bin"}) << "the copy of the old bytes is gone";
  }
}

TEST(RenameAllowed, OnlyTheOwnersMayReplaceAFileInAStickyFolder) {
  struct Case {
    mode_t folderMode;
    uid_t folderOwner, fileOwner, user;
    bool allowed;
  } cases[] = {
      {0777, 0, 0, 1000, true},     {01777, 0, 0, 1000, false}, {01777, 0, 1000, 1000, true},
      {01777, 1000, 0, 1000, true}, {01777, 0, 2000, 0, true},  {01770, 2000, 3000, 1000, false},
  };
  for (const Case& c : cases) {
    struct stat folder {
    }, file{};
    folder.st_mode = S_IFDIR | c.folderMode;
    folder.st_uid = c.folderOwner;
    file.st_mode = S_IFREG | 0666;
    file.st_uid = c.fileOwner;
    EXPECT_EQ(RenameAllowed(folder, file, c.user), c.allowed)
        << std::oct << c.folderMode << std::dec << " " << c.folderOwner << " " << c.fileOwner << " " << c.user;
  }
}

}  // namespace
}  // namespace tabulon::testing
