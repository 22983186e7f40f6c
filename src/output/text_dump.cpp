#include "output/text_dump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "document/safe_file.h"
#include "output/hex_print_dialog.h"
#include "output/save_dialog.h"
#include "state/program.h"
#include "text/format.h"
#include "view/base_layout.h"

namespace tabulon {

char TextFileCharacter(std::uint8_t byte) {
  return byte >= 32 && byte <= 127 ? static_cast<char>(byte) : '.';
}

namespace {

// The offset column's conversion. The formats are the program's own, each a single integer conversion.
text::IntegerField OffsetField(const char* format) {
  return text::IntegerField::Parse(format).value();
}

}  // namespace

TextDump::TextDump(const Program& program, std::uint32_t rangeOffset, std::uint32_t rangeCount, CharacterRule rule)
    : program_(program),
      bytesPerLine_(static_cast<std::uint32_t>(program.layout().bytesPerLine)),
      groupSize_(static_cast<std::uint32_t>(program.layout().groupSize)),
      first_(rangeOffset),
      last_(rangeOffset + rangeCount - 1),
      offsetIsLine_(program.settings.lineNumbers != 0),
      offsetField_(OffsetField(program.settings.lineNumbers || program.settings.decimalAddresses
                                   ? kDecimalOffsetFormat
                                   : program.layout().offsetFormat)),
      cellWidth_(std::strlen(program.layout().blankCell)),
      digitsLength_(bytesPerLine_ * cellWidth_ + 2 * (bytesPerLine_ / groupSize_)),
      blankCell_(program.layout().blankCell),
      blankRest_(3 + digitsLength_ + 2 + bytesPerLine_, ' ') {
  for (int b = 0; b < 256; ++b) {
    const std::string cell = FormatCell(program.layout(), program.settings.currentBase, static_cast<std::uint8_t>(b));
    // Every cell of a base is as wide as its blank cell.
    cell.copy(&cells_[static_cast<std::size_t>(b) * kMaxCellWidth], std::min(cell.size(), kMaxCellWidth));
    characters_[static_cast<std::size_t>(b)] = rule(static_cast<std::uint8_t>(b));
  }
}

std::uint32_t TextDump::FirstLine() const {
  return first_ / bytesPerLine_;
}

std::uint32_t TextDump::LastLine() const {
  return last_ / bytesPerLine_;
}

std::size_t TextDump::MaxLineLength() const {
  return offsetField_.MaxLength() + blankRest_.size();
}

template <std::size_t CellWidth>
void TextDump::FillCells(char* digits, char* characters, const std::uint8_t* bytes) const {
  const std::size_t cellWidth = CellWidth != 0 ? CellWidth : cellWidth_;
  std::uint32_t inGroup = 0;
  for (std::uint32_t j = 0; j < bytesPerLine_; ++j) {
    const std::uint8_t byte = bytes[j];
    std::memcpy(digits, &cells_[static_cast<std::size_t>(byte) * kMaxCellWidth], cellWidth);
    characters[j] = characters_[byte];
    digits += cellWidth;
    if (++inGroup == groupSize_) {
      std::memcpy(digits, "  ", 2);
      digits += 2;
      inGroup = 0;
    }
  }
}

char* TextDump::WriteLine(char* out, std::uint32_t line) const {
  const Document& document = program_.document;
  const std::uint32_t start = line * bytesPerLine_;
  out = offsetField_.Write(out, offsetIsLine_ ? line : start);

  // The rest of the line has a fixed length: three blanks, the digits part, two blanks, the characters.
  char* digits = out + 3;
  char* characters = digits + digitsLength_ + 2;
  const std::uint64_t end = std::uint64_t{start} + bytesPerLine_;  // past the line's last byte
  if (start >= first_ && end - 1 <= last_ && end <= document.size) {
    // The whole line in range, as nearly every line of a long dump is: every character is written
    // once, the blanks around the digits part included.
    std::memcpy(out, "   ", 3);
    std::memcpy(characters - 2, "  ", 2);
    const std::uint8_t* bytes = document.bytes() + start;
    switch (cellWidth_) {
      case 2:
        FillCells<2>(digits, characters, bytes);
        break;
      case 3:
        FillCells<3>(digits, characters, bytes);
        break;
      case 8:
        FillCells<8>(digits, characters, bytes);
        break;
      default:
        FillCells<0>(digits, characters, bytes);
        break;
    }
  } else {
    // A line the range starts or ends in starts blank, and the cells in range are filled in.
    std::memcpy(out, blankRest_.data(), blankRest_.size());
    for (std::uint32_t j = 0; j < bytesPerLine_; ++j) {
      const std::uint32_t p = start + j;
      if (p < document.size && p >= first_ && p <= last_) {
        const std::uint8_t byte = document.At(p);
        std::memcpy(digits, &cells_[static_cast<std::size_t>(byte) * kMaxCellWidth], cellWidth_);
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

void TextDump::AppendLine(std::string& out, std::uint32_t line) const {
  const std::size_t head = out.size();
  out.resize(head + MaxLineLength());
  out.resize(static_cast<std::size_t>(WriteLine(out.data() + head, line) - out.data()));
}

std::string TextDump::Line(std::uint32_t line) const {
  std::string out;
  AppendLine(out, line);
  return out;
}

std::string TextDumpLine(const Program& program, std::uint32_t line, std::uint32_t rangeOffset,
                         std::uint32_t rangeCount, CharacterRule rule) {
  return TextDump(program, rangeOffset, rangeCount, rule).Line(line);
}

namespace {

// Hands the lines to `put` in pieces of about 1 MiB, so that the file gets few, large writes; false as
// soon as one could not be written.
template <typename Put>
bool WriteDumpLines(const Program& program, Put&& put, std::uint32_t rangeOffset, std::uint32_t rangeCount) {
  if (rangeCount == 0) return true;
  const TextDump dump(program, rangeOffset, rangeCount, TextFileCharacter);
  const std::uint32_t last = dump.LastLine();
  constexpr std::size_t kFlushSize = 1 << 20;
  std::string buffer(kFlushSize + dump.MaxLineLength() + 2, '\0');
  char* const begin = buffer.data();
  char* p = begin;
  for (std::uint32_t line = dump.FirstLine();; ++line) {
    p = dump.WriteLine(p, line);
    *p++ = '\r';
    *p++ = '\n';
    const bool end = line == last;
    if (static_cast<std::size_t>(p - begin) >= kFlushSize || end) {
      if (!put(begin, static_cast<std::size_t>(p - begin))) return false;
      p = begin;
    }
    if (end) break;
  }
  return true;
}

}  // namespace

bool WriteTextDump(const Program& program, std::FILE* file, std::uint32_t rangeOffset, std::uint32_t rangeCount) {
  return WriteDumpLines(
      program, [file](const char* piece, std::size_t size) { return std::fwrite(piece, 1, size, file) == size; },
      rangeOffset, rangeCount);
}

void PrintToFileCommand(Program& program) {
  if (!RunHexPrintDialog(program)) return;
  std::optional<FileChoice> choice =
      ChooseOutputFile(program, program.printToFileDialog, "Tabulon Print Save File", true);
  if (!choice) return;

  // The old file, if any, stays whole until the dump is complete; the line ends are written as CR LF.
  SafeFile file;
  const std::string& path = choice->path;
  if (!file.Open(path, std::nullopt, true)) {
    ShowOutputWarning(program, FileMessage("Unable to open file %s!", path, file.failure().error),
                      "Tabulon Print to File");
    return;
  }
  program.host.SetWaitCursor(true);
  const bool written = WriteDumpLines(
                           program, [&file](const char* piece, std::size_t size) { return file.Write(piece, size); },
                           program.hexPrint.offset, program.hexPrint.count) &&
                       file.Commit();
  program.host.SetWaitCursor(false);
  // The user would otherwise take a truncated dump for a complete one.
  if (!written)
    ShowOutputWarning(program, FileMessage("Unable to write file %s!", path, file.failure().error),
                      "Tabulon Print to File");
}

}  // namespace tabulon
