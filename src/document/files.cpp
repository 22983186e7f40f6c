#include "document/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "shell/program.h"
#include "text/format.h"

namespace tabulon {
namespace {

constexpr const char* kLoadCaption = "Tabulon Load File";
constexpr std::uint64_t kBlockUnit = 1024;
// The largest file whose size and reserve still fit the document's 32-bit fields.
constexpr std::uint64_t kLargestFile = UINT32_MAX - kBlockUnit;

// A file that cannot be opened, read or written: the plain beep and a free-standing error box.
void FileError(Program& program, const char* format, const std::string& path, const std::string& caption) {
  program.host.Beep(BeepKind::Plain);
  program.host.MessageBox(text::Format(format, {path}), caption, {MessageIcon::Error, MessageButtons::Ok, false});
}

class FileCloser {
 public:
  explicit FileCloser(int fd) : fd_(fd) {}
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;
  ~FileCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Closes now; false when the close reports an error (a write that failed late).
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool ReadAll(int fd, std::uint8_t* out, std::uint64_t count) {
  while (count > 0) {
    // One call per at most 1 GiB: the kernel caps a single read below 2 GiB anyway.
    std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, 1u << 30));
    ssize_t got = ::read(fd, out, piece);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    count -= static_cast<std::uint64_t>(got);
  }
  return true;
}

bool WriteAll(int fd, const std::uint8_t* data, std::uint64_t count) {
  while (count > 0) {
    std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, 1u << 30));
    ssize_t put = ::write(fd, data, piece);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    count -= static_cast<std::uint64_t>(put);
  }
  return true;
}

// The file a save really replaces: a symbolic link is followed to its final target, so the link stays
// a link.
std::filesystem::path SaveTarget(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path target = path;
  for (int depth = 0; depth < 40; ++depth) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(target, error))) break;
    fs::path link = fs::read_symlink(target, error);
    if (error) break;
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  return target;
}

// Cuts the file to nothing (or creates it) and writes the bytes into it, the file keeping its identity.
bool WriteInPlace(Program& program, const std::string& path, const std::filesystem::path& target,
                  const std::uint8_t* data, std::uint64_t count, const std::string& caption) {
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    FileError(program, "Unable to open %s!", path, caption);
    return false;
  }
  FileCloser closer(fd);
  bool written = WriteAll(fd, data, count) && ::fsync(fd) == 0;
  written = closer.Close() && written;
  if (!written) {
    FileError(program, "Unable to write %s!", path, caption);
    return false;
  }
  return true;
}

// Writes the bytes to a temporary file beside the target, flushes it to the disk and renames it over
// the target, so the old file stays whole until the new one is complete. A file with further hard
// links, or one beside which no temporary file can be made (a folder we may not write, a name too long
// for the temporary's), is written over in place instead.
bool SaveBytes(Program& program, const std::string& path, const std::uint8_t* data, std::uint64_t count,
               const std::string& caption) {
  namespace fs = std::filesystem;
  fs::path target = SaveTarget(path);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";

  struct stat existing {};
  bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && (!S_ISREG(existing.st_mode) || ::access(target.c_str(), W_OK) != 0)) {
    FileError(program, "Unable to open %s!", path, caption);
    return false;
  }
  // A rename would give the other names of the file the old bytes.
  if (exists && existing.st_nlink > 1) return WriteInPlace(program, path, target, data, count, caption);

  std::string hidden(1, '.');
  hidden.append(target.filename().string()).append(".tabulon-XXXXXX");
  std::string temporaryName = (folder / hidden).string();
  std::vector<char> pattern(temporaryName.begin(), temporaryName.end());
  pattern.push_back('\0');
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return WriteInPlace(program, path, target, data, count, caption);
  std::string temporary = pattern.data();
  FileCloser closer(fd);

  mode_t mode;
  if (exists) {
    mode = existing.st_mode & 07777;
    // Keep the owner when we may (we own the file, or run with the right to); a failure is harmless.
    [[maybe_unused]] int owned = ::fchown(fd, existing.st_uid, existing.st_gid);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, data, count) && ::fsync(fd) == 0;
  written = closer.Close() && written;
  if (written) written = ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!written) {
    ::unlink(temporary.c_str());
    FileError(program, "Unable to write %s!", path, caption);
    return false;
  }
  // Make the rename itself durable; a folder that cannot be synced does not undo the save.
  int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return true;
}

std::string NameOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool LoadDocument(Program& program, const std::string& path) {
  // Without blocking: opening a named pipe would otherwise wait for a writer forever.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    FileError(program, "Unable to open %s!", path, kLoadCaption);
    return false;
  }
  FileCloser closer(fd);
  struct stat info {};
  // Only a plain file can be opened as a document: a folder, pipe or device is not one.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    FileError(program, "Unable to open %s!", path, kLoadCaption);
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  auto n = static_cast<std::uint64_t>(info.st_size);
  if (n > kLargestFile) {
    FileError(program, "File %s is too large to edit (4 GiB or more)!", path, kLoadCaption);
    return false;
  }
  std::uint64_t capacity = (n / kBlockUnit + 1) * kBlockUnit;

  // Always a fresh block: a read that fails half way must leave the current document untouched.
  ByteBlock block = ByteBlock::Allocate(static_cast<std::size_t>(capacity), false);
  if (!block.valid()) {
    program.host.Beep(BeepKind::Warning);
    program.host.MessageBox(text::Format("Not enough memory to open %s!", {path}), "Tabulon Open File",
                            {MessageIcon::Warning, MessageButtons::Ok, true});
    return false;
  }
  if (!ReadAll(fd, block.data(), n)) {
    FileError(program, "Unable to read %s!", path, kLoadCaption);
    return false;
  }
  closer.Close();

  Document& d = program.document;
  d.block = std::move(block);
  d.size = static_cast<std::uint32_t>(n);
  d.capacity = static_cast<std::uint32_t>(capacity);
  program.view.lineCount = static_cast<std::int32_t>(LineCount(d.size, program.layout()));
  d.modified = false;
  return true;
}

bool WriteDocument(Program& program, const std::string& path, const std::string& caption) {
  const Document& d = program.document;
  return SaveBytes(program, path, d.bytes(), d.size, caption);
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
  if (answer == kAnswerYes) {
    // Copy: the write must not depend on the document's path staying where it is.
    std::string path = program.document.path;
    WriteDocument(program, path);
  }
  return answer;
}

}  // namespace tabulon
