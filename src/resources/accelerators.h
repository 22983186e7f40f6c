// SPDX-License-Identifier: GPL-3.0-or-later
// The two accelerator tables as data, and the lookup of a key in one of them.
#pragma once

#include <optional>
#include <vector>

#include "platform/types.h"
#include "state/command.h"

namespace tabulon::resources {

struct Accelerator {
  enum Kind { Virtual, Character } kind = Virtual;
  int key = 0;  // a VirtualKey (or 'A'..'Z', '0'..'9') for Virtual; a code page 1252 character for Character
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  Command command{};
};

// "Tabulon_Main_Accel": while the dump has the focus.
const std::vector<Accelerator>& MainAccelerators();
// "Tabulon_Edit_Accel": while an inspector field has the focus.
const std::vector<Accelerator>& EditAccelerators();

// The command a key press maps to in a table, if any.
std::optional<Command> FindAccelerator(const std::vector<Accelerator>& table, const KeyPress& key);

}  // namespace tabulon::resources
