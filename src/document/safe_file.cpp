// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <zlib.h>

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

// Pieces of at most this many bytes per write call: a kill or a full disk between two of them is a real
// case.
constexpr std::size_t kPiece = 1 << 20;
// In place, the old bytes of this many new bytes are copied aside (and flushed) before they are written.
constexpr std::size_t kBatch = 16 << 20;
// The unit of the copy's checks. A killed write stops between two pages of the file, never inside one,
// so each such piece holds either its old bytes or its new ones.
constexpr std::uint64_t kCheckedPiece = 4096;
constexpr char kTemporaryMark[] = ".tabulon-";
// What tells this program's temporaries from a file the user named alike.
constexpr char kMarkAttribute[] = "user.tabulon.temporary";
constexpr char kBackupHead[] = "Tabulon backup 2\n";
// The copies of earlier versions: the whole old file after a head of two lines (its size and path).
constexpr char kWholeBackupHead[] = "Tabulon backup\n";
// A piece's record in the copy: offset (8 bytes), its length, the lengths of its old and new bytes, the
// checksums of both, and the checksum of the record and its old bytes (4 bytes each); the old bytes follow.
constexpr std::size_t kRecordSize = 32;
// The offset of the record that ends the list: the copy is complete.
constexpr std::uint64_t kEndMark = UINT64_MAX;
// The old contents of a file changed since its write was killed are kept beside it under this name.
constexpr char kKeptSuffix[] = ".tabulon-previous";

std::uint32_t Checksum(const void* data, std::size_t count, std::uint32_t sum = 0) {
  return static_cast<std::uint32_t>(::crc32(sum, static_cast<const Bytef*>(data), static_cast<uInt>(count)));
}

void Put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::uint64_t Get(const char* in, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
  return value;
}

bool ReadFully(int fd, char* data, std::size_t count, std::uint64_t at) {
  while (count > 0) {
    ssize_t got = ::pread(fd, data, count, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = EIO;  // shorter than it was a moment ago
      return false;
    }
    data += got;
    at += static_cast<std::uint64_t>(got);
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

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

// Copies count bytes from one file to another, from and to the given offsets, through the buffer.
bool CopyBytes(int from, std::uint64_t fromAt, int to, std::uint64_t toAt, std::uint64_t count,
               std::vector<char>& buffer) {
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

bool CopyBytes(int from, std::uint64_t fromAt, int to, std::uint64_t toAt, std::uint64_t count) {
  std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(count, kPiece)) + 1);
  return CopyBytes(from, fromAt, to, toAt, count, buffer);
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
bool HasMark(int fd) {
  return ::fgetxattr(fd, kMarkAttribute, nullptr, 0) >= 0;
}

// Removes the named temporaries of earlier writes of this file that were killed before their rename:
// only those that carry this program's mark, never a file the user named alike.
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
    if (HasMark(fd) && ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        opened.st_ino == named.st_ino && opened.st_dev == named.st_dev)
      ::unlink(path.c_str());
    ::close(fd);
  }
}

// The names of a file's extended attributes, or nothing when they cannot be listed.
std::optional<std::vector<std::string>> AttributeNames(const std::string& path, int fd) {
  std::vector<char> list(1024);
  for (;;) {
    ssize_t got =
        fd >= 0 ? ::flistxattr(fd, list.data(), list.size()) : ::listxattr(path.c_str(), list.data(), list.size());
    if (got >= 0) {
      std::vector<std::string> names;
      for (std::size_t at = 0; at < static_cast<std::size_t>(got); at += names.back().size() + 1)
        names.emplace_back(list.data() + at);
      return names;
    }
    if (errno == ENOTSUP) return std::vector<std::string>{};  // a filesystem without any
    if (errno != ERANGE) return std::nullopt;
    list.resize(list.size() * 4);
  }
}

std::optional<std::string> AttributeValue(const std::string& path, int fd, const std::string& name) {
  std::string value(256, '\0');
  for (;;) {
    ssize_t got = fd >= 0 ? ::fgetxattr(fd, name.c_str(), value.data(), value.size())
                          : ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return value;
    }
    if (errno != ERANGE) return std::nullopt;
    value.resize(value.size() * 4);
  }
}

// Gives the new file every extended attribute of the old one (its ACL is one) and no ACL the old one
// lacks. False when one cannot be carried over: the file is then written in place, which keeps them.
bool CopyAttributes(const std::string& from, int to) {
  std::optional<std::vector<std::string>> names = AttributeNames(from, -1);
  if (!names) return false;
  for (const std::string& name : *names) {
    if (name == kMarkAttribute) continue;
    std::optional<std::string> value = AttributeValue(from, -1, name);
    if (!value) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return false;
    }
    // What the new file has already (a security label given to every new file) needs no right to set.
    if (AttributeValue("", to, name) == value) continue;
    if (::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) return false;
  }
  // An ACL inherited from the folder's default one would change who may use the file.
  static constexpr const char* kAcl = "system.posix_acl_access";
  if (std::find(names->begin(), names->end(), kAcl) == names->end() && ::fgetxattr(to, kAcl, nullptr, 0) >= 0 &&
      ::fremovexattr(to, kAcl) != 0)
    return false;
  return true;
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
// The name carries the file's device and inode, so that every name of the file finds it.
std::vector<std::string> BackupPlaces(const std::string& folder, const struct stat& file) {
  const std::string name = "tabulon-backup-" + Hex(file.st_dev) + "-" + Hex(file.st_ino);
  return {folder + "/." + name, CacheFolder() + "/" + name};
}

