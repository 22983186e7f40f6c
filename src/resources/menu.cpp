// SPDX-License-Identifier: GPL-3.0-or-later
// The menu "Tabulon_Menu". Check marks and greying are set by the program at run time, none here.
#include "resources/menu.h"

#include "state/settings_state.h"

namespace tabulon::resources {
namespace {

// Fills MenuItem by position, so the arguments must follow the order in which the struct declares
// its fields. The key text is only stored for display: writing a key here does not bind it to the
// command.
MenuItem Item(std::string text, std::string keyText, Command command) {
  return MenuItem{std::move(text), std::move(keyText), command, false, {}};
}

// Its text is empty like that of a hidden item, so code that walks the items has to look at the
// separator flag to tell the two apart.
MenuItem Separator() {
  return MenuItem{"", "", Command{}, true, {}};
}

// Takes the finished item list by value and moves it in, so a caller that passes its own list with
// std::move hands it over without copying the items.
MenuItem Submenu(std::string text, std::vector<MenuItem> items) {
  return MenuItem{std::move(text), "", Command{}, false, std::move(items)};
}

// Open Recent: the files' items get their texts when the list is shown; those without one stay hidden.
MenuItem RecentFilesMenu() {
  std::vector<MenuItem> items;
  // Position i in the submenu carries the command for recent file i, so these items must come
  // first for the two numbers to agree. With their empty texts they all start out hidden.
  for (int i = 0; i < kMaxRecentFiles; ++i) items.push_back(Item("", "", RecentFileCommand(i)));
  items.push_back(Separator());
  items.push_back(Item("&Clear List", "", Command::ClearRecentFiles));
  return Submenu("Open &Recent", std::move(items));
}

// Walks depth first and appends to out without clearing it. The loop variable has to stay a
// reference: the address of a copy would dangle as soon as the loop moved on.
void Collect(const std::vector<MenuItem>& items, std::vector<const MenuItem*>& out) {
  for (const MenuItem& item : items) {
    out.push_back(&item);
    // An item without a submenu ends the recursion here, since its list is empty. In the File
    // popup, Open Recent is at index 3 of the result, its first file at 4, and Open with New
    // Window only follows after Clear List.
    Collect(item.submenu, out);
  }
}

// Builds the whole tree by value. Items appear in the order written here, and AllItems later
// reports them in that same order.
std::vector<MenuPopup> MakeMenu() {
  return {
      {"&File",
       {
           Item("&New", "F4", Command::New),
           Separator(),
           Item("&Open...", "F3", Command::Open),
           RecentFilesMenu(),
           Item("Open with New Window", "Alt+F3", Command::NewWindow),
           Separator(),
           Item("Co&mpare With...", "", Command::CompareWith),
           Item("Compare Off", "", Command::CompareOff),
           Separator(),
           Item("&Save", "F2", Command::Save),
           Item("Save &as...", "", Command::SaveAs),
           Item("Save Selection as...", "", Command::SaveSelection),
           Item("Export binary to ASCII...", "", Command::Export),
           Separator(),
           Item("&Print...", "Alt+P", Command::Print),
           Item("Print to &File...", "", Command::PrintToFile),
           Item("Send to Por&t...", "", Command::SendPort),
           Separator(),
           Item("E&xit", "Alt+X", Command::Exit),
       }},
      {"&Edit",
       {
           Item("&Undo", "Ctrl+Z", Command::Undo),
           Item("&Redo", "Ctrl+Y", Command::Redo),
           Separator(),
           Item("&Insert Byte", "INS", Command::InsertByte),
           Item("&Delete Byte", "DEL", Command::DeleteByte),
           Separator(),
           Item("Toggle Edit &Mode", "Alt+M", Command::ToggleEditMode),
           Separator(),
           Item("Mark Selection Start", "Ctrl+LeftClick", Command::MarkStart),
           Item("Mark Selection End", "Ctrl+RightClick", Command::MarkEnd),
           Item("Select &All", "Ctrl+A", Command::SelectAll),
           Separator(),
           Item("Bloc&k Fill...", "Alt+K", Command::BlockFill),
           Item("Block Delete...", "Alt+DEL", Command::BlockDelete),
           Item("Block Cut to Clipboard", "Ctrl+X", Command::Cut),
           Item("Block Copy to Clipboard", "Ctrl+C", Command::Copy),
           Item("Block Paste from Clipboard", "Ctrl+V", Command::Paste),
           Item("Copy as He&x Text", "", Command::CopyHexText),
           Item("Copy as &Text", "", Command::CopyText),
       }},
      {"Opt&ions",
       {
           Item("&Hexadecimal", "Alt+H", Command::Hexadecimal),
           Item("&Octal", "Alt+O", Command::Octal),
           Item("&Binary", "Alt+B", Command::Binary),
           Item("&Decimal", "Alt+D", Command::Decimal),
           Separator(),
           Item("Decimal Offset Display", "Alt+0", Command::DecimalOffset),
           Item("Line Number Display", "Alt+#", Command::LineNumbers),
           Item("Fixed &Length", "Alt+L", Command::FixedLength),
           Item("Bytes S&wapped", "Alt+W", Command::BytesSwapped),
           Separator(),
           Item("Set Display Width...", "Alt+-", Command::SetDisplayWidth),
           Separator(),
           Item("OEM Font", "Alt+1", Command::OemFont),
           Item("ANSI Font", "Alt+2", Command::AnsiFont),
       }},
      {"Se&arch",
       {
           Item("&Search...", "Alt+S", Command::Search),
           Item("Search && &Replace...", "Alt+R", Command::Replace),
           Item("Search &Next", "Alt+N", Command::SearchNext),
           Separator(),
           Item("Next Difference", "F6", Command::NextDifference),
           Item("Previous Difference", "Shift+F6", Command::PreviousDifference),
           Separator(),
           Item("&Goto Offset...", "Alt+G", Command::Goto),
           Item("Goto &Beginning of File", "Ctrl+PgUp,Ctrl+Home", Command::GotoStart),
           Item("Goto &End of File", "Ctrl+PgDn,Ctrl+End", Command::GotoEnd),
       }},
      {"&Tools",
       {
           Item("Calculate &Checksum on Selection", "", Command::Checksum),
           Item("Boolean &Not of Selection", "", Command::BooleanNot),
           Separator(),
           Item("Byte &Map...", "", Command::ByteMap),
           Item("&Hashes...", "", Command::Hashes),
           Item("Differences...", "", Command::Differences),
       }},
      {"Help",
       {
           Item("&Contents", "F1", Command::HelpContents),
           Separator(),
           Item("&About...", "", Command::About),
       }},
  };
}

}  // namespace

const std::vector<MenuPopup>& MainMenu() {
  // Built on the first call and kept until the program ends, so every caller gets the same object.
  // As it is const, pointers to its items stay valid between calls.
  static const std::vector<MenuPopup> menu = MakeMenu();
  return menu;
}

// The pointers lead into the popup passed in, which must outlive the result; a popup of MainMenu
// does. Separators and hidden items are included, so a caller that wants only commands must filter
// them out.
std::vector<const MenuItem*> AllItems(const MenuPopup& popup) {
  std::vector<const MenuItem*> items;
  Collect(popup.items, items);
  return items;
}

Command RecentFileCommand(int index) {
  // Relies on the recent file commands having consecutive values in index order: index 0 gives
  // RecentFile1 itself, index 2 the value two above it. The index is not checked, so it must lie
  // from 0 to kMaxRecentFiles - 1.
  return static_cast<Command>(static_cast<int>(Command::RecentFile1) + index);
}

}  // namespace tabulon::resources
