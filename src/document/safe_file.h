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
// A save that changed only some bytes of the file, its size unchanged, writes only the pages holding
// them, in place, the same way (`WriteRanges`).
// Before a new file is begun the folder must have room for all of it: a full disk is said before
// anything is touched.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/long_work.h"
#include "state/document_state.h"
#include "state/file_state.h"

namespace tabulon {

// How far a write is: `start` is told the bytes the write goes through once it knows them, then
// `advance` the bytes done so far, about every MiB and across every pass the write makes over them;
// false from it gives the write up.
struct WriteProgress {
  std::function<void(std::uint64_t total)> start;
  ProgressHook advance;
};

// The steps of a write, named for the fault-injection seam of the tests.
enum class WriteStep {
  CreateTemporary,       // the unnamed temporary
  CreateNamedTemporary,  // the named one, where there is no unnamed one
  OpenInPlace,           // the target itself, for a write in place
  Room,                  // asking the filesystem for the room the write needs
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

  // The new bytes of `count` bytes of the file from `at`, into `out`; false when they cannot be had.
  using ReadNewBytes = std::function<bool(std::uint64_t at, std::span<std::uint8_t> out)>;
  // Writes the ranges (sorted, apart, within the file) of the file at path in place and commits, the
  // size unchanged, when the file there is still `expected`; else writes nothing and `stale()` is
  // true. The old bytes of every page the ranges touch go aside first, with the checks of their old
  // and new bytes, as for any write in place; `beforeOverwrite` runs once that copy is on the disk,
  // just before the first byte is written over; its false gives the write up, nothing written over.
  bool WriteRanges(const std::string& path, const FileIdentity& expected, std::span<const ByteRange> ranges,
                   const ReadNewBytes& read, const std::function<bool()>& beforeOverwrite);
  bool stale() const { return stale_; }

  // A write given up by its progress fails with the stage Cancelled and leaves the old file as it was.
  void SetProgress(WriteProgress progress) { progress_ = std::move(progress); }
  // A whole write in place: runs once the old bytes are aside, just before the first of them is
  // written over, with the file written (`target`, open), its size before the write, and the file
  // holding all the new bytes when they were gathered first (else -1); its false (errno set) gives the
  // write up with nothing written over.
  using BeforeOverwrite = std::function<bool(int target, std::uint64_t oldSize, int newBytes)>;
  void SetBeforeOverwrite(BeforeOverwrite before) { beforeOverwrite_ = std::move(before); }
  // Before Commit: the written file stays open for reading after it. TakeDescriptor then hands it over
  // (the caller closes it); -1 when there is none.
  void KeepDescriptor() { keep_ = true; }
  int TakeDescriptor();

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
  // The bytes done of the pass under way; false once the progress hook gives up.
  bool Advance(std::uint64_t doneInPass);
  // The copy's file beside the target or in the cache, with its head, for a write in place of a file
  // of `info`; the copy will hold about `bytes` old bytes.
  bool OpenBackup(const struct stat& info, std::uint64_t bytes);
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
  struct timespec oldTimes_[2] = {};  // in place: the file's times before the write
  bool created_ = false;              // the target did not exist before this write
  std::uint64_t written_ = 0;
  std::optional<std::uint64_t> finalSize_;
  WriteFailure failure_;
  Recovery recovery_;
  std::function<bool()> waitHook_;
  WriteProgress progress_;
  BeforeOverwrite beforeOverwrite_;
  std::uint64_t progressTotal_ = 0;  // the bytes each pass goes through
  int pass_ = 0, passes_ = 1;
  bool keep_ = false;
  int kept_ = -1;
  bool stale_ = false;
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

// An unnamed temporary file of this user's, beside `besidePath` (none when empty) or else in the cache
// folder: gone when its descriptor is closed. -1 with errno when neither folder can hold one.
int OpenUnnamedTemporary(const std::string& besidePath);

}  // namespace tabulon
