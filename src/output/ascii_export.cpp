// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/ascii_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/safe_file.h"
#include "document/spans.h"
#include "navigation/range_entry.h"
#include "output/save_dialog.h"
#include "platform/long_work.h"
#include "resources/dialog_ids.h"
#include "resources/dialogs.h"
#include "state/program.h"
#include "text/codepage.h"
#include "text/fast_format.h"
#include "text/format.h"
#include "values/value_format.h"
#include "view/inspector.h"

namespace tabulon {
namespace {

constexpr char kOpenCaption[] = "Tabulon Export Open File";
constexpr char kWriteCaption[] = "Tabulon Export ASCII";
// Old lines are taken in pieces of this many characters at most; a longer line counts as several.
constexpr std::size_t kOldPieceLength = 1023;
// The text goes to the file in pieces of about this size, so that a long export makes few writes.
constexpr std::size_t kFlushSize = 1u << 20;
// Room for one row without the old line: the index and its delimiter, a blank, the value padded to
// 15 characters and the line end.
constexpr std::size_t kRowRoom = 32 + kValueTextRoom;

char DelimiterOf(Delimiter delimiter) {
  return delimiter == Delimiter::Comma ? ',' : delimiter == Delimiter::Tab ? '\t' : ' ';
}

class AsciiExportProcedure : public RangeDialogProcedure {
 public:
  explicit AsciiExportProcedure(Program& program)
      : RangeDialogProcedure(
            program, program.asciiExport,
            RangeDialogKind{true, false, true, ids::ascii_export::kOffset,
                            "Export Offset is not within\nthe size of the file.",
                            "Export Count is negative or was\nspecified as an offset less than\nthe starting offset.",
                            "Tabulon Export ASCII"}) {}

 private:
  void OnOpen(DialogHandle& dialog) override {
    const ExportOptions& options = program_.exportOptions;
    const BaseLayout& layout = program_.layout();
    const bool radix = options.skipEntry == EntryRadix::BaseRadix;
    dialog.SetText(ids::ascii_export::kSkip, text::Format(radix ? layout.skipEntryFormat : "%d", {options.skip}));
    CheckRadioOf(dialog, ids::ascii_export::kSkipRadix, 2, options.skipEntry);
    dialog.SetText(ids::ascii_export::kSkipRadix, layout.radixName);
    CheckRadioOf(dialog, ids::format::kFirst, kValueFormatCount, options.format);
    CheckRadioOf(dialog, ids::ascii_export::kSpace, 3, options.delimiter);
    dialog.SetChecked(ids::ascii_export::kExportIndex, options.exportIndex);
    dialog.SetChecked(ids::ascii_export::kAddOffset, options.addOffsetToIndex);
  }

  bool Accept(DialogHandle& dialog) override {
    ExportOptions& options = program_.exportOptions;
    options.skipEntry = CheckedRadioOf(dialog, ids::ascii_export::kSkipRadix, 2, options.skipEntry);
    const text::Radix radix = options.skipEntry == EntryRadix::BaseRadix
                                  ? text::RadixOfFormat(program_.layout().skipEntryFormat)
                                  : text::Radix::Decimal;
    if (std::optional<std::uint32_t> skip = text::ScanInteger(dialog.GetText(ids::ascii_export::kSkip), radix))
      options.skip = static_cast<std::int32_t>(*skip);
    options.exportIndex = dialog.IsChecked(ids::ascii_export::kExportIndex);
    options.addOffsetToIndex = dialog.IsChecked(ids::ascii_export::kAddOffset);
    options.format = CheckedRadioOf(dialog, ids::format::kFirst, kValueFormatCount, options.format);
    options.delimiter = CheckedRadioOf(dialog, ids::ascii_export::kSpace, 3, options.delimiter);
    options.valueUnit = ValueWidth(ValueFormatOf(options.format));
    return fields_.Accept(dialog, static_cast<std::uint32_t>(options.valueUnit));
  }
};

class ExportExistsProcedure : public DialogProcedure {
 public:
  void OnInit(DialogHandle& dialog) override { dialog.SetLargeFont(ids::export_exists::kMessage); }
  void OnCommand(DialogHandle& dialog, int id) override {
    if (id == kExportReplace || id == kExportAppendBelow || id == kExportSideBySide || id == ids::kCancel)
      dialog.End(id);
  }
};

// One piece of an old line, and whether a line end followed it in the file.
struct OldLine {
  std::string text;
  bool lineEnd = false;
};

// The old file's lines as a text stream reads them: CR LF and a lone LF end a line, and a line longer
// than a piece is split into several.
std::vector<OldLine> SplitOldLines(const std::string& content) {
  std::vector<OldLine> lines;
  OldLine current;
  bool pieceEnded = false;  // the last piece was cut at its full length, not at a line end
  for (std::size_t i = 0; i < content.size(); ++i) {
    const char c = content[i];
    if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') continue;
    if (c == '\n') {
      if (pieceEnded) {
        // A line of exactly one piece is one old line, not that piece and an empty line after it.
        lines.back().lineEnd = true;
        pieceEnded = false;
        continue;
      }
      current.lineEnd = true;
      lines.push_back(std::move(current));
      current = OldLine();
      continue;
    }
    pieceEnded = false;
    current.text += c;
    if (current.text.size() == kOldPieceLength) {
      lines.push_back(std::move(current));
      current = OldLine();
      pieceEnded = true;
    }
  }
  if (!current.text.empty()) lines.push_back(std::move(current));
  return lines;
}

// The whole file, or nothing with errno saying why. Only a plain file is read: a pipe would wait for a
// writer and a device might never end (errno 0, the system having no reason to give).
std::optional<std::string> ReadWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  if (!known || !S_ISREG(info.st_mode)) {
    const int error = !known ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    ::close(fd);
    errno = error;
    return std::nullopt;
  }
  std::string content;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return std::nullopt;
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

void WarnOpen(Program& program, const std::string& text) {
  ShowOutputWarning(program, text, kOpenCaption);
}

// Writes the rows of the export but for the old lines of a merge: the index and its delimiter, a blank,
// the value left-aligned in 15 characters and the line end.
class RowWriter {
 public:
  explicit RowWriter(const Program& program)
      : document_(program.document),
        options_(program.exportOptions),
        format_(ValueFormatOf(program.exportOptions.format)),
        write_(RowOf(format_).write),
        swap_(ValueByteOrder(program) == ByteOrder::BigEndian),
        delimiter_(DelimiterOf(program.exportOptions.delimiter)),
        // Unsigned, so that byte offsets of 2 GiB and more are not written as negative numbers.
        index_(*text::IntegerField::Parse("%7lu")) {}

