// SPDX-License-Identifier: GPL-3.0-or-later
// Every dialog template of the program. Rectangles are in dialog units: x and width in quarters of the
// dialog font's average character width, y and height in eighths of its height.
#include "resources/dialogs.h"

#include <string>
#include <vector>

#include "resources/dialog_ids.h"
#include "values/value_format.h"

namespace tabulon::resources {
namespace {

// Builds the program's dialogs as plain data, with no window calls. Small makers such as Edit,
// Label and Radio fix the sizes and flags of a kind of control and funnel through Control.
// AddRangeRows, AddFormatColumns and AddSearchControls append whole blocks that several dialogs
// share, with the same ids wherever they appear. One Make function per dialog assembles the
// control list, and the public accessors at the end each build their template once and hand out a
// const reference to it. The order of a control list matters, because a radio set is marked only
// by its first button.
constexpr const char* kDialogFont = "MS Sans Serif";

constexpr unsigned kEditFlags = kControlBorder | kControlTabStop | kControlAutoHScroll;
// Only the first button of a radio set gets these flags; Radio gives the later ones kControlNone.
// A set therefore runs on until the next button flagged like this, and moving a button in the list
// can move it to another set.
constexpr unsigned kFirstRadio = kControlGroupStart | kControlTabStop;

// The initialiser is positional, and x, y, width and height are all int, so swapped arguments
// still compile. Flags default to none, which leaves statics and group boxes out of the tab order.
ControlTemplate Control(int id, ControlKind kind, std::string caption, int x, int y, int width, int height,
                        unsigned flags = kControlNone) {
  return ControlTemplate{id, kind, std::move(caption), x, y, width, height, flags};
}

ControlTemplate Edit(int id, int x, int y, int width, int height = 12) {
  return Control(id, ControlKind::Edit, "", x, y, width, height, kEditFlags);
}

// The text is right-aligned, so it ends next to the field that follows it: in Find the label spans
// 6 to 62 and the field starts at 66. The id comes last because few labels need one.
ControlTemplate Label(std::string caption, int x, int y, int width, int id = kNoControlId) {
  return Control(id, ControlKind::StaticRight, std::move(caption), x, y, width, 8);
}

// Pass `first` for the button that opens a set. The height is fixed at 10; Goto wants 12 and calls
// Control directly.
ControlTemplate Radio(int id, std::string caption, int x, int y, int width, bool first = false) {
  return Control(id, ControlKind::AutoRadioButton, std::move(caption), x, y, width, 10,
                 first ? kFirstRadio : kControlNone);
}

ControlTemplate Check(int id, std::string caption, int x, int y, int width) {
  return Control(id, ControlKind::AutoCheckBox, std::move(caption), x, y, width, 10, kControlTabStop);
}

// The frame does not own the controls drawn inside it. Their positions are relative to the dialog,
// so moving a group means moving its contents too.
ControlTemplate Group(int id, std::string caption, int x, int y, int width, int height) {
  return Control(id, ControlKind::GroupBox, std::move(caption), x, y, width, height);
}

// The id decides the kind: kOk becomes the default button, any other id a plain one. About and
// Export_Exists need a different result, so the first bypasses this maker and the second changes
// the kind afterwards.
ControlTemplate Button(int id, std::string caption, int x, int y, int width = 44, int height = 14) {
  return Control(id, id == ids::kOk ? ControlKind::DefaultPushButton : ControlKind::PushButton, std::move(caption), x,
                 y, width, height, kControlTabStop);
}

// The Offset row and the Count row of the range dialogs: label, field, then the radix pair.
void AddRangeRows(std::vector<ControlTemplate>& controls, int offsetFieldId, int top, int labelWidth, int fieldX,
                  int fieldWidth, int radioX, int radioWidth, int decimalWidth, bool labelIds) {
  const int decimalX = radioX + radioWidth;
  // Keeps a gap of 4 between label and field. For Block Fill this gives 46 - 4 - 36 = 6, the x at
  // which that dialog places its own "Fill Text" label.
  const int labelX = fieldX - 4 - labelWidth;
  // Within a row everything is centred on the 12-high field: the 8-high label sits 2 lower, the
  // 10-high radio buttons 1 lower.
  controls.push_back(Label("Offset", labelX, top + 2, labelWidth, labelIds ? ids::range::kOffsetLabel : kNoControlId));
  controls.push_back(Edit(offsetFieldId, fieldX, top, fieldWidth));
  // The help text has this button read Oct in the octal base, so "Hex" is the caption it is built
  // with, not a fixed one.
  controls.push_back(Radio(ids::range::kOffsetRadix, "Hex", radioX, top + 1, radioWidth, true));
  controls.push_back(Radio(ids::range::kOffsetDecimal, "Decimal", decimalX, top + 1, decimalWidth));
  controls.push_back(Label("Count", labelX, top + 20, labelWidth, labelIds ? ids::range::kCountLabel : kNoControlId));
  // The count id is the same in every range dialog, while the offset id is a parameter because
  // ASCII_Export passes its own. This row lies 18 below the first.
  controls.push_back(Edit(ids::range::kCount, fieldX, top + 18, fieldWidth));
  // `first` is set again here, so the radix of the count is chosen separately from that of the
  // offset.
  controls.push_back(Radio(ids::range::kCountRadix, "Hex", radioX, top + 19, radioWidth, true));
  controls.push_back(Radio(ids::range::kCountDecimal, "Decimal", decimalX, top + 19, decimalWidth));
}

// The format radio buttons in columns of two, each column's upper button first: the eight value
// formats by their names, then the `more` buttons.
void AddFormatColumns(std::vector<ControlTemplate>& controls, const std::vector<std::string>& more, int left, int top,
                      int columnWidth) {
  std::vector<std::string> captions;
  // The order of ValueFormatRows decides both position and id. A row added there shifts the ids of
  // the `more` buttons, which come after the value formats.
  for (const ValueFormatRow& row : ValueFormatRows()) captions.emplace_back(row.name);
  captions.insert(captions.end(), more.begin(), more.end());
  for (std::size_t i = 0; i < captions.size(); ++i) {
    // Fills downwards, then to the right. Index 5 gives column 2, row 1; in Block Fill that is x =
    // 16 + 2 * 41 = 98 and y = 82 + 14 = 96.
    const int column = static_cast<int>(i / 2);
    const int row = static_cast<int>(i % 2);
    // Ids are consecutive from kFirst, so a button's index is its id minus kFirst. Only index 0
    // opens a set, which makes all columns one choice.
    controls.push_back(Radio(ids::format::kFirst + static_cast<int>(i), captions[i], left + column * columnWidth,
                             top + row * 14, columnWidth - 4, i == 0));
  }
}

// Close carries the kOk id but is made through Control, because Button would turn it into the
// default button.
DialogTemplate MakeAbout() {
  DialogTemplate d{"About", "About", 6, 15, 186, 188, kDialogFont, 8, {}};
  d.controls = {
      // The icon ends where the version line begins.
      Control(ids::about::kIcon, ControlKind::Icon, "TabulonIcon", 22, 6, 21, 20),
      Control(ids::about::kTitle, ControlKind::StaticLeft, "", 48, 12, 98, 8, kControlNoWrap),
      Control(ids::about::kVersion, ControlKind::StaticCenter, "", 9, 26, 169, 8),
      Control(ids::about::kAuthor, ControlKind::StaticCenter, "", 9, 38, 168, 8),
      Control(ids::about::kCopyright, ControlKind::StaticCenter, "", 9, 50, 168, 8),
      Group(ids::about::kSupportGroup, "Support", 5, 66, 175, 94),
      Control(ids::about::kSupportText, ControlKind::StaticLeft, "", 10, 81, 165, 74),
      Control(ids::kOk, ControlKind::PushButton, "Close", 74, 166, 36, 14, kControlTabStop),
  };
  return d;
}

// The field is listed before its label and so is the first tab stop in the list. Both are taller
// than the usual 12 and 8, hence the explicit heights.
DialogTemplate MakeSetDisplayWidth() {
  DialogTemplate d{"SetDisplayWidth", "Tabulon - Set Display Width", 0, 0, 141, 71, kDialogFont, 8, {}};
  d.controls = {
      Edit(ids::display_width::kWidth, 100, 12, 27, 15),
      Control(kNoControlId, ControlKind::StaticRight, "New Display Width (bytes)", 7, 15, 91, 10),
      Control(ids::kOk, ControlKind::DefaultPushButton, "OK", 26, 41, 41, 14, kControlTabStop),
      Control(ids::kCancel, ControlKind::PushButton, "Cancel", 77, 41, 40, 14, kControlTabStop),
  };
  return d;
}

DialogTemplate MakeGoto() {
  // The system font; the controls reach to 118 across and 94 down.
  DialogTemplate d{"Goto", "Tabulon Goto Offset", 0, 0, 130, 102, "", 8, {}};
  // Decimal and Absolute carry kFirstRadio, which splits the four buttons into two independent
  // pairs: the base and the mode.
  d.controls = {
      Control(ids::go_to::kOffset, ControlKind::Edit, "", 54, 10, 54, 12, kEditFlags),
      Control(kNoControlId, ControlKind::StaticRight, "Goto offset", 10, 12, 40, 8),
      Control(ids::kOk, ControlKind::DefaultPushButton, "OK", 71, 80, 30, 14, kControlTabStop),
      Control(ids::kCancel, ControlKind::PushButton, "Cancel", 29, 80, 30, 14, kControlTabStop),
      Group(ids::go_to::kBaseGroup, "Offset base", 11, 30, 48, 38),
      Control(ids::go_to::kDecimal, ControlKind::AutoRadioButton, "Decimal", 16, 42, 42, 12, kFirstRadio),
      Control(ids::go_to::kRadix, ControlKind::AutoRadioButton, "Hex", 16, 54, 42, 12),
      Group(ids::go_to::kModeGroup, "Mode", 66, 30, 52, 38),
      Control(ids::go_to::kAbsolute, ControlKind::AutoRadioButton, "Absolute", 70, 42, 42, 12, kFirstRadio),
      Control(ids::go_to::kRelative, ControlKind::AutoRadioButton, "Relative", 70, 54, 42, 12),
  };
  return d;
}

// The text row at 46 continues the 18-unit pitch of the range rows at 10 and 28. Ten format
// buttons make five columns; the last ends at 16 + 4 * 41 + 37 = 217, inside the frame's right
// edge of 220.
DialogTemplate MakeBlockFill() {
  DialogTemplate d{"BlockFill", "Tabulon Block Fill", 0, 0, 226, 163, kDialogFont, 8, {}};
  AddRangeRows(d.controls, ids::range::kOffset, 10, 36, 46, 64, 118, 34, 44, false);
  d.controls.push_back(Label("Fill Text", 6, 48, 36));
  d.controls.push_back(Edit(ids::block_fill::kText, 46, 46, 172));
  d.controls.push_back(Group(ids::format::kGroup, "Format", 6, 68, 214, 50));
  AddFormatColumns(d.controls, {"Hex", "ASCII"}, 16, 82, 41);
  d.controls.push_back(Button(ids::kOk, "OK", 54, 136));
  d.controls.push_back(Button(ids::kCancel, "Cancel", 128, 136));
  return d;
}

DialogTemplate MakeBlockDelete() {
  DialogTemplate d{"BlockDelete", "Tabulon Block Delete", 0, 0, 164, 74, kDialogFont, 8, {}};
  AddRangeRows(d.controls, ids::range::kOffset, 8, 24, 34, 48, 88, 28, 44, false);
  d.controls.push_back(Button(ids::kOk, "OK", 26, 52));
  d.controls.push_back(Button(ids::kCancel, "Cancel", 94, 52));
  return d;
}

DialogTemplate MakeHexPrint() {
  DialogTemplate d{"HexPrint", "Tabulon Print", 0, 0, 164, 107, kDialogFont, 8, {}};
  d.controls.push_back(Check(ids::range::kEntireFile, "Entire File", 10, 8, 64));
  // The last argument gives the two row labels ids of their own. It is true here and in SendPort,
  // the two dialogs with an Entire File box.
  AddRangeRows(d.controls, ids::range::kOffset, 28, 24, 34, 48, 88, 28, 44, true);
  d.controls.push_back(Button(ids::kOk, "OK", 26, 82));
  d.controls.push_back(Button(ids::kCancel, "Cancel", 94, 82));
  return d;
}

DialogTemplate MakeSendPort() {
  DialogTemplate d{"SendPort", "Tabulon Print", 0, 0, 170, 106, kDialogFont, 8, {}};
  d.controls.push_back(Check(ids::range::kEntireFile, "Entire File", 10, 9, 60));
  d.controls.push_back(Label("Port", 76, 10, 24));
  // The height of 70 reaches over the range rows that start at 28. As in Win32 dialog templates, a
  // drop-down's height includes its opened list, not just the closed box.
  d.controls.push_back(
      Control(ids::send_port::kPort, ControlKind::DropDownList, "", 104, 8, 58, 70, kControlVScroll | kControlTabStop));
  AddRangeRows(d.controls, ids::range::kOffset, 28, 24, 34, 54, 94, 28, 44, true);
  d.controls.push_back(Button(ids::kOk, "OK", 30, 82));
  d.controls.push_back(Button(ids::kCancel, "Cancel", 96, 82));
  return d;
}

DialogTemplate MakeAsciiExport() {
  DialogTemplate d{"ASCII_Export", "Tabulon ASCII Export", 0, 0, 175, 211, kDialogFont, 8, {}};
  // This dialog passes its own offset id instead of ids::range::kOffset; the count and the radix
  // buttons keep the shared ids.
  AddRangeRows(d.controls, ids::ascii_export::kOffset, 8, 48, 56, 44, 104, 28, 40, false);
  d.controls.push_back(Label("Skip (bytes)", 4, 46, 48));
  d.controls.push_back(Edit(ids::ascii_export::kSkip, 56, 44, 44));
  // Opens a third radix pair, so the skip has its own Hex or Decimal choice. The row repeats the
  // geometry of the range rows, 36 below the first.
  d.controls.push_back(Radio(ids::ascii_export::kSkipRadix, "Hex", 104, 45, 28, true));
  d.controls.push_back(Radio(ids::ascii_export::kSkipDecimal, "Decimal", 132, 45, 40));
  d.controls.push_back(Group(ids::format::kGroup, "Format", 6, 64, 163, 46));
  // With no extra captions the dialog offers the value formats alone, which gives four columns of
  // 38.
  AddFormatColumns(d.controls, {}, 16, 78, 38);
  d.controls.push_back(Check(ids::ascii_export::kExportIndex, "Export index", 10, 116, 100));
  d.controls.push_back(Check(ids::ascii_export::kAddOffset, "Add offset to index", 10, 130, 100));
  d.controls.push_back(Group(ids::ascii_export::kDelimiterGroup, "Delimiter", 6, 146, 163, 30));
  d.controls.push_back(Radio(ids::ascii_export::kSpace, "Space", 16, 159, 44, true));
  d.controls.push_back(Radio(ids::ascii_export::kComma, "Comma", 68, 159, 44));
  d.controls.push_back(Radio(ids::ascii_export::kTab, "Tab", 120, 159, 40));
  d.controls.push_back(Button(ids::kOk, "OK", 32, 188));
  d.controls.push_back(Button(ids::kCancel, "Cancel", 100, 188));
  return d;
}

DialogTemplate MakeExportExists() {
  DialogTemplate d{"Export_Exists", "Tabulon Export File", 0, 0, 109, 112, kDialogFont, 8, {}};
  d.controls = {
      Control(ids::export_exists::kMessage, ControlKind::StaticCenter, "File Exists!", 4, 8, 101, 20),
      Button(ids::export_exists::kAppendSideBySide, "Append side-by-side", 14, 36, 81),
      Button(ids::export_exists::kAppendBelow, "Append below", 14, 54, 81),
      Button(ids::export_exists::kReplace, "Replace", 14, 72, 81),
      Button(ids::kCancel, "Cancel", 14, 90, 81),
  };
  // Index 3 is Replace, counting the message as 0. None of these buttons has the kOk id, so Button
  // made them all plain and the default is set here. A control inserted ahead of Replace would
  // move the default to another button.
  d.controls[3].kind = ControlKind::DefaultPushButton;
  return d;
}

// Find and Replace share everything below their text fields; `top` is where the group row starts.
void AddSearchControls(DialogTemplate& d, int top) {
  auto& c = d.controls;
  // The three frames stand side by side with gaps of 5: 6 to 74, 79 to 147 and 152 to 219. Each
  // holds one radio pair whose first button opens a new set.
  c.push_back(Group(ids::search::kScopeGroup, "Scope", 6, top, 68, 40));
  c.push_back(Radio(ids::search::kGlobal, "Global", 14, top + 12, 56, true));
  c.push_back(Radio(ids::search::kSelected, "Selected", 14, top + 25, 56));
  c.push_back(Group(ids::search::kDirectionGroup, "Direction", 79, top, 68, 40));
  c.push_back(Radio(ids::search::kForward, "Forward", 87, top + 12, 56, true));
  c.push_back(Radio(ids::search::kBackward, "Backward", 87, top + 25, 56));
  c.push_back(Group(ids::search::kOriginGroup, "Origin", 152, top, 67, 40));
  c.push_back(Radio(ids::search::kFromCursor, "From Cursor", 156, top + 12, 62, true));
  c.push_back(Radio(ids::search::kEntireScope, "Entire Scope", 156, top + 25, 62));
  c.push_back(Group(ids::format::kGroup, "Format", 6, top + 46, 213, 44));
  // The two extra buttons get the same ids as "Hex" and "ASCII" in Block Fill, since ids follow
  // the index and not the caption.
  AddFormatColumns(c, {"Hex", "Text"}, 16, top + 58, 41);
  c.push_back(Group(ids::search::kTextOptions, "Text Options", 6, top + 96, 213, 28));
  // Radio and Group take no flags, so the disabled flag is added to the control just pushed. It
  // must directly follow that push, and the |= keeps the group start and tab stop already set.
  c.back().flags |= kControlDisabled;
  c.push_back(Radio(ids::search::kAnsi, "ANSI / ASCII", 16, top + 109, 80, true));
  c.back().flags |= kControlDisabled;
  c.push_back(Radio(ids::search::kUnicode, "Unicode", 110, top + 109, 80));
  c.back().flags |= kControlDisabled;
}

DialogTemplate MakeFind() {
  DialogTemplate d{"Find", "Search", 0, 0, 225, 189, kDialogFont, 8, {}};
  d.controls.push_back(Label("Text to Find:", 6, 10, 56));
  d.controls.push_back(Edit(ids::search::kFind, 66, 8, 153));
  // The shared block ends 124 below its top, here at 152, which is where the Cancel button starts.
  AddSearchControls(d, 28);
  d.controls.push_back(Check(ids::search::kCaseSensitive, "Text Case Sensitive", 6, 164, 100));
  d.controls.push_back(Button(ids::kCancel, "Cancel", 171, 152, 48));
  d.controls.push_back(Button(ids::kOk, "OK", 171, 170, 48));
  return d;
}

DialogTemplate MakeReplace() {
  DialogTemplate d{"Replace", "Replace", 0, 0, 225, 231, kDialogFont, 8, {}};
  d.controls.push_back(Label("Text to Replace:", 4, 10, 64));
  d.controls.push_back(Edit(ids::search::kFind, 70, 8, 149));
  d.controls.push_back(Label("New Text:", 4, 28, 64));
  d.controls.push_back(Edit(ids::search::kNewText, 70, 26, 149));
  // The extra text row pushes the shared block down by 18 compared with Find, so it ends at 170.
  // The boxes and buttons below must stay clear of that.
  AddSearchControls(d, 46);
  d.controls.push_back(Check(ids::search::kCaseSensitive, "ASCII Case Sensitive", 6, 194, 100));
  d.controls.push_back(Check(ids::search::kPrompt, "Prompt to Replace", 6, 208, 100));
  d.controls.push_back(Button(ids::kCancel, "Cancel", 171, 192, 48));
  d.controls.push_back(Button(ids::kOk, "OK", 171, 210, 48));
  return d;
}

DialogTemplate MakeDifferences() {
  DialogTemplate d{"Differences", "Tabulon Differences", 0, 0, 300, 200, kDialogFont, 8, {}};
  // Heading and list share x, width and the fixed font, so that columns in the heading can line up
  // with those in the rows.
  d.controls = {
      Control(ids::differences::kSummary, ControlKind::StaticLeft, "", 8, 6, 284, 8, kControlNoWrap),
      Control(ids::differences::kHeading, ControlKind::StaticLeft, "", 8, 20, 284, 8,
              kControlNoWrap | kControlFixedFont),
      Control(ids::differences::kList, ControlKind::ListBox, "", 8, 30, 284, 144,
              kControlBorder | kControlTabStop | kControlVScroll | kControlFixedFont),
      Control(ids::kOk, ControlKind::DefaultPushButton, "Close", 128, 180, 44, 14, kControlTabStop),
  };
  return d;
}

}  // namespace

// The static is built on the first call, and C++ guarantees that this happens once even with
// several threads. The reference stays valid until the program's static objects are destroyed. It
// is const, so a caller that wants other captions must change its own copy or the live controls.
const DialogTemplate& AboutDialog() {
  static const DialogTemplate d = MakeAbout();
  return d;
}
const DialogTemplate& SetDisplayWidthDialog() {
  static const DialogTemplate d = MakeSetDisplayWidth();
  return d;
}
const DialogTemplate& GotoDialog() {
  static const DialogTemplate d = MakeGoto();
  return d;
}
const DialogTemplate& BlockFillDialog() {
  static const DialogTemplate d = MakeBlockFill();
  return d;
}
const DialogTemplate& BlockDeleteDialog() {
  static const DialogTemplate d = MakeBlockDelete();
  return d;
}
const DialogTemplate& HexPrintDialog() {
  static const DialogTemplate d = MakeHexPrint();
  return d;
}
const DialogTemplate& SendPortDialog() {
  static const DialogTemplate d = MakeSendPort();
  return d;
}
const DialogTemplate& AsciiExportDialog() {
  static const DialogTemplate d = MakeAsciiExport();
  return d;
}
const DialogTemplate& ExportExistsDialog() {
  static const DialogTemplate d = MakeExportExists();
  return d;
}
const DialogTemplate& FindDialog() {
  static const DialogTemplate d = MakeFind();
  return d;
}
const DialogTemplate& ReplaceDialog() {
  static const DialogTemplate d = MakeReplace();
  return d;
}

// A further dialog needs the same three pieces: a Make function in the unnamed namespace, an
// accessor here and its declaration in dialogs.h.
const DialogTemplate& DifferencesDialog() {
  static const DialogTemplate d = MakeDifferences();
  return d;
}

}  // namespace tabulon::resources
