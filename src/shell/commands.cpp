// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/commands.h"

#include <vector>

#include "analysis/byte_map.h"
#include "analysis/hash_dialog.h"
#include "compare/compare.h"
#include "document/history.h"
#include "editing/block.h"
#include "editing/byte_entry.h"
#include "editing/clipboard.h"
#include "editing/inspector_edit.h"
#include "editing/undo.h"
#include "navigation/cursor.h"
#include "navigation/goto.h"
#include "output/ascii_export.h"
#include "output/port_output.h"
#include "output/print.h"
#include "output/text_dump.h"
#include "resources/help.h"
#include "resources/menu.h"
#include "search/engine.h"
#include "search/search.h"
#include "shell/about.h"
#include "shell/base_commands.h"
#include "shell/file_commands.h"
#include "shell/recent_files.h"
#include "state/program.h"

namespace tabulon {
namespace {

// Not 0 becomes 0, 0 becomes 1; the menu item's check mark follows.
void Toggle(Program& program, int& option, Command command) {
  // Any non-zero value counts as on, so a stored 5 goes to 0 here and comes back as 1, not 5.
  // `option` refers to the caller's setting itself, so the new value is in place before the check
  // mark is worked out from it.
  option = option != 0 ? 0 : 1;
  program.host.CheckMenuItem(command, option != 0);
}

// The offset column changed width or meaning: the cursor keeps its byte at the top line, and the main
// window fits itself to the new line length.
void RelayOut(Program& program) {
  // The target is the cursor's own offset, so the byte under the cursor stays the same and only
  // its place in the view is worked out again.
  Reposition(program, Move::To, program.view.cursorOffset);
  // The fit to the new line length is left to the size message, so a caller must have stored its
  // new settings before it calls RelayOut.
  program.host.PostSizeMessage(kSizeRestored);
}

}  // namespace

// Flips the stored byte order directly, since Toggle works on an int and this setting is a
// ByteOrder. There is no RelayOut, as only the way bytes are combined into values changes, not the
// offset column or the line length.
void BytesSwappedCommand(Program& program) {
  ByteOrder& order = program.settings.bytesSwapped;
  order = order == ByteOrder::LittleEndian ? ByteOrder::BigEndian : ByteOrder::LittleEndian;
  // The check mark stands for little endian: after a switch from BigEndian to LittleEndian the
  // item is checked, and after the next switch it is cleared.
  program.host.CheckMenuItem(Command::BytesSwapped, order == ByteOrder::LittleEndian);
  // The inspector's values depend on the byte order: draw the cursor byte, status and fields again.
  RedrawCursorArea(program);
}

// The setting has to flip before RelayOut, which lays the lines out from it. Line numbers are left
// as they are, so both options can be on at the same time.
void DecimalOffsetCommand(Program& program) {
  Toggle(program, program.settings.decimalAddresses, Command::DecimalOffset);
  RelayOut(program);
}

// Works as DecimalOffsetCommand does, on its own flag: turning line numbers on does not clear
// decimalAddresses, so that choice is still there when they are turned off again.
void LineNumberCommand(Program& program) {
  Toggle(program, program.settings.lineNumbers, Command::LineNumbers);
  RelayOut(program);
}

// Sets one of two fonts rather than toggling: FontKind::Oem selects the first, and any other value
// is taken as Ansi. The choice is kept twice, as the number 1 or 2 in the settings and as the
// FontKind the window uses, and the two must change together.
void ChooseFontCommand(Program& program, FontKind font) {
  const bool oem = font == FontKind::Oem;
  program.settings.fontNumber = oem ? 1 : 2;
  program.window.currentFont = oem ? FontKind::Oem : FontKind::Ansi;
  // Both items are set on every call, so exactly one of the pair ends up checked, whichever was
  // checked before.
  program.host.CheckMenuItem(Command::OemFont, oem);
  program.host.CheckMenuItem(Command::AnsiFont, !oem);
  // Also when the font was already chosen: the size message reads the metrics again.
  RelayOut(program);
}

namespace {

// A table row's function receives only the Program, so the list position is fixed at compile time
// instead. OpenRecent<3>, for example, calls OpenRecentCommand(program, 3), and its row must pair
// it with RecentFileCommand(3).
template <int Index>
void OpenRecent(Program& program) {
  OpenRecentCommand(program, Index);
}

// One row per command; the order follows the menu's subsystems.
const std::vector<CommandEntry>& Table() {
  // Built on the first call and kept unchanged until the program ends, which is what lets
  // FindCommand hand out pointers into it. The order of the rows has no effect on which function
  // runs as long as each command appears once; with a duplicate, the first row would win.
  static const std::vector<CommandEntry> table = {
      // Cursor moves.
      {Command::MoveRight, [](Program& p) { Reposition(p, Move::Right); }},
      {Command::MoveLeft, [](Program& p) { Reposition(p, Move::Left); }},
      {Command::MoveUp, [](Program& p) { Reposition(p, Move::Up); }},
      {Command::MoveDown, [](Program& p) { Reposition(p, Move::Down); }},
      {Command::PageUp, [](Program& p) { Reposition(p, Move::PageUp); }},
      {Command::PageDown, [](Program& p) { Reposition(p, Move::PageDown); }},
      {Command::GotoStart, [](Program& p) { Reposition(p, Move::Start); }},
      {Command::GotoEnd, [](Program& p) { Reposition(p, Move::End); }},
      {Command::MarkStart, MarkSelectionStart},
      {Command::MarkEnd, MarkSelectionEnd},
      {Command::SelectAll, SelectAll},
      {Command::SelectRight, [](Program& p) { SelectByMove(p, Move::Right); }},
      {Command::SelectLeft, [](Program& p) { SelectByMove(p, Move::Left); }},
      {Command::SelectUp, [](Program& p) { SelectByMove(p, Move::Up); }},
      {Command::SelectDown, [](Program& p) { SelectByMove(p, Move::Down); }},
      {Command::SelectPageUp, [](Program& p) { SelectByMove(p, Move::PageUp); }},
      {Command::SelectPageDown, [](Program& p) { SelectByMove(p, Move::PageDown); }},
      {Command::SelectToStart, [](Program& p) { SelectByMove(p, Move::Start); }},
      {Command::SelectToEnd, [](Program& p) { SelectByMove(p, Move::End); }},
      {Command::Goto, GotoCommand},

      // The value fields and the keyboard focus.
      {Command::Tab, TabCommand},
      {Command::Enter, CommitInspectorField},
      {Command::Escape, EscapeCommand},

      // Byte entry.
      {Command::InsertByte, InsertByteCommand},
      {Command::ToggleEditMode, ToggleEditMode},
      {Command::FixedLength, FixedLengthCommand},
      {Command::DeleteByte, DeleteByteCommand},
      {Command::Backspace, BackspaceCommand},

      // The undo history.
      {Command::Undo, UndoCommand},
      {Command::Redo, RedoCommand},

      // Blocks and the clipboard.
      {Command::BlockFill, BlockFillCommand},
      {Command::BlockDelete, BlockDeleteCommand},
      {Command::Checksum, ChecksumCommand},
      {Command::BooleanNot, BooleanNotCommand},
      {Command::ByteMap, ByteMapCommand},
      {Command::Hashes, HashesCommand},
      {Command::Copy, CopyCommand},
      {Command::Cut, CutCommand},
      {Command::Paste, PasteCommand},
      {Command::CopyHexText, CopyHexTextCommand},
      {Command::CopyText, CopyTextCommand},

      // Search.
      {Command::Search, SearchCommand},
      {Command::Replace, ReplaceCommand},
      {Command::SearchNext, SearchNextCommand},

      // The compare with a second file.
      {Command::CompareWith, CompareWithCommand},
      {Command::CompareOff, CompareOffCommand},
      {Command::NextDifference, NextDifferenceCommand},
      {Command::PreviousDifference, PreviousDifferenceCommand},
      {Command::Differences, DifferencesCommand},

      // Output.
      {Command::Print, PrintCommand},
      {Command::PrintToFile, PrintToFileCommand},
      {Command::Export, ExportCommand},
      {Command::SendPort, SendPortCommand},

      // Files.
      {Command::SaveSelection, SaveSelectionCommand},
      {Command::New, NewCommand},
      {Command::Open, OpenCommand},
      {Command::Save, SaveCommand},
      {Command::SaveAs, SaveAsCommand},
      {resources::RecentFileCommand(0), OpenRecent<0>},
      {resources::RecentFileCommand(1), OpenRecent<1>},
      {resources::RecentFileCommand(2), OpenRecent<2>},
      {resources::RecentFileCommand(3), OpenRecent<3>},
      {resources::RecentFileCommand(4), OpenRecent<4>},
      {resources::RecentFileCommand(5), OpenRecent<5>},
      {resources::RecentFileCommand(6), OpenRecent<6>},
      {resources::RecentFileCommand(7), OpenRecent<7>},
      {resources::RecentFileCommand(8), OpenRecent<8>},
      {resources::RecentFileCommand(9), OpenRecent<9>},
      {Command::ClearRecentFiles, ClearRecentFilesCommand},

      // Layout and display options.
      {Command::Hexadecimal, [](Program& p) { SwitchBase(p, kHex); }},
      {Command::Octal, [](Program& p) { SwitchBase(p, kOctal); }},
      {Command::Binary, [](Program& p) { SwitchBase(p, kBinary); }},
      {Command::Decimal, [](Program& p) { SwitchBase(p, kDecimal); }},
      {Command::SetDisplayWidth, SetDisplayWidthCommand},
      {Command::BytesSwapped, BytesSwappedCommand},
      {Command::DecimalOffset, DecimalOffsetCommand},
      {Command::LineNumbers, LineNumberCommand},
      {Command::OemFont, [](Program& p) { ChooseFontCommand(p, FontKind::Oem); }},
      {Command::AnsiFont, [](Program& p) { ChooseFontCommand(p, FontKind::Ansi); }},

      // The program and its window.
      {Command::NewWindow, [](Program& p) { p.host.StartSecondInstance(); }},
      {Command::Exit, [](Program& p) { p.host.PostClose(); }},
      {Command::HelpContents, [](Program& p) { p.host.ShowHelp(resources::HelpText()); }},
      {Command::About, AboutCommand},
  };
  return table;
}

}  // namespace

namespace {

// The Shift moves go on from the anchor of the Shift moves before them; anything else ends the run.
bool ContinuesShiftSelection(Command command) {
  // A new Shift move needs a case here as well as a row in the table. Without the case,
  // DispatchCommand would end the run before each such move, and the selection could not grow from
  // its earlier anchor. SelectAll is not listed, so it ends a run too.
  switch (command) {
    case Command::SelectRight:
    case Command::SelectLeft:
    case Command::SelectUp:
    case Command::SelectDown:
    case Command::SelectPageUp:
    case Command::SelectPageDown:
    case Command::SelectToStart:
    case Command::SelectToEnd:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Searches the rows from the top and returns a pointer into the static table, which the caller
// must not free. The result is null for a command that has no row.
const CommandEntry* FindCommand(Command command) {
  for (const CommandEntry& entry : Table()) {
    if (entry.command == command) return &entry;
  }
  return nullptr;
}

// Looks up the command and runs it inside one StepScope, which lasts until this function returns
// and so covers the end of a Shift run as well as the handler. For SelectRight, SelectRight,
// MoveRight, the first two leave the run open, and the third closes it before the cursor moves.
void DispatchCommand(Program& program, Command command) {
  // Whatever one command changes is one step of the undo history.
  StepScope step(program);
  // This comes before the handler, so that the command starts with the old run already closed. It
  // also comes before the lookup, so a command without a row still ends the run.
  if (!ContinuesShiftSelection(command)) EndShiftSelection(program);
  // A command without a row is ignored without a message.
  if (const CommandEntry* entry = FindCommand(command)) entry->run(program);
}

}  // namespace tabulon
