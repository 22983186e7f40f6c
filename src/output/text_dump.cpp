// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/text_dump.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "document/safe_file.h"
#include "document/spans.h"
#include "output/hex_print_dialog.h"
#include "output/save_dialog.h"
#include "state/program.h"
#include "text/codepage.h"
#include "text/format.h"
#include "view/base_layout.h"

namespace tabulon {

char TextFileCharacter(std::uint8_t byte) {
  return byte >= 32 && byte <= 127 ? static_cast<char>(byte) : '.';
}

namespace {

// The offset column's conversion. The formats are the program's own, each a single integer conversion;
// past 4 GiB the same conversion padded with zeros to the digits of the window's offset column.
text::IntegerField OffsetField(const Program& program) {
  const BaseLayout layout = program.layout();
  const std::string format =
      program.settings.lineNumbers || program.settings.decimalAddresses ? kDecimalOffsetFormat : layout.offsetFormat;
  if (layout.columnDigits == 0) return text::IntegerField::Parse(format).value();
  return text::IntegerField::Parse("%0" + std::to_string(layout.columnDigits) + format.back()).value();
}

}  // namespace

TextDump::TextDump(const Program& program, Offset rangeOffset, Offset rangeCount, CharacterRule rule)
    : program_(program),
      bytesPerLine_(static_cast<std::uint32_t>(program.layout().bytesPerLine)),
      groupSize_(static_cast<std::uint32_t>(program.layout().groupSize)),
      first_(rangeOffset),
      last_(rangeOffset + rangeCount - 1),
      offsetIsLine_(program.settings.lineNumbers != 0),
      offsetField_(OffsetField(program)),
      cellWidth_(std::strlen(program.layout().blankCell)),
      digitsLength_(bytesPerLine_ * cellWidth_ + 2 * (bytesPerLine_ / groupSize_)),
      blankCell_(program.layout().blankCell),
      blankRest_(3 + digitsLength_ + 2 + bytesPerLine_, ' '),
      hexOffset_(offsetField_.IsEightHexDigits()),
      countedOffset_(hexOffset_ || text::FieldCounter::Counts(offsetField_, offsetIsLine_ ? 1 : bytesPerLine_)),
      lineBytes_(bytesPerLine_) {
  cells_.fill(' ');
  for (int b = 0; b < 256; ++b) {
    const std::string cell = FormatCell(program.layout(), program.settings.currentBase, static_cast<std::uint8_t>(b));
    // Every cell of a base is as wide as its blank cell.
    cell.copy(&cells_[static_cast<std::size_t>(b) * kCellStride], std::min(cell.size(), kMaxCellWidth));
    characters_[static_cast<std::size_t>(b)] = rule(static_cast<std::uint8_t>(b));
  }
#if defined(__SSE2__)
  // Decided by what the tables hold, so that the vector path can only ever give the same text.
  vectorHex_ = cellWidth_ == 2 && groupSize_ == 8 && bytesPerLine_ % 8 == 0;
  for (int b = 0; b < 256 && vectorHex_; ++b) {
    const char* cell = Cell(static_cast<std::uint8_t>(b));
    vectorHex_ = cell[0] == "0123456789abcdef"[b >> 4] && cell[1] == "0123456789abcdef"[b & 15] &&
                 characters_[static_cast<std::size_t>(b)] == TextFileCharacter(static_cast<std::uint8_t>(b));
  }
#endif
}

Offset TextDump::FirstLine() const {
  return first_ / bytesPerLine_;
}

Offset TextDump::LastLine() const {
  return last_ / bytesPerLine_;
}

std::size_t TextDump::MaxLineLength() const {
  // Never below the room the offset column's counter writes over.
  return std::max(offsetField_.MaxLength() + blankRest_.size(), text::kCounterDigits);
}

char* TextDump::WriteLine(char* out, Offset line) const {
  const Offset start = line * bytesPerLine_;
  out = offsetField_.WriteWide(out, offsetIsLine_ ? Offset{line} : Offset{line} * bytesPerLine_);

  // The rest of the line has a fixed length: three blanks, the digits part, two blanks, the characters.
  char* digits = out + 3;
  char* characters = digits + digitsLength_ + 2;
  const std::uint64_t end = std::uint64_t{start} + bytesPerLine_;  // past the line's last byte
  std::uint8_t* const bytes = lineBytes_.data();
  const std::size_t got = ReadBytes(program_.document, start, {bytes, bytesPerLine_});
  if (start >= first_ && end - 1 <= last_ && got == bytesPerLine_) {
    // The whole line in range: the same characters as WriteLines, copied in without its spare room.
    std::memcpy(out, "   ", 3);
    std::uint32_t inGroup = 0;
    for (std::uint32_t j = 0; j < bytesPerLine_; ++j) {
      std::memcpy(digits, Cell(bytes[j]), cellWidth_);
      characters[j] = characters_[bytes[j]];
      digits += cellWidth_;
      if (++inGroup == groupSize_) {
        std::memcpy(digits, "  ", 2);
        digits += 2;
        inGroup = 0;
      }
    }
    std::memcpy(characters - 2, "  ", 2);
  } else {
    // A line the range starts or ends in starts blank, and the cells in range are filled in.
    std::memcpy(out, blankRest_.data(), blankRest_.size());
    for (std::uint32_t j = 0; j < bytesPerLine_; ++j) {
      const Offset p = start + j;
      if (j < got && p >= first_ && p <= last_) {
        const std::uint8_t byte = bytes[j];
        std::memcpy(digits, Cell(byte), cellWidth_);
        characters[j] = characters_[byte];
      } else {
        std::memcpy(digits, blankCell_.data(), cellWidth_);
      }
      digits += cellWidth_;
      if ((j + 1) % groupSize_ == 0) digits += 2;
    }
  }
  return out + blankRest_.size();
}

namespace {

// The offset column of a batch of whole lines, one line after another: eight hex digits (the usual
// column) straight from the value, any other column from the counter of its field.
class EightHexOffsets {
 public:
  EightHexOffsets(const text::IntegerField& field, Offset value, Offset step)
      : value_(static_cast<std::uint32_t>(value)), step_(static_cast<std::uint32_t>(step)), upper_(field.UpperCase()) {}
  char* Write(char* out) const { return text::WriteHex8(out, value_, upper_); }
  void Advance() { value_ += step_; }

