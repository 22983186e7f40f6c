// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/menu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "resources/accelerators.h"

namespace tabulon::resources {
namespace {

// Items as the menu bar shows them: "text\tkey" per item, "-" for a separator, a submenu's items in
// braces after its text, joined by "|".
std::string Shown(const std::vector<MenuItem>& items) {
  std::string shown;
  for (const MenuItem& item : items) {
    // Compares addresses, not contents, so a later item equal to the first still gets its "|". An
    // empty list never enters the loop, so front() is not called on it.
    if (&item != &items.front()) shown += "|";
    if (item.separator) {
      shown += "-";
      continue;
    }
    shown += item.text;
    if (!item.keyText.empty()) shown += "\t" + item.keyText;
    // Recurses into the submenu, so its items are joined by the same rules inside the braces. An
    // item with no text, key or submenu adds nothing but its "|".
    if (!item.submenu.empty()) shown += "{" + Shown(item.submenu) + "}";
  }
  return shown;
}
std::string Shown(const MenuPopup& popup) {
  return Shown(popup.items);
}

TEST(MenuTest, ShowsEveryPopupAndItemText) {
  // One pair per popup in menu bar order, its text and then its items. The ten bars in a row under
  // "Open &Recent" are ten items with empty text, each followed by a "|", before the separator and
  // "&Clear List".
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"&File",
       "&New\tF4|-|&Open...\tF3|Open &Recent{||||||||||-|&Clear List}|Open with New Window\tAlt+F3|-|Co&mpare "
       "With...|Compare Off|-|&Save\tF2|Save "
       "&as...|Save Selection as...|"
       "Export binary to ASCII...|-|&Print...\tAlt+P|Print to &File...|Send to Por&t...|-|E&xit\tAlt+X"},
      {"&Edit",
       "&Undo\tCtrl+Z|&Redo\tCtrl+Y|-|&Insert Byte\tINS|&Delete Byte\tDEL|-|Toggle Edit &Mode\tAlt+M|-|Mark Selection "
       "Start\tCtrl+LeftClick|"
       "Mark Selection End\tCtrl+RightClick|Select &All\tCtrl+A|-|Bloc&k Fill...\tAlt+K|Block Delete...\tAlt+DEL|"
       "Block Cut to Clipboard\tCtrl+X|Block Copy to Clipboard\tCtrl+C|Block Paste from Clipboard\tCtrl+V|"
       "Copy as He&x Text|Copy as &Text"},
      {"Opt&ions",
       "&Hexadecimal\tAlt+H|&Octal\tAlt+O|&Binary\tAlt+B|&Decimal\tAlt+D|-|Decimal Offset Display\tAlt+0|"
       "Line Number Display\tAlt+#|Fixed &Length\tAlt+L|Bytes S&wapped\tAlt+W|-|Set Display Width...\tAlt+-|-|"
       "OEM Font\tAlt+1|ANSI Font\tAlt+2"},
      {"Se&arch",
       "&Search...\tAlt+S|Search && &Replace...\tAlt+R|Search &Next\tAlt+N|-|Next Difference\tF6|"
       "Previous Difference\tShift+F6|-|&Goto Offset...\tAlt+G|"
       "Goto &Beginning of File\tCtrl+PgUp,Ctrl+Home|Goto &End of File\tCtrl+PgDn,Ctrl+End"},
      {"&Tools", "Calculate &Checksum on Selection|Boolean &Not of Selection|-|Byte &Map...|&Hashes...|Differences..."},
      {"Help", "&Contents\tF1|-|&About..."},
  };
  const std::vector<MenuPopup>& menu = MainMenu();
  // Must stop the test on a mismatch, because the loop indexes `expected` with the menu's
  // positions.
  ASSERT_EQ(menu.size(), expected.size());
  for (std::size_t i = 0; i < menu.size(); ++i) {
    EXPECT_EQ(menu[i].text, expected[i].first);
    EXPECT_EQ(Shown(menu[i]), expected[i].second) << menu[i].text;
  }
}

