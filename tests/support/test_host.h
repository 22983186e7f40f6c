// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted test host: records every message box, beep, drawing call and dialog, answers from
// queues, and keeps a screen of character cells built from the drawing calls.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "state/command.h"

namespace tabulon {

// A command in a test's messages: by the number it is delivered with.
inline std::ostream& operator<<(std::ostream& os, Command command) {
  return os << static_cast<int>(command);
}

}  // namespace tabulon

namespace tabulon::testing {

// Fixed font metrics, so that pixel positions in tests are plain arithmetic.
inline constexpr TextMetrics kOemMetrics{12, 0, 8, 8};    // lineHeight 12, charWidth 8
inline constexpr TextMetrics kAnsiMetrics{13, 3, 7, 14};  // lineHeight 16, charWidth 7

// The window frame around the client area (no window manager decorations are modelled beyond this).
inline constexpr int kFrameWidth = 8 + 17;  // borders and the vertical scroll bar
inline constexpr int kFrameHeight = 46;     // borders, title and menu bar
inline constexpr int kScrollBarWidth = 17;

struct MessageRecord {
  std::string text;
  std::string caption;
  MessageBoxStyle style;
};

struct Cell {
  std::uint8_t byte = ' ';
  FontKind font = FontKind::Oem;
  Color text = kBlack;
  Color background = kWhite;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct TextCall {
  int x, y;
  std::string bytes;
  Color text, background;
};
struct LineCall {
  int x1, y1, x2, y2;
};
struct BlockCopyCall {
  Rect source;
  Point destination;
};

// One record of everything drawn, in order; tests clear it before the step they look at.
struct DrawLog {
  std::vector<TextCall> texts;
  std::vector<LineCall> lines;
  std::vector<BlockCopyCall> copies;
  int invalidations = 0;  // Invalidate calls
  int erases = 0;         // of which with erase
  int paints = 0;         // OnPaint runs
  void Clear() { *this = DrawLog(); }
};

class TestHost;

// A dialog opened from a template, driven by a test's script.
class ScriptedDialog : public DialogHandle {
 public:
  ScriptedDialog(TestHost& host, const DialogTemplate& dialog, DialogProcedure& procedure);

  // --- What the script does, as a user would --------------------------------------------------
  void Type(int id, const std::string& text);    // replaces the control's text
  void Click(int id);                            // a radio button, check box or push button
  void Select(int id, const std::string& item);  // choose a drop-down list entry by its text
  void ClickRow(int id, std::size_t row);        // a click on a row of a list box
  void Ok() { Command(kDialogOk); }
  void Cancel() { Command(kDialogCancel); }
  void Command(int id);
  // The keys and the close box, as the real dialog turns them into commands: Enter clicks the
  // focused push button, else the default one (nothing while it is disabled), else sends OK; Escape
  // and the close box send Cancel.
  void PressEnter();
  void PressEscape() { Command(kDialogCancel); }
  void CloseBox() { Command(kDialogCancel); }

  // --- What the script can look at --------------------------------------------------------------
  const DialogTemplate& Template() const { return template_; }
  std::string Text(int id) const { return GetText(id); }
  bool Checked(int id) const { return IsChecked(id); }
  bool Enabled(int id) const { return IsEnabled(id); }
  std::vector<std::string> ListItems(int id) const;
  int FocusedControl() const { return focus_; }
  bool HasLargeFont(int id) const;
  bool Ended() const { return ended_; }
  int Result() const { return result_; }

  // --- DialogHandle -----------------------------------------------------------------------------
  void SetText(int id, const std::string& text) override;
  std::string GetText(int id) const override;
  void CheckRadio(int first, int last, int id) override;
  bool IsChecked(int id) const override;
  void SetChecked(int id, bool checked) override;
  void Enable(int id, bool enabled) override;
  bool IsEnabled(int id) const override;
  void FillList(int id, const std::vector<std::string>& items) override;
  void SetFocus(int id) override;
  void SetLargeFont(int id) override;
  void End(int result) override;

 private:
  struct Control {
    ControlTemplate layout;
    std::string text;
    bool checked = false;
    bool enabled = true;
    bool largeFont = false;
    std::vector<std::string> items;
  };
  Control* Find(int id);
  const Control* Find(int id) const;

