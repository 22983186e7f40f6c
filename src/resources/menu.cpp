// The menu "Tabulon_Menu". Check marks and greying are set by the program at run time, none here.
#include "resources/menu.h"

namespace tabulon::resources {
namespace {

MenuItem Item(std::string text, std::string keyText, int command) {
  return MenuItem{std::move(text), std::move(keyText), command, false};
}

MenuItem Separator() {
  return MenuItem{"", "", 0, true};
}

std::vector<MenuPopup> MakeMenu() {
  return {
      {"&File",
       {
           Item("&New", "F4", 508),
           Separator(),
           Item("&Open...", "F3", 24332),
           Item("Open with New Window", "Alt+F3", 505),
           Separator(),
           Item("&Save", "F2", 24333),
           Item("Save &as...", "", 24334),
           Item("Save Selection as...", "", 507),
           Item("Export binary to ASCII...", "", 301),
           Separator(),
           Item("&Print...", "Alt+P", 500),
           Item("Print to &File...", "", 506),
           Item("Send to Por&t...", "", 501),
           Separator(),
           Item("E&xit", "Alt+X", 24338),
       }},
      {"&Edit",
       {
           Item("&Insert Byte", "INS", 110),
           Item("&Delete Byte", "DEL", 128),
           Separator(),
           Item("Toggle Edit &Mode", "Alt+M", 112),
           Separator(),
           Item("Mark Selection Start", "Ctrl+LeftClick", 511),
           Item("Mark Selection End", "Ctrl+RightClick", 512),
           Separator(),
           Item("Bloc&k Fill...", "Alt+K", 408),
           Item("Block Delete...", "Alt+DEL", 409),
           Item("Block Cut to Clipboard", "Ctrl+X", 509),
           Item("Block Copy to Clipboard", "Ctrl+C", 502),
           Item("Block Paste from Clipboard", "Ctrl+V", 510),
       }},
      {"Opt&ions",
       {
           Item("&Hexadecimal", "Alt+H", 401),
           Item("&Octal", "Alt+O", 402),
           Item("&Binary", "Alt+B", 403),
           Item("&Decimal", "Alt+D", 404),
           Separator(),
           Item("Decimal Offset Display", "Alt+0", 405),
           Item("Line Number Display", "Alt+#", 504),
           Item("Fixed &Length", "Alt+L", 127),
           Item("Bytes S&wapped", "Alt+W", 130),
           Separator(),
           Item("Set Display Width...", "Alt+-", 503),
           Separator(),
           Item("OEM Font", "Alt+1", 406),
           Item("ANSI Font", "Alt+2", 407),
       }},
      {"Se&arch",
       {
           Item("&Search...", "Alt+S", 201),
           Item("Search && &Replace...", "Alt+R", 204),
           Item("Search &Next", "Alt+N", 203),
           Separator(),
           Item("&Goto Offset...", "Alt+G", 240),
           Item("Goto &Beginning of File", "Ctrl+PgUp,Ctrl+Home", 108),
           Item("Goto &End of File", "Ctrl+PgDn,Ctrl+End", 109),
       }},
      {"&Tools",
       {
           Item("Calculate &Checksum on Selection", "", 513),
           Item("Boolean &Not of Selection", "", 514),
       }},
      {"Help",
       {
           Item("&Contents", "F1", 24343),
           Separator(),
           Item("&About...", "", 24346),
       }},
  };
}

}  // namespace

const std::vector<MenuPopup>& MainMenu() {
  static const std::vector<MenuPopup> menu = MakeMenu();
  return menu;
}

}  // namespace tabulon::resources
