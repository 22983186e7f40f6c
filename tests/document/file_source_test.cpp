// SPDX-License-Identifier: GPL-3.0-or-later
// The opened file read on demand: any size at once, the cache kept within its bound, pipes and devices
// read whole (and their read cancelled), and a file changed under the program by another one.
#include "document/file_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "document/document.h"
#include "document/files.h"
#include "document/history.h"
#include "document/spans.h"
#include "platform/long_work.h"
#include "shell/load_file.h"
#include "state/command.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

using FileSourceTest = LoadedDocument;

Bytes Numbered(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

TEST_F(FileSourceTest, AFileOfAnySizeOpensAtOnceAndReadsOnlyWhatIsAsked) {
  const std::string path = host.Path("huge.bin");
  WriteFileBytes(path, BytesOf("head"));
  // 64 GiB, sparse: nothing of it on the disk, and far more than memory.
  ASSERT_EQ(::truncate(path.c_str(), std::int64_t{64} << 30), 0);
  const int end = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(end, 0);
  ASSERT_EQ(::pwrite(end, "tail", 4, (std::int64_t{64} << 30) - 4), 4);
  ::close(end);

  ASSERT_TRUE(LoadDocument(program, path));
  EXPECT_TRUE(host.messages.empty());
  const Document& d = program.document;
  EXPECT_EQ(d.size, Offset{64} << 30);
  Bytes first(4), last(4);
  ReadBytes(d, 0, first);
  ReadBytes(d, d.size - 4, last);
  EXPECT_EQ(first, BytesOf("head"));
  EXPECT_EQ(last, BytesOf("tail"));
  EXPECT_EQ(ByteAt(d, Offset{40} << 30), 0);
  EXPECT_LE(CachedFileBytes(), kFileCacheGeometry.pageBytes * kFileCacheGeometry.pages);

  // Editing it costs what changes: an insertion at the front, a fill and a deletion of gigabytes.
  const std::uint8_t x = 'x';
  ASSERT_TRUE(InsertBytes(program, 0, 1, &x));
  ASSERT_TRUE(FillPattern(program, &x, 1, Offset{1} << 30, Offset{8} << 30));
  DeleteBytes(program, Offset{20} << 30, Offset{30} << 30);
  EXPECT_EQ(d.size, (Offset{34} << 30) + 1);
  EXPECT_EQ(ByteAt(d, 0), 'x');
  EXPECT_EQ(ByteAt(d, 1), 'h');
  EXPECT_EQ(ByteAt(d, (Offset{9} << 30) - 1), 'x');
  ReadBytes(d, d.size - 4, last);
  EXPECT_EQ(last, BytesOf("tail"));
  while (CanUndo(program)) TravelBytes(program, true);
  EXPECT_EQ(d.size, Offset{64} << 30);
  ReadBytes(d, 0, first);
  EXPECT_EQ(first, BytesOf("head"));
}

TEST_F(FileSourceTest, TheCacheStaysWithinItsBoundWhateverIsRead) {
  SetFileCacheGeometry({4096, 8});
  const Bytes bytes = Numbered(1 << 20);
  Hold(bytes);
  // A scan of the whole, then reads back and forth: never more than the eight pages in memory.
  Bytes seen;
  ForEachSpan(program.document, 0, bytes.size(), [&](std::span<const std::uint8_t> span) {
    EXPECT_LE(CachedFileBytes(), 8u * 4096);
    seen.insert(seen.end(), span.begin(), span.end());
    return true;
  });
  EXPECT_EQ(seen, bytes);
  for (Offset at : {Offset{1000000}, Offset{3}, Offset{500000}, Offset{1048575}, Offset{4095}, Offset{4096}}) {
    EXPECT_EQ(ByteAt(program.document, at), bytes[at]) << at;
    EXPECT_LE(CachedFileBytes(), 8u * 4096);
  }
  SetFileCacheGeometry(kFileCacheGeometry);
}

TEST_F(FileSourceTest, ASpanHandedOutStaysWhileItsThreadReadsAFewPagesMore) {
  // Two pages kept: the first span's page leaves the cache at the third page read, and its memory must
  // not be filled again while the span may still be read.
  SetFileCacheGeometry({4096, 2});
  const Bytes bytes = Numbered(64 * 4096);
  Hold(bytes);
  const std::span<const std::uint8_t> first = SpanAt(program.document, 4096, 4096);
  ASSERT_EQ(first.size(), 4096u);
  for (Offset page : {Offset{9}, Offset{30}, Offset{2}}) {
    const std::span<const std::uint8_t> other = SpanAt(program.document, page * 4096, 4096);
    EXPECT_TRUE(std::equal(other.begin(), other.end(), bytes.begin() + static_cast<std::ptrdiff_t>(page * 4096)))
        << page;
  }
  EXPECT_LE(CachedFileBytes(), 2u * 4096);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), bytes.begin() + 4096));
  // Long scans go on reading the right bytes once pages are filled again.
  Bytes seen;
  ForEachSpan(program.document, 0, bytes.size(), [&](std::span<const std::uint8_t> span) {
    seen.insert(seen.end(), span.begin(), span.end());
    return true;
  });
  EXPECT_EQ(seen, bytes);
  SetFileCacheGeometry(kFileCacheGeometry);
}

