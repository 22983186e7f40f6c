// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a file so that its old bytes are never given up before the new ones are safely on the disk.
//
// Normally the new bytes go into an unnamed temporary file beside the target (a named one where the
// filesystem has no unnamed ones), which gets the target's owner, mode and extended attributes (its ACL
// among them) and is flushed and renamed over the target only when complete.
// A file with further hard links, one beside which no temporary can be made and one whose owner, group
// or attributes a new file could not keep is written in place: before any of its bytes is written, the
// old bytes of every piece the write changes, with a checksum of their old and of their new bytes, are
// copied aside (beside it, else in the user's cache folder) and put back on any failure. A copy left by a killed
// program is dealt with by `RecoverInterruptedSave` at the next load or save of the file.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tabulon {

// The steps of a write, named for the fault-injection seam of the tests.
enum class WriteStep {
  CreateTemporary,       // the unnamed temporary
  CreateNamedTemporary,  // the named one, where there is no unnamed one
  OpenInPlace,           // the target itself, for a write in place
  Backup,                // copying the old bytes aside, for a write in place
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
  // NoReader: a named pipe that no program has open for reading. Cancelled: given up by the wait hook.
  enum Stage { Open, Temporary, Write, NoReader, Cancelled } stage = Open;
  int error = 0;
};

// What became of a copy of old bytes that a killed write in place left behind.
struct Recovery {
  enum Kind {
    None,      // there was none, or the file was not touched yet
    Restored,  // the file was as a killed write leaves it: its old bytes are back
    Kept,      // the file was changed since: it stays as it is, its old contents are in `where`
    Left,      // as Kept, but no such file could be made: the copy itself stays, at `where`
  } kind = None;
  std::string where;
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
  // `devicesToo`, a character device or a named pipe is written directly (nothing can replace it); a
  // pipe only when a program reads it, and without blocking. A copy of the file's old bytes that a
  // killed write left behind is dealt with first (`recovery`).
  bool Open(const std::string& path, std::optional<std::uint64_t> finalSize = std::nullopt, bool devicesToo = false);
  bool Write(const void* data, std::size_t count);
  // Flushes the new bytes and puts them in place of the old ones.
  bool Commit();

  // While the reader of a pipe takes nothing, called about every tenth of a second: false gives the write
  // up. Without one the write waits for the reader.
  void SetWaitHook(std::function<bool()> stillWaiting) { waitHook_ = std::move(stillWaiting); }

  const WriteFailure& failure() const { return failure_; }
  const Recovery& recovery() const { return recovery_; }
  // After Open: the file is written in place (no temporary could replace it).
  bool inPlace() const { return mode_ == Mode::InPlace; }
  // The file that is really written (the final target of a link).
  const std::string& target() const { return target_; }

 private:
  enum class Mode { None, Unnamed, Named, InPlace, Device };
  bool Fail(WriteFailure::Stage stage, int error);
  // False with `made` clear when no temporary could be made at all, or when it could not keep what
  // the file has (owner, group, attributes): then the file is written in place.
  bool OpenTemporary(unsigned mode, const struct stat* existing, bool& made);
  void DropTemporary();
  bool OpenInPlace(bool exists);
  bool Reserve();
  struct NewBytes;
  // In place: copies aside the old bytes of every piece the write changes, with the checks of them and
  // of their new bytes, flushed before any of them is written over.
  bool BackUp(NewBytes& source, std::uint64_t newSize);
  bool WriteInPlace(NewBytes& source, std::uint64_t newSize);
  bool WritePieces(int fd, const char* data, std::size_t count, std::uint64_t& at);
  bool CommitInPlaceFromTemporary();
  // A pipe that takes nothing now: 0 when it may take bytes again, ECANCELED when the hook gives up.
  int WaitForReader(int fd);
  bool Close();
  void Abandon();

  Mode mode_ = Mode::None;
  int fd_ = -1;
  std::string target_;
  std::string folder_;
  std::string named_;  // the named temporary
  int backupFd_ = -1;
  std::string backup_;
  std::uint64_t backupEnd_ = 0;  // the length of the copy's head and pieces
  bool backedUp_ = false;        // the copy is complete: the file may be written over
  int stageFd_ = -1;             // in place: the new bytes gathered before they go in
  std::uint64_t staged_ = 0;
  std::uint64_t oldSize_ = 0;
  bool created_ = false;  // the target did not exist before this write
  std::uint64_t written_ = 0;
  std::optional<std::uint64_t> finalSize_;
  WriteFailure failure_;
  Recovery recovery_;
  std::function<bool()> waitHook_;
};

// Deals with the copy of old bytes that a write in place of the file at path (by any of its names)
// left when it was killed: puts the old bytes back when the file is as such a write leaves it, else
// keeps them in a file beside it and changes nothing. A copy that a running write holds is left alone.
Recovery RecoverInterruptedSave(const std::string& path);

// Whether a new file renamed over this one would be allowed by the folder: in a folder with the
// sticky bit only the owner of the file or of the folder (or a privileged user) may replace it.
bool RenameAllowed(const struct stat& folder, const struct stat& file, unsigned user);

// The system's reason for an error number, or empty for 0.
std::string SystemReason(int error);

}  // namespace tabulon
