// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "document/document.h"
#include "document/history.h"
#include "document/safe_file.h"
#include "document/spans.h"
#include "state/program.h"
#include "text/format.h"

namespace tabulon {
namespace {

constexpr const char* kLoadCaption = "Tabulon Load File";
// The largest file whose size and reserve still fit the document's 32-bit fields.
constexpr std::uint64_t kLargestFile = UINT32_MAX - kBlockUnit;

// A file that cannot be opened, read or written: the plain beep and a free-standing error box, the
// system's reason (when there is one) on a second line.
void FileError(Program& program, const char* format, const std::string& path, const std::string& caption, int error) {
  std::string text = text::Format(format, {path});
  if (error != 0) text += "\n" + SystemReason(error);
  program.host.Beep(BeepKind::Plain);
  program.host.MessageBox(text, caption, {MessageIcon::Error, MessageButtons::Ok, false});
}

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

 private:
  int fd_;
};

// False on failure, errno then holding the reason (0 for a file that ended early).
bool ReadAll(int fd, std::uint8_t* out, std::uint64_t count) {
  while (count > 0) {
    // One call per at most 1 GiB: the kernel caps a single read below 2 GiB anyway.
    std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, 1u << 30));
    ssize_t got = ::read(fd, out, piece);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) errno = 0;
    if (got <= 0) return false;
    out += got;
    count -= static_cast<std::uint64_t>(got);
  }
  return true;
}

// What became of the old bytes a killed save of the file at path left aside, when there is something to say.
void TellRecovery(Program& program, const std::string& path, const Recovery& recovery, const std::string& caption) {
  std::string text;
  if (recovery.kind == Recovery::Restored)
    text = text::Format("File %s was being saved when the program stopped.\nIts previous contents have been put back.",
                        {path});
  else if (recovery.kind == Recovery::Kept)
    text = text::Format(
        "File %s was being saved when the program stopped and has been changed since.\nIts previous "
        "contents are kept in %s.",
        {path, recovery.where});
  else if (recovery.kind == Recovery::Left)
    text = text::Format(
        "File %s was being saved when the program stopped.\nIts previous contents could not be put "
        "back; they stay in %s.",
        {path, recovery.where});
  if (!text.empty()) program.host.MessageBox(text, caption, {MessageIcon::Warning, MessageButtons::Ok, false});
}

FileIdentity IdentityOf(const struct stat& info) {
  return {true,
          static_cast<std::uint64_t>(info.st_dev),
          static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::uint64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec),
          static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

// What is at the document's path now, to tell a later save whether someone else changed it.
void RememberDocumentFile(Program& program, const std::string& path) {
  struct stat info {};
  program.documentFile = ::stat(path.c_str(), &info) == 0 ? IdentityOf(info) : FileIdentity{};
}

}  // namespace

bool LoadDocument(Program& program, const std::string& path) {
  // Without blocking: opening a named pipe would otherwise wait for a writer forever.
  // A write in place that was killed half way left the old bytes aside: they go back first, unless the
  // file was changed since.
  TellRecovery(program, path, RecoverInterruptedSave(path), kLoadCaption);
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    FileError(program, "Unable to open %s!", path, kLoadCaption, errno);
    return false;
  }
  FileCloser closer(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    FileError(program, "Unable to open %s!", path, kLoadCaption, errno);
    return false;
  }
  // Only a plain file can be opened as a document: a folder, pipe or device is not one. For a folder
  // the system has a reason to give; for the others none says why.
  if (!S_ISREG(info.st_mode)) {
    FileError(program, "Unable to open %s!", path, kLoadCaption, S_ISDIR(info.st_mode) ? EISDIR : 0);
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  auto n = static_cast<std::uint64_t>(info.st_size);
  if (n > kLargestFile) {
    FileError(program, "File %s is too large to edit (4 GiB or more)!", path, kLoadCaption, 0);
    return false;
  }
  const std::uint64_t capacity = CapacityFor(n);

  // Always a fresh block: a read that fails half way must leave the current document untouched.
  ByteBlock block = ByteBlock::Allocate(static_cast<std::size_t>(capacity), false);
  if (!block.valid()) {
    program.host.Beep(BeepKind::Warning);
    program.host.MessageBox(text::Format("Not enough memory to open %s!", {path}), "Tabulon Open File",
                            {MessageIcon::Warning, MessageButtons::Ok, true});
    return false;
  }
  if (!ReadAll(fd, block.data(), n)) {
    FileError(program, "Unable to read %s!", path, kLoadCaption, errno);
    return false;
  }
  closer.Close();

  Document& d = program.document;
  d.block = std::move(block);
  d.size = static_cast<std::uint32_t>(n);
  d.capacity = static_cast<std::uint32_t>(capacity);
  ++d.revision;
  program.view.lineCount = static_cast<std::int32_t>(LineCount(d.size, program.layout()));
  d.modified = false;
  d.overwritten.emplace();
  program.documentFile = IdentityOf(info);
  return true;
}

