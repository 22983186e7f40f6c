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

// A save of at most this many bytes gathers them for one write.
constexpr Offset kOneWrite = Offset{64} << 20;
// A pipe or device is read in slices of this size, the progress told between them.
constexpr std::size_t kReadWholeSlice = std::size_t{1} << 20;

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
  void Release() { fd_ = -1; }

 private:
  int fd_;
};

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

// Writes the document's bytes [at, at+count) over the file at path through the spans of the read point.
// When the document (or its history) reads the file it writes and the write goes in place, the old
// bytes are kept in memory first. After a write of the whole document, the document reads the new file.
bool SaveBytes(Program& program, const std::string& path, Offset at, Offset count, const std::string& caption,
               bool ours) {
  Document& d = program.document;
  // A write of the document's own file that fails may leave it anyhow: nothing is known to match it.
  if (ours) d.overwritten.reset();
  SafeFile file;
  bool written = file.Open(path, count);
  if (written && file.inPlace()) {
    struct stat info {};
    if (::stat(file.target().c_str(), &info) == 0 && d.store) {
      const ByteRange all{0, static_cast<Offset>(info.st_size)};
      for (const std::shared_ptr<FileSource>& source : LiveFiles(*d.store))
        if (source->SameFile(info.st_dev, info.st_ino)) source->Preserve({&all, 1});
    }
  }
  // Bytes that stand in one span, or fit in memory, go in one write, which a write in place takes without
  // gathering them first; only longer ones are streamed.
  const std::span<const std::uint8_t> whole = SpanAt(d, at, count);
  if (whole.size() == count) {
    written = written && file.Write(whole.data(), whole.size());
  } else if (count <= kOneWrite) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    ReadBytes(d, at, bytes);
    written = written && file.Write(bytes.data(), bytes.size());
  } else
    written = written && ForEachSpan(d, at, count, [&](std::span<const std::uint8_t> span) {
                return file.Write(span.data(), span.size());
              });
  written = written && file.Commit();
  // The file's new bytes replace what a killed save had put back; only a copy kept elsewhere is told of.
  if (file.recovery().kind != Recovery::Restored) TellRecovery(program, path, file.recovery(), caption);
  if (written) {
    if (ours) {
      const int fd = ::open(file.target().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      struct stat info {};
      if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<Offset>(info.st_size) == d.size)
        ReadFromSavedFile(d, fd, path);
      if (fd >= 0) ::close(fd);
    }
    return true;
  }
  const WriteFailure& failure = file.failure();
  FileError(program, failure.stage == WriteFailure::Open ? "Unable to open %s!" : "Unable to write %s!", path, caption,
            failure.error);
  return false;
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

std::string NameOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

LoadResult ReadDocumentFile(Program& program, const std::string& path, const ProgressHook& progress) {
  LoadResult result;
  // A write in place that was killed half way left the old bytes aside: they go back first, unless the
  // file was changed since.
  result.recovery = RecoverInterruptedSave(path);
  // Without blocking: opening a named pipe would otherwise wait for a writer forever.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result.kind = LoadResult::OpenFailed;
    result.error = errno;
    return result;
  }
  FileCloser closer(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result.kind = LoadResult::OpenFailed;
    result.error = errno;
    return result;
  }
  // A folder cannot be opened as a document, nor a block device or a socket; for a folder the system
  // has a reason to give, for the others none says why.
  const bool plain = S_ISREG(info.st_mode);
  if (!plain && !S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode)) {
    result.kind = LoadResult::OpenFailed;
    result.error = S_ISDIR(info.st_mode) ? EISDIR : 0;
    return result;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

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
  return document.store && document.store->changedOnDisk.exchange(false);
}

bool WriteDocument(Program& program, const std::string& path, const std::string& caption) {
  // Only the document's own file is read from then on: a copy written elsewhere stays apart.
  return SaveBytes(program, path, 0, program.document.size, caption, path == program.document.path);
}

SaveOutcome SaveDocument(Program& program) {
  const std::string path = program.document.path;
  struct stat now {};
  // A path that no longer exists is simply written.
  // Something that is not a plain file cannot be written over at all: the write says so.
  if (program.documentFile.known && ::stat(path.c_str(), &now) == 0 && S_ISREG(now.st_mode) &&
      !(IdentityOf(now) == program.documentFile)) {
    int answer = program.host.MessageBox(
        text::Format("File %s has been changed on disk by another program.\nOverwrite it?", {path}),
        "Tabulon Save File", {MessageIcon::Question, MessageButtons::YesNo, true});
    if (answer != kAnswerYes) return SaveOutcome::Declined;
  }
  if (!WriteDocument(program, path)) return SaveOutcome::Failed;
  RememberDocumentFile(program, path);
  // Whoever asked for the save (F2, or the question before New, Open or the end), the document now
  // holds what its file holds, and the history knows where that was.
  program.document.modified = false;
  MarkSaved(program);
  return SaveOutcome::Written;
}

FileIdentity IdentityOfDescriptor(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 ? IdentityOf(info) : FileIdentity{};
}

void ForgetDocumentFile(Program& program) {
  program.documentFile = FileIdentity{};
}

void DocumentFileWritten(Program& program) {
  RememberDocumentFile(program, program.document.path);
}

bool WriteSelection(Program& program, const std::string& path) {
  const Document& d = program.document;
  // After deletions the marks may reach past the end: only bytes of the document are written.
  std::uint64_t start = program.selection.start;
  std::uint64_t end = std::min<std::uint64_t>(static_cast<std::uint64_t>(program.selection.end) + 1, d.size);
  std::uint64_t count = end > start ? end - start : 0;
  return SaveBytes(program, path, start, count, "Tabulon Save Selection", false);
}

bool ChooseOpenFile(Program& program, std::string& path, std::string& name) {
  path.clear();
  name.clear();
  std::optional<FileChoice> choice = program.host.ChooseOpenFile("Tabulon Open File");
  if (!choice) return false;
  path = choice->path;
  name = choice->name.empty() ? NameOf(choice->path) : choice->name;
  return true;
}

bool ChooseSaveFile(Program& program, std::string& path, std::string& name) {
  SaveDialogRequest request;
  request.title = "Tabulon Save File";
  request.initialName = path;
  request.askBeforeReplacing = true;
  std::optional<FileChoice> choice = program.host.ChooseSaveFile(request);
  if (!choice) return false;
  path = choice->path;
  name = choice->name.empty() ? NameOf(choice->path) : choice->name;
  return true;
}

int SavePrompt(Program& program, const std::string& caption, bool shutdown) {
  if (!program.document.modified) return kAnswerYes;
  MessageBoxStyle style{MessageIcon::Question, shutdown ? MessageButtons::YesNo : MessageButtons::YesNoCancel, true};
  int answer = program.host.MessageBox(
      text::Format("File %s has been modified!\nDo you wish to save?", {program.document.path}), caption, style);
  // No to the question about a file changed on disk keeps the edits open, as Cancel does; at the end of
  // the session, which cannot be cancelled, it only skips the write.
  if (answer == kAnswerYes && SaveDocument(program) == SaveOutcome::Declined && !shutdown) return kAnswerCancel;
  return answer;
}

}  // namespace tabulon
