// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's host: the main window, dialogs, printer, clipboard and ports on Qt 6.
#pragma once

#include <QPointer>
#include <map>
#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/qt/tool_windows.h"

// Implements the abstract Host interface with Qt widgets, so that the rest of the program can
// reach windows, input, dialogs, printing, the clipboard and ports without naming Qt itself. One
// object owns the main window and keeps the state that outlasts a single call: the quit flags and
// exit code, the wait cursor count and the clipboard format tables. CreateMainWindow has to come
// before work on the window, as frame() gives null until then. Callers own the drawing contexts,
// printers, progress boxes and ports they receive as unique pointers.
class QObject;

namespace tabulon::qt {

class KeyBacklog;
class MainFrame;

class QtHost : public Host {
 public:
  QtHost();  // needs the QApplication
  // MainFrame, KeyBacklog and QObject are only forward declared here, and std::unique_ptr needs
  // the complete type to delete its object. The destructor therefore has to be defined in a source
  // file that includes all three.
  ~QtHost() override;

  // The main window, for the entry point and the GUI tests; null before it is created.
  MainFrame* frame() const { return frame_.get(); }
  // The byte map window while it is open, for the GUI tests.
  ByteMapWindow* byteMap() const { return byteMap_; }
  bool QuitPosted() const { return quitPosted_; }
  int QuitCode() const { return quitCode_; }

  // --- Host ---------------------------------------------------------------------------------------
  void CreateMainWindow(WindowProcedure& procedure, const std::string& title, Rect frame) override;
  bool HasMainWindow() const override;
  void SetTitle(const std::string& title) override;
  Size ClientSize() const override;
  Rect WindowRect() const override;
  void MoveWindow(Rect frame) override;
  int VerticalScrollBarWidth() const override;
  void PostSizeMessage(int sizeType) override;
  void PostClose() override;
  void PostQuit(int exitCode) override;
  int RunMessageLoop() override;
  bool PumpPendingMessages() override;
  void Invalidate(bool erase) override;
  std::unique_ptr<DrawingContext> GetDrawingContext() override;
  bool InputPending() const override;
  TextMetrics FontMetrics(FontKind font) const override;
  void SetScrollRange(int minimum, int maximum) override;
  void SetScrollPosition(int position) override;
  int ScrollPosition() const override;
  Focus GetFocus() const override;
  void SetFocus(Focus focus) override;
  void CreateField(int id, Rect place, FontKind font, const std::string& name) override;
  bool HasField(int id) const override;
  void MoveField(int id, Rect place) override;
  void SetFieldText(int id, const std::string& text) override;
  std::string GetFieldText(int id) const override;
  void CheckMenuItem(Command command, bool checked) override;
  void EnableMenuItem(Command command, bool enabled) override;
  void SetMenuItemText(Command command, const std::string& text) override;
  int MessageBox(const std::string& text, const std::string& caption, MessageBoxStyle style) override;
  void Beep(BeepKind kind) override;
  int RunDialog(const DialogTemplate& dialog, DialogProcedure& procedure) override;
  std::optional<FileChoice> ChooseOpenFile(const std::string& title) override;
  std::optional<FileChoice> ChooseSaveFile(const SaveDialogRequest& request) override;
  std::unique_ptr<PrinterDevice> ChoosePrinter() override;
  // Default arguments follow the static type of the call: this one serves calls made on a QtHost,
  // while a call through a Host reference uses the default declared there. Keep the two equal.
  std::unique_ptr<ProgressBox> ShowProgress(const std::string& caption, const std::string& text, bool holdsWindow,
                                            ProgressButton button = ProgressButton::Stop) override;
  int RegisterClipboardFormat(const std::string& name) override;
  bool SetClipboardData(int format, const Bytes& data) override;
  bool ClipboardHasFormat(int format) const override;
  std::optional<Bytes> GetClipboardData(int format) const override;
  bool SetClipboardText(const std::string& text) override;
  std::optional<std::string> GetClipboardText() const override;
  void SetWaitCursor(bool waiting) override;
  void StartSecondInstance() override;
  void ShowHelp(const std::string& text) override;
  void CloseHelp() override;
  std::string SettingsPath() const override;
  std::unique_ptr<PortDevice> OpenPort(const std::string& name) override;
  void ShowByteMap(ByteMapProcedure& procedure) override;
  void UpdateByteMap(const ByteMapPicture& picture) override;
  void RequestByteMapWork() override;
  void CloseByteMap() override;
  void RunHashes(const HashesReport& report, HashesProcedure& procedure) override;

  // The MIME type that carries a registered clipboard format.
  static std::string ClipboardMimeType(const std::string& formatName);

 private:
  // C++ destroys members in reverse order of declaration, so this has to stay above keys_ for the
  // backlog to go first.
  std::unique_ptr<MainFrame> frame_;
  std::unique_ptr<KeyBacklog> keys_;  // of frame_, gone before it
  std::unique_ptr<QObject> quitContext_;
  // Does not own the window: a QPointer turns null by itself when its widget is deleted. Closing
  // the window does not delete it, so the pointer can still be set after a close.
  QPointer<ByteMapWindow> byteMap_;
  bool quitPosted_ = false;
  bool quitDelivered_ = false;
  bool looping_ = false;
  int quitCode_ = 0;
  int waitCursors_ = 0;
  // Leads from a string to a format number, and formatMimes_ from a number to a string. The const
  // clipboard methods can't use operator[] on either map, because it inserts missing keys.
  std::map<std::string, int> formats_;
  std::map<int, std::string> formatMimes_;
};

}  // namespace tabulon::qt
