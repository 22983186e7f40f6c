// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "document/document.h"
#include "document/file_source.h"
#include "document/history.h"
#include "document/pieces.h"
#include "document/safe_file.h"
#include "document/spans.h"
#include "state/program.h"
#include "text/format.h"

namespace tabulon {
namespace {

// A save in place of at most this many bytes gathers them in memory for one write.
constexpr Offset kOneWrite = Offset{64} << 20;
// The most old bytes of the changed ranges kept in memory for the history by a save of only those.
constexpr Offset kKeptInMemory = Offset{256} << 20;
// A pipe or device is read in slices of this size, the progress told between them.
constexpr std::size_t kReadWholeSlice = std::size_t{1} << 20;

class FileCloser {
 public:
  explicit FileCloser(int fd) : fd_(fd) {}
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;
  ~FileCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  void Release() { fd_ = -1; }

 private:
  int fd_;
};

FileIdentity IdentityOf(const struct stat& info) {
  return {true,
          static_cast<std::uint64_t>(info.st_dev),
          static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::uint64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec),
          static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

// What is at the document's path now, to tell a later save whether someone else changed it.
LoadResult OpenFailure(LoadResult& result, int error) {
  result.kind = LoadResult::OpenFailed;
  result.error = error;
  return result;
}

void RememberDocumentFile(Program& program, const std::string& path) {
  struct stat info {};
  program.documentFile = ::stat(path.c_str(), &info) == 0 ? IdentityOf(info) : FileIdentity{};
}

}  // namespace

LoadResult ReadDocumentFile(Program& program, const std::string& path, const ProgressHook& progress) {
  LoadResult result;
  // A write in place that was killed half way left the old bytes aside: they go back first, unless the
  // file was changed since.
  result.recovery = RecoverInterruptedSave(path);
  // Without blocking: opening a named pipe would otherwise wait for a writer forever.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return OpenFailure(result, errno);
  FileCloser closer(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return OpenFailure(result, errno);
  // A folder cannot be opened as a document, nor a block device or a socket; for a folder the system
  // has a reason to give, for the others none says why.
  if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode))
    return OpenFailure(result, S_ISDIR(info.st_mode) ? EISDIR : 0);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  closer.Release();
  const LoadResult read = ReadOpenFile(program, fd, path, progress);
  result.kind = read.kind;
  result.error = read.error;
  return result;
}

LoadResult ReadOpenFile(Program& program, int fd, const std::string& path, const ProgressHook& progress) {
  LoadResult result;
  FileCloser closer(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return OpenFailure(result, errno);
  const bool plain = S_ISREG(info.st_mode);
  auto store = std::make_shared<ByteStore>();
  PieceTree pieces;
  if (plain && info.st_size > 0 && ReadsWhole(static_cast<Offset>(info.st_size))) {
    Piece whole;
    if (!ReadWholeFile(fd, static_cast<Offset>(info.st_size), whole)) {
      result.kind = errno == ENOMEM ? LoadResult::NoMemory : LoadResult::ReadFailed;
      result.error = errno == ENOMEM ? 0 : errno;
      return result;
    }
    pieces = MakeTree({&whole, 1});
  } else if (plain && info.st_size > 0) {
    // Read on demand: nothing of the file is read until it is shown or scanned.
    auto source = std::make_shared<FileSource>(fd, path, static_cast<Offset>(info.st_size), store);
    closer.Release();
    // Without a path (standard input) there is no other file that could take its place.
    if (path.empty()) source->SetWatched(false);
    AddFile(*store, source);
    const Piece whole{source, 0, static_cast<Offset>(info.st_size), false};
    pieces = MakeTree({&whole, 1});
  } else {
    // A pipe, a device or a file that tells no size (as those of /proc) is read to its end, whole.
    std::vector<Piece> read;
    Offset total = 0;
    for (;;) {
      Piece piece;
      std::uint8_t* out = nullptr;
      if (!AddedSpace(*store, kReadWholeSlice, piece, out)) {
        result.kind = LoadResult::NoMemory;
        return result;
      }
      std::size_t got = 0;
      bool ended = false;
      while (got < kReadWholeSlice) {
        const ssize_t n = ::read(fd, out + got, kReadWholeSlice - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          result.kind = LoadResult::ReadFailed;
          result.error = errno;
          return result;
        }
        if (n == 0) {
          ended = true;
          break;
        }
        got += static_cast<std::size_t>(n);
      }
      // The slice's unused tail goes back to the chunk for the next one.
      store->chunk->used -= kReadWholeSlice - got;
      piece.length = got;
      read.push_back(piece);
      total += got;
      if (ended) break;
      if (progress && !progress(total)) {
        result.kind = LoadResult::Cancelled;
        return result;
      }
    }
    pieces = MakeTree(read);
  }

  Document& d = program.document;
  d.store = std::move(store);
  SetPieces(d, std::move(pieces));
  ++d.revision;
  UpdateLineCount(program);
  d.modified = false;
  d.overwritten.emplace();
  program.documentFile = IdentityOf(info);
  result.kind = LoadResult::Loaded;
  return result;
}

bool DocumentChangedOnDisk(Document& document) {
  if (!document.store) return false;
  for (const std::shared_ptr<FileSource>& file : LiveFiles(*document.store)) file->CheckForChange();
  return document.store->changedOnDisk.exchange(false);
}

namespace {

// Streams count bytes of the document from `at` through the write. A write in place takes bytes that
// come at once without gathering them first, so up to kOneWrite of them are read into memory for it.
bool WriteBytesOf(const Document& document, Offset at, Offset count, SafeFile& file) {
  if (file.inPlace() && count <= kOneWrite) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    return ReadBytes(document, at, bytes) == count && file.Write(bytes.data(), bytes.size());
  }
  return ForEachSpan(document, at, count,
                     [&](std::span<const std::uint8_t> span) { return file.Write(span.data(), span.size()); });
}

SaveResult ResultOf(const SafeFile& file, bool written) {
  SaveResult result;
  result.written = written;
  result.failure = file.failure();
  result.recovery = file.recovery();
  return result;
}

// After a save of the whole document to its own path: the document reads the written file.
void ReadWrittenFile(Program& program, SafeFile& file, const std::string& path) {
  const int fd = file.TakeDescriptor();
  if (fd < 0) return;
  ReadFromSavedFile(program.document, fd, path);
  ::close(fd);
}

// Only the ranges written over since the load or the last save go in place, when the document's bytes
// are its file's but for them and that file is still what stands at path. Nothing when that cannot be
// (the caller then streams the whole document); `recovery` is what it did about a killed save's copy.
std::optional<SaveResult> WriteChangedRanges(Program& program, const std::string& path, const SaveProgress& progress,
                                             Recovery& recovery) {
  Document& d = program.document;
  if (!program.documentFile.known) return std::nullopt;
  const std::optional<std::vector<ByteRange>> ranges = OverwrittenRanges(d);
  if (!ranges || d.size != program.documentFile.size) return std::nullopt;
  // The old bytes of the ranges that the history still reads are kept aside: beyond a bound a file that a
  // new one may replace is written whole instead, the old one staying on the disk for the history.
  Offset total = 0;
  for (const ByteRange& range : *ranges) total += range.count;
  struct stat info {};
  if (total > kKeptInMemory && ::stat(path.c_str(), &info) == 0 && info.st_nlink == 1) return std::nullopt;
  OwnWriteOfFile own(d, path);
  SafeFile file;
  file.SetProgress(progress);
  file.KeepDescriptor();
  const auto read = [&d](std::uint64_t at, std::span<std::uint8_t> out) { return ReadBytes(d, at, out) == out.size(); };
  const bool written =
      file.WriteRanges(path, program.documentFile, *ranges, read, [&] { return KeepOldFileBytes(d, *ranges); });
  if (written) own.Written();
  recovery = file.recovery();
  if (!written && file.stale()) return std::nullopt;
  SaveResult result = ResultOf(file, written);
  result.inPlace = true;
  if (written) ReadWrittenFile(program, file, path);
  return result;
}

// Writes count bytes of the document from `at` over the file at path. `ours`: the whole document to its
// own path, which the document reads from then on.
SaveResult WriteRange(Program& program, const std::string& path, Offset at, Offset count, const SaveProgress& progress,
                      bool ours) {
  Document& d = program.document;
  SafeFile file;
  file.SetProgress(progress);
  // Written over in place whole, a file that the document or its history reads loses the old bytes
  // they read: those go into memory first.
  file.SetBeforeOverwrite([&](int target, std::uint64_t oldSize, int) {
    struct stat own {
    }, over{};
    if (::stat(d.path.c_str(), &own) != 0 || ::fstat(target, &over) != 0 || own.st_dev != over.st_dev ||
        own.st_ino != over.st_ino)
      return true;
    const ByteRange old{0, oldSize};
    return KeepOldFileBytes(d, {&old, 1});
  });
  if (ours) file.KeepDescriptor();
  OwnWriteOfFile own(d, path);
  const bool written = file.Open(path, count) && WriteBytesOf(d, at, count, file) && file.Commit();
  if (written) own.Written();
  // A failed write in place puts the old bytes back: the document still reads its file as it was.
  if (ours && written) ReadWrittenFile(program, file, path);
  return ResultOf(file, written);
}

}  // namespace

SaveResult WriteDocument(Program& program, const std::string& path, const SaveProgress& progress) {
  // Only the document's own file is read from then on: a copy written elsewhere stays apart.
  const bool ours = path == program.document.path;
  Recovery recovery;
  if (ours)
    if (std::optional<SaveResult> inPlace = WriteChangedRanges(program, path, progress, recovery)) return *inPlace;
  SaveResult result = WriteRange(program, path, 0, program.document.size, progress, ours);
  if (result.recovery.kind == Recovery::None) result.recovery = recovery;
  return result;
}

bool DocumentFileChanged(const Program& program) {
  struct stat now {};
  // A path that no longer exists is simply written; something that is not a plain file cannot be
  // written over at all, which the write says.
  return program.documentFile.known && ::stat(program.document.path.c_str(), &now) == 0 && S_ISREG(now.st_mode) &&
         !(IdentityOf(now) == program.documentFile);
}

void DocumentSaved(Program& program) {
  RememberDocumentFile(program, program.document.path);
  // Whoever asked for the save (F2, or the question before New, Open or the end), the document now
  // holds what its file holds, and the history knows where that was.
  program.document.modified = false;
  MarkSaved(program);
}

FileIdentity IdentityOfDescriptor(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 ? IdentityOf(info) : FileIdentity{};
}

void ForgetDocumentFile(Program& program) {
  program.documentFile = FileIdentity{};
}

void DocumentFileWritten(Program& program, bool written) {
  RememberDocumentFile(program, program.document.path);
  // A failed write leaves the document's bytes apart from whatever stands at its new path.
  if (!written) program.document.overwritten.reset();
}

SaveResult WriteSelection(Program& program, const std::string& path, const SaveProgress& progress) {
  const Document& d = program.document;
  // After deletions the marks may reach past the end: only bytes of the document are written.
  const Offset start = program.selection.start;
  const Offset end = std::min<Offset>(static_cast<Offset>(program.selection.end) + 1, d.size);
  return WriteRange(program, path, start, end > start ? end - start : 0, progress, false);
}

}  // namespace tabulon
