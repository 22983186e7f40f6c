// The text dump line (offset, digit cells, characters) shared by Print to File and Print, and the
// Print to File command.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tabulon {

struct Program;
struct BaseLayout;

// What a byte shows as in the character part of a dump line.
using CharacterRule = char (*)(std::uint8_t byte);

// Text files: 32..127 as themselves, every other byte as ".".
char TextFileCharacter(std::uint8_t byte);

// Builds dump lines of one range with the layout, settings and bytes the program has when it is made.
// The cells of all 256 bytes are formatted once, since a dump writes millions of them.
class TextDump {
 public:
  TextDump(const Program& program, std::uint32_t rangeOffset, std::uint32_t rangeCount, CharacterRule rule);

  // The line of index `line`, appended to `out` without a line end.
  void AppendLine(std::string& out, std::uint32_t line) const;
  std::string Line(std::uint32_t line) const;

  std::uint32_t FirstLine() const;
  std::uint32_t LastLine() const;

 private:
  const Program& program_;
  const BaseLayout& layout_;
  std::uint32_t first_;  // first byte in range
  std::uint32_t last_;   // last byte in range (inclusive)
  CharacterRule rule_;
  std::array<std::string, 256> cells_;
};

// The text dump line of index `line` for the range, with the character rule of the caller.
std::string TextDumpLine(const Program& program, std::uint32_t line, std::uint32_t rangeOffset,
                         std::uint32_t rangeCount, CharacterRule rule);

// Writes the lines of the range, each followed by CR LF. False when a write failed.
bool WriteTextDump(const Program& program, std::FILE* file, std::uint32_t rangeOffset, std::uint32_t rangeCount);

// Command 506, "Print to File...".
void PrintToFileCommand(Program& program);

}  // namespace tabulon
