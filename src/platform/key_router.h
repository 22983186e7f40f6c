// SPDX-License-Identifier: GPL-3.0-or-later
// Where a key press of the main window goes. Both hosts ask this one function, so that the real
// window and the test host cannot route a key differently.
#pragma once

#include "platform/host.h"

namespace tabulon {

struct KeyRoute {
  enum Kind {
    Command,    // the accelerator table of the focus maps the key to `value`
    Character,  // the dump has the focus and the key types the code page 1252 byte `value`
    Field,      // the focused inspector field edits its text with the key
    Host,       // not the program's: the host may use it for its own menu bar, else it is dropped
  } kind = Host;
  int value = 0;               // Character: the byte
  tabulon::Command command{};  // Command: the table's command
  friend bool operator==(const KeyRoute&, const KeyRoute&) = default;
};

// Decides without acting: a host may need the answer before the key is delivered. The accelerator
// table of the focus comes first, then a character to the dump, then the field's own editing. A
// field never takes Alt and a key (the menu bar's), nor Tab, which moves the focus only as the
// program's table says.
KeyRoute RouteKey(WindowProcedure& procedure, const KeyPress& key, Focus focus);

// Hands a command or a character to the window's procedure; false for the routes it leaves to the host.
bool DeliverKey(WindowProcedure& procedure, const KeyRoute& route);

}  // namespace tabulon
