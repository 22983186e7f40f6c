// Writing a file so that its old bytes are never given up before the new ones are safely on the disk.
//
// Normally the new bytes go into an unnamed temporary file beside the target (a named one where the
// filesystem has no unnamed ones), which is flushed and renamed over the target only when complete.
// A file with further hard links, or one beside which no temporary can be made, is written in place:
// its old bytes are first copied aside (beside it, else in the user's cache folder) and put back on any
// failure; a copy left by a killed program is put back by `RecoverInterruptedSave` at the next load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tabulon {

// The steps of a write, named for the fault-injection seam of the tests.
enum class WriteStep {
  CreateTemporary,       // the unnamed temporary
  CreateNamedTemporary,  // the named one, where there is no unnamed one
  OpenInPlace,           // the target itself, for a write in place
  Backup,                // the copy of the old bytes, for a write in place
  Reserve,               // reserving the final size
  Write,                 // each piece of the new bytes
  Sync,                  // flushing the new bytes to the disk
  Link,                  // giving the unnamed temporary a name
  Rename,                // the temporary over the target
  Renamed,               // after the rename: the new file is in place
  DropBackup,            // removing the copy of the old bytes after a write in place
};

// A test's hook, called before each step; a non-zero result makes that step fail with it as errno.
using WriteFaultHook = int (*)(WriteStep step);
void SetWriteFaultHook(WriteFaultHook hook);

// Why a write failed: where, and the system's error number (0 when there is no system reason).
struct WriteFailure {
  enum Stage { Open, Temporary, Write } stage = Open;
  int error = 0;
};

class SafeFile {
 public:
  SafeFile() = default;
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;
  // An uncommitted write is abandoned: the old file stays as it was.
  ~SafeFile();

  // Starts a write that will replace the file at path (a symbolic link is followed to its final
  // target, also when that does not exist yet). `finalSize`, when known, is reserved first. With
  // `devicesToo`, a character device or a named pipe is written directly (nothing can replace it).
  bool Open(const std::string& path, std::optional<std::uint64_t> finalSize = std::nullopt, bool devicesToo = false);
  bool Write(const void* data, std::size_t count);
  // Flushes the new bytes and puts them in place of the old ones.
  bool Commit();

  const WriteFailure& failure() const { return failure_; }
  // The file that is really written (the final target of a link).
  const std::string& target() const { return target_; }

 private:
  enum class Mode { None, Unnamed, Named, InPlace, Device };
  bool Fail(WriteFailure::Stage stage, int error);
  // False with `made` clear when no temporary could be made at all.
  bool OpenTemporary(unsigned mode, bool exists, unsigned uid, unsigned gid, bool& made);
  bool OpenInPlace(bool exists);
  void Abandon();

  Mode mode_ = Mode::None;
  int fd_ = -1;
  std::string target_;
  std::string folder_;
  std::string named_;  // the named temporary
  int backupFd_ = -1;
  std::string backup_;
  bool backupComplete_ = false;  // the copy holds all the old bytes, on the disk
  std::uint64_t oldSize_ = 0;
  bool created_ = false;  // the target did not exist before this write
  std::uint64_t written_ = 0;
  std::optional<std::uint64_t> finalSize_;
  WriteFailure failure_;
};

// Puts back the old bytes of the file at path when a write in place was killed before it completed.
// True when it did so.
bool RecoverInterruptedSave(const std::string& path);

// The system's reason for an error number, or empty for 0.
std::string SystemReason(int error);

}  // namespace tabulon