// The head of the copy: the file (device, inode, the path it was written by, with its length) and its
// size before the write, and the checksum of all that. The pieces' records follow it.
std::string BackupHeader(const struct stat& file, const std::string& target) {
  std::string head = kBackupHead;
  Put(head, static_cast<std::uint64_t>(file.st_dev), 8);
  Put(head, static_cast<std::uint64_t>(file.st_ino), 8);
  Put(head, static_cast<std::uint64_t>(file.st_size), 8);
  const std::string path = AbsolutePath(target);
  Put(head, path.size(), 8);
  head += path;
  Put(head, Checksum(head.data(), head.size()), 4);
  return head;
}

struct Piece {
  std::uint64_t offset = 0;
  std::uint32_t length = 0, oldLength = 0, newLength = 0, oldSum = 0, newSum = 0;
  std::uint64_t at = 0;  // where its old bytes are in the copy
};

struct Backup {
  std::uint64_t device = 0, inode = 0, oldSize = 0;
  bool whole = false;  // an earlier version's copy: all old bytes from `wholeAt`, nothing to check them by
  std::uint64_t wholeAt = 0;
  std::vector<Piece> pieces;
};

void AppendRecord(std::string& out, const Piece& piece, const char* oldBytes) {
  const std::size_t start = out.size();
  Put(out, piece.offset, 8);
  Put(out, piece.length, 4);
  Put(out, piece.oldLength, 4);
  Put(out, piece.newLength, 4);
  Put(out, piece.oldSum, 4);
  Put(out, piece.newSum, 4);
  const std::uint32_t check = Checksum(oldBytes, piece.oldLength, Checksum(out.data() + start, out.size() - start));
  Put(out, check, 4);
  out.append(oldBytes, piece.oldLength);
}

// The copy as it was left. Nothing when its head is not complete, and no pieces when they do not end
// with the end mark: it was killed while it was made, before the file was touched.
std::optional<Backup> ReadBackup(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  const auto size = static_cast<std::uint64_t>(info.st_size);
  constexpr std::size_t kHead = sizeof kBackupHead - 1;
  std::string head(std::min<std::uint64_t>(size, kHead + 32), '\0');
  if (!ReadFully(fd, head.data(), head.size(), 0)) return std::nullopt;
  Backup backup;
  if (head.rfind(kWholeBackupHead, 0) == 0) {
    // "<size>\n<path>\n" and the bytes: only complete with all of them.
    std::string text(std::min<std::uint64_t>(size, 8192), '\0');
    if (!ReadFully(fd, text.data(), text.size(), 0)) return std::nullopt;
    const std::size_t sizeEnd = text.find('\n', sizeof kWholeBackupHead - 1);
    const std::size_t pathEnd = sizeEnd == std::string::npos ? sizeEnd : text.find('\n', sizeEnd + 1);
    if (pathEnd == std::string::npos) return std::nullopt;
    backup.oldSize = std::strtoull(text.c_str() + sizeof kWholeBackupHead - 1, nullptr, 10);
    backup.whole = true;
    backup.wholeAt = pathEnd + 1;
    if (size != backup.wholeAt + backup.oldSize) return std::nullopt;
    backup.device = info.st_dev;  // known only from its name
    return backup;
  }
  if (head.size() < kHead + 32 || head.compare(0, kHead, kBackupHead) != 0) return std::nullopt;
  backup.device = Get(head.data() + kHead, 8);
  backup.inode = Get(head.data() + kHead + 8, 8);
  backup.oldSize = Get(head.data() + kHead + 16, 8);
  const std::uint64_t pathLength = Get(head.data() + kHead + 24, 8);
  if (pathLength > 1 << 20 || head.size() + pathLength + 4 > size) return std::nullopt;
  head.resize(head.size() + pathLength + 4);
  if (!ReadFully(fd, head.data() + kHead + 32, pathLength + 4, kHead + 32)) return std::nullopt;
  if (Get(head.data() + head.size() - 4, 4) != Checksum(head.data(), head.size() - 4)) return std::nullopt;

  std::vector<char> buffer(kRecordSize + kCheckedPiece);
  for (std::uint64_t at = head.size(); at + kRecordSize <= size;) {
    char* record = buffer.data();
    if (!ReadFully(fd, record, kRecordSize, at)) break;
    if (Get(record, 8) == kEndMark) {
      if (Get(record + 28, 4) == Checksum(record, 28)) return backup;
      break;
    }
    Piece piece;
    piece.offset = Get(record, 8);
    piece.length = static_cast<std::uint32_t>(Get(record + 8, 4));
    piece.oldLength = static_cast<std::uint32_t>(Get(record + 12, 4));
    piece.newLength = static_cast<std::uint32_t>(Get(record + 16, 4));
    piece.oldSum = static_cast<std::uint32_t>(Get(record + 20, 4));
    piece.newSum = static_cast<std::uint32_t>(Get(record + 24, 4));
    if (piece.length > kCheckedPiece || piece.oldLength > piece.length || piece.newLength > piece.length ||
        at + kRecordSize + piece.oldLength > size)
      break;
    if (!ReadFully(fd, record + kRecordSize, piece.oldLength, at + kRecordSize)) break;
    if (Get(record + 28, 4) != Checksum(record + kRecordSize, piece.oldLength, Checksum(record, 28))) break;
    piece.at = at + kRecordSize;
    backup.pieces.push_back(piece);
    at += kRecordSize + piece.oldLength;
  }
  backup.pieces.clear();
  return backup;
}