  // Writes the row of value k at pos to `p`, which has kRowRoom characters of room; returns the end.
  char* Write(char* p, Offset k, Offset pos) const {
    if (options_.exportIndex) {
      p = index_.WriteWide(p, options_.addOffsetToIndex ? pos : k);
      *p++ = delimiter_;
    }
    *p++ = ' ';
    std::uint8_t bytes[8];
    ReadValue(pos, bytes);
    if (swap_) SwapValueBytes(bytes, format_);
    // The value left-aligned in 15 characters: it is written over blanks laid down first.
    std::memcpy(p, "                ", 16);
    p = std::max(write_(bytes, p), p + 15);
    *p++ = '\r';
    *p++ = '\n';
    return p;
  }

  // The span looked up last is not to be read after the window has had its messages: a paint meanwhile
  // may read other parts of the document, and the span need not outlive that.
  void Forget() const { window_ = {}; }

 private:
  // The eight bytes from pos, those past the document's end as 0. Most values come out of the span
  // last looked up, so a run of values does not look up the document's bytes once a value.
  void ReadValue(Offset pos, std::uint8_t (&bytes)[8]) const {
    if (pos < windowAt_ || pos - windowAt_ + sizeof bytes > window_.size()) {
      windowAt_ = pos;
      window_ = SpanAt(document_, pos, kSpanBytes);
    }
    if (pos - windowAt_ + sizeof bytes <= window_.size()) {
      std::memcpy(bytes, window_.data() + (pos - windowAt_), sizeof bytes);
      return;
    }
    // The value reaches past the span: the document's end, or the next span.
    const std::size_t got = ReadBytes(document_, pos, bytes);
    std::memset(bytes + got, 0, sizeof bytes - got);
  }

