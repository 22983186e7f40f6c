// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a value typed into an inspector field back into the document, and the keys that move the
// keyboard focus between the dump and the fields.
#pragma once

namespace tabulon {

struct Program;

void CommitInspectorField(Program& program);  // 111, Enter
void TabCommand(Program& program);
void EscapeCommand(Program& program);

}  // namespace tabulon