// Whether the file is as a killed write in place leaves it: each piece holds its old bytes or its new
// ones, and its size is the old one or one the write passed through. Anything else is another
// program's doing since, which putting the old bytes back would destroy.
bool AsAKilledWriteLeftIt(int fd, std::uint64_t size, const Backup& backup) {
  if (backup.whole) return false;
  bool sizeFits = size == backup.oldSize;
  std::vector<char> bytes(kCheckedPiece);
  for (const Piece& piece : backup.pieces) {
    if (piece.offset <= size && size <= piece.offset + piece.length) sizeFits = true;
    const std::uint64_t here = size <= piece.offset ? 0 : std::min<std::uint64_t>(size - piece.offset, piece.length);
    if (!ReadFully(fd, bytes.data(), here, piece.offset)) return false;
    const std::uint32_t sum = Checksum(bytes.data(), here);
    if (!((here == piece.oldLength && sum == piece.oldSum) || (here == piece.newLength && sum == piece.newSum)))
      return false;
  }
  return sizeFits;
}

// Writes the old bytes of the copy's pieces into `to` over what stands there, the last piece first.
bool PutOldBytes(int backupFd, const Backup& backup, int to) {
  if (backup.whole) return CopyBytes(backupFd, backup.wholeAt, to, 0, backup.oldSize);
  std::vector<char> buffer(kCheckedPiece);
  for (auto piece = backup.pieces.rbegin(); piece != backup.pieces.rend(); ++piece)
    if (!CopyBytes(backupFd, piece->at, to, piece->offset, piece->oldLength, buffer)) return false;
  return true;
}

bool Restore(int backupFd, const Backup& backup, int fd) {
  return PutOldBytes(backupFd, backup, fd) && ::ftruncate(fd, static_cast<off_t>(backup.oldSize)) == 0 &&
         ::fsync(fd) == 0;
}

// Makes a new file of the old contents: the file's bytes with the old ones of the copy put back. Its
// path, or empty when none could be made beside the file nor in the cache folder.
std::string KeepOldContents(const std::string& target, int fd, std::uint64_t size, int backupFd, const Backup& backup) {
  const std::string name = fs::path(target).filename().string() + kKeptSuffix;
  for (const std::string& folder : {FolderOf(target), CacheFolder()}) {
    for (int attempt = 1; attempt <= 100; ++attempt) {
      const std::string path = folder + "/" + name + (attempt > 1 ? "-" + std::to_string(attempt) : "");
      int copy = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (copy < 0 && errno == EEXIST) continue;
      if (copy < 0) break;
      const bool made = (backup.whole || CopyBytes(fd, 0, copy, 0, std::min(size, backup.oldSize))) &&
                        PutOldBytes(backupFd, backup, copy) &&
                        ::ftruncate(copy, static_cast<off_t>(backup.oldSize)) == 0 && ::fsync(copy) == 0;
      ::close(copy);
      if (made) {
        SyncFolder(folder);
        return path;
      }
      ::unlink(path.c_str());
      break;
    }
  }
  return std::string();
}

// Deals with one copy found for the file: see RecoverInterruptedSave.
Recovery Resolve(const std::string& place, int backupFd, const std::string& target, const struct stat& file) {
  std::optional<Backup> backup = ReadBackup(backupFd);
  if (!backup || (!backup->whole && backup->pieces.empty())) {
    // Killed before any byte of the file was overwritten: there is nothing to put back.
    ::unlink(place.c_str());
    return {};
  }
  // A copy that speaks of another file is not ours to judge.
  if (backup->device != static_cast<std::uint64_t>(file.st_dev) ||
      (!backup->whole && backup->inode != static_cast<std::uint64_t>(file.st_ino)))
    return {};
  int fd = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  const bool writable = fd >= 0;
  if (!writable) fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat now {};
  if (fd < 0 || ::fstat(fd, &now) != 0 || now.st_ino != file.st_ino || now.st_dev != file.st_dev) {
    if (fd >= 0) ::close(fd);
    return {Recovery::Left, place};
  }
  const auto size = static_cast<std::uint64_t>(now.st_size);
  Recovery result{Recovery::Left, place};
  if (AsAKilledWriteLeftIt(fd, size, *backup)) {
    // A file we may not write keeps its copy (and says where it is) until it can be put back.
    if (writable && Restore(backupFd, *backup, fd)) result = {Recovery::Restored, std::string()};
  } else {
    std::string kept = KeepOldContents(target, fd, size, backupFd, *backup);
    if (!kept.empty()) result = {Recovery::Kept, kept};
  }
  ::close(fd);
  if (result.kind != Recovery::Left) {
    ::unlink(place.c_str());
    SyncFolder(FolderOf(place));
  }
  return result;
}

