// SPDX-License-Identifier: GPL-3.0-or-later
// The services the program asks of the desktop, in our own names. The Qt host (platform/qt) is the real
// program; the test host (tests/support) scripts and records everything. The program never asks which
// host it runs on.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dialog.h"
#include "platform/tool_windows.h"
#include "platform/types.h"

namespace tabulon {

// Defined in state/command.h: the host passes commands on without reading them.
enum class Command : int;

// Drawing into the main window, for a paint or for a partial redraw outside one. What is drawn stays
// until something is drawn over it.
class DrawingContext {
 public:
  virtual ~DrawingContext() = default;
  virtual void SelectFont(FontKind font) = 0;
  virtual TextMetrics Metrics() const = 0;
  // Text with its top-left corner at (x, y), opaque background. The bytes are in the selected font's
  // code page.
  virtual void Text(int x, int y, std::string_view bytes, Color text, Color background) = 0;
  // A one-pixel black line from (x1, y1) to (x2, y2).
  virtual void Line(int x1, int y1, int x2, int y2) = 0;
  // Moves the pixels of `source` so that its top-left corner lands on `destination`.
  virtual void BlockCopy(const Rect& source, Point destination) = 0;
};

// A printer chosen in the print dialog, or a PDF file standing in for one. Device units are its pixels.
class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  virtual TextMetrics Metrics() const = 0;  // of the device's default font
  virtual Size PageSize() const = 0;        // the printable area
  virtual Size PixelsPerInch() const = 0;
  virtual void StartDocument(const std::string& name) = 0;
  virtual void StartPage() = 0;
  virtual void Text(int x, int y, std::string_view bytes) = 0;  // code page 1252 bytes
  virtual void EndPage() = 0;
  virtual void EndDocument() = 0;
  // In place of EndDocument, for a print the user cancelled: the job is withdrawn and nothing of it
  // printed (a file standing in for the printer is removed); true then. A device that cannot withdraw
  // a job ends it with the pages printed so far and says false.
  virtual bool AbortDocument() = 0;
};

// A port device opened for raw binary writing.
class PortDevice {
 public:
  virtual ~PortDevice() = default;
  // Writes what the device takes now, without waiting: the number of bytes written, 0 while it takes
  // nothing (a printer out of paper, a line held by flow control), nothing after a write error.
  virtual std::optional<std::size_t> Write(const std::uint8_t* data, std::size_t count) = 0;
  // Sleeps until the device can take bytes again, at most `milliseconds`.
  virtual void WaitWritable(int milliseconds) = 0;
};

// The button of a progress box: Stop for work whose done part stays done (bytes sent to a port), Cancel
// for work that is taken back whole.
enum class ProgressButton { Stop, Cancel };

// A small modeless box owned by the main window that shows how a long operation goes on, with a bar
// and its button. It closes when it is destroyed.
class ProgressBox {
 public:
  virtual ~ProgressBox() = default;
  virtual void SetText(const std::string& text) = 0;
  // The bar shows `done` of `total`; a total of 0 (not known) leaves it moving without a measure.
  virtual void SetBar(std::uint64_t done, std::uint64_t total) = 0;
  // The user's Cancel is being carried out: the box says "Cancelling..." and its button is off until
  // the box goes.
  virtual void SetCancelling() = 0;
  // True once the user has pressed the button or closed the box.
  virtual bool Stopped() const = 0;
};

struct FileChoice {
  std::string path;  // the full path
  std::string name;  // the file name without directory
};

struct SaveDialogRequest {
  std::string title;
  std::string initialName;       // may be a path; empty for none
  std::string initialDirectory;  // empty: the current directory
  bool askBeforeReplacing = true;
};

// The main window's procedure: the host delivers every event of the main window here.
class WindowProcedure {
 public:
  virtual ~WindowProcedure() = default;
  virtual void OnCreate() = 0;
  virtual void OnSize(int sizeType) = 0;
  virtual void OnPaint(DrawingContext& dc) = 0;
  virtual void OnChar(int character) = 0;  // a code page 1252 byte
  virtual void OnCommand(Command command) = 0;
  virtual void OnVScroll(int code, int thumb) = 0;
  virtual void OnMouseDown(MouseButton button, int x, int y, bool ctrl) = 0;
  // The mouse moved while the left button, pressed in the dump, is held (the point may lie outside
  // the window). Returns true when the view scrolled toward the point: the host then repeats the
  // call after a short while as long as the button stays down and the mouse does not move.
  virtual bool OnMouseDrag(int x, int y) = 0;
  virtual void OnMouseUp(MouseButton button, int x, int y) = 0;
  // A file dropped on the window (its full path): opened as File > Open would open it.
  virtual void OnDropFile(const std::string& path) = 0;
  // Returns false when the close is cancelled and the window stays.
  virtual bool OnClose() = 0;
  // The desktop session ends; the program asks its Yes/No question and the window closes.
  virtual void OnEndSession() = 0;
  virtual void OnDestroy() = 0;
  // A key press while the dump or an inspector field has the focus: returns the command it maps to
  // (the table chosen by the focus), if any.
  virtual std::optional<Command> TranslateKey(const KeyPress& key, Focus focus) = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // --- Main window -------------------------------------------------------------------------------
  // Creates and shows the main window; calls procedure.OnCreate() before it returns.
  virtual void CreateMainWindow(WindowProcedure& procedure, const std::string& title, Rect frame) = 0;
  virtual bool HasMainWindow() const = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual Size ClientSize() const = 0;
  virtual Rect WindowRect() const = 0;  // outer position and size
  virtual void MoveWindow(Rect frame) = 0;
  virtual int VerticalScrollBarWidth() const = 0;
  virtual void PostSizeMessage(int sizeType) = 0;
  virtual void PostClose() = 0;
  virtual void PostQuit(int exitCode) = 0;
  // Runs the message loop until the quit message; returns its exit code.
  virtual int RunMessageLoop() = 0;
  // Handles the messages waiting now; returns true when it met the quit request (which stays pending).
  virtual bool PumpPendingMessages() = 0;
  // The whole client area is to be painted again, after clearing it to white when `erase`.
  virtual void Invalidate(bool erase) = 0;
  // A drawing context for a redraw outside a paint.
  virtual std::unique_ptr<DrawingContext> GetDrawingContext() = 0;
  // More of the user's key presses to the main window are already waiting behind the one being
  // handled, so that a redraw for this one would be drawn over before the screen shows it.
  virtual bool InputPending() const = 0;
  virtual TextMetrics FontMetrics(FontKind font) const = 0;