TEST_F(FileSourceTest, PipesAndDevicesAreReadWhole) {
  // More than one slice of the read, fed by a writer while the load reads.
  const Bytes fed = Numbered(3 * 1024 * 1024 + 17);
  const std::string fifo = host.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    for (std::size_t done = 0; done < fed.size();) {
      const ssize_t n = ::write(fd, fed.data() + done, std::min<std::size_t>(fed.size() - done, 100000));
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  // The load opens the pipe without waiting; the writer may not be there yet.
  while (!fs::exists(fifo)) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(LoadDocument(program, fifo));
  writer.join();
  EXPECT_EQ(Contents(), fed);
  EXPECT_FALSE(program.document.modified);

  struct Case {
    const char* path;
    Bytes bytes;
  } cases[] = {{"/dev/null", {}}, {"/proc/self/comm", BytesOf("tabulon_tests\n")}};
  for (const Case& c : cases) {
    ASSERT_TRUE(LoadDocument(program, c.path)) << c.path;
    EXPECT_EQ(Contents(), c.bytes) << c.path;
  }
  // A named pipe without a writer holds nothing, and its open does not wait for one.
  const std::string lonely = host.Path("lonely");
  ASSERT_EQ(::mkfifo(lonely.c_str(), 0600), 0);
  ASSERT_TRUE(LoadDocument(program, lonely));
  EXPECT_EQ(program.document.size, 0u);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(FileSourceTest, CancellingTheReadOfADeviceLeavesTheDocumentAsItWas) {
  Hold({1, 2, 3});
  program.document.modified = true;
  // Each slice takes long enough for the box to come up after a few; then the user cancels.
  LongWork::SetSliceHook([] { std::this_thread::sleep_for(std::chrono::milliseconds(60)); });
  host.onPump = [&] {
    if (!host.progressBoxes.empty()) host.progressBoxes.back()->stopped = true;
  };
  EXPECT_FALSE(LoadDocument(program, "/dev/zero"));
  LongWork::SetSliceHook(nullptr);
  host.onPump = nullptr;
  ASSERT_FALSE(host.progressBoxes.empty());
  EXPECT_EQ(host.progressBoxes.back()->caption, "Tabulon Load File");
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(Contents(), (Bytes{1, 2, 3}));
  EXPECT_TRUE(program.document.modified);
  EXPECT_EQ(program.view.lineCount, 1);
}

// Another program shortens, rewrites, removes or replaces the open file before its bytes are read: the
// read says so once, what it could not read reads as zeros, and the edits stay.
TEST_F(FileSourceTest, AFileChangedOnDiskIsToldOnceAndTheEditsStay) {
  SetFileCacheGeometry({4096, 2});
  const Bytes original = Numbered(64 * 1024);
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;
    bool zerosAtTheEnd;  // the bytes past the new end read as zeros
  } cases[] = {
      {"shortened", [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 1000), 0); }, true},
      {"rewritten in place",
       [](const std::string& path) {
         const int fd = ::open(path.c_str(), O_WRONLY);
         ASSERT_EQ(::pwrite(fd, "changed", 7, 60000), 7);
         ::close(fd);
       },
       false},
      {"removed", [](const std::string& path) { ASSERT_EQ(::unlink(path.c_str()), 0); }, false},
      {"replaced",
       [](const std::string& path) {
         WriteFileBytes(path + ".new", Bytes(10, 0xEE));
         ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hold(original);
    ClearHistory(program);
    const std::uint8_t typed[2] = {0xAA, 0xBB};
    ASSERT_TRUE(WriteBytes(program, 10, typed));
    ASSERT_TRUE(InsertBytes(program, 0, 2, typed));
    EXPECT_FALSE(DocumentChangedOnDisk(program.document));
    // A later change of the file's time tells apart a write in the same tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    c.change(program.document.path);
    const Bytes now = Contents();
    EXPECT_TRUE(DocumentChangedOnDisk(program.document));
    Contents();
    EXPECT_FALSE(DocumentChangedOnDisk(program.document)) << "told once per change";
    EXPECT_EQ(now.size(), original.size() + 2);
    EXPECT_EQ(Bytes(now.begin(), now.begin() + 2), (Bytes{0xAA, 0xBB}));
    EXPECT_EQ(now[12], 0xAA);
    EXPECT_EQ(now[13], 0xBB);
    if (c.zerosAtTheEnd) {
      EXPECT_EQ(Bytes(now.end() - 10, now.end()), Bytes(10, 0));
    }
  }
  SetFileCacheGeometry(kFileCacheGeometry);
}

// Pages already read stay where they were read, so another program's change to them shows without a
// new read: its shortening takes them away under the reader, its writes show through them. Neither
// kills the program; both are told, once.
TEST_F(FileSourceTest, PagesReadBeforeTheFileChangedReadItsNewStateAndAreTold) {
  SetFileCacheGeometry({4096, 32});
  const Bytes original = Numbered(64 * 1024);
  Hold(original);
  ASSERT_EQ(Contents(), original);
  const std::span<const std::uint8_t> held = SpanAt(program.document, 5 * 4096, 4096);
  ASSERT_EQ(held.size(), 4096u);
  EXPECT_FALSE(DocumentChangedOnDisk(program.document));

  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const int fd = ::open(program.document.path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, "changed", 7, 30000), 7);
  ::close(fd);
  Bytes expected = original;
  std::copy_n("changed", 7, expected.begin() + 30000);
  EXPECT_EQ(Contents(), expected);
  EXPECT_TRUE(DocumentChangedOnDisk(program.document));
  EXPECT_FALSE(DocumentChangedOnDisk(program.document)) << "told once per change";

  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(::truncate(program.document.path.c_str(), 1000), 0);
  std::fill(expected.begin() + 1000, expected.end(), 0);
  EXPECT_TRUE(std::all_of(held.begin(), held.end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(Contents(), expected);
  EXPECT_EQ(program.document.size, original.size());
  EXPECT_TRUE(DocumentChangedOnDisk(program.document));
  SetFileCacheGeometry(kFileCacheGeometry);
}

// A bus error that is not a shortened file's stays fatal.
TEST(FileSourceDeathTest, ABusErrorElsewhereStillEndsTheProgram) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_DEATH(
      {
        TestHost host;
        const std::string path = host.Path("short.bin");
        WriteFileBytes(path, Bytes(10, 1));
        // The program's own reader is set up first, as in the window.
        const int fd = ::open(path.c_str(), O_RDONLY);
        FileSource source(::dup(fd), path, 10, nullptr);
        // A mapping of the program's own past the end of its file.
        void* mapping = ::mmap(nullptr, 2 * 4096, PROT_READ, MAP_PRIVATE, fd, 0);
        volatile std::uint8_t b = static_cast<const std::uint8_t*>(mapping)[4096];
        (void)b;
      },
      "");
}

// A file with a second name is written over in place, whole: the old bytes its history still reads are
// kept first, past the memory's bound in an unnamed temporary file, and undo and redo give the exact
// bytes of either side.
TEST(KeptOldBytes, AWholeWriteInPlaceKeepsWhatTheHistoryReadsBeyondMemory) {
  for (const Offset inMemory : {Offset{64} << 20, Offset{1000}}) {
    SCOPED_TRACE(inMemory);
    SetFileCacheGeometry({4096, 4, inMemory});
    ProgramFixture f;
    const Bytes original = Numbered(256 * 1024);
    f.Start(original, kInsertModeOn);
    fs::create_hard_link(f.filePath, f.host.Path("second.bin"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(f.host.directory)) names.push_back(entry.path().filename());
    const std::uint8_t x = 'x';
    ASSERT_TRUE(InsertBytes(f.program, 0, 1, &x));
    DeleteBytes(f.program, 200000, 1000);
    f.host.Command(Command::Save);
    EXPECT_TRUE(f.host.messages.empty()) << "the save's own writes are not another program's";
    Bytes saved = DocumentBytes(f.program);
    EXPECT_EQ(ReadFileBytes(f.host.Path("second.bin")), saved) << "written in place, under both names";
    f.host.Command(Command::Undo);
    f.host.Command(Command::Undo);
    EXPECT_EQ(DocumentBytes(f.program), original);
    f.host.Command(Command::Redo);
    f.host.Command(Command::Redo);
    EXPECT_EQ(DocumentBytes(f.program), saved);
    std::vector<std::string> after;
    for (const auto& entry : fs::directory_iterator(f.host.directory)) after.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, names) << "nothing left beside the file";
  }
  SetFileCacheGeometry(kFileCacheGeometry);
}

// A save in place changes the file's time and maybe its size while the document still reads it: those
// changes are the save's own, and no read during or after it calls them another program's; another
// program's change after the save still is.
TEST(FileChangedOnDisk, ASaveInPlaceIsNotAnotherProgramsChange) {
  struct Case {
    const char* what;
    bool secondName;  // a file with two names is written over in place whole
    std::function<void(Program&)> edit;
  } cases[] = {
      {"the changed ranges", false,
       [](Program& p) {
         WriteBytes(p, 10, Bytes(3, 0xEE));
         WriteBytes(p, 200000, Bytes(3, 0xEE));
       }},
      {"whole, shorter", true, [](Program& p) { DeleteBytes(p, 100000, 5000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetFileCacheGeometry({4096, 2});
    ProgramFixture f;
    f.Start(Numbered(256 * 1024), kInsertModeOn);
    if (c.secondName) fs::create_hard_link(f.filePath, f.host.Path("second.bin"));
    c.edit(f.program);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    f.host.Command(Command::Save);
    f.host.Command(Command::GotoEnd);
    f.host.Command(Command::Undo);
    EXPECT_TRUE(f.host.messages.empty()) << f.host.messages[0].text;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int fd = ::open(f.filePath.c_str(), O_WRONLY);
    ASSERT_EQ(::pwrite(fd, "x", 1, 70000), 1);
    ::close(fd);
    f.host.Command(Command::GotoStart);
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_EQ(f.host.messages[0].text, "File " + f.filePath + " has been changed on disk by another program.");
  }
  SetFileCacheGeometry(kFileCacheGeometry);
}

TEST(FileChangedOnDisk, TheWindowSaysSoAfterTheCommandThatFoundIt) {
  SetFileCacheGeometry({4096, 2});
  ProgramFixture f;
  f.Start(Numbered(256 * 1024));
  ASSERT_EQ(::truncate(f.filePath.c_str(), 100000), 0);
  // Ctrl+End reads the last page, past the new end.
  f.host.Command(Command::GotoEnd);
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0].text, "File " + f.filePath + " has been changed on disk by another program.");
  EXPECT_EQ(f.host.messages[0].caption, "Tabulon Load File");
  f.host.Command(Command::GotoStart);
  f.host.Command(Command::GotoEnd);
  EXPECT_EQ(f.host.messages.size(), 1u) << "once per change";
  SetFileCacheGeometry(kFileCacheGeometry);
}

}  // namespace
}  // namespace tabulon::testing
