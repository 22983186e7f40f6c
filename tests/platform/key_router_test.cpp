// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/key_router.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/command.h"

namespace tabulon {
namespace {

// A window whose tables know Tab, Alt+h and Ctrl+X in every focus, and the Right arrow in the dump only.
class TableWindow : public WindowProcedure {
 public:
  // DeliverKey is checked through these two lists: a command route should add one entry here, a
  // character route one to chars, and the other routes nothing to either.
  std::vector<Command> commands;
  std::vector<int> chars;
  void OnCreate() override {}
  void OnSize(int) override {}
  void OnPaint(DrawingContext&) override {}
  void OnChar(int character) override { chars.push_back(character); }
  void OnCommand(Command command) override { commands.push_back(command); }
  void OnVScroll(int, int) override {}
  void OnMouseDown(MouseButton, int, int, bool) override {}
  bool OnMouseDrag(int, int) override { return false; }
  void OnMouseUp(MouseButton, int, int) override {}
  void OnDropFile(const std::string&) override {}
  bool OnClose() override { return true; }
  void OnEndSession() override {}
  void OnDestroy() override {}
  // The checks run in order and the first match wins; an empty result leaves the choice to
  // RouteKey.
  std::optional<Command> TranslateKey(const KeyPress& key, Focus focus) override {
    // Shift+Tab is left out, so it reaches RouteKey as an unmatched key with character 9.
    if (key.virtualKey == kKeyTab && !key.shift) return Command::Tab;
    if (key.alt && key.character == 'h') return Command::Hexadecimal;
    // 0x18 is the control code of Ctrl+X, so the match is on the character and the ctrl flag is
    // not read.
    if (!key.alt && key.character == 0x18) return Command::Cut;
    if (focus.kind == Focus::Dump && key.virtualKey == kKeyRight && !key.ctrl) return Command::MoveRight;
    return std::nullopt;
  }
};

// Callers pass -1 as the character of a key that types none. The flags follow in the order ctrl,
// alt, shift, so a Shift case must spell out the first two.
KeyPress Press(int virtualKey, int character, bool ctrl = false, bool alt = false, bool shift = false) {
  return KeyPress{virtualKey, character, ctrl, alt, shift};
}

// A table match wins, so Ctrl+X is Cut although 0x18 could also be typed. Without a match the dump
// takes characters pressed without Alt, and a field takes its keys except Alt combinations and
// Shift+Tab, which go to the host. TableWindow knows Tab in every focus, yet Tab under
// Focus::Other must still come back as Host.
TEST(KeyRouter, TableOfTheFocusThenACharacterToTheDumpThenTheField) {
  const Focus dump{Focus::Dump, 0}, field{Focus::Field, 300}, other{Focus::Other, 0};
  struct Case {
    const char* name;
    KeyPress key;
    Focus focus;
    // Rows that give no command take that member's default, which is compared too.
    KeyRoute route;
  } cases[] = {
      {"a table key in the dump", Press(kKeyRight, -1), dump, {KeyRoute::Command, 0, Command::MoveRight}},
      {"a table key in a field", Press(kKeyTab, 9), field, {KeyRoute::Command, 0, Command::Tab}},
      {"a character accelerator wins over typing", Press('X', 0x18, true), dump, {KeyRoute::Command, 0, Command::Cut}},
      {"Alt and a letter of the table",
       Press('H', 'h', false, true),
       field,
       {KeyRoute::Command, 0, Command::Hexadecimal}},
      {"a character to the dump", Press('A', 'a'), dump, {KeyRoute::Character, 'a'}},
      {"a code page 1252 byte to the dump", Press(kKeyNone, 0xE9), dump, {KeyRoute::Character, 0xE9}},
      {"Ctrl and a letter types its control code", Press('H', 0x08, true), dump, {KeyRoute::Character, 0x08}},
      {"Shift+Tab is no Tab: character 9", Press(kKeyTab, 9, false, false, true), dump, {KeyRoute::Character, 9}},
      {"Alt and a letter is no character", Press('Q', 'q', false, true), dump, {KeyRoute::Host, 0}},
      {"a key without a character in the dump", Press(kKeyHome, -1), dump, {KeyRoute::Host, 0}},
      {"a key of the dump's table only, in a field", Press(kKeyRight, -1), field, {KeyRoute::Field, 0}},
      {"a character in a field", Press('A', 'a'), field, {KeyRoute::Field, 0}},
      {"Ctrl+Left in a field", Press(kKeyLeft, -1, true), field, {KeyRoute::Field, 0}},
      {"Alt and a letter never edits a field", Press('Q', 'q', false, true), field, {KeyRoute::Host, 0}},
      {"Shift+Tab never walks the host's focus chain",
       Press(kKeyTab, 9, false, false, true),
       field,
       {KeyRoute::Host, 0}},
      {"another window's keys are its own", Press(kKeyTab, 9), other, {KeyRoute::Host, 0}},
  };
  for (const Case& c : cases) {
    // A new window per row, so the lists hold only what this key delivered.
    TableWindow window;
    KeyRoute route = RouteKey(window, c.key, c.focus);
    EXPECT_EQ(route.kind, c.route.kind) << c.name;
    EXPECT_EQ(route.value, c.route.value) << c.name;
    EXPECT_EQ(route.command, c.route.command) << c.name;
    // The result tells whether the window took the key; it is false for field and host routes.
    EXPECT_EQ(DeliverKey(window, route), c.route.kind == KeyRoute::Command || c.route.kind == KeyRoute::Character)
        << c.name;
    EXPECT_EQ(window.commands,
              c.route.kind == KeyRoute::Command ? std::vector<Command>{c.route.command} : std::vector<Command>{})
        << c.name;
    EXPECT_EQ(window.chars, c.route.kind == KeyRoute::Character ? std::vector<int>{c.route.value} : std::vector<int>{})
        << c.name;
  }
}

}  // namespace
}  // namespace tabulon
