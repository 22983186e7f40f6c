// SPDX-License-Identifier: GPL-3.0-or-later
// The peak memory of a replace-all without a prompt over 100 M hits, each run in a child process of its
// own (so that the peak is that run's alone), beside two references measured the same way in the same
// run: a child that only opens the file and reads it to the end through the document, and one that
// holds the run's hit offsets as a plain list of 8-byte numbers. The counters *_MB are the peak resident
// sizes (VmHWM); vs_read and vs_offsets the run's peak over each reference's.
//
// The files are written into a folder of this process's own (mkdtemp) and removed at the end: about
// 1 GB of text with a hit every 10 bytes, and a sparse file of 100 MB of zeros, every byte a hit.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "document/spans.h"
#include "search/engine.h"
#include "shell/load_file.h"
#include "support/fixture.h"

namespace tabulon {
namespace {

constexpr std::uint64_t kHits = 100'000'000;
constexpr std::uint64_t kUnit = 10;  // "AB" and 8 lower-case letters

struct Files {
  std::string folder;
  std::string text;   // kHits units
  std::string zeros;  // kHits zero bytes, sparse
  Files() {
    char name[] = "/tmp/tabulon-replace-memory-XXXXXX";
    if (!mkdtemp(name)) return;
    folder = name;
    text = folder + "/text.bin";
    zeros = folder + "/zeros.bin";
    std::FILE* out = std::fopen(text.c_str(), "wb");
    if (!out) return;
    std::vector<std::uint8_t> block(kUnit * 100'000);
    std::uint32_t state = 31;
    for (std::uint64_t done = 0; done < kHits; done += block.size() / kUnit) {
      for (std::size_t i = 0; i < block.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        block[i] = i % kUnit == 0 ? 'A' : i % kUnit == 1 ? 'B' : static_cast<std::uint8_t>('c' + (state >> 24) % 24);
      }
      std::fwrite(block.data(), 1, block.size(), out);
    }
    std::fclose(out);
    const int fd = ::open(zeros.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd >= 0) {
      if (::ftruncate(fd, static_cast<off_t>(kHits)) != 0) zeros.clear();
      ::close(fd);
    }
  }
  ~Files() {
    if (!text.empty()) std::remove(text.c_str());
    if (!zeros.empty()) std::remove(zeros.c_str());
    if (!folder.empty()) ::rmdir(folder.c_str());
  }
};

Files& TheFiles() {
  static Files files;
  return files;
}

// The peak resident size of this process, in MB.
double PeakMegabytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atof(line + 6);
  std::fclose(status);
  return kb / 1024;
}

// Runs `work` in a child process on a program started on `path`; the child's peak in MB, or 0 when the
// work failed.
double ChildPeak(const std::string& path, const std::function<bool(testing::ProgramFixture&)>& work) {
  int pipe[2];
  if (::pipe(pipe) != 0) return 0;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    double peak = 0;
    {
      testing::ProgramFixture f;
      f.Start({'x'}, testing::kInsertModeOn);
      if (LoadDocument(f.program, path) && work(f)) peak = PeakMegabytes();
    }
    if (::write(pipe[1], &peak, sizeof peak) != sizeof peak) _exit(1);
    _exit(0);
  }
  ::close(pipe[1]);
  double peak = 0;
  if (child < 0 || ::read(pipe[0], &peak, sizeof peak) != sizeof peak) peak = 0;
  ::close(pipe[0]);
  if (child > 0) ::waitpid(child, nullptr, 0);
  return peak;
}

bool ReadToTheEnd(testing::ProgramFixture& f) {
  std::vector<std::uint8_t> block(1u << 20);
  std::uint64_t sum = 0;
  for (Offset at = 0; at < f.program.document.size; at += block.size()) {
    const std::size_t got = ReadBytes(f.program.document, at, block);
    sum += block[got / 2];
  }
  benchmark::DoNotOptimize(sum);
  return true;
}

bool HoldOffsets(testing::ProgramFixture&) {
  std::vector<std::uint64_t> offsets(kHits);
  for (std::uint64_t k = 0; k < kHits; ++k) offsets[k] = k * kUnit;
  benchmark::DoNotOptimize(offsets.data());
  return true;
}

void ReplaceMemory(benchmark::State& state, bool zeros, Bytes pattern, Bytes replacement, bool caseOff) {
  Files& files = TheFiles();
  const std::string& path = zeros ? files.zeros : files.text;
  if (path.empty()) {
    state.SkipWithError("cannot write the files");
    return;
  }
  const std::uint64_t size = zeros ? kHits : kHits * kUnit;
  const std::uint64_t expected = size - kHits * pattern.size() + kHits * replacement.size();
  auto replace = [&](testing::ProgramFixture& f) {
    Program& program = f.program;
    program.search.format = kFormatText;
    program.search.caseSensitive = !caseOff;
    program.search.promptToReplace = false;
    program.search.direction = kForward;
    program.search.scope = kScopeGlobal;
    program.search.origin = kEntireScope;
    program.view.cursorOffset = 0;
    BeginSearch(program, SearchMode::Replace, pattern, replacement);
    return program.document.size == expected && f.host.messages.empty();
  };
  double peak = 0;
  for (auto _ : state) {
    peak = ChildPeak(path, replace);
    state.SetIterationTime(1);
    if (peak == 0) {
      state.SkipWithError("the replace did not take every hit");
      return;
    }
  }
  const double read = ChildPeak(path, ReadToTheEnd);
  const double offsets = ChildPeak(path, HoldOffsets);
  state.counters["hits"] = static_cast<double>(kHits);
  state.counters["peak_MB"] = peak;
  state.counters["read_MB"] = read;
  state.counters["offsets_MB"] = offsets;
  if (read > 0) state.counters["vs_read"] = peak / read;
  if (offsets > 0) state.counters["vs_offsets"] = peak / offsets;
}

// 100 M hits in about 1 GB of text, a hit every 10 bytes, the dialog's default of case off.
void BM_ReplaceAllPeakSameLength(benchmark::State& state) {
  ReplaceMemory(state, false, {'A', 'B'}, {'x', 'y'}, true);
}
void BM_ReplaceAllPeakShorter(benchmark::State& state) {
  ReplaceMemory(state, false, {'A', 'B'}, {'x'}, true);
}
// Every byte of 100 MB of zeros a hit, the hits end to end.
void BM_ReplaceAllPeakEndToEnd(benchmark::State& state) {
  ReplaceMemory(state, true, {0}, {0xFF}, false);
}
BENCHMARK(BM_ReplaceAllPeakSameLength)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ReplaceAllPeakShorter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ReplaceAllPeakEndToEnd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
}  // namespace tabulon

BENCHMARK_MAIN();
