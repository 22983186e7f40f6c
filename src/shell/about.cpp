// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/about.h"

#include <string>

#include "platform/dialog.h"
#include "resources/dialog_ids.h"
#include "resources/dialogs.h"
#include "state/program.h"
#include "text/format.h"

namespace tabulon {
namespace {

// The texts the box shows, by control id.
struct AboutTexts {
  std::string product;    // 103
  std::string version;    // 104
  std::string author;     // 101
  std::string copyright;  // 102
  std::string support;    // 105
};

AboutTexts MakeTexts() {
  AboutTexts t;
  t.product = "Tabulon for Linux";
  // The last part is padded to two digits, so {3, 0, 5} reads "Version: 3.0.05".
  t.version = text::Format("Version: %ld.%ld.%02ld", {3, 0, 5});
  t.author = "Written by the Tabulon developers";
  t.copyright = "Copyright (C) 2026 the Tabulon developers";
  // Adjacent literals join into one string: only the \n marks break lines, and the space that ends
  // "where to report " keeps it apart from "a fault".
  t.support =
      "Help > Contents describes every menu, key and dialog of this program.\n"
      "\n"
      "The README that comes with Tabulon tells how to build, run and test it, and where to report "
      "a fault: please name the steps, the file size and what you saw.";
  return t;
}

class AboutProcedure : public DialogProcedure {
 public:
  void OnInit(DialogHandle& dialog) override {
    // Built when the box is first opened and reused at each later opening; the texts depend on
    // nothing that changes while the program runs.
    static const AboutTexts t = MakeTexts();
    dialog.SetText(ids::about::kTitle, t.product);
    dialog.SetText(ids::about::kVersion, t.version);
    dialog.SetText(ids::about::kAuthor, t.author);
    dialog.SetText(ids::about::kCopyright, t.copyright);
    dialog.SetText(ids::about::kSupportText, t.support);
  }

  // Close (OK) and the close box (Cancel) end the box; nothing else does.
  void OnCommand(DialogHandle& dialog, int id) override {
    // Either id may be passed on, since AboutCommand drops the result of RunDialog.
    if (id == ids::kOk || id == ids::kCancel) dialog.End(id);
  }
};

}  // namespace

void AboutCommand(Program& program) {
  // Lives on this stack frame, so it must not be used once RunDialog has returned.
  AboutProcedure procedure;
  program.host.RunDialog(resources::AboutDialog(), procedure);
}

}  // namespace tabulon
