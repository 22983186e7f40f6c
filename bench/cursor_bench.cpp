// SPDX-License-Identifier: GPL-3.0-or-later
// Cursor moves that redraw part of the window: a one-line scroll and a page move. Their cost must not
// grow with the document: the same figures for 64 KiB and 64 MiB.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "document/document.h"
#include "document/spans.h"
#include "navigation/cursor.h"
#include "state/program.h"
#include "support/test_host.h"
#include "view/base_layout.h"

namespace {

using tabulon::Program;

constexpr int kVisibleLines = 28;

// A program on a zero-filled document of the given size, with the window of the test host's OEM font.
struct Window {
  tabulon::testing::TestHost host;
  Program program{host};

  explicit Window(std::uint32_t size) {
    tabulon::HoldBytes(program, std::vector<std::uint8_t>(size, 0));
    program.view.lineCount = static_cast<std::int32_t>(tabulon::LineCount(size, program.layout()));
    program.view.visibleLines = kVisibleLines;
    const tabulon::TextMetrics m = host.FontMetrics(tabulon::FontKind::Oem);
    program.window.lineHeight = m.height + m.externalLeading;
    program.window.charWidth = m.averageCharWidth;
  }

  // The cursor on the last window row, column 5, with the window at the start.
  void CursorAtBottom() {
    auto& view = program.view;
    const int bytesPerLine = program.layout().bytesPerLine;
    view.topLine = 0;
    view.cursorRow = kVisibleLines - 1;
    view.cursorColumn = 5;
    view.cursorOffset = static_cast<std::uint32_t>(view.cursorRow * bytesPerLine + view.cursorColumn);
  }
};

void BM_DownScrollsOneLine(benchmark::State& state) {
  Window w(static_cast<std::uint32_t>(state.range(0)));
  w.CursorAtBottom();
  for (auto _ : state) {
    tabulon::Reposition(w.program, tabulon::Move::Down);
    w.host.log.Clear();
    if (w.program.view.cursorRow >= w.program.view.lineCount - 1) w.CursorAtBottom();
  }
}

void BM_PageDown(benchmark::State& state) {
  Window w(static_cast<std::uint32_t>(state.range(0)));
  w.CursorAtBottom();
  for (auto _ : state) {
    tabulon::Reposition(w.program, tabulon::Move::PageDown);
    w.host.log.Clear();
    if (w.program.view.cursorRow >= w.program.view.lineCount - kVisibleLines) w.CursorAtBottom();
  }
}

BENCHMARK(BM_DownScrollsOneLine)->Arg(64 << 10)->Arg(64 << 20);
BENCHMARK(BM_PageDown)->Arg(64 << 10)->Arg(64 << 20);

}  // namespace

BENCHMARK_MAIN();