// ENOSPC when the filesystem of the folder has no room for `bytes` more (a privileged user may use the
// reserve too), else 0; a filesystem that cannot say lets the write find out.
int Room(const std::string& folder, std::uint64_t bytes) {
  int error = Injected(WriteStep::Room);
  struct statvfs info {};
  if (error != 0 || bytes == 0 || ::statvfs(folder.c_str(), &info) != 0 || info.f_frsize == 0) return error;
  const std::uint64_t blocks = ::geteuid() == 0 ? info.f_bfree : info.f_bavail;
  return blocks < bytes / info.f_frsize + (bytes % info.f_frsize != 0) ? ENOSPC : 0;
}

// What the copy of old bytes takes for this many old bytes: each page's record and the head.
std::uint64_t BackupBytes(std::uint64_t oldBytes) {
  return oldBytes + (oldBytes / kCheckedPiece + 1) * kRecordSize + 8192;
}

int Reservation(int fd, std::optional<std::uint64_t> size) {
  if (!size || *size == 0) return 0;
  int error = Injected(WriteStep::Reserve);
  if (error == 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(*size)) != 0) error = errno;
  // Only a lack of room stops the write; a filesystem that cannot reserve is written all the same.
  return error == ENOSPC || error == EFBIG || error == EDQUOT ? error : 0;
}

}  // namespace

int OpenUnnamedTemporary(const std::string& besidePath) {
  int error = ENOENT;
  for (const std::string& folder : {besidePath.empty() ? std::string() : FolderOf(besidePath), CacheFolder()}) {
    if (folder.empty()) continue;
    if (folder == CacheFolder()) {
      std::error_code ignored;
      fs::create_directories(folder, ignored);
      ::chmod(folder.c_str(), 0700);
    }
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    error = errno;
  }
  errno = error;
  return -1;
}

void SetWriteFaultHook(WriteFaultHook hook) {
  faultHook = hook;
}

std::string SystemReason(int error) {
  return error == 0 ? std::string() : std::string(std::strerror(error));
}

bool RenameAllowed(const struct stat& folder, const struct stat& file, unsigned user) {
  return user == 0 || (folder.st_mode & S_ISVTX) == 0 || file.st_uid == user || folder.st_uid == user;
}

SafeFile::~SafeFile() {
  Abandon();
  if (kept_ >= 0) ::close(kept_);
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
  progressTotal_ = finalSize.value_or(0);
  if (progress_.start && finalSize) progress_.start(*finalSize);

  struct stat existing {};
  bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) return Fail(WriteFailure::Open, errno);
  if (exists && devicesToo && (S_ISCHR(existing.st_mode) || S_ISFIFO(existing.st_mode))) {
    // A pipe without a reader would hold the open until one comes: that is said instead.
    const bool pipe = S_ISFIFO(existing.st_mode);
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | (pipe ? O_NONBLOCK : 0));
    if (fd_ < 0) return Fail(pipe && errno == ENXIO ? WriteFailure::NoReader : WriteFailure::Open, errno);
    mode_ = Mode::Device;
    return true;
  }
  // Only a plain file is written: a folder, pipe or device is not one (only for a folder does the system
  // have a reason to give).
  if (exists && !S_ISREG(existing.st_mode)) return Fail(WriteFailure::Open, S_ISDIR(existing.st_mode) ? EISDIR : 0);
  // A rename would replace a file that may not be written.
  if (exists && ::access(target_.c_str(), W_OK) != 0) return Fail(WriteFailure::Open, errno);
  if (exists) {
    // What a killed write of this file left is dealt with before it is written again.
    recovery_ = RecoverInterruptedSave(target_);
    exists = ::stat(target_.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) return Fail(WriteFailure::Open, errno);
  }
  oldSize_ = exists ? static_cast<std::uint64_t>(existing.st_size) : 0;

  unsigned mode;
  if (exists) {
    mode = existing.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  // A rename would give the other names of the file the old bytes: those are written in place; so is a
  // file that the folder would not let us replace.
  struct stat folder {};
  if (exists && (existing.st_nlink > 1 || (::stat(folder_.c_str(), &folder) == 0 &&
                                           !RenameAllowed(folder, existing, static_cast<unsigned>(::geteuid())))))
    return OpenInPlace(true);
  bool madeTemporary = false;
  if (OpenTemporary(mode, exists ? &existing : nullptr, madeTemporary)) return true;
  if (madeTemporary) return false;
  // No temporary can stand beside the file (a folder we may not write, a name too long for it), or it
  // could not have the file's owner, group or attributes.
  return OpenInPlace(exists);
}

