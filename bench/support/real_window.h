// SPDX-License-Identifier: GPL-3.0-or-later
// What the benchmarks of the real window share: the Qt host's main window started on a file of the
// benchmark's own bytes in a temporary folder, the one window a run makes on first use, and the main
// of these programs (the QApplication around the benchmarks, the window gone before it).
#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "platform/qt/qt_host.h"
#include "shell/main_window.h"
#include "state/program.h"

namespace tabulon::qt {

double Seconds(std::chrono::steady_clock::duration d);

// The program in the real window on the file `name` holding `bytes`; `started` once it runs on it, after
// `rounds` passes over the first events. The host is the Qt host or a benchmark's variant of it.
template <class WindowHost = QtHost>
struct RealWindow {
  RealWindow(const char* name, const std::string& bytes, int rounds = 4) : path(dir.filePath(name).toStdString()) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    started = StartProgram(program, window, {path});
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents();
  }

  QTemporaryDir dir;
  std::string path;
  WindowHost host;
  Program program{host};
  MainWindow window{program};
  bool started = false;
};

// Keeps the shown window until the benchmarks have run.
void KeepShown(std::shared_ptr<void> window);

// The window the run's benchmarks share, made on first use; it goes before the QApplication does.
template <class Window>
Window& Shown() {
  static Window* shown = nullptr;
  if (!shown) {
    auto made = std::make_shared<Window>();
    shown = made.get();
    KeepShown(std::move(made));
  }
  return *shown;
}

}  // namespace tabulon::qt
