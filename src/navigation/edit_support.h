// SPDX-License-Identifier: GPL-3.0-or-later
// What follows an edit that may change the document's length, shared by every command that makes one:
// the refusal of a FIXED length file, and the selection and the cursor kept on the bytes afterwards.
#pragma once

namespace tabulon {

struct Program;

enum class LengthChange { Insertion, Deletion };

// True when the document is FIXED length: then it has beeped and said "File is FIXED length, no
// insertion allowed!" (or deletion), and the command must change nothing.
bool FixedLengthRefuses(Program& program, LengthChange change);

// Sets a selection bound that lies past the new last byte to that byte; an emptied document has no
// last byte, and both bounds go to 0.
void ClampSelection(Program& program);

// How the window follows a cursor that the clamp moves: the end of the file in view, as after a
// deletion, or the cursor's line at the top, as a replacement shows its hit.
enum class ClampView { FileEnd, CursorLine };

// Puts a cursor that lies past the new last byte on that byte, the window placed as `view` says; a
// cursor that stayed has the window repainted. In an emptied document the cursor and the top line are 0.
void ClampCursor(Program& program, ClampView view = ClampView::FileEnd);

}  // namespace tabulon
