// SPDX-License-Identifier: GPL-3.0-or-later
// Print to File of a 16 MiB document: every line of the dump written to a text file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/spans.h"
#include "output/text_dump.h"
#include "state/program.h"
#include "support/test_host.h"
#include "view/base_layout.h"

namespace {

void BM_PrintToFile16MiB(benchmark::State& state) {
  constexpr std::uint32_t kSize = 16u << 20;
  tabulon::testing::TestHost host;
  tabulon::Program program(host);
  program.settings.currentBase = static_cast<int>(state.range(0));
  std::vector<std::uint8_t> bytes(kSize);
  // The i * 31 part repeats every 256 bytes; i >> 9 shifts the pattern by one each 512 bytes, so
  // byte 0 is 0 and byte 512 is 1.
  for (std::uint32_t i = 0; i < kSize; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
  if (!tabulon::HoldBytes(program, bytes)) {
    state.SkipWithError("no memory for the document");
    return;
  }
  const std::string path = host.Path("dump.txt");

  for (auto _ : state) {
    // "wb" empties the file left by the previous iteration, so the dump never grows from run to
    // run.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
      state.SkipWithError("cannot create the dump file");
      return;
    }
    const bool ok = tabulon::WriteTextDump(program, file, 0, kSize);
    // Closing before the check releases the file on failure too, and keeps the final flush inside
    // the measured time.
    std::fclose(file);
    if (!ok) {
      state.SkipWithError("write failed");
      return;
    }
  }
  // Counts document bytes, not the text written, so the rates of the four bases compare directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
  std::remove(path.c_str());
}

}  // namespace

// The four bases: Hex, Octal, Binary, Decimal.
BENCHMARK(BM_PrintToFile16MiB)
    ->Arg(tabulon::kHex)
    ->Arg(tabulon::kOctal)
    ->Arg(tabulon::kBinary)
    ->Arg(tabulon::kDecimal)
    ->Unit(benchmark::kMillisecond);

// Defines main, so this program cannot also link real_window.cpp, which has its own.
BENCHMARK_MAIN();
