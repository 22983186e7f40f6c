// The eleven settings kept in Tabulon.ini, section "Settings".
#pragma once

#include <string>

#include "state/settings_state.h"

namespace tabulon {

struct Program;

// Reads the settings file into the program (settings, Insert Mode, the four widths).
void ReadSettings(Program& program);
// Writes the eleven keys back, in their order.
void WriteSettings(Program& program);

}  // namespace tabulon