  TestHost& host_;
  DialogTemplate template_;
  DialogProcedure& procedure_;
  std::vector<Control> controls_;
  int focus_ = kNoControlId;
  bool ended_ = false;
  int result_ = 0;
};

struct PrintedText {
  int x, y;
  std::string text;
};
struct PrintJob {
  std::string documentName;
  bool started = false, ended = false;
  bool aborted = false;  // withdrawn: nothing of it printed
  std::vector<std::vector<PrintedText>> pages;
  int openPages = 0;
};
struct PrinterSpec {
  TextMetrics metrics{50, 10, 30, 40};
  Size page{4800, 6400};
  Size dpi{600, 600};
  bool withdrawsJobs = true;  // false: a cancelled job still prints the pages it reached
};

struct PortRecord {
  Bytes written;
  // Bytes the device takes before a write fails; a write that reaches the limit takes what still fits.
  std::size_t writeLimit = static_cast<std::size_t>(-1);
  // The most each coming write takes (0: the device is busy and takes nothing); then everything.
  std::deque<std::size_t> takes;
  int opens = 0;
  int writes = 0;
  int waits = 0;  // WaitWritable calls
  bool open = false;
};

struct ProgressRecord {
  std::string caption;
  std::vector<std::string> texts;  // the first text and every later one
  // Every position the bar was given, as done and total.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> bars;
  bool open = true;
  bool stopped = false;     // set by a test as the user's Stop or Cancel (or the box's close box)
  bool cancelling = false;  // the box said "Cancelling..."
  bool holdsWindow = false;
  ProgressButton button = ProgressButton::Stop;
};

struct ClipboardStore {
  std::map<int, Bytes> data;
  std::map<std::string, int> formats;
  // Plain text, in code page 1252: what Copy as Text puts there, or a test as another program.
  std::optional<std::string> text;
};

class TestHost : public Host {
 public:
  TestHost();
  ~TestHost() override;

  // --- Scripting ------------------------------------------------------------------------------
  // Answers to message boxes, in order; an unexpected box fails the test. kPressEscape answers as
  // the real box does when the user presses Escape.
  std::deque<int> answers;
  static constexpr int kPressEscape = -1;
  using DialogScript = std::function<void(ScriptedDialog&)>;
  // Queues the script for the next dialog, which must have this template name.
  void ExpectDialog(const std::string& name, DialogScript script);
  // Drops the scripts still waiting, for a command that may refuse before its dialog opens.
  void ForgetDialogScripts() { dialogScripts_.clear(); }
  std::deque<std::optional<FileChoice>> openChoices;         // answers to the Open dialog (nullopt: Cancel)
  std::deque<std::optional<FileChoice>> saveChoices;         // answers to the Save dialogs
  std::deque<std::optional<PrinterSpec>> printers;           // answers to the print dialog
  std::map<std::string, std::shared_ptr<PortRecord>> ports;  // devices that can be opened
  std::function<void()> onPump;  // runs inside PumpPendingMessages, as if the user acted meanwhile
  std::vector<std::shared_ptr<ProgressRecord>> progressBoxes;
  // A box that holds the window is open: the user's keys, clicks and commands do nothing, and a close
  // request waits until the last such box has gone.
  bool WindowHeld() const;
  int heldInputs = 0;  // the user's inputs that did nothing meanwhile
  bool closeHeld = false;

  // --- Records --------------------------------------------------------------------------------
  std::vector<MessageRecord> messages;
  std::vector<BeepKind> beeps;
  std::vector<std::string> dialogsRun;
  std::vector<SaveDialogRequest> saveRequests;
  std::vector<std::string> openTitles;
  std::vector<std::shared_ptr<PrintJob>> printJobs;
  DrawLog log;
  int secondInstances = 0;
  int waitCursorOn = 0, waitCursorOff = 0;
  bool waiting = false;
  std::string helpText;
  bool helpOpen = false;
  std::shared_ptr<ClipboardStore> clipboard = std::make_shared<ClipboardStore>();

