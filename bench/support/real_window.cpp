// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/real_window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <clocale>
#include <utility>

namespace tabulon::qt {
namespace {

std::shared_ptr<void> kept;

}  // namespace

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void KeepShown(std::shared_ptr<void> window) {
  kept = std::move(window);
}

}  // namespace tabulon::qt

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The counters are printed with a decimal point, whatever locale Qt took from the environment.
  std::setlocale(LC_NUMERIC, "C");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  tabulon::qt::KeepShown(nullptr);
  return 0;
}