bool SafeFile::OpenTemporary(unsigned mode, const struct stat* existing, bool& made) {
  // A name too long for a temporary's longer name beside it: the file is written in place.
  if (TemporaryPrefix(target_).size() + 6 > NAME_MAX) return false;
  // The old file keeps its room until the new one is in place (and while the history still reads it):
  // the new one needs room for all of its bytes.
  if (const int error = Room(folder_, finalSize_.value_or(0)); error != 0) {
    made = true;
    return Fail(WriteFailure::Write, error);
  }
  RemoveStaleTemporaries(folder_, target_);
  int error = Injected(WriteStep::CreateTemporary);
  int fd = -1;
  if (error == 0) {
    fd = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    error = fd < 0 ? errno : 0;
  }
  Mode kind = Mode::Unnamed;
  if (fd < 0 && (error == EOPNOTSUPP || error == EISDIR || error == EINVAL)) {
    // The filesystem has no unnamed files: a named one, made exclusively, never through a link.
    kind = Mode::Named;
    error = Injected(WriteStep::CreateNamedTemporary);
    for (int attempt = 0; error == 0 && fd < 0 && attempt < 100; ++attempt) {
      named_ = folder_ + "/" + TemporaryPrefix(target_) + RandomSuffix();
      fd = ::open(named_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      error = fd < 0 ? errno : 0;
      if (error == EEXIST) error = 0;
    }
    if (fd < 0) named_.clear();
  }
  if (fd < 0) return false;
  fd_ = fd;
  mode_ = kind;
  // Held for the whole write: a later save removes only temporaries that nobody holds, and only those
  // that carry the mark (where the filesystem keeps none, a killed one stays for the user to see).
  ::flock(fd_, LOCK_EX);
  if (kind == Mode::Named) ::fsetxattr(fd_, kMarkAttribute, "", 0, 0);
  if (existing) {
    // The new file keeps the owner, group and attributes of the old one, or the old one is written in
    // place.
    struct stat fresh {};
    bool kept = ::fstat(fd_, &fresh) == 0;
    if (kept && (fresh.st_uid != existing->st_uid || fresh.st_gid != existing->st_gid))
      kept = ::fchown(fd_, existing->st_uid, existing->st_gid) == 0;
    if (!kept || !CopyAttributes(target_, fd_)) {
      DropTemporary();
      return false;
    }
  }
  made = true;
  if (::fchmod(fd_, mode) != 0) return Fail(WriteFailure::Temporary, errno);
  return Reserve();
}

void SafeFile::DropTemporary() {
  if (mode_ == Mode::Named && !named_.empty()) ::unlink(named_.c_str());
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  named_.clear();
  mode_ = Mode::None;
}

bool SafeFile::Reserve() {
  const int error = Reservation(fd_, finalSize_);
  return error == 0 || Fail(WriteFailure::Write, error);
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
  oldTimes_[0] = info.st_atim;
  oldTimes_[1] = info.st_mtim;

  if (exists) {
    // The copy holds every old byte; a file that grows needs room for what it grows by, and new bytes
    // that come in more than one piece are gathered beside it first.
    const std::uint64_t growth = finalSize_ && *finalSize_ > oldSize_ ? *finalSize_ - oldSize_ : 0;
    const std::uint64_t gathered = finalSize_ && *finalSize_ > kPiece ? *finalSize_ : 0;
    if (const int room = Room(folder_, growth + gathered); room != 0) return Fail(WriteFailure::Write, room);
    if (!OpenBackup(info, oldSize_)) return false;
  }
  return Reserve();
}

bool SafeFile::OpenBackup(const struct stat& info, std::uint64_t bytes) {
  int error = 0;
  for (const std::string& place : BackupPlaces(folder_, info)) {
    if (place.rfind(CacheFolder(), 0) == 0) {
      std::error_code ignored;
      fs::create_directories(CacheFolder(), ignored);
      ::chmod(CacheFolder().c_str(), 0700);
    }
    // A copy already there is another write's at work, or one that could be neither put back nor
    // kept (the load said where it is): it is never replaced.
    backupFd_ = ::open(place.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (backupFd_ >= 0) {
      backup_ = place;
      break;
    }
    error = errno == EEXIST ? EBUSY : errno;
  }
  if (backupFd_ < 0) return Fail(WriteFailure::Temporary, error);
  ::flock(backupFd_, LOCK_EX);
  // Without room for the whole copy nothing of the file is touched.
  if (const int room = Room(FolderOf(backup_), BackupBytes(bytes)); room != 0) return Fail(WriteFailure::Write, room);
  const std::string header = BackupHeader(info, target_);
  if (!(WriteFully(backupFd_, header.data(), header.size(), 0) && ::fsync(backupFd_) == 0))
    return Fail(WriteFailure::Temporary, errno);
  SyncFolder(FolderOf(backup_));
  backupEnd_ = header.size();
  return true;
}

// The new bytes of a write in place: the caller's, or those it wrote into the staging file.
struct SafeFile::NewBytes {
  const char* memory = nullptr;
  int fd = -1;
  std::vector<char> buffer;

  // count bytes from at, or nothing with errno set.
  const char* At(std::uint64_t at, std::size_t count) {
    if (memory) return memory + at;
    buffer.resize(std::max(buffer.size(), count));
    return ReadFully(fd, buffer.data(), count, at) ? buffer.data() : nullptr;
  }
};

bool SafeFile::Write(const void* data, std::size_t count) {
  if (mode_ == Mode::None) return false;
  const char* bytes = static_cast<const char*>(data);
  if (mode_ != Mode::InPlace || created_) return WritePieces(fd_, bytes, count, written_);
  // In place, all the old bytes to be written over go aside before the first of them is: the new bytes
  // must be known. They are when they come at once (a save); else they are gathered first.
  if (stageFd_ < 0 && written_ == 0 && finalSize_ && count == *finalSize_) {
    NewBytes source;
    source.memory = bytes;
    passes_ = 2;  // the copy aside, the write
    return WriteInPlace(source, count);
  }
  if (written_ != 0) return Fail(WriteFailure::Write, EINVAL);  // nothing more after the whole
  if (stageFd_ < 0) {
    for (const std::string& folder : {folder_, CacheFolder()}) {
      stageFd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
      if (stageFd_ >= 0) break;
    }
    if (stageFd_ < 0) return Fail(WriteFailure::Temporary, errno);
    passes_ = 3;  // the gathering, the copy aside, the write
  }
  return WritePieces(stageFd_, bytes, count, staged_);
}

int SafeFile::WaitForReader(int fd) {
  pollfd room{fd, POLLOUT, 0};
  const int ready = ::poll(&room, 1, waitHook_ ? 100 : -1);
  if (ready < 0 && errno != EINTR) return errno;
  return ready == 0 && !waitHook_() ? ECANCELED : 0;
}

bool SafeFile::WritePieces(int fd, const char* bytes, std::size_t count, std::uint64_t& at) {
  while (count > 0) {
    const std::size_t piece = std::min(count, kPiece);
    int error = Injected(WriteStep::Write);
    if (error == 0 && mode_ == Mode::Device) {
      for (std::size_t done = 0; error == 0 && done < piece;) {
        ssize_t put = ::write(fd, bytes + done, piece - done);
        if (put > 0)
          done += static_cast<std::size_t>(put);
        else if (put == 0)
          error = ENOSPC;
        else if (errno == EAGAIN)
          error = WaitForReader(fd);
        else if (errno != EINTR)
          error = errno;
      }
      if (error == ECANCELED) return Fail(WriteFailure::Cancelled, 0);
    } else if (error == 0 && !WriteFully(fd, bytes, piece, at)) {
      error = errno;
    }
    if (error != 0) return Fail(WriteFailure::Write, error);
    bytes += piece;
    count -= piece;
    at += piece;
    if (!Advance(at)) return false;
  }
  return true;
}

bool SafeFile::Advance(std::uint64_t doneInPass) {
  if (!progress_.advance) return true;
  const std::uint64_t done =
      passes_ <= 1 ? doneInPass : (static_cast<std::uint64_t>(pass_) * progressTotal_ + doneInPass) / passes_;
  return progress_.advance(done) || Fail(WriteFailure::Cancelled, 0);
}

bool SafeFile::BackUp(NewBytes& source, std::uint64_t newSize) {
  // Pieces end at each page of the file and at both sizes: a piece the final cut shortens holds old
  // bytes only, one the write fills new bytes only.
  const std::uint64_t end = std::max(oldSize_, newSize);
  std::vector<char> old(kPiece);
  std::uint64_t oldAt = 0;
  std::size_t oldCount = 0;
  std::string records;
  std::uint64_t at = 0;
  pass_ = passes_ - 2;
  int error = Injected(WriteStep::Backup);
  while (error == 0 && at < end) {
    records.clear();
    for (const std::uint64_t batchEnd = std::min(end, at + kBatch); at < batchEnd;) {
      std::uint64_t next = std::min(batchEnd, (at / kCheckedPiece + 1) * kCheckedPiece);
      if (at < oldSize_ && oldSize_ < next) next = oldSize_;
      if (at < newSize && newSize < next) next = newSize;
      Piece piece;
      piece.offset = at;
      piece.length = static_cast<std::uint32_t>(next - at);
      piece.oldLength = at < oldSize_ ? piece.length : 0;
      piece.newLength = at < newSize ? piece.length : 0;
      const char* fresh = piece.newLength > 0 ? source.At(at, piece.newLength) : "";
      // The old bytes are read a large piece at a time.
      if (at < oldAt || at + piece.oldLength > oldAt + oldCount) {
        oldAt = at;
        oldCount = static_cast<std::size_t>(std::min<std::uint64_t>(oldSize_ > at ? oldSize_ - at : 0, kPiece));
        if (!ReadFully(fd_, old.data(), oldCount, oldAt)) return Fail(WriteFailure::Temporary, errno);
      }
      if (!fresh) return Fail(WriteFailure::Temporary, errno);
      const char* oldBytes = old.data() + (at - oldAt);
      piece.oldSum = Checksum(oldBytes, piece.oldLength);
      piece.newSum = Checksum(fresh, piece.newLength);
      AppendRecord(records, piece, oldBytes);
      at = next;
      if (at % kPiece == 0 && !Advance(at)) return false;
    }
    // The end mark: the copy is complete.
    if (at == end) AppendRecord(records, Piece{kEndMark}, "");
    if (!WriteFully(backupFd_, records.data(), records.size(), backupEnd_)) error = errno;
    backupEnd_ += records.size();
  }
  if (error == 0 && ::fsync(backupFd_) != 0) error = errno;
  if (error != 0) return Fail(WriteFailure::Temporary, error);
  backedUp_ = true;
  return true;
}

bool SafeFile::WriteInPlace(NewBytes& source, std::uint64_t newSize) {
  if (!BackUp(source, newSize)) return false;
  if (beforeOverwrite_ && !beforeOverwrite_(fd_, oldSize_, source.fd)) return Fail(WriteFailure::Temporary, errno);
  pass_ = passes_ - 1;
  for (std::uint64_t at = 0; at < newSize;) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(newSize - at, kPiece));
    const char* bytes = source.At(at, count);
    if (!bytes) return Fail(WriteFailure::Write, errno);
    if (!WritePieces(fd_, bytes, count, at)) return false;
  }
  written_ = newSize;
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
  if (mode_ != Mode::InPlace) {
    int error = Injected(WriteStep::Sync);
    if (error == 0 && ::fsync(fd_) != 0) error = errno;
    if (error != 0) return Fail(WriteFailure::Write, error);
    if (mode_ == Mode::Unnamed) {
      // The complete file gets a name only now, to be renamed over the target at once; it carries the
      // mark of this program's temporaries until it is in place.
      ::fsetxattr(fd_, kMarkAttribute, "", 0, 0);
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
    // A rename the folder refuses after all: the complete new bytes go in place instead.
    if ((error == EPERM || error == EACCES) && !created_) return CommitInPlaceFromTemporary();
    if (error != 0) return Fail(WriteFailure::Write, error);
    named_.clear();
    ::fremovexattr(fd_, kMarkAttribute);
    Injected(WriteStep::Renamed);
    SyncFolder(folder_);
    return Close();
  }

  if (!created_ && written_ == 0) {
    // The bytes were gathered first (or there are none): now they go in place.
    NewBytes source;
    source.fd = stageFd_;
    if (!WriteInPlace(source, staged_)) return false;
  }
  int error = 0;
  if (::ftruncate(fd_, static_cast<off_t>(written_)) != 0) error = errno;
  if (error == 0) error = Injected(WriteStep::Sync);
  if (error == 0 && ::fsync(fd_) != 0) error = errno;
  if (error == 0) error = Injected(WriteStep::DropBackup);
  if (error != 0) return Fail(WriteFailure::Write, error);
  // Without the copy the write is done: from here on the new bytes are the file.
  if (!backup_.empty()) {
    ::unlink(backup_.c_str());
    SyncFolder(FolderOf(backup_));
    backup_.clear();
  }
  return Close();
}

bool SafeFile::WriteRanges(const std::string& path, const FileIdentity& expected, std::span<const ByteRange> ranges,
                           const ReadNewBytes& read, const std::function<bool()>& beforeOverwrite) {
  target_ = ResolveLinks(path);
  folder_ = FolderOf(target_);
  stale_ = false;
  // What a killed write of this file left is dealt with first; it changes the file, which is then
  // no longer the one the ranges were found against.
  recovery_ = RecoverInterruptedSave(target_);
  int error = Injected(WriteStep::OpenInPlace);
  if (error != 0) return Fail(WriteFailure::Open, error);
  // A file that cannot be opened here is left to a whole write, which says why.
  fd_ = ::open(target_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
    stale_ = true;
    return Fail(WriteFailure::Open, errno);
  }
  mode_ = Mode::InPlace;
  oldSize_ = static_cast<std::uint64_t>(info.st_size);
  oldTimes_[0] = info.st_atim;
  oldTimes_[1] = info.st_mtim;
  if (!S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_dev) != expected.device ||
      static_cast<std::uint64_t>(info.st_ino) != expected.inode || oldSize_ != expected.size ||
      info.st_mtim.tv_sec != expected.modifiedSeconds || info.st_mtim.tv_nsec != expected.modifiedNanoseconds) {
    stale_ = true;
    return Fail(WriteFailure::Open, 0);
  }

  // The pages the ranges touch, as runs of whole pages (the last one cut at the file's end): a killed
  // write leaves each page with its old bytes or its new ones, which the copy's checks tell apart.
  struct Run {
    std::uint64_t at, end;
  };
  std::vector<Run> runs;
  std::uint64_t total = 0;
  for (const ByteRange& range : ranges) {
    if (range.count == 0) continue;
    const std::uint64_t at = range.at / kCheckedPiece * kCheckedPiece;
    const std::uint64_t end =
        std::min(oldSize_, (range.at + range.count + kCheckedPiece - 1) / kCheckedPiece * kCheckedPiece);
    if (at >= end) return Fail(WriteFailure::Write, EINVAL);  // past the file's end
    if (!runs.empty() && at <= runs.back().end) {
      total += end > runs.back().end ? end - runs.back().end : 0;
      runs.back().end = std::max(runs.back().end, end);
    } else {
      runs.push_back({at, end});
      total += end - at;
    }
  }
  progressTotal_ = total;
  passes_ = 2;
  if (progress_.start) progress_.start(total);
  if (runs.empty()) return Close();  // nothing differs from the file
  if (!OpenBackup(info, total)) return false;

  // The copy: each page's old bytes with the checks of its old and its new bytes, a MiB at a time.
  std::vector<std::uint8_t> old(kPiece), fresh(kPiece);
  std::string records;
  std::uint64_t done = 0;
  pass_ = 0;
  error = Injected(WriteStep::Backup);
  for (const Run& run : runs) {
    for (std::uint64_t at = run.at; error == 0 && at < run.end;) {
      const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(run.end - at, kPiece));
      if (!ReadFully(fd_, reinterpret_cast<char*>(old.data()), count, at)) return Fail(WriteFailure::Temporary, errno);
      if (!read(at, {fresh.data(), count})) return Fail(WriteFailure::Temporary, errno != 0 ? errno : EIO);
      records.clear();
      for (std::size_t page = 0; page < count; page += kCheckedPiece) {
        Piece piece;
        piece.offset = at + page;
        piece.length = piece.oldLength = piece.newLength =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(count - page, kCheckedPiece));
        piece.oldSum = Checksum(old.data() + page, piece.length);
        piece.newSum = Checksum(fresh.data() + page, piece.length);
        AppendRecord(records, piece, reinterpret_cast<const char*>(old.data()) + page);
      }
      if (!WriteFully(backupFd_, records.data(), records.size(), backupEnd_)) error = errno;
      backupEnd_ += records.size();
      at += count;
      done += count;
      if (!Advance(done)) return false;
    }
  }
  if (error == 0) {
    records.clear();
    AppendRecord(records, Piece{kEndMark}, "");
    if (!WriteFully(backupFd_, records.data(), records.size(), backupEnd_)) error = errno;
    backupEnd_ += records.size();
  }
  if (error == 0 && ::fsync(backupFd_) != 0) error = errno;
  if (error != 0) return Fail(WriteFailure::Temporary, error);
  backedUp_ = true;

  if (beforeOverwrite && !beforeOverwrite()) return Fail(WriteFailure::Temporary, errno);
  pass_ = 1;
  done = 0;
  for (const Run& run : runs) {
    for (std::uint64_t at = run.at; at < run.end;) {
      const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(run.end - at, kPiece));
      if (!read(at, {fresh.data(), count})) return Fail(WriteFailure::Write, errno != 0 ? errno : EIO);
      error = Injected(WriteStep::Write);
      if (error == 0 && !WriteFully(fd_, reinterpret_cast<const char*>(fresh.data()), count, at)) error = errno;
      if (error != 0) return Fail(WriteFailure::Write, error);
      at += count;
      done += count;
      if (!Advance(done)) return false;
    }
  }
  written_ = oldSize_;
  error = Injected(WriteStep::Sync);
  if (error == 0 && ::fsync(fd_) != 0) error = errno;
  if (error == 0) error = Injected(WriteStep::DropBackup);
  if (error != 0) return Fail(WriteFailure::Write, error);
  ::unlink(backup_.c_str());
  SyncFolder(FolderOf(backup_));
  backup_.clear();
  return Close();
}

