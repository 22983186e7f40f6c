// SPDX-License-Identifier: GPL-3.0-or-later
// A command cancelled half way takes back what it changed so far, so that nothing half done stays.
#pragma once

namespace tabulon {

struct Program;

// Called inside the running command's step (StepScope): takes back every change the command has made
// so far, through the record the history keeps of it. The bytes, the size, the Mod mark, the cursor,
// the window's top line and the selection are then as before the command, and the history as it was,
// the steps that could be redone among them; the command's step ends empty. False, with nothing
// changed, when the command's changes were not recorded (the history was cleared for them) or the
// bytes could not be put back for want of memory.
bool TakeBackOpenStep(Program& program);

}  // namespace tabulon
