// SPDX-License-Identifier: GPL-3.0-or-later
// Every command the main window carries out, by the number the menu, the accelerator tables and the
// host deliver it with.
#pragma once

namespace tabulon {

enum class Command : int {
  // The cursor and the selection.
  MoveRight = 101,
  MoveLeft = 102,
  MoveUp = 103,
  MoveDown = 104,
  PageUp = 106,
  PageDown = 107,
  GotoStart = 108,
  GotoEnd = 109,
  MarkStart = 511,
  MarkEnd = 512,
  SelectAll = 600,
  // Shift and a move: the cursor moves and the selection runs from the anchor to the byte before it.
  SelectRight = 601,
  SelectLeft = 602,
  SelectUp = 603,
  SelectDown = 604,
  SelectPageUp = 605,
  SelectPageDown = 606,
  SelectToStart = 607,
  SelectToEnd = 608,
  Goto = 240,

  // The value fields and the keyboard focus.
  Tab = 105,
  Enter = 111,
  Escape = 126,

  // Byte entry.
  InsertByte = 110,
  ToggleEditMode = 112,
  FixedLength = 127,
  DeleteByte = 128,
  Backspace = 129,

  // The undo history.
  Undo = 520,
  Redo = 521,

  // Blocks and the clipboard.
  BlockFill = 408,
  BlockDelete = 409,
  Checksum = 513,
  BooleanNot = 514,

  // The Tools windows.
  ByteMap = 540,
  Hashes = 541,
  Copy = 502,
  Cut = 509,
  Paste = 510,
  CopyHexText = 530,  // plain text for other programs
  CopyText = 531,

  // Search.
  Search = 201,
  SearchNext = 203,
  Replace = 204,

  // The compare with a second file.
  CompareWith = 550,
  CompareOff = 551,
  NextDifference = 552,
  PreviousDifference = 553,
  Differences = 554,

  // Output.
  Print = 500,
  SendPort = 501,
  PrintToFile = 506,
  Export = 301,

  // Files.
  SaveSelection = 507,
  New = 508,
  Open = 24332,
  Save = 24333,
  SaveAs = 24334,
  // File > Open Recent: the ten files of the list follow each other, newest first.
  RecentFile1 = 24360,
  RecentFile10 = 24369,
  ClearRecentFiles = 24370,

  // Layout and display options; the four bases follow each other in DisplayBase order.
  Hexadecimal = 401,
  Octal = 402,
  Binary = 403,
  Decimal = 404,
  DecimalOffset = 405,
  OemFont = 406,
  AnsiFont = 407,
  SetDisplayWidth = 503,
  LineNumbers = 504,
  BytesSwapped = 130,

  // The program and its window.
  NewWindow = 505,
  Exit = 24338,
  HelpContents = 24343,
  About = 24346,
};

// The menu item of a base: Hexadecimal + the base's index.
constexpr Command BaseCommand(int base) {
  return static_cast<Command>(static_cast<int>(Command::Hexadecimal) + base);
}

}  // namespace tabulon