 private:
  std::uint32_t value_;
  std::uint32_t step_;
  bool upper_;
};

using CountedOffsets = text::FieldCounter;

}  // namespace

template <std::size_t CellWidth, typename Offsets>
char* TextDump::WriteWholeLines(char* out, const char* end, const std::uint8_t* bytes, Offset& line,
                                Offset lastLine) const {
  const std::size_t cellWidth = CellWidth != 0 ? CellWidth : cellWidth_;
  const std::size_t room = MaxLineLength() + kBatchSlack;
  // The members the loop reads, as locals: the stores into the text could otherwise be taken to change
  // them, and they would be read again for every byte.
  const std::uint32_t width = bytesPerLine_;
  const std::uint32_t groupSize = groupSize_;
  const std::size_t digitsLength = digitsLength_;
  const char* const cells = cells_.data();
  const char* const characterOf = characters_.data();
  Offsets offsets(offsetField_, offsetIsLine_ ? line : line * width, offsetIsLine_ ? 1 : width);
  for (; line <= lastLine && static_cast<std::size_t>(end - out) >= room; ++line, bytes += width, offsets.Advance()) {
    out = offsets.Write(out);
    std::memcpy(out, "   ", 3);
    char* digits = out + 3;
    char* characters = digits + digitsLength + 2;
    // The cells first: the spare bytes of each store land on the next cell or the characters, which
    // are written after.
    std::uint32_t inGroup = 0;
    for (std::uint32_t j = 0; j < width; ++j) {
      std::memcpy(digits, cells + std::size_t{bytes[j]} * kCellStride, kCellStride);
      digits += cellWidth;
      if (++inGroup == groupSize) {
        digits += 2;
        inGroup = 0;
      }
    }
    std::memcpy(characters - 2, "  ", 2);
    for (std::uint32_t j = 0; j < width; ++j) characters[j] = characterOf[bytes[j]];
    out = characters + width;
    std::memcpy(out, "\r\n", 2);
    out += 2;
  }
  return out;
}

template <typename Offsets>
char* TextDump::WriteWholeHexLines(char* out, const char* end, const std::uint8_t* bytes, Offset& line,
                                   Offset lastLine) const {
#if defined(__SSE2__)
  const std::size_t room = MaxLineLength() + kBatchSlack;
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i toLetter = _mm_set1_epi8('a' - '0' - 10);
  const __m128i belowBlank = _mm_set1_epi8(31);
  const __m128i dot = _mm_set1_epi8('.');
  Offsets offsets(offsetField_, offsetIsLine_ ? line : line * bytesPerLine_, offsetIsLine_ ? 1 : bytesPerLine_);
  for (; line <= lastLine && static_cast<std::size_t>(end - out) >= room;
       ++line, bytes += bytesPerLine_, offsets.Advance()) {
    out = offsets.Write(out);
    std::memcpy(out, "   ", 3);
    char* digits = out + 3;
    char* characters = digits + digitsLength_ + 2;
    for (std::uint32_t j = 0; j < bytesPerLine_; j += 8) {
      const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + j));
      // Each byte's high nibble, then its low one, each turned into its digit.
      const __m128i high = _mm_and_si128(_mm_srli_epi16(x, 4), nibble);
      const __m128i n = _mm_unpacklo_epi8(high, _mm_and_si128(x, nibble));
      const __m128i hex = _mm_add_epi8(_mm_add_epi8(n, zero), _mm_and_si128(_mm_cmpgt_epi8(n, nine), toLetter));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(digits), hex);
      std::memcpy(digits + 16, "  ", 2);
      digits += 18;
      // 32 to 127 stay, as signed bytes those above 31 (the bytes from 128 on are negative); the rest are dots.
      const __m128i kept = _mm_cmpgt_epi8(x, belowBlank);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(characters + j),
                       _mm_or_si128(_mm_and_si128(kept, x), _mm_andnot_si128(kept, dot)));
    }
    std::memcpy(characters - 2, "  ", 2);
    out = characters + bytesPerLine_;
    std::memcpy(out, "\r\n", 2);
    out += 2;
  }
  return out;
