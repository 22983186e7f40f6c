// SPDX-License-Identifier: GPL-3.0-or-later
#include "compare/compare.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "document/document.h"
#include "document/files.h"
#include "document/safe_file.h"
#include "document/spans.h"
#include "navigation/cursor.h"
#include "resources/dialog_ids.h"
#include "resources/dialogs.h"
#include "state/program.h"
#include "text/format.h"
#include "view/base_layout.h"
#include "view/paint.h"

namespace tabulon {
namespace {

constexpr const char* kCaption = "Tabulon Compare";
// The second file is read in pieces of this size: large enough that a read costs little per byte,
// small enough to stay in the processor's cache while it is compared.
constexpr std::size_t kReadChunk = std::size_t{1} << 16;
// A range at least this long is compared by several threads, at most this many.
constexpr std::uint64_t kParallelLength = std::uint64_t{16} << 20;
constexpr unsigned kMostThreads = 4;
// With the progress box, the window has its messages after each piece of this size.
constexpr std::uint64_t kProgressStep = std::uint64_t{64} << 20;
// The list shows at most this many rows; the count and total above it are the whole compare's.
constexpr std::size_t kListedRuns = 100000;
// The first bytes of each side a row of the list shows.
constexpr std::size_t kShownBytes = 8;

std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The index, in memory order, of the first byte of a word that has a bit set.
std::size_t FirstFlaggedByte(std::uint64_t flags) {
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<std::size_t>(std::countr_zero(flags)) / 8;
  else
    return static_cast<std::size_t>(std::countl_zero(flags)) / 8;
}

// The first i from `at` on where the bytes differ, or count.
std::size_t FirstDiffering(const std::uint8_t* a, const std::uint8_t* b, std::size_t at, std::size_t count) {
  // Equal stretches go by in blocks through memcmp, the library's fastest compare.
  constexpr std::size_t kBlock = 512;
  while (at + kBlock <= count && std::memcmp(a + at, b + at, kBlock) == 0) at += kBlock;
  for (; at + 8 <= count; at += 8) {
    const std::uint64_t x = Load64(a + at) ^ Load64(b + at);
    if (x != 0) return at + FirstFlaggedByte(x);
  }
  while (at < count && a[at] == b[at]) ++at;
  return at;
}

// The first i from `at` on where the bytes are equal, or count.
std::size_t FirstEqual(const std::uint8_t* a, const std::uint8_t* b, std::size_t at, std::size_t count) {
  for (; at + 8 <= count; at += 8) {
    const std::uint64_t x = Load64(a + at) ^ Load64(b + at);
    // A zero byte of x is an equal byte: flag each one exactly (no borrow crosses bytes this way).
    const std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    const std::uint64_t flags = ~(((x & low7) + low7) | x | low7);
    if (flags != 0) return at + FirstFlaggedByte(flags);
  }
  while (at < count && a[at] != b[at]) ++at;
  return at;
}

void PushJoined(std::vector<DiffRun>& runs, DiffRun run) {
  if (run.length == 0) return;
  if (!runs.empty() && runs.back().end() == run.offset)
    runs.back().length += run.length;
  else
    runs.push_back(run);
}

std::uint64_t TotalLength(const Program& program) {
  return std::max<std::uint64_t>(program.document.size, program.compare.file.size);
}

// Runs at or past `end` go; a run across it is cut there.
void CutRuns(std::vector<DiffRun>& runs, std::uint64_t end) {
  while (!runs.empty() && runs.back().offset >= end) runs.pop_back();
  if (!runs.empty() && runs.back().end() > end) runs.back().length = end - runs.back().offset;
}

void MarkDirty(CompareState& compare, std::uint64_t from, std::uint64_t to) {
  if (from >= to) return;
  if (compare.Dirty()) {
    compare.dirtyBegin = std::min(compare.dirtyBegin, from);
    compare.dirtyEnd = std::max(compare.dirtyEnd, to);
  } else {
    compare.dirtyBegin = from;
    compare.dirtyEnd = to;
  }
}

// Everything is to be compared again, against the file as it is now.
void MarkAllDirty(Program& program, const FileIdentity& now) {
  CompareState& compare = program.compare;
  compare.file = now;
  const std::uint64_t total = TotalLength(program);
  CutRuns(compare.runs, total);
  compare.dirtyBegin = compare.dirtyEnd = 0;
  MarkDirty(compare, 0, total);
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens a plain file for reading without waiting on a pipe or a device; -1 with errno set (0 for
// something that is not a plain file and has no reason of its own).
int OpenPlainFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : 0;
    ::close(fd);
    errno = error;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

void FileError(Program& program, const char* format, const std::string& path, int error) {
  std::string text = text::Format(format, {path});
  if (error != 0) text += "\n" + SystemReason(error);
  program.host.Beep(BeepKind::Plain);
  program.host.MessageBox(text, kCaption, {MessageIcon::Error, MessageButtons::Ok, true});
}

void TellChangedOnDisk(Program& program) {
  program.host.MessageBox(text::Format("File %s has been changed on disk by another program.", {program.compare.path}),
                          kCaption, kWarningOk);
}

// Reads exactly count bytes at offset; false when the file ended early or the read failed.
bool ReadAt(int fd, std::uint8_t* out, std::size_t count, std::uint64_t offset) {
  while (count > 0) {
    const ssize_t got = ::pread(fd, out, count, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = 0;
      return false;
    }
    out += got;
    count -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

// The runs over from .. to - 1 of the common length, the file read through `buffer`.
bool CompareStretch(const Program& program, int fd, std::uint64_t from, std::uint64_t to,
                    std::vector<std::uint8_t>& buffer, std::vector<DiffRun>& fresh, int& error) {
  std::uint64_t at = from;
  return ForEachSpan(program.document, from, to - from, [&](std::span<const std::uint8_t> span) {
    for (std::size_t done = 0; done < span.size();) {
      const std::size_t piece = std::min(span.size() - done, buffer.size());
      if (!ReadAt(fd, buffer.data(), piece, at + done)) {
        error = errno;
        return false;
      }
      AppendDifferences(span.data() + done, buffer.data(), piece, at + done, fresh);
      done += piece;
    }
    at += span.size();
    return true;
  });
}

// The same over a long range in stripes side by side, one thread each: copying the file out of the
// page cache is what a compare spends its time on, and one thread copies at a fraction of the speed the
// memory allows. Each stripe reads through an open file of its own, so that the kernel's read-ahead
// follows each stripe. Only the threads read the document meanwhile; nothing changes it.
bool CompareCommon(const Program& program, int fd, std::uint64_t from, std::uint64_t to, std::vector<DiffRun>& fresh,
                   int& error) {
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  const std::uint64_t length = to - from;
  const unsigned stripes = length < kParallelLength ? 1u : std::min(kMostThreads, hardware);
  if (stripes == 1) {
    std::vector<std::uint8_t> buffer(kReadChunk);
    return CompareStretch(program, fd, from, to, buffer, fresh, error);
  }
  const std::uint64_t stripe = (length / stripes + kReadChunk - 1) / kReadChunk * kReadChunk;
  std::vector<std::vector<DiffRun>> parts(stripes);
  std::vector<int> errors(stripes, 0);
  std::vector<char> done(stripes, 0);
  {
    std::vector<std::jthread> threads;
    const std::string own = "/proc/self/fd/" + std::to_string(fd);
    for (unsigned k = 0; k < stripes; ++k) {
      const std::uint64_t begin = std::min(to, from + stripe * k);
      const std::uint64_t end = std::min(to, begin + stripe);
      threads.emplace_back([&, k, begin, end] {
        Descriptor mine(::open(own.c_str(), O_RDONLY | O_CLOEXEC));
        // Read straight through: a larger read-ahead for this stripe.
        if (mine.get() >= 0)
          ::posix_fadvise(mine.get(), static_cast<off_t>(begin), static_cast<off_t>(end - begin),
                          POSIX_FADV_SEQUENTIAL);
        std::vector<std::uint8_t> buffer(kReadChunk);
        done[k] = begin >= end ||
                  CompareStretch(program, mine.get() >= 0 ? mine.get() : fd, begin, end, buffer, parts[k], errors[k]);
      });
    }
  }
  for (unsigned k = 0; k < stripes; ++k) {
    if (!done[k]) {
      error = errors[k];
      return false;
    }
    for (const DiffRun& run : parts[k]) PushJoined(fresh, run);
  }
  return true;
}

enum class Settle { Quiet, Full };

std::string ProgressText(const CompareState& compare, std::uint64_t done, std::uint64_t total) {
  return text::Format("Comparing with %s\n%lu of %lu MiB compared",
                      {compare.name, static_cast<std::uint32_t>(done >> 20), static_cast<std::uint32_t>(total >> 20)});
}

// Compares what is dirty. Quiet, inside an edit: no box, no message, and nothing done when the file
// changed or cannot be read (the settle after the command says so). Full: the file is looked at even
// when nothing is dirty, a change on disk is told and everything compared again, a failure ends the
// compare, and a long compare shows the progress box, whose Stop ends the compare. Returns whether
// the marks may have changed.
bool SettleDirty(Program& program, Settle mode) {
  CompareState& compare = program.compare;
  if (!compare.active || compare.settling) return false;
  if (mode == Settle::Quiet && !compare.Dirty()) return false;
  Descriptor fd(OpenPlainFile(compare.path));
  if (fd.get() < 0) {
    if (mode == Settle::Quiet) return false;
    FileError(program, "Unable to open %s!", compare.path, errno);
    EndCompare(program);
    return true;
  }
  bool changed = false;
  FileIdentity now = IdentityOfDescriptor(fd.get());
  if (!(now == compare.file)) {
    if (mode == Settle::Quiet) return false;
    TellChangedOnDisk(program);
    MarkAllDirty(program, now);
    changed = true;
  }
  if (!compare.Dirty()) return changed;

  const std::uint64_t generation = compare.generation;
  compare.settling = true;
  std::unique_ptr<ProgressBox> progress;
  std::uint64_t done = 0;
  const std::uint64_t work = compare.dirtyEnd - compare.dirtyBegin;
  if (mode == Settle::Full && work > compare.quietLimit) {
    program.host.SetWaitCursor(true);
    // The window stays usable: an edit meanwhile widens what is to be compared.
    progress = program.host.ShowProgress(kCaption, ProgressText(compare, 0, work), false);
  }
  bool failed = false;
  int readError = 0;
  while (compare.Dirty()) {
    const std::uint64_t total = TotalLength(program);
    const std::uint64_t common = std::min<std::uint64_t>(program.document.size, compare.file.size);
    const std::uint64_t from = compare.dirtyBegin;
    std::uint64_t to = std::min(compare.dirtyEnd, total);
    if (from >= to) {
      compare.dirtyBegin = compare.dirtyEnd = 0;
      break;
    }
    if (progress) to = std::min(to, from + std::clamp<std::uint64_t>(compare.quietLimit, 1, kProgressStep));
    std::vector<DiffRun> fresh;
    if (from < common && !CompareCommon(program, fd.get(), from, std::min(to, common), fresh, readError)) {
      // A file that ended early was most likely changed meanwhile.
      now = IdentityOfDescriptor(fd.get());
      if (mode == Settle::Full && !(now == compare.file)) {
        TellChangedOnDisk(program);
        MarkAllDirty(program, now);
        changed = true;
        continue;
      }
      failed = true;
      break;
    }
    if (to > common) PushJoined(fresh, {std::max(from, common), to - std::max(from, common)});
    SpliceRuns(compare.runs, from, to, fresh);
    compare.dirtyBegin = to;
    if (to >= compare.dirtyEnd) compare.dirtyBegin = compare.dirtyEnd = 0;
    changed = true;
    if (progress) {
      done += to - from;
      progress->SetText(ProgressText(compare, std::min(done, work), work));
      // The window goes on meanwhile: an edit widens what is dirty, Compare Off or Open end this compare.
      const bool quit = program.host.PumpPendingMessages();
      if (compare.generation != generation) {
        program.host.SetWaitCursor(false);
        return true;
      }
      if (progress->Stopped()) {
        progress.reset();
        program.host.SetWaitCursor(false);
        compare.settling = false;
        EndCompare(program);
        return true;
      }
      if (quit) break;
    }
  }
  compare.settling = false;
  if (progress) {
    progress.reset();
    program.host.SetWaitCursor(false);
  }
  if (failed) {
    if (mode == Settle::Quiet) return changed;
    FileError(program, "Unable to read %s!", compare.path, readError);
    EndCompare(program);
  }
  return changed;
}

// The document's change hook: the changed bytes are compared again, and after a change of length
// everything behind it, which now stands against other bytes of the file.
void DocumentChanged(Program& program, const ByteChange& change) {
  CompareState& compare = program.compare;
  if (!compare.active) return;
  const std::uint64_t total = TotalLength(program);
  std::uint64_t to = std::uint64_t{change.offset} + change.inserted;
  if (change.removed != change.inserted) {
    CutRuns(compare.runs, total);
    to = total;
  }
  MarkDirty(compare, change.offset, to);
  if (compare.dirtyEnd > total) compare.dirtyEnd = total;
  if (compare.dirtyBegin >= compare.dirtyEnd) compare.dirtyBegin = compare.dirtyEnd = 0;
  if (compare.Dirty() && compare.dirtyEnd - compare.dirtyBegin <= compare.quietLimit)
    SettleDirty(program, Settle::Quiet);
}

// A window fitted to its dump lines may be narrower than the status line with its Diff field: it is
// widened to show it whole.
void FitStatusLine(Program& program) {
  Host& host = program.host;
  if (!host.HasMainWindow() || program.window.charWidth <= 0) return;
  const CellGeometry geometry = Geometry(program);
  const int needed = geometry.X(StatusLineColumns(program)) + geometry.charWidth() / 2 + host.VerticalScrollBarWidth();
  const Size client = host.ClientSize();
  if (client.width >= needed) return;
  Rect frame = host.WindowRect();
  frame.width += needed - client.width;
  host.MoveWindow(frame);
}

void Redraw(Program& program) {
  if (program.host.HasMainWindow()) program.host.Invalidate(true);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void GoToDifference(Program& program, bool forward) {
  CompareState& compare = program.compare;
  if (compare.active && SettleDirty(program, Settle::Full)) Redraw(program);
  const std::vector<DiffRun>& runs = compare.runs;
  const std::uint64_t cursor = program.view.cursorOffset;
  const std::uint64_t size = program.document.size;
  auto byOffset = [](const DiffRun& run, std::uint64_t at) { return run.offset < at; };
  const DiffRun* target = nullptr;
  if (compare.active && forward) {
    // The first run that starts after the cursor; one past the document's end has no byte to stand on.
    auto it = std::lower_bound(runs.begin(), runs.end(), cursor + 1, byOffset);
    if (it != runs.end() && it->offset < size) target = &*it;
  } else if (compare.active) {
    auto it = std::lower_bound(runs.begin(), runs.end(), cursor, byOffset);
    if (it != runs.begin()) target = &*std::prev(it);
  }
  if (!target) {
    program.host.Beep(BeepKind::Warning);
    return;
  }
  Reposition(program, Move::To, target->offset);
}

// An offset as the status line writes it; past 4 GiB (only the other file's extra bytes) in the same
// radix with all its digits.
std::string OffsetText(const Program& program, std::uint64_t offset) {
  const bool decimal = program.settings.decimalAddresses != 0;
  if (offset <= UINT32_MAX)
    return text::Format(decimal ? kDecimalOffsetFormat : program.layout().offsetFormat,
                        {static_cast<std::uint32_t>(offset)});
  char digits[32];
  const int radix = decimal ? 10 : text::RadixOfFormat(program.layout().offsetFormat) == text::Radix::Octal ? 8 : 16;
  const auto result = std::to_chars(digits, digits + sizeof digits, offset, radix);
  return std::string(digits, result.ptr);
}

std::string Decimal(std::uint64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, result.ptr);
}

std::string Padded(std::string text, std::size_t width, bool right = false) {
  if (text.size() < width) text.insert(right ? std::size_t{0} : text.size(), width - text.size(), ' ');
  return text;
}

std::string HexBytes(const std::uint8_t* bytes, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ' ';
    text::AppendFormat(out, "%02X", {static_cast<std::uint32_t>(bytes[i])});
  }
  return out;
}

class DifferencesProcedure : public DialogProcedure {
 public:
  DifferencesProcedure(Program& program, int fd) : program_(program), fd_(fd) {}

  void OnInit(DialogHandle& dialog) override {
    const CompareState& compare = program_.compare;
    const std::size_t count = compare.runs.size();
    std::string summary = text::Format("%s: ", {compare.name}) + Decimal(count) + (count == 1 ? " run, " : " runs, ") +
                          Decimal(DifferingBytes(compare)) +
                          (DifferingBytes(compare) == 1 ? " byte differs" : " bytes differ");
    if (count > kListedRuns) summary += " (the first " + Decimal(kListedRuns) + " listed)";
    dialog.SetText(ids::differences::kSummary, summary);

    const std::size_t offsetWidth = std::max<std::size_t>(OffsetText(program_, 0).size(), 6);
    constexpr std::size_t kLengthWidth = 10;
    constexpr std::size_t kBytesWidth = kShownBytes * 3 - 1;
    dialog.SetText(ids::differences::kHeading, Padded("Offset", offsetWidth) + "  " +
                                                   Padded("Length", kLengthWidth, true) + "  " +
                                                   Padded("This document", kBytesWidth) + "  Other file");
    const std::size_t listed = std::min(count, kListedRuns);
    rows_.reserve(listed);
    std::uint8_t other[kShownBytes];
    for (std::size_t i = 0; i < listed; ++i) {
      const DiffRun& run = compare.runs[i];
      const Document& document = program_.document;
      const std::size_t mine =
          run.offset < document.size
              ? static_cast<std::size_t>(std::min<std::uint64_t>({kShownBytes, run.length, document.size - run.offset}))
              : 0;
      std::size_t theirs = run.offset < compare.file.size
                               ? static_cast<std::size_t>(
                                     std::min<std::uint64_t>({kShownBytes, run.length, compare.file.size - run.offset}))
                               : 0;
      if (theirs > 0 && !ReadAt(fd_, other, theirs, run.offset)) theirs = 0;
      std::uint8_t ours[kShownBytes];
      ReadBytes(document, run.offset, {ours, mine});
      rows_.push_back(Padded(OffsetText(program_, run.offset), offsetWidth) + "  " +
                      Padded(Decimal(run.length), kLengthWidth, true) + "  " +
                      Padded(HexBytes(mine > 0 ? ours : nullptr, mine), kBytesWidth) + "  " + HexBytes(other, theirs));
    }
    dialog.FillList(ids::differences::kList, rows_);
  }

  void OnCommand(DialogHandle& dialog, int id) override {
    if (id == ids::kOk || id == ids::kCancel) {
      dialog.End(id);
      return;
    }
    if (id != ids::differences::kList) return;
    // The chosen row's run: the cursor goes to its first byte, the list stays open for the next.
    const std::string chosen = dialog.GetText(ids::differences::kList);
    auto it = std::find(rows_.begin(), rows_.end(), chosen);
    if (it == rows_.end()) return;
    const DiffRun& run = program_.compare.runs[static_cast<std::size_t>(it - rows_.begin())];
    Reposition(program_, Move::To, run.offset);
  }

 private:
  Program& program_;
  int fd_;
  std::vector<std::string> rows_;
};

}  // namespace

void AppendDifferences(const std::uint8_t* a, const std::uint8_t* b, std::size_t count, std::uint64_t base,
                       std::vector<DiffRun>& runs) {
  std::size_t i = 0;
  while (i < count) {
    i = FirstDiffering(a, b, i, count);
    if (i == count) break;
    const std::size_t j = FirstEqual(a, b, i, count);
    PushJoined(runs, {base + i, j - i});
    i = j;
  }
}

void SpliceRuns(std::vector<DiffRun>& runs, std::uint64_t from, std::uint64_t to, const std::vector<DiffRun>& fresh) {
  // first: the first run that ends after `from`; last: the first that starts at or after `to`.
  auto first = std::lower_bound(runs.begin(), runs.end(), from,
                                [](const DiffRun& run, std::uint64_t at) { return run.end() <= at; });
  auto last =
      std::lower_bound(first, runs.end(), to, [](const DiffRun& run, std::uint64_t at) { return run.offset < at; });
  std::vector<DiffRun> middle;
  if (first != runs.begin() && std::prev(first)->end() == from) {
    --first;  // a run that ends where the range begins may join the first fresh one
  }
  if (first != last && first->offset < from) middle.push_back({first->offset, from - first->offset});
  for (const DiffRun& run : fresh) PushJoined(middle, run);
  if (first != last && std::prev(last)->end() > to) PushJoined(middle, {to, std::prev(last)->end() - to});
  if (last != runs.end() && !middle.empty() && middle.back().end() == last->offset) {
    middle.back().length += last->length;
    ++last;
  }
  const auto at = runs.erase(first, last);
  runs.insert(at, middle.begin(), middle.end());
}

std::uint64_t DifferingBytes(const CompareState& compare) {
  std::uint64_t total = 0;
  for (const DiffRun& run : compare.runs) total += run.length;
  return total;
}

bool StartCompare(Program& program, const std::string& path, const std::string& name) {
  Descriptor fd(OpenPlainFile(path));
  if (fd.get() < 0) {
    FileError(program, "Unable to open %s!", path, errno);
    return false;
  }
  const FileIdentity identity = IdentityOfDescriptor(fd.get());
  EndCompare(program);
  CompareState& compare = program.compare;
  compare.active = true;
  compare.path = path;
  compare.name = name.empty() ? NameOf(path) : name;
  compare.file = identity;
  compare.runs.clear();
  ++compare.generation;
  MarkDirty(compare, 0, TotalLength(program));
  compare.priorHook = std::move(program.document.onChange);
  program.document.onChange = [&program](const ByteChange& change) {
    if (program.compare.priorHook) program.compare.priorHook(change);
    DocumentChanged(program, change);
  };
  SettleDirty(program, Settle::Full);
  if (program.compare.active) FitStatusLine(program);
  Redraw(program);
  return program.compare.active;
}

void EndCompare(Program& program) {
  CompareState& compare = program.compare;
  if (!compare.active) return;
  compare.active = false;
  compare.settling = false;
  compare.runs.clear();
  compare.runs.shrink_to_fit();
  compare.dirtyBegin = compare.dirtyEnd = 0;
  ++compare.generation;
  program.document.onChange = std::move(compare.priorHook);
  compare.priorHook = nullptr;
  Redraw(program);
}

void SettleCompare(Program& program) {
  if (program.compare.active && program.compare.Dirty() && SettleDirty(program, Settle::Full)) Redraw(program);
}

void CompareWithCommand(Program& program) {
  // A compare that lets the window run meanwhile is not started over from within itself.
  if (program.compare.settling) {
    program.host.Beep(BeepKind::Warning);
    return;
  }
  std::optional<FileChoice> choice = program.host.ChooseOpenFile("Tabulon Compare With");
  if (!choice) return;
  StartCompare(program, choice->path, choice->name);
}

void CompareOffCommand(Program& program) {
  EndCompare(program);
}

void NextDifferenceCommand(Program& program) {
  GoToDifference(program, true);
}

void PreviousDifferenceCommand(Program& program) {
  GoToDifference(program, false);
}

void DifferencesCommand(Program& program) {
  CompareState& compare = program.compare;
  if (!compare.active) {
    program.host.Beep(BeepKind::Warning);
    program.host.MessageBox("No compare is under way.\nChoose File > Compare With... first.", "Tabulon Differences",
                            kWarningOk);
    return;
  }
  if (SettleDirty(program, Settle::Full)) Redraw(program);
  if (!compare.active) return;
  Descriptor fd(OpenPlainFile(compare.path));
  DifferencesProcedure procedure(program, fd.get());
  program.host.RunDialog(resources::DifferencesDialog(), procedure);
}

}  // namespace tabulon
