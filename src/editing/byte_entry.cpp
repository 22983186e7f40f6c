// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/byte_entry.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "document/document.h"
#include "document/spans.h"
#include "navigation/cursor.h"
#include "navigation/edit_support.h"
#include "state/program.h"
#include "text/format.h"
#include "values/byte_patterns.h"
#include "view/base_layout.h"

namespace tabulon {
namespace {

constexpr int kHiddenSequence[4] = {8, 21, 23, 17};  // Ctrl+H, Ctrl+U, Ctrl+W, Ctrl+Q

// The hidden message, every character code raised by kHiddenShift so that the text does not stand
// in the program's data as plain words.
constexpr int kHiddenShift = 5;
constexpr const char kHiddenScrambled[] =
    "Yfgzqts1%ymj%mj}%jinytw3\017\134nym%ymfspx%kwtr%ymj%Yfgzqts%ij{jqtujwx\017yt%j{jw~tsj%|mt%wjfix%fsi%"
    "rjsix%g~yjx%|nym%ny3";

// Draws the cursor byte again where it stands, which also redraws the status line and the fields.
// An empty document has no cursor byte to draw, so the status line comes through a repaint.
void RedrawCursor(Program& program) {
  if (program.document.size == 0) {
    RepaintWindow(program);
    return;
  }
  RedrawCursorArea(program);
}

void WriteCursorByte(Program& program, std::uint8_t value) {
  WriteBytes(program, program.view.cursorOffset, {&value, 1});
  Reposition(program, Move::Right);
}

bool HasCursorByte(const Program& program) {
  return program.view.cursorOffset < program.document.size;
}

// The hidden message as shown: the stored text with the shift undone.
std::string HiddenMessageText() {
  std::string text;
  for (const char* p = kHiddenScrambled; *p != '\0'; ++p) text += static_cast<char>(*p - kHiddenShift);
  return text;
}

// Feeds one of the sequence's codes to the detector; shows the message when the sequence completes.
void HiddenSequenceKey(Program& program, int c) {
  HiddenKeySequence& hidden = program.hidden;
  if (c == kHiddenSequence[hidden.progress]) {
    ++hidden.progress;
  } else {
    hidden.progress = 0;
  }
  if (hidden.progress == 4) {
    hidden.progress = 0;
    program.host.MessageBox(HiddenMessageText(), "Tabulon", kWarningOk);
  }
}

bool IsHiddenSequenceCode(int c) {
  for (int code : kHiddenSequence)
    if (c == code) return true;
  return false;
}

// The decimal guard: three typed digits never exceed 255.
bool DecimalGuardRefuses(const PendingDigits& pending, char d) {
  if (pending.count == 0) return d > '2';
  if (pending.count == 1) return pending.text[0] == '2' && d > '5';
  if (pending.count == 2) return pending.text[0] == '2' && pending.text[1] == '5' && d > '5';
  return false;
}

bool AcceptsDigit(const Program& program, char d) {
  if (d == '\0' || std::strchr(program.layout().digitSet, d) == nullptr) return false;
  if (program.settings.currentBase == kDecimal && DecimalGuardRefuses(program.pending, d)) return false;
  return true;
}

}  // namespace

void TypeCharacter(Program& program, int character) {
  const int c = character & 0xFF;

  if (program.settings.asciiMode != 0) {
    // An empty document has no byte under the cursor to take the character.
    if (!HasCursorByte(program)) return;
    WriteCursorByte(program, static_cast<std::uint8_t>(c));
    return;
  }

  if (IsHiddenSequenceCode(c)) {
    HiddenSequenceKey(program, c);
    return;
  }

  const char d = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  PendingDigits& pending = program.pending;
  const BaseLayout& layout = program.layout();

  if (AcceptsDigit(program, d)) {
    if (!HasCursorByte(program)) return;
    pending.text[pending.count] = d;
    ++pending.count;
    if (pending.count < layout.digitsPerByte) {
      RedrawCursor(program);
      return;
    }
    std::uint8_t value = 0;
    if (program.settings.currentBase == kBinary) {
      value = BinaryTextToByte(std::string(pending.text, static_cast<std::size_t>(pending.count)));
    } else {
      const std::string_view digits(pending.text, static_cast<std::size_t>(pending.count));
      value = static_cast<std::uint8_t>(
          text::ScanInteger(digits, text::RadixOfFormat(layout.cellScanFormat)).value_or(0) & 0xFF);
    }
    WriteCursorByte(program, value);
    return;
  }

  if (c == '+' || c == '-') {
    if (!HasCursorByte(program)) return;
    ResetPendingDigits(pending, layout);
    const std::uint8_t old = ByteAt(program.document, program.view.cursorOffset);
    WriteCursorByte(program, static_cast<std::uint8_t>(c == '+' ? old + 1 : old - 1));
  }
  // Anything else is ignored and the typed digits stay.
}

void BackspaceCommand(Program& program) {
  if (program.settings.asciiMode != 0) {
    Reposition(program, Move::Left);
    return;
  }
  PendingDigits& pending = program.pending;
  if (pending.count <= 0) return;
  --pending.count;
  pending.text[pending.count] = ' ';
  RedrawCursor(program);
}

void ToggleEditMode(Program& program) {
  ResetPendingDigits(program.pending, program.layout());
  program.settings.asciiMode = program.settings.asciiMode == 0 ? 1 : 0;
  RedrawCursor(program);
}

void InsertByteCommand(Program& program) {
  if (FixedLengthRefuses(program, LengthChange::Insertion)) return;
  const std::uint8_t zero = 0;
  // A block that cannot grow leaves the document as it was.
  if (!InsertBytes(program, program.view.cursorOffset, 1, &zero)) return;
  RepaintWindow(program);
}

void DeleteByteCommand(Program& program) {
  if (FixedLengthRefuses(program, LengthChange::Deletion)) return;
  if (!HasCursorByte(program)) return;
  DeleteBytes(program, program.view.cursorOffset, 1);
  ClampCursor(program);
}

void FixedLengthCommand(Program& program) {
  if (program.document.insertMode == InsertMode::FixedLength) {
    program.document.insertMode = InsertMode::Inserting;
    program.host.CheckMenuItem(Command::FixedLength, false);
  } else {
    program.document.insertMode = InsertMode::FixedLength;
    program.host.CheckMenuItem(Command::FixedLength, true);
  }
  RedrawCursor(program);
}

}  // namespace tabulon
