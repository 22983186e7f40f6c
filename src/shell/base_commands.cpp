// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/base_commands.h"

#include <cstdint>
#include <string>

#include "navigation/cursor.h"
#include "resources/dialog_ids.h"
#include "resources/dialogs.h"
#include "state/program.h"
#include "text/format.h"

namespace tabulon {
namespace {

constexpr int kMaxDisplayWidth = 80;
constexpr int kMinDisplayWidth = 1;
constexpr const char* kWidthCaption = "Tabulon Set Display Width";

// The line layout changed: the cursor keeps its byte, its line goes to the top, and the main window
// works out its title, visible lines and field positions again.
void RelayOut(Program& program) {
  Reposition(program, Move::To, program.view.cursorOffset);
  program.host.PostSizeMessage(kSizeRestored);
}

class DisplayWidthProcedure : public AcceptingProcedure {
 public:
  explicit DisplayWidthProcedure(Program& program) : program_(program) {}

  void OnInit(DialogHandle& dialog) override {
    dialog.SetText(ids::display_width::kWidth, text::Format("%d", {program_.layout().bytesPerLine}));
  }

 private:
  bool Accept(DialogHandle& dialog) override {
    const std::string typed = dialog.GetText(ids::display_width::kWidth);
    const std::optional<std::uint32_t> read = text::ScanInteger(typed, text::Radix::Decimal);
    const std::int32_t width = read ? static_cast<std::int32_t>(*read) : 0;
    if (read && width > kMaxDisplayWidth) {
      Refuse("Max Display Width is 80");
      return false;
    }
    // A line of no bytes has no layout; a text with no number gives no width either.
    if (width < kMinDisplayWidth) {
      Refuse("Min Display Width is 1");
      return false;
    }
    SetBytesPerLine(program_.layouts, program_.settings.currentBase, width);
    program_.view.lineCount = static_cast<Line>(LineCount(program_.document.size, program_.layout()));
    ResetPendingDigits(program_.pending, program_.layout());
    return true;
  }

  void Refuse(const std::string& message) {
    program_.host.MessageBox(message, kWidthCaption, MessageBoxStyle{MessageIcon::Warning, MessageButtons::Ok, true});
  }

  Program& program_;
};

}  // namespace

void CheckBaseMenu(Program& program) {
  for (int base = kHex; base <= kDecimal; ++base) program.host.CheckMenuItem(BaseCommand(base), false);
  program.host.CheckMenuItem(BaseCommand(program.settings.currentBase), true);
}

void SwitchBase(Program& program, int base) {
  program.settings.currentBase = base;
  program.view.lineCount = static_cast<Line>(LineCount(program.document.size, program.layout()));
  ResetPendingDigits(program.pending, program.layout());
  CheckBaseMenu(program);
  RelayOut(program);
}

void SetDisplayWidthCommand(Program& program) {
  DisplayWidthProcedure procedure(program);
  // A dialog that closes without OK changes nothing.
  if (program.host.RunDialog(resources::SetDisplayWidthDialog(), procedure) != ids::kOk) return;
  program.window.fitCount = 2;
  RelayOut(program);
}

}  // namespace tabulon