  const Document& document_;
  mutable std::uint64_t windowAt_ = 0;
  mutable std::span<const std::uint8_t> window_;
  const ExportOptions& options_;
  int format_;
  char* (*write_)(const std::uint8_t* value, char* out);
  bool swap_;
  char delimiter_;
  text::IntegerField index_;
};

}  // namespace

bool RunAsciiExportDialog(Program& program) {
  AsciiExportProcedure procedure(program);
  return RunRangeDialog(program, resources::AsciiExportDialog(), procedure);
}

int RunExportExistsDialog(Program& program) {
  ExportExistsProcedure procedure;
  return program.host.RunDialog(resources::ExportExistsDialog(), procedure);
}

void AppendExportValueText(const Program& program, Offset pos, PatternFormat format, std::string& out) {
  std::uint8_t bytes[8];
  ReadValueBytes(program.document, pos, bytes);
  AppendValueText(ValueFormatOf(format), bytes, ValueByteOrder(program), out);
}

void WriteExport(Program& program, const std::string& path, int mode) {
  // Lives on while the file is given up, so that its "Cancelling..." shows until then.
  LongWork work(program.host, kWriteCaption,
                text::Utf8ToCp1252(text::Format("Exporting to %s", {std::filesystem::path(path).filename().string()})),
                program.asciiExport.count, "values");
  WriteExport(program, path, mode, work.Hook());
}

bool WriteExport(Program& program, const std::string& path, int mode, const ProgressHook& progress) {
  const RangeEntry& range = program.asciiExport;
  const ExportOptions& options = program.exportOptions;
  const char delimiter = DelimiterOf(options.delimiter);

  // Both appending modes write the old text and the new into a new file that replaces the old one only
  // when it is complete, so the old file stays whole on any failure.
  std::string old;
  std::vector<OldLine> oldLines;
  std::size_t mergeWidth = 0;
  if (mode != kExportReplace) {
    std::optional<std::string> content = ReadWholeFile(path);
    if (!content) {
      WarnOpen(program, FileMessage("Unable to open %s!", path, errno));
      return false;
    }
    if (mode == kExportSideBySide) {
      oldLines = SplitOldLines(*content);
      for (const OldLine& line : oldLines) mergeWidth = std::max(mergeWidth, line.text.size());
    } else {
      old = std::move(*content);
    }
  }

  SafeFile file;
  // Only a new export may go to a device or a pipe: there is nothing to append to or merge with.
  if (!file.Open(path, std::nullopt, mode == kExportReplace)) {
    const WriteFailure& failure = file.failure();
    if (failure.stage == WriteFailure::NoReader)
      WarnOpen(program, FileMessage("Unable to open %s: no program is reading it!", path, failure.error));
    else if (mode == kExportSideBySide && failure.stage != WriteFailure::Open)
      WarnOpen(program, FileMessage("Unable to open temporary file!", path, failure.error));
    else
      WarnOpen(program, FileMessage("Unable to open %s!", path, failure.error));
    return false;
  }

  PipeWait wait(program, kWriteCaption, path);
  file.SetWaitHook([&wait] { return wait(); });
  // The text goes to the file in large pieces: a row is written straight into the block, which has
  // room for the longest row (an old line piece, the delimiter and the row) past the flush size.
  std::string block(kFlushSize + kOldPieceLength + 2 + kRowRoom, '\0');
  char* const begin = block.data();
  char* p = begin;
  bool written = file.Write(old.data(), old.size());
  auto flush = [&] {
    written = written && file.Write(begin, static_cast<std::size_t>(p - begin));
    p = begin;
  };
  const RowWriter rows(program);
  const Document& document = program.document;
  Offset pos = range.offset;
  std::size_t next = 0;  // the next old line to merge
  for (Offset k = 0; k < range.count && pos < document.size; ++k) {
    if (mode == kExportSideBySide) {
      const std::string* oldText = next < oldLines.size() ? &oldLines[next++].text : nullptr;
      if (oldText) p = std::copy(oldText->begin(), oldText->end(), p);
      p = std::fill_n(p, mergeWidth - (oldText ? oldText->size() : 0), ' ');
      *p++ = delimiter;
      *p++ = ' ';
    }
    p = rows.Write(p, k, pos);
    pos += static_cast<Offset>(options.valueUnit) + static_cast<Offset>(options.skip);
    if (static_cast<std::size_t>(p - begin) >= kFlushSize) {
      flush();
      rows.Forget();
      // A cancelled export leaves the file as it was: the uncommitted write is given up.
      if (progress && !progress(k + 1)) return false;
    }
  }
  // Old lines beyond the last value stay in the merged file as they were.
  for (; next < oldLines.size(); ++next) {
    p = std::copy(oldLines[next].text.begin(), oldLines[next].text.end(), p);
    if (oldLines[next].lineEnd) {
      *p++ = '\r';
      *p++ = '\n';
    }
    if (static_cast<std::size_t>(p - begin) >= kFlushSize) flush();
  }
  flush();
  if (written && file.Commit()) return true;
  if (file.failure().stage != WriteFailure::Cancelled)
    ShowOutputWarning(program, FileMessage("Unable to write %s!", path, file.failure().error), kWriteCaption);
  return false;
}

void ExportCommand(Program& program) {
  if (!RunAsciiExportDialog(program)) return;
  std::optional<FileChoice> choice =
      ChooseOutputFile(program, program.exportDialog, "Tabulon Export ASCII Save File", false);
  if (!choice) return;
  int mode = kExportReplace;
  // Whether something is there, without opening it: opening a named pipe would wait for a writer.
  struct stat existing {};
  if (::stat(choice->path.c_str(), &existing) == 0) {
    mode = RunExportExistsDialog(program);
    if (mode == 2) return;
  }
  WriteExport(program, choice->path, mode);
}

}  // namespace tabulon
