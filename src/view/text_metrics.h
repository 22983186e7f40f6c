// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's character cell, read from its current font.
#pragma once

#include "platform/host.h"

namespace tabulon {

struct Program;

// Selects the current font and reads lineHeight and charWidth from it.
void ReadTextMetrics(Program& program, DrawingContext& dc);

}  // namespace tabulon
