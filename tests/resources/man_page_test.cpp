// SPDX-License-Identifier: GPL-3.0-or-later
// The installed man page describes the menus the program really has.
#include <gtest/gtest.h>

#include <string>

#include "resources/menu.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

// The man page's text as a reader sees it: roff's "\-" is "-", and line breaks are blanks.
std::string ManPageText() {
  std::string source = ReadFileText(std::string(TABULON_SOURCE_DIR) + "/data/tabulon.1.in");
  std::string text;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source.compare(i, 2, "\\-") == 0) {
      text += '-';
      ++i;
    } else {
      text += source[i] == '\n' ? ' ' : source[i];
    }
  }
  return text;
}

// A menu text as shown: "&&" is "&", a lone "&" marks the mnemonic.
std::string Shown(const std::string& menuText) {
  std::string shown;
  for (std::size_t i = 0; i < menuText.size(); ++i) {
    if (menuText[i] != '&') {
      shown += menuText[i];
    } else if (i + 1 < menuText.size() && menuText[i + 1] == '&') {
      shown += '&';
      ++i;
    }
  }
  return shown;
}

TEST(ManPage, NamesEveryMenuAndMenuItem) {
  const std::string page = ManPageText();
  ASSERT_FALSE(page.empty());
  for (const auto& popup : resources::MainMenu()) {
    EXPECT_NE(page.find(".B " + Shown(popup.text) + " "), std::string::npos) << popup.text;
    for (const auto* item : resources::AllItems(popup)) {
      if (item->separator) continue;
      EXPECT_NE(page.find(Shown(item->text)), std::string::npos) << item->text;
    }
  }
}

}  // namespace
}  // namespace tabulon::testing
