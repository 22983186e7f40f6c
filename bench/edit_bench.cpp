// SPDX-License-Identifier: GPL-3.0-or-later
// Editing commands on a big document: inserting and deleting single bytes and clipboard blocks at the
// start (the whole tail moves each time), and the selection commands that walk every byte.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editing/block.h"
#include "editing/byte_entry.h"
#include "editing/clipboard.h"
#include "shell/main_window.h"
#include "state/program.h"
#include "support/test_host.h"

namespace {

constexpr std::size_t kFileSize = std::size_t{64} << 20;

// A program started on a file of kFileSize bytes, with insertion allowed.
struct BigProgram {
  tabulon::testing::TestHost host;
  tabulon::Program program{host};
  tabulon::MainWindow window{program};
  bool started = false;

  BigProgram() {
    const std::string path = host.Path("big.bin");
    std::vector<char> chunk(1 << 20);
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 131 + (i >> 9));
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
      for (std::size_t written = 0; written < kFileSize; written += chunk.size())
        std::fwrite(chunk.data(), 1, chunk.size(), out);
      std::fclose(out);
    }
    started = tabulon::StartProgram(program, window, {path});
    host.Pump();
    program.document.insertMode = tabulon::InsertMode::Inserting;
  }
};

void BM_InsertAndDeleteByteAtStart(benchmark::State& state) {
  BigProgram big;
  if (!big.started) state.SkipWithError("start failed");
  for (auto _ : state) {
    tabulon::InsertByteCommand(big.program);
    tabulon::DeleteByteCommand(big.program);
    benchmark::DoNotOptimize(big.program.document.pieces.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * static_cast<std::int64_t>(kFileSize));
}
BENCHMARK(BM_InsertAndDeleteByteAtStart)->Unit(benchmark::kMillisecond);

void BM_PasteAndCutBlockAtStart(benchmark::State& state) {
  BigProgram big;
  if (!big.started) state.SkipWithError("start failed");
  const auto blockSize = static_cast<std::uint32_t>(state.range(0));
  big.program.selection = {0, blockSize - 1};
  tabulon::CopyCommand(big.program);
  for (auto _ : state) {
    big.program.selection = {0, 0};
    tabulon::PasteCommand(big.program);
    big.program.selection = {0, blockSize - 1};
    tabulon::CutCommand(big.program);
    benchmark::DoNotOptimize(big.program.document.pieces.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * static_cast<std::int64_t>(kFileSize));
}
BENCHMARK(BM_PasteAndCutBlockAtStart)->Arg(16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_BooleanNotWholeFile(benchmark::State& state) {
  BigProgram big;
  if (!big.started) state.SkipWithError("start failed");
  big.program.selection = {0, static_cast<std::uint32_t>(kFileSize - 1)};
  for (auto _ : state) {
    tabulon::BooleanNotCommand(big.program);
    benchmark::DoNotOptimize(big.program.document.pieces.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kFileSize));
}
BENCHMARK(BM_BooleanNotWholeFile)->Unit(benchmark::kMillisecond);

void BM_ChecksumsWholeFile(benchmark::State& state) {
  BigProgram big;
  if (!big.started) state.SkipWithError("start failed");
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        tabulon::ComputeChecksums(big.program, 0, static_cast<std::uint32_t>(kFileSize - 1)).sum32);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kFileSize));
}
BENCHMARK(BM_ChecksumsWholeFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
