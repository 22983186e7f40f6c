#include "document/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

namespace tabulon {
namespace {

namespace fs = std::filesystem;

WriteFaultHook faultHook = nullptr;

// The seam of the tests: a non-zero result is the error the step fails with.
int Injected(WriteStep step) {
  return faultHook ? faultHook(step) : 0;
}

// Pieces of at most this many bytes: a kill or a full disk between two of them is a real case.
constexpr std::size_t kPiece = 1 << 20;
constexpr char kTemporaryMark[] = ".tabulon-";
constexpr char kBackupHead[] = "Tabulon backup\n";

bool WriteFully(int fd, const char* data, std::size_t count, std::uint64_t at) {
  while (count > 0) {
    ssize_t put = ::pwrite(fd, data, count, static_cast<off_t>(at));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = ENOSPC;
      return false;
    }
    data += put;
    at += static_cast<std::uint64_t>(put);
    count -= static_cast<std::size_t>(put);
  }
  return true;
}

// Copies count bytes from one file to another, from and to the given offsets.
bool CopyBytes(int from, std::uint64_t fromAt, int to, std::uint64_t toAt, std::uint64_t count) {
  std::vector<char> buffer(kPiece);
  while (count > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer.size()));
    ssize_t got = ::pread(from, buffer.data(), want, static_cast<off_t>(fromAt));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = EIO;  // the file is shorter than it was a moment ago
      return false;
    }
    if (!WriteFully(to, buffer.data(), static_cast<std::size_t>(got), toAt)) return false;
    fromAt += static_cast<std::uint64_t>(got);
    toAt += static_cast<std::uint64_t>(got);
    count -= static_cast<std::uint64_t>(got);
  }
  return true;
}

void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // a folder that cannot be synced does not undo the write
  ::close(fd);
}

// Follows a chain of symbolic links to the file that is really meant, also when it does not exist.
std::string ResolveLinks(const std::string& path) {
  fs::path target = path;
  for (int depth = 0; depth < 40; ++depth) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(target, error))) break;
    fs::path link = fs::read_symlink(target, error);
    if (error) break;
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  return target.string();
}

std::string FolderOf(const std::string& path) {
  std::string folder = fs::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

std::string RandomSuffix() {
  static std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix(6, 'a');
  for (char& c : suffix) c = kLetters[generator() % (sizeof kLetters - 1)];
  return suffix;
}

// ".name.tabulon-" : the prefix of this program's temporaries of a file.
std::string TemporaryPrefix(const std::string& target) {
  return "." + fs::path(target).filename().string() + kTemporaryMark;
}

// Opens a leftover of this program (a temporary or a copy of old bytes) when nobody is using it any more:
// a plain file of ours, not a link, that no running write holds locked. -1 otherwise.
int OpenAbandoned(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
      ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Removes the named temporaries of earlier writes of this file that were killed before their rename.
void RemoveStaleTemporaries(const std::string& folder, const std::string& target) {
  const std::string prefix = TemporaryPrefix(target);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) stale.push_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : stale) {
    const std::string path = folder + "/" + name;
    int fd = OpenAbandoned(path, O_RDONLY);
    if (fd < 0) continue;
    struct stat opened {
    }, named{};
    // Only the very file that was found free is removed, not one put under its name meanwhile.
    if (::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
        opened.st_dev == named.st_dev)
      ::unlink(path.c_str());
    ::close(fd);
  }
}

std::string CacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && *cache == '/') return std::string(cache) + "/tabulon";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.cache/tabulon";
}

std::string Hex(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value != 0);
  return text;
}

// Where the copy of a file's old bytes is kept during a write in place: beside it, or in the cache.
std::vector<std::string> BackupPlaces(const std::string& folder, const struct stat& file) {
  const std::string name = "tabulon-backup-" + Hex(file.st_dev) + "-" + Hex(file.st_ino);
  return {folder + "/." + name, CacheFolder() + "/" + name};
}

std::string BackupHeader(const std::string& target, std::uint64_t size) {
  return kBackupHead + std::to_string(size) + "\n" + AbsolutePath(target) + "\n";
}

}  // namespace

void SetWriteFaultHook(WriteFaultHook hook) {
  faultHook = hook;
}

std::string SystemReason(int error) {
  return error == 0 ? std::string() : std::string(std::strerror(error));
}