  virtual void SetScrollRange(int minimum, int maximum) = 0;
  virtual void SetScrollPosition(int position) = 0;
  virtual int ScrollPosition() const = 0;

  virtual Focus GetFocus() const = 0;
  virtual void SetFocus(Focus focus) = 0;

  // --- Inspector fields (child edit controls, by control id) --------------------------------------
  // `name` is the field's name for screen readers.
  virtual void CreateField(int id, Rect place, FontKind font, const std::string& name) = 0;
  virtual bool HasField(int id) const = 0;
  virtual void MoveField(int id, Rect place) = 0;
  virtual void SetFieldText(int id, const std::string& text) = 0;
  // Code page 1252 bytes, as a dialog's edit control at most kDialogTextLimit characters of them.
  virtual std::string GetFieldText(int id) const = 0;

  // --- Menu (built by the host from the menu table) -----------------------------------------------
  virtual void CheckMenuItem(Command command, bool checked) = 0;
  virtual void EnableMenuItem(Command command, bool enabled) = 0;
  // Gives an item of a list (Open Recent's files) its text, "&" before the mnemonic as in the menu
  // table; an empty text hides the item. The text is UTF-8 where it is that, else code page 1252.
  virtual void SetMenuItemText(Command command, const std::string& text) = 0;

  // --- Messages -----------------------------------------------------------------------------------
  // Texts are code page 1252 bytes, "\n" a line break. Returns a MessageAnswer.
  virtual int MessageBox(const std::string& text, const std::string& caption, MessageBoxStyle style) = 0;
  virtual void Beep(BeepKind kind) = 0;

  // --- Dialogs ------------------------------------------------------------------------------------
  // Runs a modal dialog; returns the result given to DialogHandle::End, or kDialogCancel when the
  // dialog closed without it.
  virtual int RunDialog(const DialogTemplate& dialog, DialogProcedure& procedure) = 0;
  virtual std::optional<FileChoice> ChooseOpenFile(const std::string& title) = 0;
  virtual std::optional<FileChoice> ChooseSaveFile(const SaveDialogRequest& request) = 0;
  virtual std::unique_ptr<PrinterDevice> ChoosePrinter() = 0;
  // Shows a progress box with the caption, the text and the button; the program goes on at once. Nothing
  // on a host without a screen. With `holdsWindow` the main window takes no input while the box is there
  // (the operation reads the document as it stands) but still repaints and moves, and a close request
  // meanwhile is held until the box has gone; else the window stays usable.
  virtual std::unique_ptr<ProgressBox> ShowProgress(const std::string& caption, const std::string& text,
                                                    bool holdsWindow, ProgressButton button = ProgressButton::Stop) = 0;

  // --- Clipboard ----------------------------------------------------------------------------------
  virtual int RegisterClipboardFormat(const std::string& name) = 0;
  // Empties the clipboard and puts the bytes on it under the format.
  virtual bool SetClipboardData(int format, const Bytes& data) = 0;
  virtual bool ClipboardHasFormat(int format) const = 0;
  virtual std::optional<Bytes> GetClipboardData(int format) const = 0;
  // Plain text for and from other programs, in code page 1252 (the program's text). Setting it
  // empties the clipboard as SetClipboardData does; a character the code page lacks reads as '?'.
  // Nothing when the clipboard holds no text.
  virtual bool SetClipboardText(const std::string& text) = 0;
  virtual std::optional<std::string> GetClipboardText() const = 0;

  // --- Everything else ----------------------------------------------------------------------------
  virtual void SetWaitCursor(bool waiting) = 0;
  virtual void StartSecondInstance() = 0;
  virtual void ShowHelp(const std::string& text) = 0;
  virtual void CloseHelp() = 0;
  // The full path of Tabulon.ini.
  virtual std::string SettingsPath() const = 0;
  // Opens a port by its name ("LPT1", "COM1", ...); nothing when it cannot be opened.
  virtual std::unique_ptr<PortDevice> OpenPort(const std::string& name) = 0;

  // --- Tool windows (platform/tool_windows.h) ----------------------------------------------------
  // Shows the byte map beside the main window, or raises it; its events go to `procedure` until it
  // closes. The program closes it only through CloseByteMap.
  virtual void ShowByteMap(ByteMapProcedure& procedure) = 0;
  virtual void UpdateByteMap(const ByteMapPicture& picture) = 0;
  // Calls the byte map's OnWork whenever nothing else waits, until it returns false.
  virtual void RequestByteMapWork() = 0;
  virtual void CloseByteMap() = 0;
  // The hashes dialog, modal: the values can be selected and copied, the expected value goes to
  // `procedure` as it is typed or pasted.
  virtual void RunHashes(const HashesReport& report, HashesProcedure& procedure) = 0;
};

}  // namespace tabulon
