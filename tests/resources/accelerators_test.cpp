// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/accelerators.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tabulon::resources {
namespace {

// Checks which command number a key press reaches in the main table and in the edit table. Virtual
// and Character build the presses, a KeyCase pairs one with the number expected from each table,
// and ExpectTables looks it up in both. Near misses, with a modifier more or less, stand beside
// the matches so that a table entry that accepts too much is noticed. Mind the order of the flags:
// Virtual takes ctrl, alt, shift, but Character takes alt, ctrl, shift.
KeyPress Virtual(int key, bool ctrl = false, bool alt = false, bool shift = false) {
  KeyPress k;
  k.virtualKey = key;
  k.ctrl = ctrl;
  k.alt = alt;
  k.shift = shift;
  return k;
}

// A key that produces a character; `key` is the virtual key the host reports beside it.
KeyPress Character(int character, bool alt, bool ctrl = false, bool shift = false, int key = kKeyNone) {
  KeyPress k;
  k.virtualKey = key;
  k.character = character;
  k.alt = alt;
  k.ctrl = ctrl;
  k.shift = shift;
  return k;
}

// Usable as "no match" only while no expected command has the number 0.
constexpr int kNone = 0;

// The name is a borrowed pointer: a literal, or a string that must outlive the case.
struct KeyCase {
  const char* name;
  KeyPress key;
  int main;  // the command in the main table, kNone for no match
  int edit;  // the command in the edit table
};

// The number a command is delivered with: the tables are checked against the literal numbers.
std::string Describe(std::optional<Command> command) {
  // As text, a missing command and a number go through the same comparison, and a failure reads
  // like "none" against "101".
  return command ? std::to_string(static_cast<int>(*command)) : "none";
}

// Uses EXPECT throughout, so one wrong row does not hide the rows after it; the trace names the
// key that failed.
void ExpectTables(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Describe(FindAccelerator(MainAccelerators(), c.key)), c.main == kNone ? "none" : std::to_string(c.main));
    EXPECT_EQ(Describe(FindAccelerator(EditAccelerators(), c.key)), c.edit == kNone ? "none" : std::to_string(c.edit));
  }
}

// Left, Right, Insert, Delete and Backspace match in the main table only, and Escape in the edit
// table only; the other rows give the same number in both. Two keys may share a command, as
// Ctrl+Page Up and Ctrl+Home do with 108.
TEST(AcceleratorsTest, VirtualKeysReachTheirCommands) {
  ExpectTables({
      {"Right", Virtual(kKeyRight), 101, kNone},
      {"Left", Virtual(kKeyLeft), 102, kNone},
      {"Up", Virtual(kKeyUp), 103, 103},
      {"Down", Virtual(kKeyDown), 104, 104},
      {"Tab", Virtual(kKeyTab), 105, 105},
      {"Page Up", Virtual(kKeyPageUp), 106, 106},
      {"Page Down", Virtual(kKeyPageDown), 107, 107},
      {"Ctrl+Page Up", Virtual(kKeyPageUp, true), 108, 108},
      {"Ctrl+Home", Virtual(kKeyHome, true), 108, 108},
      {"Ctrl+Page Down", Virtual(kKeyPageDown, true), 109, 109},
      {"Ctrl+End", Virtual(kKeyEnd, true), 109, 109},
      {"Insert", Virtual(kKeyInsert), 110, kNone},
      {"Delete", Virtual(kKeyDelete), 128, kNone},
      {"Enter", Virtual(kKeyEnter), 111, 111},
      {"Backspace", Virtual(kKeyBackspace), 129, kNone},
      {"Escape", Virtual(kKeyEscape), kNone, 126},
      {"F1", Virtual(kKeyF1), 24343, 24343},
      {"F4", Virtual(kKeyF4), 508, 508},
      {"F3", Virtual(kKeyF3), 24332, 24332},
      {"Alt+F3", Virtual(kKeyF3, false, true), 505, 505},
      {"F2", Virtual(kKeyF2), 24333, 24333},
      {"F6", Virtual(kKeyF6), 552, 552},
      {"Shift+F6", Virtual(kKeyF6, false, false, true), 553, 553},
      {"Alt+Delete", Virtual(kKeyDelete, false, true), 409, 409},
  });
}

