// SPDX-License-Identifier: GPL-3.0-or-later
// Replace-all in the real window: the Qt host's main window on a 256 MiB file (run it under Xvfb, or on
// any display), Alt+R, the Replace dialog confirmed with Enter, until the window has drawn the result.
// Set beside the same run made directly through the engine in the same process (the core figure):
// vs_core is the window's time over that one.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <string>

#include "document/files.h"
#include "navigation/cursor.h"
#include "platform/qt/main_frame.h"
#include "platform/qt/qt_host.h"
#include "search/engine.h"
#include "shell/load_file.h"
#include "state/program.h"
#include "support/real_window.h"

namespace tabulon::qt {
namespace {

constexpr std::size_t kSize = 256u << 20;

// "AB" every 25 bytes, 10 M of them, among lower-case letters that no case folding turns into either.
std::string Contents() {
  std::string bytes(kSize, '\0');
  std::uint32_t state = 99;
  for (auto& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<char>('c' + (state >> 16) % 24);
  }
  for (std::size_t i = 0, hits = 0; hits < 10'000'000; i += 25, ++hits) {
    bytes[i] = 'A';
    bytes[i + 1] = 'B';
  }
  return bytes;
}

struct Window : RealWindow<> {
  Window() : RealWindow("replace.bin", Contents()) {}

  // The file again as loaded, with the dialog's choices remembered as a user would leave them.
  void Reset(const char* newText) {
    LoadDocument(program, path);
    program.document.insertMode = InsertMode::Inserting;
    Reposition(program, Move::To, 0);
    SearchOptions& o = program.search;
    o.findText = o.findTyped = "AB";
    o.replaceText = o.replaceTyped = newText;
    o.format = kFormatText;
    o.caseSensitive = false;
    o.promptToReplace = false;
    o.direction = kForward;
    o.scope = kScopeGlobal;
    o.origin = kEntireScope;
    QCoreApplication::processEvents();
    host.frame()->dump()->repaint();
  }
};

void Report(benchmark::State& state, double window, double core) {
  const auto runs = static_cast<double>(state.iterations());
  state.counters["window_ms"] = window * 1000 / runs;
  state.counters["core_ms"] = core * 1000 / runs;
  state.counters["vs_core"] = window / core;
}

void WindowReplace(benchmark::State& state, const char* newText) {
  Window& w = Shown<Window>();
  if (!w.started) {
    state.SkipWithError("the window did not start");
    return;
  }
  double window = 0, core = 0;
  for (auto _ : state) {
    // The core figure: the same run straight through the engine.
    w.Reset(newText);
    auto start = std::chrono::steady_clock::now();
    BeginSearch(w.program, SearchMode::Replace, Bytes{'A', 'B'}, Bytes(newText, newText + std::strlen(newText)));
    core += Seconds(std::chrono::steady_clock::now() - start);
    const std::uint32_t size = w.program.document.size;

    // The window: from Enter in the dialog until the dump has been drawn.
    w.Reset(newText);
    std::chrono::steady_clock::time_point confirmed;
    // Enter as soon as the dialog shows, from the dialog's own event loop.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      timer.stop();
      confirmed = std::chrono::steady_clock::now();
      QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
    });
    timer.start(5);
    QTest::keyClick(w.host.frame()->dump(), Qt::Key_R, Qt::AltModifier);
    QCoreApplication::processEvents();
    w.host.frame()->dump()->repaint();
    window += Seconds(std::chrono::steady_clock::now() - confirmed);
    state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - confirmed));
    if (w.program.document.size != size || !w.program.document.modified) {
      state.SkipWithError("the window's run differs from the engine's");
      return;
    }
  }
  Report(state, window, core);
}

void BM_WindowReplaceAllSameLength(benchmark::State& state) {
  WindowReplace(state, "XY");
}
void BM_WindowReplaceAllLonger(benchmark::State& state) {
  WindowReplace(state, "XYZ");
}
BENCHMARK(BM_WindowReplaceAllSameLength)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_WindowReplaceAllLonger)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace tabulon::qt
