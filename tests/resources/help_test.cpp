// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/help.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "resources/accelerators.h"
#include "resources/menu.h"
#include "shell/file_commands.h"
#include "support/fixture.h"

namespace tabulon::resources {
namespace {

// Checks the help text against the program's own menu, key tables and behavior. One test turns
// each menu item and each accelerator into the words a reader would look for and searches the help
// for them. The other runs the New command on a started program and compares the size of the
// document it leaves with the help's line about New. The helpers split, clean and match text, and
// keep no state between calls.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A menu text as the user reads it: mnemonics dropped, "&&" one '&'.
std::string Plain(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Skips the first of a pair so that the second is appended below: "Search && &Replace..."
    // becomes "Search & Replace...".
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&')
      ++i;
    else if (text[i] == '&')
      continue;
    plain += text[i];
  }
  return plain;
}

// True when `word` stands in the text on its own, not as part of a longer key name such as Alt+F3 for F3.
bool HasWord(const std::string& text, const std::string& word) {
  auto joins = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+'; };
  // A refused match moves the search on by one character, so a later one still counts: in "Alt+F3
  // or F3" the F3 at 4 is refused for the '+' before it, and the one at 10 is taken.
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool before = at == 0 || !joins(text[at - 1]);
    const std::size_t after = at + word.size();
    if (before && (after == text.size() || !joins(text[after]))) return true;
  }
  return false;
}

// The name the help gives a key of an accelerator table; empty for a key it has no name for.
std::string KeyName(const Accelerator& a) {
  std::string prefix = std::string(a.ctrl ? "Ctrl+" : "") + (a.shift ? "Shift+" : "") + (a.alt ? "Alt+" : "");
  if (a.kind == Accelerator::Character) {
    // Control characters carry Ctrl in their value, so the prefix is left out here: 24 gives 'A' +
    // 23, "Ctrl+X".
    if (a.key >= 1 && a.key <= 26) return "Ctrl+" + std::string(1, static_cast<char>('A' + a.key - 1));
    return prefix + static_cast<char>(std::toupper(a.key));
  }
  const struct {
    int key;
    const char* name;
  } names[] = {{kKeyBackspace, "Backspace"},
               {kKeyTab, "Tab"},
               {kKeyEnter, "Enter"},
               {kKeyEscape, "Escape"},
               {kKeyPageUp, "Page Up"},
               {kKeyPageDown, "Page Down"},
               {kKeyEnd, "End"},
               {kKeyHome, "Home"},
               {kKeyLeft, "Left"},
               {kKeyUp, "Up"},
               {kKeyRight, "Right"},
               {kKeyDown, "Down"},
               {kKeyInsert, "Insert"},
               {kKeyDelete, "Delete"},
               {kKeyF1, "F1"},
               {kKeyF2, "F2"},
               {kKeyF3, "F3"},
               {kKeyF4, "F4"},
               {kKeyF6, "F6"}};
  for (const auto& n : names)
    if (n.key == a.key) return prefix + n.name;
  // Letter keys come after the table of named keys; whatever is left gets the empty name, which
  // the caller reports as a failure.
  if (a.key >= 'A' && a.key <= 'Z') return prefix + static_cast<char>(a.key);
  return {};
}

TEST(HelpTest, NamesEveryMenuKeyAtItsItemAndEveryKeyOfBothTables) {
  const std::string& help = HelpText();
  const std::vector<std::string> lines = Lines(help);
  for (const MenuPopup& popup : MainMenu()) {
    for (const MenuItem* entry : AllItems(popup)) {
      const MenuItem& item = *entry;
      if (item.separator || item.keyText.empty()) continue;
      const std::string name = Plain(item.text);
      std::vector<std::string> keys;
      std::istringstream parts(item.keyText);
      for (std::string part; std::getline(parts, part, ',');) keys.push_back(part);
      bool found = false;
      for (const std::string& line : lines) {
        // The name and all its keys must stand on one line; keys spread over several lines that
        // repeat the name do not count.
        if (line.find(name) == std::string::npos) continue;
        bool all = true;
        for (const std::string& key : keys) all = all && HasWord(line, key);
        found = found || all;
      }
      EXPECT_TRUE(found) << "no help line names " << name << " with " << item.keyText;
    }
  }
  for (const auto* table : {&MainAccelerators(), &EditAccelerators()}) {
    for (const Accelerator& a : *table) {
      const std::string name = KeyName(a);
      // Stops the test, since a key without a name cannot be looked up in the help; a new kind of
      // key needs a row in KeyName first.
      ASSERT_FALSE(name.empty()) << "a key of command " << a.command << " has no name here yet";
      EXPECT_TRUE(HasWord(help, name)) << "the help never names " << name << " (command " << a.command << ")";
    }
  }
}

TEST(HelpTest, NewIsDescribedAsTheDocumentItMakes) {
  testing::ProgramFixture f;
  f.Start(testing::BytesOf("abc"));
  NewCommand(f.program);
  ASSERT_EQ(f.Contents(), Bytes(f.program.document.size, 0));
  std::string line;
  // rfind from position 0 matches only at the start of a line. With no such line, `line` stays
  // empty and the check below fails.
  for (const std::string& l : Lines(HelpText()))
    if (l.rfind("New (F4", 0) == 0) line = l;
  EXPECT_NE(line.find(std::to_string(f.program.document.size) + " zero bytes"), std::string::npos) << line;
}

}  // namespace
}  // namespace tabulon::resources