  // --- The tool windows ------------------------------------------------------------------------
  ByteMapProcedure* byteMap = nullptr;  // while the byte map is open
  ByteMapPicture byteMapPicture;        // what it shows now
  int byteMapShows = 0;
  bool byteMapWorkRequested = false;
  int byteMapStripWidth = 400;  // the strip's pixels, told to the procedure when the window opens
  // Idle time: the byte map's slices run until its computation is done; returns how many ran.
  int RunByteMapWork();
  void CloseByteMapWindow();  // the user closes it with its close box
  // The scripts for the coming hashes dialogs, in order; one that opens without a script fails the test.
  using HashesScript = std::function<void(const HashesReport&, HashesProcedure&)>;
  std::deque<HashesScript> hashesScripts;
  std::vector<HashesReport> hashesShown;

  // --- The user at the window -------------------------------------------------------------------
  // Runs every posted message, then a pending paint. Returns false once the quit message was met.
  bool Pump();
  // A key press routed as the real host routes it (platform/key_router.h); a key left to the focused
  // field edits its text as a line edit does.
  void SendKey(const KeyPress& key);
  // Keys that arrive at once: each is handled while the ones after it wait (InputPending), and the
  // window is pumped once after the last.
  void SendKeys(const std::vector<KeyPress>& keys);
  void TypeText(const std::string& cp1252);  // characters to the window with the focus
  void MouseDown(MouseButton button, int x, int y, bool ctrl = false);
  // The mouse moved with the left button held. A drag that scrolled is repeated, as the real
  // window's timer repeats it while the mouse rests, at most `repeats` times more.
  void MouseDrag(int x, int y, int repeats = 0);
  void MouseUp(MouseButton button, int x, int y);
  void Scroll(int code, int thumb = 0);
  void Command(tabulon::Command command);
  void Resize(Size client, int sizeType = kSizeRestored);
  // Closes the window as its close box does; true when it closed.
  bool CloseWindow();
  void EndSession();
  void Paint();  // runs a paint now, erasing first when an erase is pending

  // --- The screen ---------------------------------------------------------------------------------
  // The character cell at a column and row of the character grid of the current font.
  Cell CellAt(int column, int row) const;
  // The bytes of count cells from column, blanks where nothing was drawn.
  std::string RowText(int row, int column = 0, int count = 80) const;
  bool HasCell(int column, int row) const;
  void ClearScreen() { cells_.clear(); }

  // --- State a test can read --------------------------------------------------------------------
  bool windowAlive = false;
  std::string title;
  Rect windowRect;
  std::vector<std::string> titleHistory;
  std::optional<int> quitCode;
  bool pendingPaint = false, pendingErase = false;
  int scrollMin = 0, scrollMax = 0, scrollPos = 0;
  Focus focus;
  struct Field {
    Rect place;
    FontKind font;
    std::string name;  // for screen readers
    std::string text;
    std::size_t caret = 0;  // the text cursor, before the character of this index
  };
  std::map<int, Field> fields;
  bool fieldTextSelected = false;            // a field given the focus has its text selected, as in the real host
  std::map<tabulon::Command, bool> checked;  // menu check marks by command
  std::map<tabulon::Command, bool> enabled;  // menu items greyed (false) or not
  bool MenuChecked(tabulon::Command command) const;
  bool MenuEnabled(tabulon::Command command) const;
  std::map<tabulon::Command, std::string> menuTexts;  // texts given by SetMenuItemText; empty: hidden
  int postedSizes = 0;
  std::string directory;  // a temporary folder of this host, removed with it
  std::string Path(const std::string& name) const { return directory + "/" + name; }

