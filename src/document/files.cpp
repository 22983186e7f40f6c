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

bool SaveBytes(Program& program, const std::string& path, const std::uint8_t* data, std::uint64_t count,
               const std::string& caption) {
  SafeFile file;
  const bool written = file.Open(path, count) && file.Write(data, static_cast<std::size_t>(count)) && file.Commit();
  // The file's new bytes replace what a killed save had put back; only a copy kept elsewhere is told of.
  if (file.recovery().kind != Recovery::Restored) TellRecovery(program, path, file.recovery(), caption);
  if (written) return true;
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
  program.view.lineCount = static_cast<Line>(LineCount(d.size, program.layout()));
  d.modified = false;
  program.documentFile = IdentityOf(info);
  return true;
}

bool WriteDocument(Program& program, const std::string& path, const std::string& caption) {
  const Document& d = program.document;
  return SaveBytes(program, path, d.bytes(), d.size, caption);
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
  const std::uint8_t* data = count > 0 ? d.bytes() + start : d.bytes();
  return SaveBytes(program, path, data, count, "Tabulon Save Selection");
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
