// SPDX-License-Identifier: GPL-3.0-or-later
// The progress box's bookkeeping on long output in the real window (run it under Xvfb, or on any
// display): Print to File's writer and the ASCII export of a 256 MiB document, each run as long work
// (LongWork on the Qt host: a clock read at every piece, from half a second on the box with its text
// and bar, the window held and its messages handled every 20 ms) beside the same writer without it
// (today's figure), in alternation in the same run. Both write into /dev/null, so that the disk does not
// hide the cost. vs_without is the time with the box over the time without (goal: at most 1.05);
// box_shown is the share of runs in which the box appeared.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "output/ascii_export.h"
#include "output/text_dump.h"
#include "platform/long_work.h"
#include "state/program.h"
#include "support/real_window.h"
#include "view/base_layout.h"

namespace tabulon::qt {
namespace {

constexpr std::uint32_t kSize = 256u << 20;

std::string Contents() {
  std::string bytes(kSize, '\0');
  for (std::uint32_t i = 0; i < kSize; ++i) bytes[i] = static_cast<char>(i * 31 + (i >> 9));
  return bytes;
}

struct Window : RealWindow<> {
  Window() : RealWindow("sample.bin", Contents()) {}
};

double Seconds(const std::function<bool()>& run, bool& ok) {
  const auto start = std::chrono::steady_clock::now();
  ok = run() && ok;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the writer without and with the box at every iteration; the iteration's time is the one with it.
void Compare(benchmark::State& state, const char* caption, std::uint64_t total, const char* unit,
             const std::function<bool(const ProgressHook&)>& write) {
  Window& shown = Shown<Window>();
  if (!shown.started) {
    state.SkipWithError("the window did not start");
    return;
  }
  double without = 0, with = 0;
  bool ok = true;
  int boxes = 0;
  for (auto _ : state) {
    without += Seconds([&] { return write({}); }, ok);
    const double seconds = Seconds(
        [&] {
          LongWork work(shown.host, caption, "Writing to null", total, unit);
          const bool written = write(work.Hook());
          boxes += work.shown() ? 1 : 0;
          return written;
        },
        ok);
    with += seconds;
    state.SetIterationTime(seconds);
    QCoreApplication::processEvents();
  }
  if (!ok) state.SkipWithError("a write failed");
  const auto runs = static_cast<double>(state.iterations());
  state.counters["without_ms"] = without * 1000 / runs;
  state.counters["with_box_ms"] = with * 1000 / runs;
  state.counters["vs_without"] = with / without;
  state.counters["box_shown"] = boxes / runs;
}

// In the Hex base, and in the Binary base, whose four times longer lines make the box appear.
void BM_WindowPrintToFile256MiB(benchmark::State& state) {
  Program& program = Shown<Window>().program;
  program.settings.currentBase = static_cast<int>(state.range(0));
  Compare(state, "Tabulon Print to File", kSize, "bytes", [&](const ProgressHook& progress) {
    std::FILE* file = std::fopen("/dev/null", "wb");
    if (!file) return false;
    const bool ok = WriteTextDump(program, file, 0, kSize, progress);
    return std::fclose(file) == 0 && ok;
  });
  program.settings.currentBase = kHex;
}

void BM_WindowExportS8_256MiB(benchmark::State& state) {
  Program& program = Shown<Window>().program;
  program.asciiExport.offset = 0;
  program.asciiExport.count = kSize;
  program.exportOptions.format = kFormatS8;
  program.exportOptions.valueUnit = 1;
  Compare(state, "Tabulon Export ASCII", kSize, "values",
          [&](const ProgressHook& progress) { return WriteExport(program, "/dev/null", kExportReplace, progress); });
}

BENCHMARK(BM_WindowPrintToFile256MiB)
    ->Arg(kHex)
    ->Arg(kBinary)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowExportS8_256MiB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::qt
