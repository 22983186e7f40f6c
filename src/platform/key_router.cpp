// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/key_router.h"

namespace tabulon {

// Chooses where a key press goes, then hands over what the program handles itself. RouteKey only
// asks the procedure for a translation, so nothing has run when it returns. DeliverKey acts on
// that route and returns false for Field and Host, whose keys the caller must still deal with.
KeyRoute RouteKey(WindowProcedure& procedure, const KeyPress& key, Focus focus) {
  if (focus.kind == Focus::Other) return {KeyRoute::Host, 0};
  if (std::optional<Command> command = procedure.TranslateKey(key, focus)) return {KeyRoute::Command, 0, *command};
  if (focus.kind == Focus::Dump) {
    // Alt and a key is a menu key, never a typed character.
    if (key.character >= 0 && !key.alt) return {KeyRoute::Character, key.character & 0xFF};
    return {KeyRoute::Host, 0};
  }
  if (key.alt || key.virtualKey == kKeyTab) return {KeyRoute::Host, 0};
  return {KeyRoute::Field, 0};
}

bool DeliverKey(WindowProcedure& procedure, const KeyRoute& route) {
  switch (route.kind) {
    case KeyRoute::Command:
      procedure.OnCommand(route.command);
      return true;
    case KeyRoute::Character:
      procedure.OnChar(route.value);
      return true;
    case KeyRoute::Field:
    case KeyRoute::Host:
      break;
  }
  return false;
}

}  // namespace tabulon