  // --- Host ---------------------------------------------------------------------------------------
  void CreateMainWindow(WindowProcedure& procedure, const std::string& title, Rect frame) override;
  bool HasMainWindow() const override { return windowAlive; }
  void SetTitle(const std::string& title) override;
  Size ClientSize() const override;
  Rect WindowRect() const override { return windowRect; }
  void MoveWindow(Rect frame) override;
  int VerticalScrollBarWidth() const override { return kScrollBarWidth; }
  void PostSizeMessage(int sizeType) override;
  void PostClose() override;
  void PostQuit(int exitCode) override;
  int RunMessageLoop() override;
  bool PumpPendingMessages() override;
  void Invalidate(bool erase) override;
  std::unique_ptr<DrawingContext> GetDrawingContext() override;
  bool InputPending() const override { return keysWaiting_ > 0; }
  TextMetrics FontMetrics(FontKind font) const override;
  void SetScrollRange(int minimum, int maximum) override;
  void SetScrollPosition(int position) override;
  int ScrollPosition() const override { return scrollPos; }
  Focus GetFocus() const override { return focus; }
  void SetFocus(Focus f) override;
  void CreateField(int id, Rect place, FontKind font, const std::string& name) override;
  bool HasField(int id) const override { return fields.count(id) != 0; }
  void MoveField(int id, Rect place) override;
  void SetFieldText(int id, const std::string& text) override;
  std::string GetFieldText(int id) const override;
  void CheckMenuItem(tabulon::Command command, bool on) override { checked[command] = on; }
  void EnableMenuItem(tabulon::Command command, bool on) override { enabled[command] = on; }
  void SetMenuItemText(tabulon::Command command, const std::string& text) override { menuTexts[command] = text; }
  int MessageBox(const std::string& text, const std::string& caption, MessageBoxStyle style) override;
  void Beep(BeepKind kind) override { beeps.push_back(kind); }
  int RunDialog(const DialogTemplate& dialog, DialogProcedure& procedure) override;
  std::optional<FileChoice> ChooseOpenFile(const std::string& title) override;
  std::optional<FileChoice> ChooseSaveFile(const SaveDialogRequest& request) override;
  std::unique_ptr<PrinterDevice> ChoosePrinter() override;
  std::unique_ptr<ProgressBox> ShowProgress(const std::string& caption, const std::string& text, bool holdsWindow,
                                            ProgressButton button = ProgressButton::Stop) override;
  int RegisterClipboardFormat(const std::string& name) override;
  bool SetClipboardData(int format, const Bytes& data) override;
  bool ClipboardHasFormat(int format) const override;
  std::optional<Bytes> GetClipboardData(int format) const override;
  bool SetClipboardText(const std::string& text) override;
  std::optional<std::string> GetClipboardText() const override;
  void SetWaitCursor(bool on) override;
  void StartSecondInstance() override { ++secondInstances; }
  void ShowHelp(const std::string& text) override;
  void CloseHelp() override { helpOpen = false; }
  std::string SettingsPath() const override { return Path("Tabulon.ini"); }
  std::unique_ptr<PortDevice> OpenPort(const std::string& name) override;
  void ShowByteMap(ByteMapProcedure& procedure) override;
  void UpdateByteMap(const ByteMapPicture& picture) override { byteMapPicture = picture; }
  void RequestByteMapWork() override { byteMapWorkRequested = byteMap != nullptr; }
  void CloseByteMap() override;
  void RunHashes(const HashesReport& report, HashesProcedure& procedure) override;

  WindowProcedure* procedure() const { return procedure_; }
  FontKind selectedFont = FontKind::Oem;  // the font of the last drawing context, for the cell grid

 private:
  std::size_t keysWaiting_ = 0;  // keys of a SendKeys burst behind the one being handled
  friend class TestDrawingContext;
  void DrawText(FontKind font, int x, int y, const std::string& bytes, Color text, Color background);
  void Copy(FontKind font, const Rect& source, Point destination);
  std::pair<int, int> CellOf(FontKind font, int x, int y) const;

  struct Posted {
    enum Kind { SizeMessage, Close, Quit } kind;
    int value;
  };
  void DeliverClose();
  // Whether the user's input is swallowed now; counts it when it is.
  bool SwallowsInput();
  friend class TestProgressBox;
  void BoxClosed();
  void EditField(Field& field, const KeyPress& key);
  bool EditFieldWithCtrl(Field& field, const KeyPress& key);

  WindowProcedure* procedure_ = nullptr;
  std::deque<Posted> posted_;
  std::deque<std::pair<std::string, DialogScript>> dialogScripts_;
  std::map<std::pair<int, int>, Cell> cells_;
  Size client_{};
};

}  // namespace tabulon::testing
