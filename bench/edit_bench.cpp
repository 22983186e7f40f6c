// SPDX-License-Identifier: GPL-3.0-or-later
// Editing commands on a big document: inserting and deleting single bytes and clipboard blocks at the
// start, the selection commands that walk every byte, and a fill and an insertion on files of 256 MiB
// and 4 GiB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/history.h"
#include "editing/block.h"
#include "editing/byte_entry.h"
#include "editing/clipboard.h"
#include "shell/load_file.h"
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

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// A program on a sparse file of `size` bytes (zeros, no room on the disk), insertion allowed.
struct SparseProgram {
  tabulon::testing::TestHost host;
  tabulon::Program program{host};
  bool loaded = false;
  explicit SparseProgram(std::uint64_t size) {
    const std::string path = host.Path("sparse.bin");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    loaded = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    if (fd >= 0) ::close(fd);
    loaded = loaded && tabulon::LoadDocument(program, path);
    program.document.insertMode = tabulon::InsertMode::Inserting;
  }
};

// What the old contiguous block cost for the same edit, in the same run: a memset of the filled bytes,
// or a memmove of the tail an insertion at 0 pushes (of 256 MiB: a 4 GiB block was refused).
double ReferenceSeconds(bool fill) {
  static double best[2] = {-1, -1};
  double& b = best[fill ? 1 : 0];
  if (b >= 0) return b;
  constexpr std::size_t kBytes = std::size_t{256} << 20;
  std::vector<std::uint8_t> block(kBytes + 1, 1);
  for (int i = 0; i < 3; ++i) {
    auto start = std::chrono::steady_clock::now();
    if (fill)
      std::memset(block.data(), 0x5A, kBytes);
    else
      std::memmove(block.data() + 1, block.data(), kBytes);
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
    const double s = Seconds(std::chrono::steady_clock::now() - start);
    b = i == 0 ? s : std::min(b, s);
  }
  return b;
}

// Block Fill of one byte over 256 MiB, then its undo (the counters: each one's time over a memset of the
// same bytes, measured in the same run).
void BM_BlockFillOneByte256MiBAndUndo(benchmark::State& state) {
  SparseProgram p(std::uint64_t{256} << 20);
  if (!p.loaded) state.SkipWithError("cannot make the file");
  const std::uint8_t byte = 0x5A;
  double fill = 0;
  double undo = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    {
      tabulon::StepScope step(p.program);
      tabulon::FillPattern(p.program, &byte, 1, 0, std::uint64_t{256} << 20);
    }
    auto middle = std::chrono::steady_clock::now();
    tabulon::TravelBytes(p.program, true);
    fill += Seconds(middle - start);
    undo += Seconds(std::chrono::steady_clock::now() - middle);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["fill_ms"] = fill / n * 1e3;
  state.counters["undo_ms"] = undo / n * 1e3;
  state.counters["fill_vs_memset"] = fill / n / ReferenceSeconds(true);
  state.counters["undo_vs_memset"] = undo / n / ReferenceSeconds(true);
}
BENCHMARK(BM_BlockFillOneByte256MiBAndUndo)->Unit(benchmark::kMillisecond)->UseRealTime();

// One byte inserted at 0 of a 4 GiB file (the counter: its time over the memmove the old block needed
// for 256 MiB, in the same run).
void BM_InsertByteAtStartOf4GiB(benchmark::State& state) {
  SparseProgram p(std::uint64_t{4} << 30);
  if (!p.loaded) state.SkipWithError("cannot make the file");
  const std::uint8_t byte = 0x5A;
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    tabulon::InsertBytes(p.program, 0, 1, &byte);
    seconds += Seconds(std::chrono::steady_clock::now() - start);
    state.PauseTiming();
    tabulon::TravelBytes(p.program, true);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms"] = seconds / n * 1e3;
  state.counters["vs_memmove_256MiB"] = seconds / n / ReferenceSeconds(false);
}
BENCHMARK(BM_InsertByteAtStartOf4GiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
