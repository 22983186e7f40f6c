// SPDX-License-Identifier: GPL-3.0-or-later
// The byte map and the hashes over 1 GiB of random bytes, each beside its reference measured in the same
// run: a plain counting loop over the same bytes in memory for the byte counts and the byte map, and
// md5sum, sha1sum, sha256sum and sha512sum run as whole processes on the document's file (in a temporary
// folder, read from the page cache) for the digests. The counters vs_* are the time of one run over the
// reference's: below 1 is faster. The machine is shared, so a time alone is the processor time of the
// work (of the thread, or of the child process); the five hashes side by side are timed on the clock,
// since their threads run at once, against the processor time of the slowest tool.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/byte_counts.h"
#include "analysis/hashes.h"
#include "document/document.h"
#include "document/spans.h"
#include "support/fixture.h"

namespace tabulon {
namespace {

using testing::ProgramFixture;

constexpr std::size_t kSize = std::size_t{1} << 30;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ClockSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ChildrenSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One program on 1 GiB of random bytes, kept for the whole run.
ProgramFixture& Loaded() {
  static std::unique_ptr<ProgramFixture> f;
  if (!f) {
    Bytes bytes(kSize);
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (std::size_t i = 0; i < kSize; i += 8) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      for (int k = 0; k < 8; ++k) bytes[i + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(state >> (8 * k));
    }
    f = std::make_unique<ProgramFixture>();
    f->Start(bytes);
  }
  return *f;
}

// The plain loop a reader would write first, best of three.
double CountingLoopSeconds() {
  static double best = 0;
  if (best > 0) return best;
  const Document& d = Loaded().program.document;
  for (int i = 0; i < 3; ++i) {
    std::array<std::uint64_t, 256> counts{};
    const double start = ThreadSeconds();
    static const std::vector<std::uint8_t> flat = [&] {
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(d.size));
      ReadBytes(d, 0, bytes);
      return bytes;
    }();
    const std::uint8_t* p = flat.data();
    for (std::size_t k = 0; k < d.size; ++k) ++counts[p[k]];
    benchmark::DoNotOptimize(counts.data());
    benchmark::ClobberMemory();
    const double s = ThreadSeconds() - start;
    best = i == 0 ? s : std::min(best, s);
  }
  return best;
}

// The tool on the document's file, best of three; 0 when it cannot run.
double ToolSeconds(const std::string& tool) {
  static std::map<std::string, double> measured;
  if (auto found = measured.find(tool); found != measured.end()) return found->second;
  const std::string command = tool + " '" + Loaded().filePath + "' >/dev/null";
  double best = 0;
  for (int i = 0; i < 3; ++i) {
    const double start = ChildrenSeconds();
    const int status = std::system(command.c_str());
    const double s = ChildrenSeconds() - start;
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return measured[tool] = 0;
    best = i == 0 ? s : std::min(best, s);
  }
  return measured[tool] = best;
}

void BM_CountBytes(benchmark::State& state) {
  ProgramFixture& f = Loaded();
  double seconds = 0;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    benchmark::DoNotOptimize(CountRange(f.program.document, 0, f.program.document.size));
    const double s = ThreadSeconds() - start;
    state.SetIterationTime(s);
    seconds += s;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
  state.counters["vs_counting_loop"] = seconds / static_cast<double>(state.iterations()) / CountingLoopSeconds();
}
BENCHMARK(BM_CountBytes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The whole byte map of the file: every slice of the strip's blocks and the histogram, as idle time runs them.
void BM_ByteMap(benchmark::State& state) {
  ProgramFixture& f = Loaded();
  double seconds = 0;
  for (auto _ : state) {
    f.program.byteMap.window.reset();
    const double start = ThreadSeconds();
    f.host.Command(Command::ByteMap);
    f.host.RunByteMapWork();
    const double s = ThreadSeconds() - start;
    state.SetIterationTime(s);
    seconds += s;
    if (Total(f.host.byteMapPicture.counts) != kSize) {
      state.SkipWithError("the byte map did not count the file");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
  state.counters["vs_counting_loop"] = seconds / static_cast<double>(state.iterations()) / CountingLoopSeconds();
}
BENCHMARK(BM_ByteMap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// One digest alone on this thread, against its own tool.
void Digest(benchmark::State& state, HashKind kind, const char* tool) {
  ProgramFixture& f = Loaded();
  double seconds = 0;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    benchmark::DoNotOptimize(HashRange(f.program.document, kind, 0, kSize));
    const double s = ThreadSeconds() - start;
    state.SetIterationTime(s);
    seconds += s;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
  if (!tool) return;
  if (const double t = ToolSeconds(tool); t > 0) {
    state.counters["vs_tool"] = seconds / static_cast<double>(state.iterations()) / t;
    state.counters["tool_ms"] = t * 1000;
  }
}

void BM_Crc32(benchmark::State& state) {
  Digest(state, HashKind::Crc32, nullptr);
}
void BM_Md5(benchmark::State& state) {
  Digest(state, HashKind::Md5, "md5sum");
}
void BM_Sha1(benchmark::State& state) {
  Digest(state, HashKind::Sha1, "sha1sum");
}
void BM_Sha256(benchmark::State& state) {
  Digest(state, HashKind::Sha256, "sha256sum");
}
void BM_Sha512(benchmark::State& state) {
  Digest(state, HashKind::Sha512, "sha512sum");
}
BENCHMARK(BM_Crc32)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Md5)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Sha1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Sha256)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Sha512)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The five side by side as Tools > Hashes runs them, on the clock, against the slowest tool alone.
void BM_AllFiveSideBySide(benchmark::State& state) {
  ProgramFixture& f = Loaded();
  double seconds = 0;
  for (auto _ : state) {
    const double start = ClockSeconds();
    benchmark::DoNotOptimize(HashAll(f.program.document, 0, kSize));
    const double s = ClockSeconds() - start;
    state.SetIterationTime(s);
    seconds += s;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
  double slowest = 0;
  for (const char* tool : {"md5sum", "sha1sum", "sha256sum", "sha512sum"})
    slowest = std::max(slowest, ToolSeconds(tool));
  if (slowest > 0) {
    state.counters["vs_slowest_tool"] = seconds / static_cast<double>(state.iterations()) / slowest;
    state.counters["slowest_tool_ms"] = slowest * 1000;
  }
}
BENCHMARK(BM_AllFiveSideBySide)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace tabulon

BENCHMARK_MAIN();
