// SPDX-License-Identifier: GPL-3.0-or-later
// Two processes of one program on one machine, each moving its host to its folder of the same stem:
// neither removes the other's files, and both names have one length whatever the process ids.
#include "support/process_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/fixture.h"

namespace tabulon::testing {
namespace {

constexpr const char* kStem = "tabulon-folder-test";

TEST(ProcessFolderTest, OneFolderAProcessMadeForItAndAnotherOfOneLengthForAChild) {
  const std::string mine = ProcessFolderName(kStem);
  ASSERT_FALSE(mine.empty());
  EXPECT_EQ(ProcessFolderName(kStem), mine) << "every input of a process has the same paths";
  EXPECT_TRUE(std::filesystem::is_directory(mine));
  char number[16];
  std::snprintf(number, sizeof number, "-%010ld-", static_cast<long>(getpid()));
  EXPECT_NE(mine.find(number), std::string::npos) << mine;
  int names[2];
  ASSERT_EQ(pipe(names), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string its = ProcessFolderName(kStem);
    const bool ok = write(names[1], its.data(), its.size()) == static_cast<ssize_t>(its.size());
    std::error_code ignored;
    std::filesystem::remove(its, ignored);
    _exit(ok ? 0 : 1);
  }
  close(names[1]);
  char buffer[512];
  const ssize_t got = read(names[0], buffer, sizeof buffer);
  close(names[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_GT(got, 0);
  const std::string its(buffer, static_cast<std::size_t>(got));
  EXPECT_NE(its, mine);
  EXPECT_EQ(its.size(), mine.size());
  std::error_code ignored;
  std::filesystem::remove(mine, ignored);
}

// The child moves its host first and keeps a file there while the parent moves its own host to the same
// stem; the child then finds its file still there.
TEST(ProcessFolderTest, TwoProcessesAtOnceKeepTheirOwnFiles) {
  int ready[2];
  int done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int code = 1;
    {
      TestHost host;
      MoveToProcessFolder(host, kStem);
      WriteFileText(host.Path("child.txt"), "child");
      char signal = 'r';
      char answer = 0;
      if (write(ready[1], &signal, 1) == 1 && read(done[0], &answer, 1) == 1)
        code = std::filesystem::exists(host.Path("child.txt")) ? 0 : 2;
      std::error_code ignored;
      std::filesystem::remove_all(host.directory, ignored);
      host.directory.clear();
    }
    _exit(code);
  }
  char signal = 0;
  ASSERT_EQ(read(ready[0], &signal, 1), 1);
  {
    TestHost host;
    MoveToProcessFolder(host, kStem);
    EXPECT_EQ(host.directory, ProcessFolderName(kStem));
    WriteFileText(host.Path("parent.txt"), "parent");
    const char go = 'g';
    ASSERT_EQ(write(done[1], &go, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's folder was taken from it";
    EXPECT_EQ(ReadFileText(host.Path("parent.txt")), "parent");
  }
  EXPECT_FALSE(std::filesystem::exists(ProcessFolderName(kStem))) << "the host removes its folder";
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

}  // namespace
}  // namespace tabulon::testing