bool SafeFile::CommitInPlaceFromTemporary() {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  const int stage = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
  if (stage < 0) return Fail(WriteFailure::Write, errno);
  const std::uint64_t size = written_;
  DropTemporary();
  written_ = 0;
  stageFd_ = stage;
  staged_ = size;
  passes_ = 3;
  return OpenInPlace(true) && Commit();
}

bool SafeFile::Close() {
  int fd = fd_;
  fd_ = -1;
  mode_ = Mode::None;
  if (backupFd_ >= 0) ::close(backupFd_);
  backupFd_ = -1;
  if (stageFd_ >= 0) ::close(stageFd_);
  stageFd_ = -1;
  // Everything is on the disk already; a late close error does not undo that.
  if (keep_)
    kept_ = fd;
  else
    ::close(fd);
  return true;
}

int SafeFile::TakeDescriptor() {
  const int fd = kept_;
  kept_ = -1;
  return fd;
}

void SafeFile::Abandon() {
  if (mode_ == Mode::InPlace) {
    if (created_) {
      ::unlink(target_.c_str());
    } else if (backupFd_ >= 0 && !backedUp_) {
      // No byte of the file was written over: the copy is only dropped, and the room reserved beyond
      // the file's end given back, with the file's old times.
      ::unlink(backup_.c_str());
      if (::ftruncate(fd_, static_cast<off_t>(oldSize_)) == 0) ::futimens(fd_, oldTimes_);
    } else if (backupFd_ >= 0) {
      // The old bytes go back where they were; while that fails the copy stays for the next load.
      std::optional<Backup> backup = ReadBackup(backupFd_);
      if (backup && Restore(backupFd_, *backup, fd_)) {
        // Its old times too: to every other program (and to the next save's question) it is untouched.
        ::futimens(fd_, oldTimes_);
        ::unlink(backup_.c_str());
        SyncFolder(FolderOf(backup_));
      }
    }
  } else if (mode_ == Mode::Named && !named_.empty()) {
    ::unlink(named_.c_str());
  }
  if (fd_ >= 0) ::close(fd_);
  if (backupFd_ >= 0) ::close(backupFd_);
  if (stageFd_ >= 0) ::close(stageFd_);
  fd_ = -1;
  backupFd_ = -1;
  stageFd_ = -1;
  backup_.clear();
  backedUp_ = false;
  named_.clear();
  mode_ = Mode::None;
}

Recovery RecoverInterruptedSave(const std::string& path) {
  const std::string target = ResolveLinks(path);
  struct stat file {};
  if (::stat(target.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return {};
  for (const std::string& place : BackupPlaces(FolderOf(target), file)) {
    int backup = OpenAbandoned(place, O_RDONLY);
    if (backup < 0) continue;
    Recovery result = Resolve(place, backup, target, file);
    ::close(backup);
    if (result.kind != Recovery::None) return result;
  }
  return {};
}

}  // namespace tabulon
