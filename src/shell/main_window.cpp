// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/main_window.h"

#include <algorithm>
#include <cstdint>

#include "analysis/byte_map.h"
#include "compare/compare.h"
#include "document/files.h"
#include "document/history.h"
#include "editing/byte_entry.h"
#include "navigation/cursor.h"
#include "resources/accelerators.h"
#include "shell/commands.h"
#include "shell/file_commands.h"
#include "shell/load_file.h"
#include "shell/recent_files.h"
#include "shell/settings.h"
#include "state/program.h"
#include "text/format.h"
#include "view/cell_geometry.h"
#include "view/inspector.h"
#include "view/paint.h"
#include "view/text_metrics.h"

namespace tabulon {
namespace {

constexpr Rect kInitialFieldPlace{10, 10, 80, 25};
constexpr Rect kInitialWindowFrame{42, 6, 713, 475};

std::string Title(const std::string& text) {
  return text::Format("Tabulon - %s", {text});
}

void CreateFonts(Program& program) {
  program.window.currentFont = program.settings.fontNumber == 1 ? FontKind::Oem : FontKind::Ansi;
}

void ReadMetricsNow(Program& program) {
  std::unique_ptr<DrawingContext> dc = program.host.GetDrawingContext();
  if (dc) ReadTextMetrics(program, *dc);
}

void CloseAndWriteSettings(Program& program) {
  program.host.CloseHelp();
  CloseByteMap(program);
  WriteSettings(program);
}

}  // namespace

void MainWindow::OnCreate() {
  Program& p = program_;
  Host& host = p.host;
  CreateFonts(p);
  ReadMetricsNow(p);
  host.SetScrollRange(0, 10000);
  for (const InspectorRow& row : kInspectorRows)
    host.CreateField(row.fieldId, kInitialFieldPlace, p.window.currentFont, std::string(row.Label()));

  host.CheckMenuItem(Command::LineNumbers, p.settings.lineNumbers != 0);
  host.CheckMenuItem(Command::FixedLength, p.document.insertMode == InsertMode::FixedLength);
  host.CheckMenuItem(Command::BytesSwapped, p.settings.bytesSwapped == ByteOrder::LittleEndian);
  host.CheckMenuItem(Command::DecimalOffset, p.settings.decimalAddresses != 0);
  host.CheckMenuItem(Command::OemFont, p.settings.fontNumber == 1);
  host.CheckMenuItem(Command::AnsiFont, p.settings.fontNumber != 1);
  for (int base = kHex; base <= kDecimal; ++base) host.CheckMenuItem(BaseCommand(base), base == p.settings.currentBase);
  ShowRecentFiles(p);
  p.history.shownUndo.reset();
  p.history.shownRedo.reset();
  ShowUndoState(p);

  p.clipboardFormat = host.RegisterClipboardFormat("Tabulon");
}

void MainWindow::OnSize(int sizeType) {
  Program& p = program_;
  Host& host = p.host;
  WindowState& w = p.window;
  ReadMetricsNow(p);

  if (sizeType == kSizeMinimized) host.SetTitle(Title(p.document.name));
  if (sizeType == kSizeRestored || sizeType == kSizeMaximized) host.SetTitle(Title(p.document.path));
  if (w.lineHeight == 0 || sizeType == kSizeMinimized) return;

  const CellGeometry geometry = Geometry(p);
  w.panelHeight = geometry.PanelHeight();
  p.view.visibleLines = geometry.VisibleLines(host.ClientSize().height);

  if (w.fitCount > 0) {
    int clientWidth = geometry.ClientWidth(p.layout().lineWidth, host.VerticalScrollBarWidth());
    int clientHeight = geometry.ClientHeight(std::max(1, p.view.visibleLines));
    Rect frame = host.WindowRect();
    Size client = host.ClientSize();
    // Moving the window may deliver a nested size event, which sees the count not yet lowered.
    host.MoveWindow(
        {frame.x, frame.y, clientWidth + frame.width - client.width, clientHeight + frame.height - client.height});
    --w.fitCount;
  }

  // The nested size event of the move may have changed the metrics and the visible lines: use them as
  // they stand now.
  const CellGeometry now = Geometry(p);
  for (const InspectorRow& row : kInspectorRows) {
    if (!host.HasField(row.fieldId)) continue;
    host.MoveField(row.fieldId, now.Field(row.fieldColumn, row.row + p.view.visibleLines, row.fieldWidth));
  }
}

void MainWindow::OnPaint(DrawingContext& dc) {
  PaintWindow(program_, dc);
}

void MainWindow::OnChar(int character) {
  EndShiftSelection(program_);
  {
    StepScope step(program_);
    TypeCharacter(program_, character);
  }
  // What a long change left to compare again is compared now, with the progress box.
  SettleCompare(program_);
  TellChangedOnDisk(program_);
  RefreshByteMap(program_);
}

void MainWindow::OnCommand(Command command) {
  DispatchCommand(program_, command);
  // What a long change left to compare again is compared now, with the progress box.
  SettleCompare(program_);
  // A read of the file during the command may have found it changed by another program.
  TellChangedOnDisk(program_);
  RefreshByteMap(program_);
}

void MainWindow::OnVScroll(int code, int thumb) {
  // The thumb is read in the scroll bar's range: at 10000 as the 16 bits of the message, signed.
  EndShiftSelection(program_);
  ScrollView(program_, code, thumb);
  TellChangedOnDisk(program_);
  RefreshByteMap(program_);
}

void MainWindow::OnMouseDown(MouseButton button, int x, int y, bool ctrl) {
  EndShiftSelection(program_);
  ResetPendingDigits(program_.pending, program_.layout());
  HandleMouseDown(program_, button, x, y, ctrl);
  TellChangedOnDisk(program_);
  RefreshByteMap(program_);
}

bool MainWindow::OnMouseDrag(int x, int y) {
  const bool scrolled = HandleMouseDrag(program_, x, y);
  RefreshByteMap(program_);
  return scrolled;
}

void MainWindow::OnMouseUp(MouseButton button, int x, int y) {
  HandleMouseUp(program_, button, x, y);
  RefreshByteMap(program_);
}

void MainWindow::OnDropFile(const std::string& path) {
  EndShiftSelection(program_);
  OpenFileCommand(program_, path);
  RefreshByteMap(program_);
}

bool MainWindow::OnClose() {
  // The end of the session has asked its question and written the settings already.
  if (sessionEnding_) return true;
  if (SavePrompt(program_, "Tabulon Close", false) == kAnswerCancel) return false;
  CloseAndWriteSettings(program_);
  return true;
}

void MainWindow::OnEndSession() {
  if (sessionEnding_) return;
  SavePrompt(program_, "Tabulon Close (Windows Exit)", true);
  CloseAndWriteSettings(program_);
  sessionEnding_ = true;
  program_.host.PostClose();
}

void MainWindow::OnDestroy() {
  CloseByteMap(program_);
  Document& d = program_.document;
  d.pieces.reset();
  d.store.reset();
  d.size = 0;
  program_.host.PostQuit(0);
}

std::optional<Command> MainWindow::TranslateKey(const KeyPress& key, Focus focus) {
  // The messages handled between the chunks of a port transfer pass through neither table.
  if (program_.port.transferring) return std::nullopt;
  switch (focus.kind) {
    case Focus::Dump:
      return resources::FindAccelerator(resources::MainAccelerators(), key);
    case Focus::Field:
      return resources::FindAccelerator(resources::EditAccelerators(), key);
    case Focus::Other:
      break;
  }
  return std::nullopt;
}

bool StartProgram(Program& program, MainWindow& window, const std::vector<std::string>& arguments) {
  Host& host = program.host;
  program.view = ViewState();
  program.window.lineHeight = 0;
  ReadSettings(program);

  Document& d = program.document;
  d.path.clear();
  d.name.clear();
  program.selection = Selection();
  program.search.findText.clear();
  program.search.replaceText.clear();
  program.hidden = HiddenKeySequence();
  ResetPendingDigits(program.pending, program.layout());

  if (!arguments.empty() && !arguments.front().empty()) {
    // The shell has already taken the quoting away: the whole argument is the path, blanks and all.
    d.path = arguments.front();
    std::size_t slash = d.path.find_last_of('/');
    d.name = slash == std::string::npos ? d.path : d.path.substr(slash + 1);
  } else if (!ChooseOpenFile(program, d.path, d.name)) {
    return false;
  }

  if (!LoadDocument(program, d.path)) return false;
  RememberRecentFile(program, d.path);

  host.CreateMainWindow(window, Title(d.path), kInitialWindowFrame);
  return true;
}

int RunProgram(Host& host, const std::vector<std::string>& arguments) {
  Program program(host);
  MainWindow window(program);
  if (!StartProgram(program, window, arguments)) return 0;
  return host.RunMessageLoop();
}

}  // namespace tabulon