SafeFile::~SafeFile() {
  Abandon();
}

bool SafeFile::Fail(WriteFailure::Stage stage, int error) {
  failure_ = {stage, error};
  Abandon();
  return false;
}

bool SafeFile::Open(const std::string& path, std::optional<std::uint64_t> finalSize, bool devicesToo) {
  target_ = ResolveLinks(path);
  folder_ = FolderOf(target_);
  finalSize_ = finalSize;

  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) return Fail(WriteFailure::Open, errno);
  if (exists && devicesToo && (S_ISCHR(existing.st_mode) || S_ISFIFO(existing.st_mode))) {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) return Fail(WriteFailure::Open, errno);
    mode_ = Mode::Device;
    return true;
  }
  // Only a plain file is written: a folder, pipe or device is not one (only for a folder does the system
  // have a reason to give).
  if (exists && !S_ISREG(existing.st_mode)) return Fail(WriteFailure::Open, S_ISDIR(existing.st_mode) ? EISDIR : 0);
  // A rename would replace a file that may not be written.
  if (exists && ::access(target_.c_str(), W_OK) != 0) return Fail(WriteFailure::Open, errno);
  oldSize_ = exists ? static_cast<std::uint64_t>(existing.st_size) : 0;

  unsigned mode;
  if (exists) {
    mode = existing.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  // A rename would give the other names of the file the old bytes: those are written in place.
  if (exists && existing.st_nlink > 1) return OpenInPlace(true);
  bool madeTemporary = false;
  if (OpenTemporary(mode, exists, existing.st_uid, existing.st_gid, madeTemporary)) return true;
  if (madeTemporary) return false;
  // No temporary can stand beside the file (a folder we may not write, a name too long for it).
  return OpenInPlace(exists);
}

bool SafeFile::OpenTemporary(unsigned mode, bool exists, unsigned uid, unsigned gid, bool& made) {
  // A name too long for a temporary's longer name beside it: the file is written in place.
  if (TemporaryPrefix(target_).size() + 6 > NAME_MAX) return false;
  RemoveStaleTemporaries(folder_, target_);
  int error = Injected(WriteStep::CreateTemporary);
  int fd = -1;
  if (error == 0) {
    fd = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    error = fd < 0 ? errno : 0;
  }
  Mode kind = Mode::Unnamed;
  if (fd < 0 && (error == EOPNOTSUPP || error == EISDIR || error == EINVAL)) {
    // The filesystem has no unnamed files: a named one, made exclusively, never through a link.
    kind = Mode::Named;
    error = Injected(WriteStep::CreateNamedTemporary);
    for (int attempt = 0; error == 0 && fd < 0 && attempt < 100; ++attempt) {
      named_ = folder_ + "/" + TemporaryPrefix(target_) + RandomSuffix();
      fd = ::open(named_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      error = fd < 0 ? errno : 0;
      if (error == EEXIST) error = 0;
    }
    if (fd < 0) named_.clear();
  }
  if (fd < 0) return false;
  made = true;
  fd_ = fd;
  mode_ = kind;
  // Held for the whole write: a later save removes only temporaries that nobody holds.
  ::flock(fd_, LOCK_EX);
  if (exists) {
    // Keep the owner when we may (we own the file, or run with the right to); a failure is harmless.
    [[maybe_unused]] int owned = ::fchown(fd_, uid, gid);
  }
  if (::fchmod(fd_, mode) != 0) return Fail(WriteFailure::Temporary, errno);
  if (finalSize_ && *finalSize_ > 0) {
    int reserved = Injected(WriteStep::Reserve);
    if (reserved == 0 && ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(*finalSize_)) != 0)
      reserved = errno;
    // Only a lack of room stops the write; a filesystem that cannot reserve is written all the same.
    if (reserved == ENOSPC || reserved == EFBIG || reserved == EDQUOT) return Fail(WriteFailure::Write, reserved);
  }
  return true;
}