TEST(MenuTest, ItemsCarryTheirCommands) {
  // One row per popup, separators and submenu holders left out. A submenu's items are listed at
  // its place: 24360 to 24370 stand between Open and Open with New Window.
  const std::vector<std::vector<int>> expected = {
      {508,   24332, 24360, 24361, 24362, 24363, 24364, 24365, 24366, 24367, 24368, 24369,
       24370, 505,   550,   551,   24333, 24334, 507,   301,   500,   506,   501,   24338},
      {520, 521, 110, 128, 112, 511, 512, 600, 408, 409, 509, 502, 510, 530, 531},
      {401, 402, 403, 404, 405, 504, 127, 130, 503, 406, 407},
      {201, 204, 203, 552, 553, 240, 108, 109},
      {513, 514, 540, 541, 554},
      {24343, 24346},
  };
  const std::vector<MenuPopup>& menu = MainMenu();
  ASSERT_EQ(menu.size(), expected.size());
  for (std::size_t i = 0; i < menu.size(); ++i) {
    std::vector<int> commands;
    for (const MenuItem* item : AllItems(menu[i])) {
      if (item->separator) {
        EXPECT_TRUE(item->text.empty());
        continue;
      }
      // An item that opens a submenu runs nothing itself, so it must hold the zero command; the
      // items under it are visited on their own by this same loop.
      if (!item->submenu.empty()) {
        EXPECT_EQ(item->command, Command{}) << item->text;
        continue;
      }
      commands.push_back(static_cast<int>(item->command));
    }
    EXPECT_EQ(commands, expected[i]) << menu[i].text;
  }
}

// The key presses a menu item's key text names; nothing for mouse clicks.
std::vector<KeyPress> KeysOf(const std::string& keyText) {
  std::vector<KeyPress> keys;
  std::size_t start = 0;
  // `start` moves past each comma, or past the end after the last part, which ends the loop. With
  // "Ctrl+PgUp,Ctrl+Home" it goes 0, 10, 20. An empty text makes one pass with an empty part,
  // which is skipped.
  while (start <= keyText.size()) {
    std::size_t comma = keyText.find(',', start);
    if (comma == std::string::npos) comma = keyText.size();
    std::string part = keyText.substr(start, comma - start);
    start = comma + 1;
    if (part.empty() || part.find("Click") != std::string::npos) continue;
    KeyPress key;
    // Shift is taken off first, then either Alt or Ctrl. A text with the modifiers in another
    // order, such as "Alt+Shift+X", would keep "Shift+X" as its key and fail the length check
    // below.
    if (part.rfind("Shift+", 0) == 0) {
      key.shift = true;
      part = part.substr(6);
    }
    if (part.rfind("Alt+", 0) == 0) {
      key.alt = true;
      part = part.substr(4);
    } else if (part.rfind("Ctrl+", 0) == 0) {
      key.ctrl = true;
      part = part.substr(5);
      // The host reports the letter's key beside its control character.
      if (part.size() == 1 && part[0] >= 'A' && part[0] <= 'Z') key.virtualKey = part[0];
    }
    const struct {
      const char* name;
      int key;
    } named[] = {{"F1", kKeyF1},         {"F2", kKeyF2},      {"F3", kKeyF3},      {"F4", kKeyF4},
                 {"F6", kKeyF6},         {"INS", kKeyInsert}, {"DEL", kKeyDelete}, {"PgUp", kKeyPageUp},
                 {"PgDn", kKeyPageDown}, {"Home", kKeyHome},  {"End", kKeyEnd}};
    bool found = false;
    for (const auto& n : named) {
      if (part == n.name) {
        key.virtualKey = n.key;
        found = true;
      }
    }
    // Keys outside the table are given by their character, so exactly one must be left once the
    // modifiers are off.
    if (!found) {
      EXPECT_EQ(part.size(), 1u) << keyText;
      char c = part[0];
      if (c == '#') c = '3';  // the key that gives '#' with Shift on the keyboards the text was written for
      // With Ctrl the character is the control code, so "Ctrl+X" gives 'X' - 'A' + 1 = 24.
      // Otherwise a letter is typed in lower case, as no Shift is held: "Alt+P" gives 'p', while
      // "Alt+0" keeps '0'.
      if (key.ctrl) {
        key.character = c - 'A' + 1;
      } else {
        key.character = (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
      }
    }
    keys.push_back(key);
  }
  return keys;
}

TEST(MenuTest, KeyTextsNameTheKeysThatRunTheItem) {
  for (const MenuPopup& popup : MainMenu()) {
    for (const MenuItem* entry : AllItems(popup)) {
      const MenuItem& item = *entry;
      for (const KeyPress& key : KeysOf(item.keyText)) {
        SCOPED_TRACE(item.text + " " + item.keyText);
        // A key missing from the table fails here too, since an empty optional never equals one
        // that holds a command.
        EXPECT_EQ(FindAccelerator(MainAccelerators(), key), std::optional<Command>(item.command));
        // Insert, Delete, Undo, Redo and Select All stay with a focused value field.
        const bool fieldEditing =
            !key.alt && (key.virtualKey == kKeyInsert || key.virtualKey == kKeyDelete ||
                         (key.ctrl && (key.virtualKey == 'Z' || key.virtualKey == 'Y' || key.virtualKey == 'A')));
        EXPECT_EQ(FindAccelerator(EditAccelerators(), key),
                  fieldEditing ? std::nullopt : std::optional<Command>(item.command));
      }
    }
  }
}

}  // namespace
}  // namespace tabulon::resources