// A modifier that an entry does not name makes it fail instead of being ignored: Alt+F3 is 505,
// but Ctrl+Alt+F3 is nothing. A missing one fails as well: Ctrl+Home is 108, Home alone is
// nothing.
TEST(AcceleratorsTest, VirtualKeysAskForExactlyTheirModifiers) {
  ExpectTables({
      {"Ctrl+Right", Virtual(kKeyRight, true), kNone, kNone},
      {"Shift+Tab", Virtual(kKeyTab, false, false, true), kNone, kNone},
      {"Home", Virtual(kKeyHome), kNone, kNone},
      {"End", Virtual(kKeyEnd), kNone, kNone},
      {"Shift+Home", Virtual(kKeyHome, false, false, true), kNone, kNone},
      {"Alt+Shift+Down", Virtual(kKeyDown, false, true, true), kNone, kNone},
      {"Ctrl+Shift+Up", Virtual(kKeyUp, true, false, true), kNone, kNone},
      {"Ctrl+F3", Virtual(kKeyF3, true), kNone, kNone},
      {"Ctrl+Alt+F3", Virtual(kKeyF3, true, true), kNone, kNone},
      {"Ctrl+Delete", Virtual(kKeyDelete, true), kNone, kNone},
      {"Alt+Page Up", Virtual(kKeyPageUp, false, true), kNone, kNone},
      {"Shift+F2", Virtual(kKeyF2, false, false, true), kNone, kNone},
      {"Ctrl+F6", Virtual(kKeyF6, true), kNone, kNone},
  });
}

// Each letter is tried as Alt with the small letter and as Alt+Shift with the capital, and both
// must give the same command in both tables. The 14 letters make 28 cases, beside the five fixed
// ones.
TEST(AcceleratorsTest, AltCharactersReachTheirCommandsInBothCases) {
  const struct {
    char letter;
    int command;
  } letters[] = {{'l', 127}, {'m', 112}, {'x', 24338}, {'s', 201}, {'r', 204}, {'n', 203}, {'g', 240},
                 {'h', 401}, {'o', 402}, {'b', 403},   {'d', 404}, {'w', 130}, {'k', 408}, {'p', 500}};
  // The digits carry their virtual key, while Alt+- comes with kKeyNone and so has to match by its
  // character alone.
  std::vector<KeyCase> cases = {
      {"Alt+0", Character('0', true, false, false, '0'), 405, 405},
      {"Alt+1", Character('1', true, false, false, '1'), 406, 406},
      {"Alt+2", Character('2', true, false, false, '2'), 407, 407},
      {"Alt+3", Character('3', true, false, false, '3'), 504, 504},
      {"Alt+-", Character('-', true), 503, 503},
  };
  std::vector<std::string> names;
  // The cases keep c_str() pointers into these strings. Without the reserve, a growing vector
  // would move them, and a short string's characters can lie inside the string object itself,
  // leaving earlier names dangling. Two names are added per letter, hence the factor.
  names.reserve(2 * std::size(letters));
  for (const auto& l : letters) {
    // Turns 'l' into 'L'. The capital also serves as the virtual key in both cases, since the key
    // is the same with or without Shift.
    const char upper = static_cast<char>(l.letter - 'a' + 'A');
    names.push_back(std::string("Alt+") + l.letter);
    cases.push_back({names.back().c_str(), Character(l.letter, true, false, false, upper), l.command, l.command});
    names.push_back(std::string("Alt+Shift+") + upper);
    cases.push_back({names.back().c_str(), Character(upper, true, false, true, upper), l.command, l.command});
  }
  ExpectTables(cases);
}

// These are matched by the control character, which is the letter's code less 0x40: 'X' is 0x58,
// so Ctrl+X makes 0x18. The character alone, without the Ctrl flag or a key, still gives 509, and
// so does an added Shift. Alt does stop the match, as the typing test below checks.
TEST(AcceleratorsTest, ControlCharactersMatchWhateverCtrlSays) {
  ExpectTables({
      {"Ctrl+X", Character(0x18, false, true, false, 'X'), 509, 509},
      {"Ctrl+C", Character(0x03, false, true, false, 'C'), 502, 502},
      {"Ctrl+V", Character(0x16, false, true, false, 'V'), 510, 510},
      {"character 0x18 alone", Character(0x18, false), 509, 509},
      {"Ctrl+Shift+X", Character(0x18, false, true, true, 'X'), 509, 509},
  });
}

// Ctrl+Z and Ctrl+Shift+Z make the same character: only the key and its exact modifiers tell Undo
// from Redo. A value field keeps them for its own text.
TEST(AcceleratorsTest, UndoAndRedoAreKeysOfTheDumpWithExactModifiers) {
  // Unlike 0x18 above, the bare character 0x1A must find nothing, which shows that the match goes
  // by key. Alt+Backspace is a second key for 520, and a further Shift turns it off.
  ExpectTables({
      {"Ctrl+Z", Character(0x1A, false, true, false, 'Z'), 520, kNone},
      {"Alt+Backspace", Virtual(kKeyBackspace, false, true), 520, kNone},
      {"Ctrl+Y", Character(0x19, false, true, false, 'Y'), 521, kNone},
      {"Ctrl+Shift+Z", Character(0x1A, false, true, true, 'Z'), 521, kNone},
      {"character 0x1A alone", Character(0x1A, false), kNone, kNone},
      {"Ctrl+Alt+Z", Character(0x1A, true, true, false, 'Z'), kNone, kNone},
      {"Ctrl+Shift+Y", Character(0x19, false, true, true, 'Y'), kNone, kNone},
      {"Ctrl+Backspace", Virtual(kKeyBackspace, true), kNone, kNone},
      {"Alt+Shift+Backspace", Virtual(kKeyBackspace, false, true, true), kNone, kNone},
  });
}

