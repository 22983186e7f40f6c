// "Tabulon_Main_Accel" and "Tabulon_Edit_Accel", and the lookup of a key press in them.
#include "resources/accelerators.h"

namespace tabulon::resources {
namespace {

using Kind = Accelerator::Kind;

Accelerator Virtual(int key, int command, bool ctrl = false, bool alt = false) {
  return Accelerator{Kind::Virtual, key, ctrl, alt, false, command};
}

Accelerator Char(int character, int command, bool alt = true) {
  return Accelerator{Kind::Character, character, false, alt, false, command};
}

// The entries both tables share: everything but the keys that edit a field's text.
void AddCommon(std::vector<Accelerator>& t) {
  t.push_back(Virtual(kKeyPageUp, 108, true));
  t.push_back(Virtual(kKeyHome, 108, true));
  t.push_back(Virtual(kKeyPageDown, 109, true));
  t.push_back(Virtual(kKeyEnd, 109, true));
  t.push_back(Virtual(kKeyEnter, 111));
  t.push_back(Virtual(kKeyF1, 24343));
  t.push_back(Virtual(kKeyF4, 508));
  t.push_back(Virtual(kKeyF3, 24332));
  t.push_back(Virtual(kKeyF3, 505, false, true));
  t.push_back(Virtual(kKeyF2, 24333));
  t.push_back(Virtual(kKeyDelete, 409, false, true));
  t.push_back(Char('0', 405));
  t.push_back(Char('1', 406));
  t.push_back(Char('2', 407));
  t.push_back(Char('3', 504));
  t.push_back(Char('-', 503));
  const struct {
    char letter;
    int command;
  } letters[] = {{'l', 127}, {'m', 112}, {'x', 24338}, {'s', 201}, {'r', 204}, {'n', 203}, {'g', 240},
                 {'h', 401}, {'o', 402}, {'b', 403},   {'d', 404}, {'w', 130}, {'k', 408}, {'p', 500}};
  for (const auto& entry : letters) {
    t.push_back(Char(entry.letter, entry.command));
    t.push_back(Char(entry.letter - 'a' + 'A', entry.command));
  }
  t.push_back(Char(0x18, 509, false));
  t.push_back(Char(0x03, 502, false));
  t.push_back(Char(0x16, 510, false));
}

std::vector<Accelerator> MakeMain() {
  std::vector<Accelerator> t = {
      Virtual(kKeyRight, 101),  Virtual(kKeyLeft, 102),      Virtual(kKeyUp, 103),       Virtual(kKeyDown, 104),
      Virtual(kKeyTab, 105),    Virtual(kKeyPageUp, 106),    Virtual(kKeyPageDown, 107), Virtual(kKeyInsert, 110),
      Virtual(kKeyDelete, 128), Virtual(kKeyBackspace, 129),
  };
  AddCommon(t);
  return t;
}

std::vector<Accelerator> MakeEdit() {
  std::vector<Accelerator> t = {
      Virtual(kKeyUp, 103),     Virtual(kKeyDown, 104),     Virtual(kKeyTab, 105),
      Virtual(kKeyPageUp, 106), Virtual(kKeyPageDown, 107), Virtual(kKeyEscape, 126),
  };
  AddCommon(t);
  return t;
}

// A virtual-key entry asks for exactly its modifiers, as the system's accelerator translation does:
// Shift+Right is no cursor move and Ctrl+Delete no Delete Byte. A character entry already carries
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

std::optional<int> FindAccelerator(const std::vector<Accelerator>& table, const KeyPress& key) {
  for (const Accelerator& entry : table) {
    if (Matches(entry, key)) return entry.command;
  }
  return std::nullopt;
}

}  // namespace tabulon::resources
