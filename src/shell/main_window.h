// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the main window's life (create, size, close, destroy) and its window procedure.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "state/command.h"

namespace tabulon {

struct Program;

class MainWindow : public WindowProcedure {
 public:
  explicit MainWindow(Program& program) : program_(program) {}
  void OnCreate() override;
  void OnSize(int sizeType) override;
  void OnPaint(DrawingContext& dc) override;
  void OnChar(int character) override;
  void OnCommand(Command command) override;
  void OnVScroll(int code, int thumb) override;
  void OnMouseDown(MouseButton button, int x, int y, bool ctrl) override;
  bool OnMouseDrag(int x, int y) override;
  void OnMouseUp(MouseButton button, int x, int y) override;
  void OnDropFile(const std::string& path) override;
  bool OnClose() override;
  void OnEndSession() override;
  void OnDestroy() override;
  std::optional<Command> TranslateKey(const KeyPress& key, Focus focus) override;

 private:
  Program& program_;
  // Set once the end of the session has asked its question and written the settings; the close that
  // follows then proceeds without asking again.
  bool sessionEnding_ = false;
};

// Start-up up to a shown main window. False when the program ends first (Open cancelled, load failed).
bool StartProgram(Program& program, MainWindow& window, const std::vector<std::string>& arguments);
// The whole run: start-up, then the message loop. Returns the exit code.
int RunProgram(Host& host, const std::vector<std::string>& arguments);

}  // namespace tabulon