namespace {

// Streams count bytes of the document from `at` through the write, told in spans of at most a MiB.
bool StreamBytes(const Document& document, Offset at, Offset count, SafeFile& file) {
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

// Only the ranges written over since the load or the last save go in place, when the document's bytes
// are its file's but for them and that file is still what stands at path. Nothing when that cannot be
// (the caller then streams the whole document); `recovery` is what it did about a killed save's copy.
std::optional<SaveResult> WriteChangedRanges(Program& program, const std::string& path, const SaveProgress& progress,
                                             Recovery& recovery) {
  Document& d = program.document;
  if (!program.documentReadsItsFile || !program.documentFile.known) return std::nullopt;
  const std::optional<std::vector<ByteRange>> ranges = OverwrittenRanges(d);
  if (!ranges || d.size != program.documentFile.size) return std::nullopt;
  SafeFile file;
  file.SetProgress(progress);
  file.KeepDescriptor();
  const auto read = [&d](std::uint64_t at, std::span<std::uint8_t> out) { return ReadBytes(d, at, out) == out.size(); };
  // Whatever still reads the file's old bytes there gets them in memory before they are written over.
  const bool written =
      file.WriteRanges(path, program.documentFile, *ranges, read, [&] { KeepOldFileBytes(d, *ranges); });
  recovery = file.recovery();
  if (!written && file.stale()) return std::nullopt;
  SaveResult result = ResultOf(file, written);
  result.inPlace = true;
  if (written) {
    const int fd = file.TakeDescriptor();
    ReadFromSavedFile(d, fd);
    ::close(fd);
  }
  return result;
}

SaveResult WriteRange(Program& program, const std::string& path, Offset at, Offset count, const SaveProgress& progress,
                      bool wholeDocument) {
  Document& d = program.document;
  SafeFile file;
  file.SetProgress(progress);
  bool readsNewBytes = false;
  if (wholeDocument) {
    file.KeepDescriptor();
    // Written over in place, the document's own file loses the old bytes that the document or its
    // history still read: the document reads the new bytes gathered aside from now on, and the history
    // gets in memory the old bytes it needs.
    file.SetBeforeOverwrite([&](int target, std::uint64_t oldSize, int newBytes) {
      const FileIdentity over = IdentityOfDescriptor(target);
      if (over.device != program.documentFile.device || over.inode != program.documentFile.inode) return;
      if (newBytes >= 0) {
        ReadFromSavedFile(d, newBytes);
        readsNewBytes = true;
      }
      const ByteRange old{0, oldSize};
      KeepOldFileBytes(d, {&old, 1});
    });
  }
  const bool written = file.Open(path, count) && StreamBytes(d, at, count, file) && file.Commit();
  if (wholeDocument && written) {
    const int fd = file.TakeDescriptor();
    ReadFromSavedFile(d, fd);
    ::close(fd);
  }
  // A failure after the document moved to the gathered bytes leaves it reading no file of its path.
  if (wholeDocument) program.documentReadsItsFile = written || (!readsNewBytes && program.documentReadsItsFile);
  return ResultOf(file, written);
}

}  // namespace

SaveResult WriteDocument(Program& program, const std::string& path, const SaveProgress& progress) {
  Recovery recovery;
  if (std::optional<SaveResult> inPlace = WriteChangedRanges(program, path, progress, recovery)) return *inPlace;
  SaveResult result = WriteRange(program, path, 0, program.document.size, progress, true);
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
  if (!written) program.documentReadsItsFile = false;
}

SaveResult WriteSelection(Program& program, const std::string& path, const SaveProgress& progress) {
  const Document& d = program.document;
  // After deletions the marks may reach past the end: only bytes of the document are written.
  const Offset start = program.selection.start;
  const Offset end = std::min<Offset>(static_cast<Offset>(program.selection.end) + 1, d.size);
  return WriteRange(program, path, start, end > start ? end - start : 0, progress, false);
}

}  // namespace tabulon
