// The menu "Tabulon_Menu" as data; the host builds its menu bar from it.
#pragma once

#include <string>
#include <vector>

#include "state/command.h"

namespace tabulon::resources {

struct MenuItem {
  std::string text;     // with '&' before the mnemonic ("&&" for one '&')
  std::string keyText;  // shown after a tab, or empty
  Command command{};    // none for a separator
  bool separator = false;
};

struct MenuPopup {
  std::string text;
  std::vector<MenuItem> items;
};

const std::vector<MenuPopup>& MainMenu();

}  // namespace tabulon::resources