#else
  return WriteWholeLines<2, Offsets>(out, end, bytes, line, lastLine);
#endif
}

template <typename Offsets>
char* TextDump::WriteWholeLinesOf(char* out, const char* end, const std::uint8_t* bytes, Offset& line,
                                  Offset lastLine) const {
  // One choice per batch, so that the loop over the lines has the cell width as a constant.
  if (vectorHex_) return WriteWholeHexLines<Offsets>(out, end, bytes, line, lastLine);
  switch (cellWidth_) {
    case 2:
      return WriteWholeLines<2, Offsets>(out, end, bytes, line, lastLine);
    case 3:
      return WriteWholeLines<3, Offsets>(out, end, bytes, line, lastLine);
    case 8:
      return WriteWholeLines<8, Offsets>(out, end, bytes, line, lastLine);
    default:
      return WriteWholeLines<0, Offsets>(out, end, bytes, line, lastLine);
  }
}

char* TextDump::WriteLines(char* out, char* end, Offset& line, Offset lastLine) const {
  // The lines whose bytes are all in the range and in the document: nearly every line of a long dump.
  const std::uint64_t size = program_.document.size;
  const std::uint64_t stop = std::min<std::uint64_t>(std::uint64_t{last_} + 1, size);  // past the last byte
  const std::uint64_t firstWhole = (std::uint64_t{first_} + bytesPerLine_ - 1) / bytesPerLine_;
  const std::uint64_t wholeEnd = stop / bytesPerLine_;  // past the last whole line
  const std::size_t room = MaxLineLength() + kBatchSlack;
  while (line <= lastLine && static_cast<std::size_t>(end - out) >= room) {
    // The whole lines that lie in one of the document's spans are written from the span itself; a line
    // that two spans share goes the way of a line the range cuts.
    std::span<const std::uint8_t> span;
    if (countedOffset_ && line >= firstWhole && line < wholeEnd) {
      const std::uint64_t lines = std::min<std::uint64_t>(wholeEnd - 1, lastLine) - line + 1;
      span = SpanAt(program_.document, std::uint64_t{line} * bytesPerLine_, lines * bytesPerLine_);
    }
    if (span.size() >= bytesPerLine_) {
      const auto lastWhole = static_cast<Offset>(line + span.size() / bytesPerLine_ - 1);
      out = hexOffset_ ? WriteWholeLinesOf<EightHexOffsets>(out, end, span.data(), line, lastWhole)
                       : WriteWholeLinesOf<CountedOffsets>(out, end, span.data(), line, lastWhole);
    } else {
      out = WriteLine(out, line);
      std::memcpy(out, "\r\n", 2);
      out += 2;
      ++line;
    }
  }
  return out;
}

