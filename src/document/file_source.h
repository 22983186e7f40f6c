// SPDX-License-Identifier: GPL-3.0-or-later
// The opened file as a source of pieces: read on demand through one cache of its pages for the whole
// process. A page is mapped (at most 1024 pages of 1 MiB: 1 GiB of address space, of which only what is
// read is in memory, as the kernel's own cache of the file that it can take back), so a scan reads the
// kernel's copy without copying it again; where the file cannot be mapped, its pages are copied with
// pread, at most 64 MiB of them. Another program shortening a mapped file does not kill the reader:
// the pages it took away read as zeros. A fill or a check that finds the file changed (its size or
// time, or another file now at its path) says so once per change through the document's ByteStore;
// bytes past a file's new end read as zeros.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "document/pieces.h"

namespace tabulon {

class FileSource final : public ByteSource {
 public:
  // Reads the `size` bytes of the file open at fd, which it takes; `path` is where the file was
  // found, to tell when another file takes its place (only while `watched`).
  FileSource(int fd, std::string path, Offset size, std::shared_ptr<ByteStore> store);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::span<const std::uint8_t> Span(Offset at, Offset length) const override;

  int fd() const { return fd_; }
  Offset size() const { return size_; }
  // The file's device and inode.
  bool SameFile(dev_t device, ino_t inode) const { return device_ == device && inode_ == inode; }
  // The old bytes of these ranges kept, before they are written over in place: in memory, or beyond
  // 64 MiB in an unnamed temporary file beside the file or in the cache folder. False, with errno,
  // when they could not be kept (then nothing may be written over).
  bool Preserve(std::span<const ByteRange> ranges);
  // The file was just written by the program itself: what it is now is what it is expected to be.
  void AcceptCurrentState();
  // While a save of the program's own writes the file, the changes of its size and time are its own.
  void SetOwnWrite(bool writing);
  void SetWatched(bool watched);
  // Looks at the file now: a mapped page shows another program's write without a fill to notice it.
  void CheckForChange();

  struct State;

 private:
  int fd_;
  std::uint64_t id_;
  Offset size_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::unique_ptr<State> state_;

  // Whether the file differs from what it was at the last look (info: its fstat, null when unknown),
  // once per change; the cache's lock is held.
  bool NoteChange(const struct stat* info) const;
  // Hands the bytes of [at, at+count) to `take` span by span; false when it or a read stopped.
  bool CopyOut(Offset at, Offset count, const std::function<bool(std::span<const std::uint8_t>)>& take);
};

// The files the store's pieces read (the document's and its history's) that are still alive.
std::vector<std::shared_ptr<FileSource>> LiveFiles(ByteStore& store);
void AddFile(ByteStore& store, const std::shared_ptr<FileSource>& file);

// The cache's geometry, for the tests that need small pages: the page size, the number of pages kept,
// mapped or copied, and the most old bytes kept in memory before a write in place over them (beyond,
// in a temporary file). Every page is dropped.
struct FileCacheGeometry {
  std::size_t pageBytes;
  std::size_t pages;
  Offset keptInMemory = Offset{64} << 20;
};
inline constexpr FileCacheGeometry kFileCacheGeometry{std::size_t{1} << 20, 1024};
void SetFileCacheGeometry(FileCacheGeometry geometry);
// A plain file no longer than one page is read whole when it is opened, as a pipe is: it costs no more
// than its page would, and another program changing it afterwards changes nothing of the document.
// False when it could not be read or the memory not be had.
bool ReadWholeFile(int fd, Offset size, Piece& piece);
bool ReadsWhole(Offset size);
// The bytes the cache holds or maps now.
std::uint64_t CachedFileBytes();

}  // namespace tabulon