// Shift with a move selects; Shift+Left and Shift+Right select a focused field's text instead.
TEST(AcceleratorsTest, ShiftAndTheMovesSelect) {
  // Ctrl+Shift with Home or Page Up gives 607, and with End or Page Down 608. Shift+Home without
  // Ctrl has no command, as the test of exact modifiers checks.
  ExpectTables({
      {"Shift+Right", Virtual(kKeyRight, false, false, true), 601, kNone},
      {"Shift+Left", Virtual(kKeyLeft, false, false, true), 602, kNone},
      {"Shift+Up", Virtual(kKeyUp, false, false, true), 603, 603},
      {"Shift+Down", Virtual(kKeyDown, false, false, true), 604, 604},
      {"Shift+Page Up", Virtual(kKeyPageUp, false, false, true), 605, 605},
      {"Shift+Page Down", Virtual(kKeyPageDown, false, false, true), 606, 606},
      {"Ctrl+Shift+Home", Virtual(kKeyHome, true, false, true), 607, 607},
      {"Ctrl+Shift+Page Up", Virtual(kKeyPageUp, true, false, true), 607, 607},
      {"Ctrl+Shift+End", Virtual(kKeyEnd, true, false, true), 608, 608},
      {"Ctrl+Shift+Page Down", Virtual(kKeyPageDown, true, false, true), 608, 608},
  });
}

// The desktop's Ctrl keys by the key with exact modifiers, so ASCII mode does not type them; Ctrl+A
// stays with a field's text. The Ctrl keys that are characters of the program stay characters.
TEST(AcceleratorsTest, TheDesktopsCtrlKeysBesideTheProgramsOwn) {
  ExpectTables({
      {"Ctrl+N", Character(0x0E, false, true, false, 'N'), 508, 508},
      {"Ctrl+O", Character(0x0F, false, true, false, 'O'), 24332, 24332},
      {"Ctrl+S", Character(0x13, false, true, false, 'S'), 24333, 24333},
      {"Ctrl+Shift+S", Character(0x13, false, true, true, 'S'), 24334, 24334},
      {"Ctrl+P", Character(0x10, false, true, false, 'P'), 500, 500},
      {"Ctrl+F", Character(0x06, false, true, false, 'F'), 201, 201},
      {"Ctrl+R", Character(0x12, false, true, false, 'R'), 204, 204},
      {"Ctrl+G", Character(0x07, false, true, false, 'G'), 240, 240},
      {"Ctrl+A", Character(0x01, false, true, false, 'A'), 600, kNone},
      {"Ctrl+Shift+N", Character(0x0E, false, true, true, 'N'), kNone, kNone},
      {"Ctrl+Alt+S", Character(0x13, true, true, false, 'S'), kNone, kNone},
      {"character 0x13 alone", Character(0x13, false), kNone, kNone},
      {"Ctrl+H", Character(0x08, false, true, false, 'H'), kNone, kNone},
      {"Ctrl+I", Character(0x09, false, true, false, 'I'), kNone, kNone},
      {"Ctrl+M", Character(0x0D, false, true, false, 'M'), kNone, kNone},
      {"Ctrl+W", Character(0x17, false, true, false, 'W'), kNone, kNone},
      {"Ctrl+Q", Character(0x11, false, true, false, 'Q'), kNone, kNone},
  });
}

// A printable character needs Alt to be a command: Alt+0 is 405, while 0 alone is left to be
// typed. The last rows show that Alt is not enough by itself, since it spoils the control
// character 0x18 and finds nothing for q or 4.
TEST(AcceleratorsTest, CharactersWithoutAltAreTyping) {
  ExpectTables({
      {"h", Character('h', false, false, false, 'H'), kNone, kNone},
      {"L", Character('L', false, false, true, 'L'), kNone, kNone},
      {"0", Character('0', false, false, false, '0'), kNone, kNone},
      {"-", Character('-', false), kNone, kNone},
      {"+", Character('+', false, false, true), kNone, kNone},
      {"Alt+Ctrl+X character", Character(0x18, true, true), kNone, kNone},
      {"Alt+q", Character('q', true, false, false, 'Q'), kNone, kNone},
      {"Alt+4", Character('4', true, false, false, '4'), kNone, kNone},
  });
}

}  // namespace
}  // namespace tabulon::resources