bool SafeFile::OpenInPlace(bool exists) {
  failure_ = {};
  int error = Injected(WriteStep::OpenInPlace);
  if (error != 0) return Fail(WriteFailure::Open, error);
  // O_EXCL for a new file: what this write created is what an abandoned write removes.
  fd_ = ::open(target_.c_str(), exists ? O_RDWR | O_NOFOLLOW | O_CLOEXEC : O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) return Fail(WriteFailure::Open, errno);
  mode_ = Mode::InPlace;
  created_ = !exists;
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return Fail(WriteFailure::Open, errno);
  if (!S_ISREG(info.st_mode)) return Fail(WriteFailure::Open, S_ISDIR(info.st_mode) ? EISDIR : 0);
  oldSize_ = static_cast<std::uint64_t>(info.st_size);

  if (exists) {
    error = 0;
    for (const std::string& place : BackupPlaces(folder_, info)) {
      if (place.rfind(CacheFolder(), 0) == 0) {
        std::error_code ignored;
        fs::create_directories(CacheFolder(), ignored);
        ::chmod(CacheFolder().c_str(), 0700);
      }
      for (int attempt = 0; attempt < 2; ++attempt) {
        backupFd_ = ::open(place.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (backupFd_ >= 0 || errno != EEXIST) break;
        // A copy nobody holds is from a write that ended long ago: the file was loaded since.
        int stale = OpenAbandoned(place, O_RDONLY);
        if (stale < 0) {
          errno = EBUSY;  // another program is writing this file in place right now
          break;
        }
        ::unlink(place.c_str());
        ::close(stale);
      }
      if (backupFd_ >= 0) {
        backup_ = place;
        break;
      }
      error = errno;
    }
    if (backupFd_ < 0) return Fail(WriteFailure::Temporary, error);
    ::flock(backupFd_, LOCK_EX);
    const std::string header = BackupHeader(target_, oldSize_);
    error = Injected(WriteStep::Backup);
    if (error == 0 && !(WriteFully(backupFd_, header.data(), header.size(), 0) &&
                        CopyBytes(fd_, 0, backupFd_, header.size(), oldSize_) && ::fsync(backupFd_) == 0))
      error = errno;
    if (error != 0) return Fail(WriteFailure::Temporary, error);
    SyncFolder(FolderOf(backup_));
    backupComplete_ = true;
  }
  if (finalSize_ && *finalSize_ > 0) {
    int reserved = Injected(WriteStep::Reserve);
    if (reserved == 0 && ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(*finalSize_)) != 0)
      reserved = errno;
    if (reserved == ENOSPC || reserved == EFBIG || reserved == EDQUOT) return Fail(WriteFailure::Write, reserved);
  }
  return true;
}

bool SafeFile::Write(const void* data, std::size_t count) {
  if (mode_ == Mode::None) return false;
  const char* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const std::size_t piece = std::min(count, kPiece);
    int error = Injected(WriteStep::Write);
    if (error == 0 && mode_ == Mode::Device) {
      for (std::size_t done = 0; error == 0 && done < piece;) {
        ssize_t put = ::write(fd_, bytes + done, piece - done);
        if (put > 0)
          done += static_cast<std::size_t>(put);
        else if (put == 0)
          error = ENOSPC;
        else if (errno != EINTR)
          error = errno;
      }
    } else if (error == 0 && !WriteFully(fd_, bytes, piece, written_)) {
      error = errno;
    }
    if (error != 0) return Fail(WriteFailure::Write, error);
    bytes += piece;
    count -= piece;
    written_ += piece;
  }
  return true;
}

