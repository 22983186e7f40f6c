// The text dump line (offset, digit cells, characters) shared by Print to File and Print, and the
// Print to File command.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "text/fast_format.h"

namespace tabulon {

struct Program;
struct BaseLayout;

// What a byte shows as in the character part of a dump line.
using CharacterRule = char (*)(std::uint8_t byte);

// Text files: 32..127 as themselves, every other byte as ".".
char TextFileCharacter(std::uint8_t byte);

// Builds dump lines of one range with the layout, settings and bytes the program has when it is made.
// The cells and characters of all 256 bytes and the offset conversion are worked out once, since a
// dump writes millions of lines: a line is then copied together from these tables.
class TextDump {
 public:
  TextDump(const Program& program, std::uint32_t rangeOffset, std::uint32_t rangeCount, CharacterRule rule);

  // The most characters one line can have.
  std::size_t MaxLineLength() const;
  // The line of index `line` written to `out`, which has room for MaxLineLength() characters, without
  // a line end; returns the end of the line.
  char* WriteLine(char* out, std::uint32_t line) const;
  // The same line appended to `out`.
  void AppendLine(std::string& out, std::uint32_t line) const;
  std::string Line(std::uint32_t line) const;

  std::uint32_t FirstLine() const;
  std::uint32_t LastLine() const;

 private:
  static constexpr std::size_t kMaxCellWidth = 8;

  template <std::size_t CellWidth>
  void FillCells(char* digits, char* characters, const std::uint8_t* bytes) const;

  const Program& program_;
  std::uint32_t bytesPerLine_;
  std::uint32_t groupSize_;
  std::uint32_t first_;  // first byte in range
  std::uint32_t last_;   // last byte in range (inclusive)
  bool offsetIsLine_;    // the offset column holds the line index rather than its first byte's offset
  text::IntegerField offsetField_;
  std::size_t cellWidth_;
  std::size_t digitsLength_;
  std::string blankCell_;
  std::string blankRest_;  // everything after the offset, all blanks: the line out of range
  std::array<char, 256 * kMaxCellWidth> cells_{};
  std::array<char, 256> characters_{};
};

// The text dump line of index `line` for the range, with the character rule of the caller.
std::string TextDumpLine(const Program& program, std::uint32_t line, std::uint32_t rangeOffset,
                         std::uint32_t rangeCount, CharacterRule rule);

// Writes the lines of the range, each followed by CR LF. False when a write failed.
bool WriteTextDump(const Program& program, std::FILE* file, std::uint32_t rangeOffset, std::uint32_t rangeCount);

// Command 506, "Print to File...".
void PrintToFileCommand(Program& program);

}  // namespace tabulon
