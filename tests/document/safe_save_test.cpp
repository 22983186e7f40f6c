// How a save keeps the old bytes: in place beside a folder we may not write, through a named temporary
// where the filesystem has no unnamed one, and what it does with what killed saves left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/files.h"
#include "shell/file_commands.h"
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

}  // namespace
}  // namespace tabulon::testing
