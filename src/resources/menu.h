// SPDX-License-Identifier: GPL-3.0-or-later
// The menu "Tabulon_Menu" as data; the host builds its menu bar from it.
#pragma once

#include <string>
#include <vector>

#include "state/command.h"

namespace tabulon::resources {

struct MenuItem {
  std::string text;     // with '&' before the mnemonic ("&&" for one '&')
  std::string keyText;  // shown after a tab, or empty
  Command command{};    // none for a separator or a submenu
  bool separator = false;
  // The items of a submenu; the item itself then carries no command. An item with an empty text is
  // hidden until the program gives it one (the entries of a list such as Open Recent).
  std::vector<MenuItem> submenu;
};

struct MenuPopup {
  std::string text;
  std::vector<MenuItem> items;
};

const std::vector<MenuPopup>& MainMenu();

// Every item of a popup, those of its submenus after their submenu's item, in the order shown.
std::vector<const MenuItem*> AllItems(const MenuPopup& popup);

// The item that opens the file of the recent list at an index (0 is the newest).
Command RecentFileCommand(int index);

}  // namespace tabulon::resources
