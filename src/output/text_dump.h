// SPDX-License-Identifier: GPL-3.0-or-later
// The text dump line (offset, digit cells, characters) shared by Print to File and Print, and the
// Print to File command.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/long_work.h"
#include "state/document_state.h"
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
  TextDump(const Program& program, Offset rangeOffset, Offset rangeCount, CharacterRule rule);

  // The most characters one line can have, or the room its offset is written in if that is more.
  std::size_t MaxLineLength() const;
  // The line of index `line` written to `out`, which has room for MaxLineLength() characters, without
  // a line end; returns the end of the line.
  char* WriteLine(char* out, Offset line) const;
  // The same line appended to `out`.
  void AppendLine(std::string& out, Offset line) const;
  std::string Line(Offset line) const;
  // Writes the lines from `line` up to `lastLine`, each followed by CR LF, into [out, end) for as long
  // as another line surely fits; `line` is left at the first line not written. Returns the end of
  // what was written. A buffer of MaxLineLength() + kBatchSlack characters always takes one line.
  char* WriteLines(char* out, char* end, Offset& line, Offset lastLine) const;
  // The room past a line's end that WriteLines may write over: each cell is stored 16 bytes at a time.
  static constexpr std::size_t kBatchSlack = 2 + 16;

  Offset FirstLine() const;
  Offset LastLine() const;

 private:
  static constexpr std::size_t kMaxCellWidth = 8;
  // A cell and the two blanks after a group, in 16 bytes: one unaligned store writes both; the next
  // cell overwrites the blanks when no group ends there.
  static constexpr std::size_t kCellStride = 16;
  static_assert(kMaxCellWidth + 2 <= kCellStride);

  const char* Cell(std::uint8_t byte) const { return &cells_[static_cast<std::size_t>(byte) * kCellStride]; }
  // The lines from `line` to `lastLine`, all wholly in range, with CR LF, while they fit before `end`.
  // `bytes` are those of `line` and the lines after it, contiguous.
  // `Offsets` writes the offset column, one line after another.
  template <std::size_t CellWidth, typename Offsets>
  char* WriteWholeLines(char* out, const char* end, const std::uint8_t* bytes, Offset& line, Offset lastLine) const;
  template <typename Offsets>
  char* WriteWholeHexLines(char* out, const char* end, const std::uint8_t* bytes, Offset& line, Offset lastLine) const;
  template <typename Offsets>
  char* WriteWholeLinesOf(char* out, const char* end, const std::uint8_t* bytes, Offset& line, Offset lastLine) const;

  const Program& program_;
  std::uint32_t bytesPerLine_;
  std::uint32_t groupSize_;
  Offset first_;       // first byte in range
  Offset last_;        // last byte in range (inclusive)
  bool offsetIsLine_;  // the offset column holds the line index rather than its first byte's offset
  text::IntegerField offsetField_;
  std::size_t cellWidth_;
  std::size_t digitsLength_;
  std::string blankCell_;
  std::string blankRest_;  // everything after the offset, all blanks: the line out of range
  bool hexOffset_;         // the offset column is eight hex digits, written by WriteHex8
  bool countedOffset_;     // else its texts come from a text::FieldCounter (the program's columns all do)
  // The usual hex line (lower-case cells, groups of 8, the text file's characters): eight bytes at a
  // time in vector registers.
  bool vectorHex_ = false;
  alignas(16) std::array<char, 256 * kCellStride> cells_{};
  std::array<char, 256> characters_{};
  mutable std::vector<std::uint8_t> lineBytes_;  // the bytes of a line written alone
};

// The text dump line of index `line` for the range, with the character rule of the caller.
std::string TextDumpLine(const Program& program, Offset line, Offset rangeOffset, Offset rangeCount,
                         CharacterRule rule);

// Writes the lines of the range, each followed by CR LF. False when a write failed or `progress`, told
// the bytes of the range done after each piece written, said to stop.
bool WriteTextDump(const Program& program, std::FILE* file, Offset rangeOffset, Offset rangeCount,
                   const ProgressHook& progress = {});

// Command 506, "Print to File...".
void PrintToFileCommand(Program& program);

}  // namespace tabulon
