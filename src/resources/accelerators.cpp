// SPDX-License-Identifier: GPL-3.0-or-later
// "Tabulon_Main_Accel" and "Tabulon_Edit_Accel", and the lookup of a key press in them.
#include "resources/accelerators.h"

namespace tabulon::resources {
namespace {

using Kind = Accelerator::Kind;

Accelerator Virtual(int key, Command command, bool ctrl = false, bool alt = false, bool shift = false) {
  return Accelerator{Kind::Virtual, key, ctrl, alt, shift, command};
}

Accelerator Char(int character, Command command, bool alt = true) {
  return Accelerator{Kind::Character, character, false, alt, false, command};
}

// The desktop's usual Ctrl keys beside the program's own, by the key with exact modifiers as Undo and
// Redo: so they act in ASCII mode too, where the control bytes they would type come through digits or
// a value field. Ctrl+H, Ctrl+I and Ctrl+M stay Backspace, Tab and Enter; Ctrl+W and Ctrl+Q stay keys
// of the digit mode's hidden sequence. Ctrl+A is the main table's alone: in a field it selects the
// field's text.
void AddDesktopKeys(std::vector<Accelerator>& t) {
  t.push_back(Virtual('N', Command::New, true));
  t.push_back(Virtual('O', Command::Open, true));
  t.push_back(Virtual('S', Command::Save, true));
  t.push_back(Virtual('S', Command::SaveAs, true, false, true));
  t.push_back(Virtual('P', Command::Print, true));
  t.push_back(Virtual('F', Command::Search, true));
  t.push_back(Virtual('R', Command::Replace, true));
  t.push_back(Virtual('G', Command::Goto, true));
}

// Shift and the moves that leave a field's text alone select in the dump, from either table.
void AddSelectionMoves(std::vector<Accelerator>& t) {
  t.push_back(Virtual(kKeyUp, Command::SelectUp, false, false, true));
  t.push_back(Virtual(kKeyDown, Command::SelectDown, false, false, true));
  t.push_back(Virtual(kKeyPageUp, Command::SelectPageUp, false, false, true));
  t.push_back(Virtual(kKeyPageDown, Command::SelectPageDown, false, false, true));
  t.push_back(Virtual(kKeyHome, Command::SelectToStart, true, false, true));
  t.push_back(Virtual(kKeyPageUp, Command::SelectToStart, true, false, true));
  t.push_back(Virtual(kKeyEnd, Command::SelectToEnd, true, false, true));
  t.push_back(Virtual(kKeyPageDown, Command::SelectToEnd, true, false, true));
}

// The entries both tables share: everything but the keys that edit a field's text.
void AddCommon(std::vector<Accelerator>& t) {
  AddDesktopKeys(t);
  AddSelectionMoves(t);
  t.push_back(Virtual(kKeyPageUp, Command::GotoStart, true));
  t.push_back(Virtual(kKeyHome, Command::GotoStart, true));
  t.push_back(Virtual(kKeyPageDown, Command::GotoEnd, true));
  t.push_back(Virtual(kKeyEnd, Command::GotoEnd, true));
  t.push_back(Virtual(kKeyEnter, Command::Enter));
  t.push_back(Virtual(kKeyF1, Command::HelpContents));
  t.push_back(Virtual(kKeyF4, Command::New));
  t.push_back(Virtual(kKeyF3, Command::Open));
  t.push_back(Virtual(kKeyF3, Command::NewWindow, false, true));
  t.push_back(Virtual(kKeyF2, Command::Save));
  t.push_back(Virtual(kKeyF6, Command::NextDifference));
  t.push_back(Virtual(kKeyF6, Command::PreviousDifference, false, false, true));
  t.push_back(Virtual(kKeyDelete, Command::BlockDelete, false, true));
  t.push_back(Char('0', Command::DecimalOffset));
  t.push_back(Char('1', Command::OemFont));
  t.push_back(Char('2', Command::AnsiFont));
  t.push_back(Char('3', Command::LineNumbers));
  t.push_back(Char('-', Command::SetDisplayWidth));
  const struct {
    char letter;
    Command command;
  } letters[] = {{'l', Command::FixedLength}, {'m', Command::ToggleEditMode}, {'x', Command::Exit},
                 {'s', Command::Search},      {'r', Command::Replace},        {'n', Command::SearchNext},
                 {'g', Command::Goto},        {'h', Command::Hexadecimal},    {'o', Command::Octal},
                 {'b', Command::Binary},      {'d', Command::Decimal},        {'w', Command::BytesSwapped},
                 {'k', Command::BlockFill},   {'p', Command::Print}};
  for (const auto& entry : letters) {
    t.push_back(Char(entry.letter, entry.command));
    t.push_back(Char(entry.letter - 'a' + 'A', entry.command));
  }
  t.push_back(Char(0x18, Command::Cut, false));
  t.push_back(Char(0x03, Command::Copy, false));
  t.push_back(Char(0x16, Command::Paste, false));
}

std::vector<Accelerator> MakeMain() {
  std::vector<Accelerator> t = {
      Virtual(kKeyRight, Command::MoveRight),
      Virtual(kKeyLeft, Command::MoveLeft),
      Virtual(kKeyUp, Command::MoveUp),
      Virtual(kKeyDown, Command::MoveDown),
      Virtual(kKeyTab, Command::Tab),
      Virtual(kKeyPageUp, Command::PageUp),
      Virtual(kKeyPageDown, Command::PageDown),
      Virtual(kKeyInsert, Command::InsertByte),
      Virtual(kKeyDelete, Command::DeleteByte),
      Virtual(kKeyBackspace, Command::Backspace),
      // Undo and Redo by the key, not its character: Ctrl+Z and Ctrl+Shift+Z both make 0x1A. A value
      // field keeps these keys for its own text.
      Virtual('Z', Command::Undo, true),
      Virtual(kKeyBackspace, Command::Undo, false, true),
      Virtual('Y', Command::Redo, true),
      Virtual('Z', Command::Redo, true, false, true),
      Virtual('A', Command::SelectAll, true),
      Virtual(kKeyRight, Command::SelectRight, false, false, true),
      Virtual(kKeyLeft, Command::SelectLeft, false, false, true),
  };
  AddCommon(t);
  return t;
}

std::vector<Accelerator> MakeEdit() {
  std::vector<Accelerator> t = {
      Virtual(kKeyUp, Command::MoveUp),         Virtual(kKeyDown, Command::MoveDown),
      Virtual(kKeyTab, Command::Tab),           Virtual(kKeyPageUp, Command::PageUp),
      Virtual(kKeyPageDown, Command::PageDown), Virtual(kKeyEscape, Command::Escape),
  };
  AddCommon(t);
  return t;
}

// A virtual-key entry asks for exactly its modifiers, as the system's accelerator translation does:
// Ctrl+Right is no cursor move and Ctrl+Delete no Delete Byte. A character entry already carries
// Shift and Ctrl in its character (L against l, 0x18 for Ctrl+X); only Alt is told apart.
bool Matches(const Accelerator& entry, const KeyPress& key) {
  if (entry.kind == Kind::Virtual) {
    return key.virtualKey != kKeyNone && key.virtualKey == entry.key && key.ctrl == entry.ctrl &&
           key.alt == entry.alt && key.shift == entry.shift;
  }
  return key.character >= 0 && key.character == entry.key && key.alt == entry.alt;
}

}  // namespace

const std::vector<Accelerator>& MainAccelerators() {
  static const std::vector<Accelerator> table = MakeMain();
  return table;
}

const std::vector<Accelerator>& EditAccelerators() {
  static const std::vector<Accelerator> table = MakeEdit();
  return table;
}

std::optional<Command> FindAccelerator(const std::vector<Accelerator>& table, const KeyPress& key) {
  for (const Accelerator& entry : table) {
    if (Matches(entry, key)) return entry.command;
  }
  return std::nullopt;
}

}  // namespace tabulon::resources
