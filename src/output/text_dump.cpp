#include "output/text_dump.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "document/safe_file.h"
#include "output/hex_print_dialog.h"
#include "output/save_dialog.h"
#include "shell/program.h"
#include "text/format.h"
#include "view/base_layout.h"

namespace tabulon {

char TextFileCharacter(std::uint8_t byte) {
  return byte >= 32 && byte <= 127 ? static_cast<char>(byte) : '.';
}

TextDump::TextDump(const Program& program, std::uint32_t rangeOffset, std::uint32_t rangeCount, CharacterRule rule)
    : program_(program),
      layout_(program.layout()),
      first_(rangeOffset),
      last_(rangeOffset + rangeCount - 1),
      rule_(rule) {
  for (int b = 0; b < 256; ++b)
    cells_[static_cast<std::size_t>(b)] =
        FormatCell(layout_, program.settings.currentBase, static_cast<std::uint8_t>(b));
}

std::uint32_t TextDump::FirstLine() const {
  return first_ / static_cast<std::uint32_t>(layout_.bytesPerLine);
}

std::uint32_t TextDump::LastLine() const {
  return last_ / static_cast<std::uint32_t>(layout_.bytesPerLine);
}

void TextDump::AppendLine(std::string& out, std::uint32_t line) const {
  const auto w = static_cast<std::uint32_t>(layout_.bytesPerLine);
  const auto g = static_cast<std::uint32_t>(layout_.groupSize);
  const Settings& settings = program_.settings;
  const Document& document = program_.document;
  const std::uint32_t start = line * w;

  if (settings.lineNumbers)
    out += text::Format(kDecimalOffsetFormat, {line});
  else if (settings.decimalAddresses)
    out += text::Format(kDecimalOffsetFormat, {start});
  else
    out += text::Format(layout_.offsetFormat, {start});

  // The rest of the line has a fixed length; it is filled in place rather than appended piece by piece.
  const std::size_t cellWidth = std::strlen(layout_.blankCell);
  const std::size_t digitsLength = w * cellWidth + 2 * (w / g);
  const std::size_t head = out.size();
  out.resize(head + 3 + digitsLength + 2 + w, ' ');
  char* digits = out.data() + head + 3;
  char* characters = digits + digitsLength + 2;
  for (std::uint32_t j = 0; j < w; ++j) {
    const std::uint32_t p = start + j;
    if (p < document.size && p >= first_ && p <= last_) {
      const std::uint8_t byte = document.At(p);
      std::memcpy(digits, cells_[byte].data(), cellWidth);
      characters[j] = rule_(byte);
    } else {
      std::memcpy(digits, layout_.blankCell, cellWidth);
    }
    digits += cellWidth;  // the group gaps are the blanks already there
    if ((j + 1) % g == 0) digits += 2;
  }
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

// Hands the lines to `put` in pieces of about 64 KiB; false as soon as one could not be written.
template <typename Put>
bool WriteDumpLines(const Program& program, Put&& put, std::uint32_t rangeOffset, std::uint32_t rangeCount) {
  if (rangeCount == 0) return true;
  const TextDump dump(program, rangeOffset, rangeCount, TextFileCharacter);
  const std::uint32_t last = dump.LastLine();
  std::string buffer;
  constexpr std::size_t kFlushSize = 1 << 16;
  buffer.reserve(kFlushSize + 1024);
  for (std::uint32_t line = dump.FirstLine();; ++line) {
    dump.AppendLine(buffer, line);
    buffer += "\r\n";
    const bool end = line == last;
    if (buffer.size() >= kFlushSize || end) {
      if (!put(buffer)) return false;
      buffer.clear();
    }
    if (end) break;
  }
  return true;
}

}  // namespace

bool WriteTextDump(const Program& program, std::FILE* file, std::uint32_t rangeOffset, std::uint32_t rangeCount) {
  return WriteDumpLines(
      program,
      [file](const std::string& piece) { return std::fwrite(piece.data(), 1, piece.size(), file) == piece.size(); },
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
  const bool written =
      WriteDumpLines(
          program, [&file](const std::string& piece) { return file.Write(piece.data(), piece.size()); },
          program.hexPrint.offset, program.hexPrint.count) &&
      file.Commit();
  program.host.SetWaitCursor(false);
  // The user would otherwise take a truncated dump for a complete one.
  if (!written)
    ShowOutputWarning(program, FileMessage("Unable to write file %s!", path, file.failure().error),
                      "Tabulon Print to File");
}

}  // namespace tabulon