void TextDump::AppendLine(std::string& out, Offset line) const {
  const std::size_t head = out.size();
  out.resize(head + MaxLineLength());
  out.resize(static_cast<std::size_t>(WriteLine(out.data() + head, line) - out.data()));
}

std::string TextDump::Line(Offset line) const {
  std::string out;
  AppendLine(out, line);
  return out;
}

std::string TextDumpLine(const Program& program, Offset line, Offset rangeOffset, Offset rangeCount,
                         CharacterRule rule) {
  return TextDump(program, rangeOffset, rangeCount, rule).Line(line);
}

namespace {

// Hands the lines to `put` in pieces of about 256 KiB: few writes, each of a piece still in the
// processor's cache when the system copies it into the file (1 MiB pieces were slower); false as
// soon as one could not be written.
constexpr std::size_t kFlushSize = 1 << 18;

// Between pieces the work tells how many bytes of the range are done, and stops when told to.
template <typename Put>
bool WriteDumpLines(const Program& program, Put&& put, Offset rangeOffset, Offset rangeCount,
                    const ProgressHook& progress) {
  if (rangeCount == 0) return true;
  const TextDump dump(program, rangeOffset, rangeCount, TextFileCharacter);
  const Offset last = dump.LastLine();
  const auto width = static_cast<std::uint64_t>(program.layout().bytesPerLine);
  std::string buffer(kFlushSize + dump.MaxLineLength() + TextDump::kBatchSlack, '\0');
  char* const begin = buffer.data();
  char* const end = begin + buffer.size();
  for (Offset line = dump.FirstLine(); line <= last;) {
    char* p = dump.WriteLines(begin, end, line, last);
    if (!put(begin, static_cast<std::size_t>(p - begin))) return false;
    if (!progress) continue;
    const std::uint64_t reached = std::uint64_t{line} * width;  // past the last byte written
    if (!progress(std::min<std::uint64_t>(reached > rangeOffset ? reached - rangeOffset : 0, rangeCount))) return false;
  }
  return true;
}

}  // namespace

bool WriteTextDump(const Program& program, std::FILE* file, Offset rangeOffset, Offset rangeCount,
                   const ProgressHook& progress) {
  return WriteDumpLines(
      program, [file](const char* piece, std::size_t size) { return std::fwrite(piece, 1, size, file) == size; },
      rangeOffset, rangeCount, progress);
}

void PrintToFileCommand(Program& program) {
  if (!RunHexPrintDialog(program)) return;
  std::optional<FileChoice> choice =
      ChooseOutputFile(program, program.printToFileDialog, "Tabulon Print Save File", true);
  if (!choice) return;

  // Declared before the file, so that its "Cancelling..." stays until the file is given up.
  LongWork work(program.host, "Tabulon Print to File",
                text::Utf8ToCp1252(text::Format("Printing to %s", {choice->name})), program.hexPrint.count);
  // The old file, if any, stays whole until the dump is complete; the line ends are written as CR LF.
  SafeFile file;
  const std::string& path = choice->path;
  if (!file.Open(path, std::nullopt, true)) {
    const bool noReader = file.failure().stage == WriteFailure::NoReader;
    ShowOutputWarning(
        program,
        FileMessage(noReader ? "Unable to open file %s: no program is reading it!" : "Unable to open file %s!", path,
                    file.failure().error),
        "Tabulon Print to File");
    return;
  }
  PipeWait wait(program, "Tabulon Print to File", path);
  file.SetWaitHook([&wait] { return wait(); });
  program.host.SetWaitCursor(true);
  const bool written = WriteDumpLines(
                           program, [&file](const char* piece, std::size_t size) { return file.Write(piece, size); },
                           program.hexPrint.offset, program.hexPrint.count, work.Hook()) &&
                       file.Commit();
  program.host.SetWaitCursor(false);
  // The user would otherwise take a truncated dump for a complete one; one they stopped they know of.
  // A cancelled one leaves the old file as it was: the uncommitted write is given up.
  if (!written && !work.cancelled() && file.failure().stage != WriteFailure::Cancelled)
    ShowOutputWarning(program, FileMessage("Unable to write file %s!", path, file.failure().error),
                      "Tabulon Print to File");
}

}  // namespace tabulon