bool SafeFile::Commit() {
  if (mode_ == Mode::None) return false;
  if (mode_ == Mode::Device) {
    const int fd = fd_;
    fd_ = -1;
    mode_ = Mode::None;
    ::close(fd);
    return true;
  }
  int error = 0;
  if (mode_ == Mode::InPlace && ::ftruncate(fd_, static_cast<off_t>(written_)) != 0) error = errno;
  if (error == 0) error = Injected(WriteStep::Sync);
  if (error == 0 && ::fsync(fd_) != 0) error = errno;
  if (error != 0) return Fail(WriteFailure::Write, error);

  if (mode_ == Mode::InPlace) {
    error = Injected(WriteStep::DropBackup);
    if (error != 0) return Fail(WriteFailure::Write, error);
    // Without the copy the write is done: from here on the new bytes are the file.
    if (!backup_.empty()) {
      ::unlink(backup_.c_str());
      SyncFolder(FolderOf(backup_));
      backup_.clear();
    }
  } else {
    if (mode_ == Mode::Unnamed) {
      // The complete file gets a name only now, to be renamed over the target at once.
      const std::string self = "/proc/self/fd/" + std::to_string(fd_);
      error = Injected(WriteStep::Link);
      for (int attempt = 0; error == 0 && named_.empty() && attempt < 100; ++attempt) {
        std::string name = folder_ + "/" + TemporaryPrefix(target_) + RandomSuffix();
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
          named_ = name;
        else if (errno != EEXIST)
          error = errno;
      }
      if (error == 0 && named_.empty()) error = EEXIST;
      if (error != 0) return Fail(WriteFailure::Write, error);
      mode_ = Mode::Named;
    }
    error = Injected(WriteStep::Rename);
    if (error == 0 && ::rename(named_.c_str(), target_.c_str()) != 0) error = errno;
    if (error != 0) return Fail(WriteFailure::Write, error);
    named_.clear();
    Injected(WriteStep::Renamed);
    SyncFolder(folder_);
  }
  int fd = fd_;
  fd_ = -1;
  mode_ = Mode::None;
  if (backupFd_ >= 0) ::close(backupFd_);
  backupFd_ = -1;
  // Everything is on the disk already; a late close error does not undo that.
  ::close(fd);
  return true;
}

void SafeFile::Abandon() {
  if (mode_ == Mode::InPlace) {
    if (created_) {
      ::unlink(target_.c_str());
    } else if (backupFd_ >= 0 && !backupComplete_) {
      // The file was not touched before its copy was complete: the copy is only dropped.
      ::unlink(backup_.c_str());
    } else if (backupFd_ >= 0) {
      // The old bytes go back where they were; while that fails the copy stays for the next load.
      const std::uint64_t header = BackupHeader(target_, oldSize_).size();
      if (CopyBytes(backupFd_, header, fd_, 0, oldSize_) && ::ftruncate(fd_, static_cast<off_t>(oldSize_)) == 0 &&
          ::fsync(fd_) == 0) {
        ::unlink(backup_.c_str());
        SyncFolder(FolderOf(backup_));
      }
    }
  } else if (mode_ == Mode::Named && !named_.empty()) {
    ::unlink(named_.c_str());
  }
  if (fd_ >= 0) ::close(fd_);
  if (backupFd_ >= 0) ::close(backupFd_);
  fd_ = -1;
  backupFd_ = -1;
  backup_.clear();
  backupComplete_ = false;
  named_.clear();
  mode_ = Mode::None;
}

bool RecoverInterruptedSave(const std::string& path) {
  const std::string target = ResolveLinks(path);
  struct stat file {};
  if (::stat(target.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return false;
  for (const std::string& place : BackupPlaces(FolderOf(target), file)) {
    int backup = OpenAbandoned(place, O_RDONLY);
    if (backup < 0) continue;
    struct stat info {};
    char head[8192];
    ssize_t got = ::fstat(backup, &info) == 0 ? ::pread(backup, head, sizeof head, 0) : -1;
    std::string text(head, got > 0 ? static_cast<std::size_t>(got) : 0);
    bool restored = false;
    // The copy names its size and file: a copy of another file (a reused inode number) is not used.
    // A copy without its whole head or its whole bytes was killed while it was made, before the file
    // was touched: it is only dropped.
    const std::size_t sizeEnd =
        text.rfind(kBackupHead, 0) == 0 ? text.find('\n', sizeof kBackupHead - 1) : std::string::npos;
    const std::size_t pathEnd = sizeEnd == std::string::npos ? sizeEnd : text.find('\n', sizeEnd + 1);
    if (pathEnd == std::string::npos) {
      ::unlink(place.c_str());
    } else if (text.substr(sizeEnd + 1, pathEnd - sizeEnd - 1) == AbsolutePath(target)) {
      const std::uint64_t size = std::strtoull(text.c_str() + sizeof kBackupHead - 1, nullptr, 10);
      const std::uint64_t header = pathEnd + 1;
      if (static_cast<std::uint64_t>(info.st_size) == header + size) {
        int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        restored = fd >= 0 && CopyBytes(backup, header, fd, 0, size) &&
                   ::ftruncate(fd, static_cast<off_t>(size)) == 0 && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (restored) ::unlink(place.c_str());
      } else {
        ::unlink(place.c_str());
      }
    }
    ::close(backup);
    if (restored) return true;
  }
  return false;
}

}  // namespace tabulon
