#include "shell/commands.h"

#include "document/file_commands.h"
#include "editing/block.h"
#include "editing/byte_entry.h"
#include "editing/clipboard.h"
#include "editing/inspector_edit.h"
#include "navigation/cursor.h"
#include "navigation/goto.h"
#include "output/ascii_export.h"
#include "output/port_output.h"
#include "output/print.h"
#include "output/text_dump.h"
#include "resources/help.h"
#include "search/engine.h"
#include "search/search.h"
#include "shell/about.h"
#include "shell/program.h"
#include "view/base_commands.h"

namespace tabulon {
namespace {

// Not 0 becomes 0, 0 becomes 1; the menu item's check mark follows.
void Toggle(Program& program, int& option, int command) {
  option = option != 0 ? 0 : 1;
  program.host.CheckMenuItem(command, option != 0);
}

// The offset column changed width or meaning: the cursor keeps its byte at the top line, and the main
// window fits itself to the new line length.
void RelayOut(Program& program) {
  Reposition(program, kMoveTo, program.view.cursorOffset);
  program.host.PostSizeMessage(kSizeRestored);
}

}  // namespace

void BytesSwappedCommand(Program& program) {
  Toggle(program, program.settings.bytesSwapped, 130);
  // The inspector's values depend on the byte order: draw the cursor byte, status and fields again.
  RedrawCursorArea(program);
}

void DecimalOffsetCommand(Program& program) {
  Toggle(program, program.settings.decimalAddresses, 405);
  RelayOut(program);
}

void LineNumberCommand(Program& program) {
  Toggle(program, program.settings.lineNumbers, 504);
  RelayOut(program);
}

void ChooseFontCommand(Program& program, int fontNumber) {
  const bool oem = fontNumber == 1;
  program.settings.fontNumber = oem ? 1 : 2;
  program.window.currentFont = oem ? FontKind::Oem : FontKind::Ansi;
  program.host.CheckMenuItem(406, oem);
  program.host.CheckMenuItem(407, !oem);
  // Also when the font was already chosen: the size message reads the metrics again.
  RelayOut(program);
}

void DispatchCommand(Program& program, int command) {
  switch (command) {
    // Cursor moves.
    case 101:
    case 102:
    case 103:
    case 104:
    case 106:
    case 107:
    case 108:
    case 109:
      Reposition(program, command, 0, 0);
      break;
    case 511:
      MarkSelectionStart(program);
      break;
    case 512:
      MarkSelectionEnd(program);
      break;
    case 240:
      GotoCommand(program);
      break;

    // The value fields and the keyboard focus.
    case 105:
      TabCommand(program);
      break;
    case 111:
      CommitInspectorField(program);
      break;
    case 126:
      EscapeCommand(program);
      break;

    // Byte entry.
    case 110:
      InsertByteCommand(program);
      break;
    case 112:
      ToggleEditMode(program);
      break;
    case 127:
      FixedLengthCommand(program);
      break;
    case 128:
      DeleteByteCommand(program);
      break;
    case 129:
      BackspaceCommand(program);
      break;

    // Blocks and the clipboard.
    case 408:
      BlockFillCommand(program);
      break;
    case 409:
      BlockDeleteCommand(program);
      break;
    case 513:
      ChecksumCommand(program);
      break;
    case 514:
      BooleanNotCommand(program);
      break;
    case 502:
      CopyCommand(program);
      break;
    case 509:
      CutCommand(program);
      break;
    case 510:
      PasteCommand(program);
      break;

    // Search.
    case 201:
      SearchCommand(program);
      break;
    case 204:
      ReplaceCommand(program);
      break;
    case 203:
      SearchNextCommand(program);
      break;

    // Output.
    case 500:
      PrintCommand(program);
      break;
    case 506:
      PrintToFileCommand(program);
      break;
    case 301:
      ExportCommand(program);
      break;
    case 501:
      SendPortCommand(program);
      break;

    // Files.
    case 507:
      SaveSelectionCommand(program);
      break;
    case 508:
      NewCommand(program);
      break;
    case 24332:
      OpenCommand(program);
      break;
    case 24333:
      SaveCommand(program);
      break;
    case 24334:
      SaveAsCommand(program);
      break;

    // Layout and display options.
    case 401:
    case 402:
    case 403:
    case 404:
      SwitchBase(program, command - 401);
      break;
    case 503:
      SetDisplayWidthCommand(program);
      break;
    case 130:
      BytesSwappedCommand(program);
      break;
    case 405:
      DecimalOffsetCommand(program);
      break;
    case 504:
      LineNumberCommand(program);
      break;
    case 406:
      ChooseFontCommand(program, 1);
      break;
    case 407:
      ChooseFontCommand(program, 2);
      break;

    // The program and its window.
    case 505:
      program.host.StartSecondInstance();
      break;
    case 24338:
      program.host.PostClose();
      break;
    case 24343:
      program.host.ShowHelp(resources::HelpText());
      break;
    case 24346:
      AboutCommand(program);
      break;

    default:
      break;
  }
}

}  // namespace tabulon
