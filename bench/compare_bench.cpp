// SPDX-License-Identifier: GPL-3.0-or-later
// The compare of a 1 GiB document with a 1 GiB file on disk against memcmp of the same bytes in memory,
// and, with the file dropped from the page cache first, against plain read() calls of the file from
// the disk, each measured in the same run. The counters vs_memcmp and vs_read are the time of one
// compare over its reference's (at most 2 and near 1 are the goals).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "compare/compare.h"
#include "document/document.h"
#include "document/files.h"
#include "document/spans.h"
#include "shell/load_file.h"
#include "state/program.h"
#include "support/test_host.h"

namespace tabulon {
namespace {

constexpr std::uint64_t kSize = std::uint64_t{1} << 30;
constexpr int kPlanted = 1000;

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

std::uint8_t ByteAt(std::uint64_t i) {
  return static_cast<std::uint8_t>(i * 31 + (i >> 9));
}

// The document's file and the second file (the first with kPlanted bytes changed), written once, in a
// folder that lives as long as the run; the document loaded from the first.
struct Files {
  testing::TestHost host;
  Program program{host};
  std::string other = host.Path("other.bin");
  std::vector<std::uint8_t> otherInMemory;

  Files() {
    const std::string mine = host.Path("mine.bin");
    otherInMemory.resize(kSize);
    for (std::uint64_t i = 0; i < kSize; ++i) otherInMemory[i] = ByteAt(i);
    Write(mine);
    for (int k = 0; k < kPlanted; ++k) otherInMemory[(kSize / kPlanted) * static_cast<std::uint64_t>(k) + 77] ^= 0x5A;
    Write(other);
    if (!LoadDocument(program, mine)) std::fprintf(stderr, "cannot load %s\n", mine.c_str());
    ::unlink(mine.c_str());
    // No progress box: the compare itself is measured.
    program.compare.quietLimit = UINT64_MAX;
  }
  void Write(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
      std::fwrite(otherInMemory.data(), 1, otherInMemory.size(), file);
      std::fclose(file);
    }
  }
  // The second file out of the page cache, so that the next read comes from the disk.
  void DropFromCache() const {
    const int fd = ::open(other.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
};

Files& TheFiles() {
  static Files files;
  return files;
}

// Runs the benchmark's iterations, each `prepare` untimed, `run` timed and `check` untimed; an
// iteration's time is run's, its bytes the whole kSize. Returns the best time.
template <class Prepare, class Run, class Check>
double BestTime(benchmark::State& state, Prepare prepare, Run run, Check check) {
  double best = 0;
  for (auto _ : state) {
    prepare();
    auto start = std::chrono::steady_clock::now();
    run();
    const double s = Seconds(std::chrono::steady_clock::now() - start);
    check();
    state.SetIterationTime(s);
    best = best == 0 ? s : std::min(best, s);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
  return best;
}

void Nothing() {}

// The compare with the second file, from the page cache or from the disk; the best time.
double Compares(benchmark::State& state, bool fromDisk) {
  Files& files = TheFiles();
  return BestTime(
      state,
      [&] {
        if (fromDisk) files.DropFromCache();
      },
      [&] { StartCompare(files.program, files.other, "other.bin"); },
      [&] {
        if (files.program.compare.runs.size() != kPlanted) state.SkipWithError("wrong number of runs");
        EndCompare(files.program);
      });
}

double g_memcmpSeconds = 0;
double g_readSeconds = 0;

void BM_Memcmp(benchmark::State& state) {
  Files& files = TheFiles();
  g_memcmpSeconds = BestTime(
      state, Nothing,
      [&] {
        // In the pieces the compare uses, counting the differing pieces so nothing is optimised away.
        int differing = 0;
        for (std::uint64_t at = 0; at < kSize; at += std::uint64_t{1} << 20) {
          const std::span<const std::uint8_t> ours = tabulon::SpanAt(files.program.document, at, 1 << 20);
          differing += std::memcmp(ours.data(), files.otherInMemory.data() + at, ours.size()) != 0;
        }
        benchmark::DoNotOptimize(differing);
      },
      Nothing);
}

void BM_CompareCached(benchmark::State& state) {
  const double best = Compares(state, false);
  if (g_memcmpSeconds > 0) state.counters["vs_memcmp"] = best / g_memcmpSeconds;
}

void BM_ReadFromDisk(benchmark::State& state) {
  Files& files = TheFiles();
  // As cat reads: 128 KiB at a time.
  std::vector<std::uint8_t> buffer(128 << 10);
  std::uint64_t total = 0;
  g_readSeconds = BestTime(
      state, [&] { files.DropFromCache(); },
      [&] {
        const int fd = ::open(files.other.c_str(), O_RDONLY);
        total = 0;
        for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;)
          total += static_cast<std::uint64_t>(got);
        ::close(fd);
      },
      [&] {
        if (total != kSize) state.SkipWithError("short read");
      });
}

void BM_CompareFromDisk(benchmark::State& state) {
  const double best = Compares(state, true);
  if (g_readSeconds > 0) state.counters["vs_read"] = best / g_readSeconds;
}

BENCHMARK(BM_Memcmp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_CompareCached)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ReadFromDisk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_CompareFromDisk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace tabulon

BENCHMARK_MAIN();
