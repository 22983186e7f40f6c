// SPDX-License-Identifier: GPL-3.0-or-later
// The help shown by Help > Contents: what the program is and how every part of it is used.
#include "resources/help.h"

namespace tabulon::resources {

// Supplies the complete user manual as one plain string, built from a literal on the first call
// and shared by every later one. Nothing is formatted or looked up at run time, so the text does
// not follow the program by itself: menu names, keys, limits and dialog captions are repeated here
// by hand and must be edited together with the code they describe. The dialog section, for
// example, quotes captions such as Scope, Origin and Entire Scope that dialogs.cpp sets.
const std::string& HelpText() {
  // A raw literal takes everything up to the closing parenthesis and quote exactly as typed. Line
  // breaks in the source are line breaks in the help, and a backslash sequence would appear as its
  // characters. The text must not contain a closing parenthesis directly followed by a double
  // quote, which would end the literal early; a delimiter between the quote and the parenthesis
  // would lift that limit. The first line starts right after the opening parenthesis to avoid a
  // blank line at the top. Each paragraph or menu entry is one long line, so wrapping is left to
  // whatever displays it.
  static const std::string text = R"(Tabulon: a hex editor

Tabulon shows one file as a dump and lets you change its bytes. The whole file is read into memory when it is opened; nothing reaches the disk until you save. Start it with the file to edit as its argument (tabulon FILE); without one it asks for a file with the Open dialog. One window edits one file; File > Open with New Window starts another Tabulon for another file.

THE DUMP

Each line shows an offset (or, with Line Number Display, the line number), the bytes of the line as digits of the current number base, and the same bytes as characters. The bytes are shown in hexadecimal, octal, binary or decimal (Options menu); each base keeps its own number of bytes per line (Options > Set Display Width..., 1 to 80). The character column uses the OEM font (code page 437) or the ANSI font (code page 1252), chosen in the Options menu.

The cursor marks one byte, in the digit column and in the character column. Move it with the arrow keys, Page Up and Page Down, Ctrl+Home or Ctrl+Page Up (start of the file), Ctrl+End or Ctrl+Page Down (end of the file), the scroll bar, or a click on a byte. Ctrl+Left click marks the start of a selection, Ctrl+Right click its end; the selected bytes are shown in colour. Shift with the arrow keys, Page Up, Page Down, Ctrl+Home or Ctrl+End moves the cursor and selects from where the cursor stood when Shift was first pressed up to the byte before the cursor, as in a text editor; back where it began, nothing is selected. Dragging with the left button selects from the byte under the press to the byte under the release, both included; above or below the dump the view scrolls toward the mouse. A plain click or move leaves the selection as it is. Ctrl+A selects the whole file. The block commands of the Edit and Tools menus, Save Selection as... and the range dialogs work on the selection, however it was made.

THE STATUS LINE

Below the dump the status line shows the cursor offset, the edit mode (Mode:Hex, Mode:Oct, Mode:Bin, Mode:Dec for typing digits, Mode:ASC for typing characters), in brackets the digits typed so far for the byte at the cursor, Mod when the file has unsaved changes, and the file size, followed by FIXED when the file has fixed length. While a compare is under way, Diff 3/17 at its end says that the cursor stands in the third of 17 runs of differing bytes; nothing is shown there when the cursor is in none.

TYPING

In digit mode type the digits of the current base: when the byte is complete it is written at the cursor and the cursor moves on. Backspace takes back a typed digit of a byte not yet complete; that is not Undo. In ASCII mode (Alt+M switches) every typed character is written as a byte. + and - change the byte at the cursor by one. Insert inserts a zero byte at the cursor, Delete deletes the byte at the cursor. A file of fixed length (Options > Fixed Length, Alt+L) keeps its size: bytes can be changed but not inserted or deleted.

THE VALUE FIELDS

Eight fields under the dump show the bytes at the cursor as a signed and an unsigned 8-bit number (S8, U8), a signed and an unsigned 16-bit number (S16, U16), a signed and an unsigned 32-bit number (S32, U32), and a 32-bit and a 64-bit floating-point number (FP32, FP64). With Options > Bytes Swapped (Alt+W) checked, multi-byte values are read least significant byte first, as they are stored on a PC; unchecked, most significant byte first.

Tab moves from the dump to the S8 field, from each field to the next and from FP64 back to the dump. Type a number into a field and press Enter to write it into the file at the cursor; Escape abandons the change. While a field has the keyboard focus, Left, Right, Insert, Delete and Backspace edit the field's text, Ctrl+A selects it, Ctrl+Z and Ctrl+Y undo and redo it, and Up, Down, Page Up and Page Down still move the dump's cursor.

THE FILE MENU

New (F4, also Ctrl+N): a new document of 1024 zero bytes with no file yet, which Save as... names; Save is greyed until then. The new document may change its length.
Open... (F3, also Ctrl+O): open another file in this window. A file dropped on the window opens in the same way.
Open Recent: the last ten files opened or saved, newest first, opened as Open... opens a file (after the same question about unsaved changes). A file that is no longer there is said so and leaves the list. Clear List empties the list.
Open with New Window (Alt+F3): start a second Tabulon, which asks for its file.
Compare With...: compare the document with a second file, chosen as with Open (see COMPARING).
Compare Off: end the compare and its marks.
Save (F2, also Ctrl+S): write the document to its file.
Save as... (Ctrl+Shift+S): write it under another name, which becomes the document's file.
Save Selection as...: write the selected bytes to a file.
Export binary to ASCII...: write a run of values (S8 to FP64), one per line, to a text file, optionally with an index column and bytes skipped between values. An existing file can be replaced, appended to below its lines, or merged side by side, the values forming a new column.
Print... (Alt+P, also Ctrl+P): print a range as dump lines, with the file name at the top of each page and the page number at the bottom.
Print to File...: write a range as dump lines to a text file.
Send to Port...: send a range raw, byte for byte, to a parallel or serial port (LPT1 to LPT3, COM1 to COM4). A small box shows the bytes sent so far; Stop ends the transfer and keeps what was sent. While a port holds the bytes back (a printer out of paper, a line held by flow control) the transfer waits and goes on when the port takes bytes again. During a transfer the window stays usable, but the keys of the menus do nothing and Send to Port... is greyed; closing the window ends the transfer.
Exit (Alt+X): close Tabulon; it asks first when there are unsaved changes.

THE EDIT MENU

Undo (Ctrl+Z, also Alt+Backspace): take back the last change. Each command is one step: a typed byte, + or -, Insert or Delete Byte, a value written from a field, a block fill, delete, cut or paste, Boolean Not, or every replacement of one Search & Replace or Search Next. The bytes, the size, the cursor and the selection return to what they were before it; digits typed for a byte not yet complete are dropped first. Undo reaches back past a save, and Mod goes away when the document is back where it was last saved. New and Open start a new history. In a file of fixed length a step that would change the size is not undone. A delete, fill or Not of any size is undone at once; a paste too large to be kept for undoing (more than 1 GiB or the file's size, whichever is larger) is asked about before it runs.
Redo (Ctrl+Y, also Ctrl+Shift+Z): make the step taken back again. A new change after an undo ends what can be redone.
Both are greyed when there is nothing to undo or redo. In ASCII mode the keys undo and redo; type 1A and 19 as digits to write those bytes.
Insert Byte (Insert, shown as INS), Delete Byte (Delete, shown as DEL).
Toggle Edit Mode (Alt+M): digit mode or ASCII mode.
Mark Selection Start (Ctrl+Left click, shown as Ctrl+LeftClick), Mark Selection End (Ctrl+Right click, shown as Ctrl+RightClick).
Select All (Ctrl+A): select the whole file, from its first byte to its last.
Block Fill... (Alt+K): write a value, digits or a text over a range a number of times.
Block Delete... (Alt+Delete, shown as Alt+DEL): delete a range; not in a file of fixed length.
Block Cut to Clipboard (Ctrl+X), Block Copy to Clipboard (Ctrl+C), Block Paste from Clipboard (Ctrl+V): the selection to and from the clipboard, in Tabulon's own clipboard format. Another Tabulon can paste the copied bytes while the one that copied them runs; after it ends they stay on the clipboard only when the desktop runs a clipboard manager. When the clipboard holds text from another program instead, Paste asks how to take it: Yes pastes the bytes its digits of the current base stand for (offered only when the text is such digits, separated by blanks or not), No pastes its characters as code page 1252 bytes, Cancel pastes nothing. A file of fixed length takes a paste only over a selection of exactly as many bytes.
Copy as Hex Text: the selection as plain text for other programs, the digits of the current base (as the dump shows them) separated by blanks.
Copy as Text: the selection as plain text for other programs, its bytes as code page 1252 characters, control bytes as dots.

THE OPTIONS MENU

Hexadecimal (Alt+H), Octal (Alt+O), Binary (Alt+B), Decimal (Alt+D): the number base of the dump.
Decimal Offset Display (Alt+0): offsets in decimal instead of the base's own digits.
Line Number Display (Alt+3, shown as Alt+#): line numbers in place of offsets.
Fixed Length (Alt+L): keep the file's size.
Bytes Swapped (Alt+W): the byte order of the value fields and of typed values.
Set Display Width... (Alt+-): the number of bytes per line of the current base, 1 to 80.
OEM Font (Alt+1), ANSI Font (Alt+2): the font and code page of the dump.

THE SEARCH MENU

Search... (Alt+S, also Ctrl+F): find a value, digits of the current base, or a text (ANSI or Unicode, with or without case), forward or backward, in the whole file or in the selection, from the cursor or from the start of the scope.
Search & Replace... (Alt+R, also Ctrl+R): the same, replacing every hit, with a question before each one when Prompt to Replace is checked. In a file of fixed length the search and replace texts must be of equal length.
Search Next (Alt+N): the next hit of the last search.
Next Difference (F6), Previous Difference (Shift+F6): the cursor to the first byte of the next run of differing bytes after it, or of the run before it, with its line at the top of the window as Goto Offset puts it. Past the last run or before the first Tabulon beeps and the cursor stays.
Goto Offset... (Alt+G, also Ctrl+G): move the cursor to an offset, given in decimal or in the radix of the base, absolute or relative to the cursor.
Goto Beginning of File (Ctrl+Page Up, Ctrl+Home; shown as Ctrl+PgUp), Goto End of File (Ctrl+Page Down, Ctrl+End; shown as Ctrl+PgDn).

THE TOOLS MENU

Calculate Checksum on Selection: the 32-bit, 16-bit and 8-bit sums of the selected bytes.
Boolean Not of Selection: invert every bit of the selected bytes.
Byte Map...: a window beside this one. Its histogram counts how often each of the 256 byte values occurs in the selection, or in the whole file when nothing is selected (a selection here is one whose end lies after its start), with the control characters in teal, printable ASCII in blue and 80 to FF in purple; Logarithmic scale lets the rare values show beside the common ones, and the mouse over a bar reads its value and count. Below it the entropy strip covers the whole file from left to right: each pixel is a block of the file (the file spread over the strip's width, at least 256 bytes a block), coloured by the block's entropy from 0 bits per byte (one value repeated: dark blue) through text and code (purple, red) to 8 (compressed or encrypted data: pale yellow), as the legend below it shows. The red marker is the cursor; a click on the strip moves the cursor to that part of the file, and the mouse over it reads the block's offsets and entropy. The map follows every edit, selection and cursor move; a large file is counted again in short steps, so both windows stay usable meanwhile.
Hashes...: the CRC-32, MD5, SHA-1, SHA-256 and SHA-512 of the selection, or of the whole file when nothing is selected. The values can be selected and copied (Copy beside each, Copy All for the five). Paste a published value into Expected: a tick shows when it matches one of the five, and which; capitals and blanks in it do not matter.
Differences...: the runs of differing bytes of the compare, one a line: the offset, the length and the first bytes of each side (this document, the other file), with the number of runs and of differing bytes above them (at most the first 100000 runs are listed). A click on a line moves the cursor to its run; the list stays open until Close.

COMPARING

File > Compare With... compares the document as it stands, unsaved edits included, with a second file, byte by byte at the same offsets. Bytes that differ are shown on an amber ground in the digit and the character column; the cursor and the selection show over them. When one side is longer, all its bytes past the end of the other count as differing. The second file is read from the disk when needed and is not held in memory, so it may be of any size; a long compare shows a box with its progress, whose Stop ends the compare.
Editing keeps the marks true: a changed byte is compared again. Bytes are compared at the same offset only, with no attempt to find where the two files meet again: after an insert or a delete every byte behind it stands against other bytes of the second file, and the marks show that. Open and New end the compare.
When the second file has been changed on disk by another program, Tabulon says so the next time it reads it (F6, Shift+F6, Differences... or after an edit) and compares the file again as it is now; a file that can no longer be read ends the compare.

THE HELP MENU

Contents (F1): this text; Escape closes it. About...: the version of Tabulon.

KEYS

In the dump: F1, Right, Left, Up, Down (the arrow keys), Page Up, Page Down, Ctrl+Page Up, Ctrl+Home, Ctrl+Page Down, Ctrl+End, Tab, Enter, Insert, Delete, Backspace, F2, F3, F4, F6, Shift+F6, Alt+F3, Alt+Delete, Alt+0, Alt+1, Alt+2, Alt+3, Alt+-, Alt+B, Alt+D, Alt+G, Alt+H, Alt+K, Alt+L, Alt+M, Alt+N, Alt+O, Alt+P, Alt+R, Alt+S, Alt+W, Alt+X, Ctrl+C, Ctrl+V, Ctrl+X, as listed in the menus above.
In the dump also Ctrl+Z and Alt+Backspace (Undo), Ctrl+Y and Ctrl+Shift+Z (Redo), Ctrl+A (Select All), Shift+Right and Shift+Left (select).
Everywhere the desktop's keys beside the menus' own: Ctrl+N (New), Ctrl+O (Open), Ctrl+S (Save), Ctrl+Shift+S (Save as), Ctrl+P (Print), Ctrl+F (Search), Ctrl+R (Search & Replace), Ctrl+G (Goto Offset); they act in ASCII mode too, so type the bytes they would make (0E, 0F, 13, 10, 06, 12, 07 and 01 for Ctrl+A) as digits or through a value field. A greyed item's key does nothing. Shift+Up, Shift+Down, Shift+Page Up, Shift+Page Down, Ctrl+Shift+Home, Ctrl+Shift+Page Up, Ctrl+Shift+End and Ctrl+Shift+Page Down select as they move.
In a value field: the same keys except Left, Right, Shift+Left, Shift+Right, Insert, Delete, Backspace, Ctrl+A, Ctrl+Z and Ctrl+Y, which edit the field's text; Escape leaves the field without writing it, and Edit > Undo from the menu abandons the field's text before it undoes.

THE DIALOGS

Offsets and counts: the range dialogs (Print, Print to File, Send to Port, Block Fill, Block Delete, Export) take an offset and a count, each in the radix of the base (Hex, or Oct in the octal base) or in decimal, as the buttons beside it choose. A count written as @ and an offset means "up to and including that offset". Entire File covers the whole file. A range that does not fit the file, or a count below 1, is refused with a message and the dialog stays open.
Goto Offset: the offset, its radix (Decimal or the base's), Absolute or Relative.
Search and Search & Replace: the texts, Scope (Global or Selected), Direction (Forward or Backward), Origin (From Cursor or Entire Scope), Format (S8 to FP64, digits of the base, or Text), Text Options (ANSI / ASCII or Unicode), case sensitivity and, for replacing, Prompt to Replace.
Send to Port: the port name, then the range.
Set Display Width: the bytes per line of the current base.
Every dialog remembers its entries until Tabulon ends.

SETTINGS

Tabulon keeps the font, the edit mode, the base, Bytes Swapped, Decimal Offset Display, Line Number Display, Fixed Length and the four line widths in Tabulon.ini, section [Settings], in $XDG_CONFIG_HOME (or ~/.config when it is not set). They are written when Tabulon closes, together with the list of Open Recent in section [Recent Files]; every other line of the file stays as it was. Only a plain file of at most 1 MiB is read: anything else (a pipe, a device, a larger file) is left as it is, Tabulon starts with the default settings and says so, and it is not written at the close either. A [Ports] section may name the device behind a port name, for example COM1=/dev/ttyUSB0.
)";
  // Returns the shared string itself, not a copy. The reference stays good until static objects
  // are destroyed at exit, and being const it cannot be used to alter the text for later callers.
  return text;
}

}  // namespace tabulon::resources
