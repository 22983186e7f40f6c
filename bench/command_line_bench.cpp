// SPDX-License-Identifier: GPL-3.0-or-later
// tabulon --dump and Print to File of a 64 MiB file against xxd on the same file, measured in the same
// run; the outputs go to /dev/null, and the whole Print to File command and xxd also to a file. Also
// --dump of 64 MiB near the end of a sparse file of 64 GiB against xxd over the same range. The
// counter vs_xxd is the time of one run over xxd's to the same kind of output.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/files.h"
#include "output/text_dump.h"
#include "shell/command_line.h"
#include "shell/load_file.h"
#include "state/program.h"
#include "support/test_host.h"
#include "view/base_layout.h"

namespace {

constexpr std::uint32_t kSize = 64u << 20;

// The 64 MiB file, written once, and a folder for it that lives as long as the run.
const std::string& InputFile() {
  static tabulon::testing::TestHost folder;
  static const std::string path = [] {
    std::string p = folder.Path("input.bin");
    std::FILE* file = std::fopen(p.c_str(), "wb");
    std::string block(1 << 20, '\0');
    for (std::uint32_t i = 0; file && i < kSize; i += static_cast<std::uint32_t>(block.size())) {
      for (std::uint32_t j = 0; j < block.size(); ++j) block[j] = static_cast<char>((i + j) * 31 + ((i + j) >> 9));
      std::fwrite(block.data(), 1, block.size(), file);
    }
    if (file) std::fclose(file);
    return p;
  }();
  return path;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// A text file beside the input, written by the benchmarks that write to a file.
std::string OutputFile() {
  return InputFile() + ".txt";
}

std::string XxdCommand(bool toFile) {
  return "xxd '" + InputFile() + "' >" + (toFile ? "'" + OutputFile() + "'" : std::string("/dev/null"));
}

// The best of three runs of xxd over the file.
double XxdSeconds(bool toFile = false) {
  static double seconds[2] = {-1, -1};
  double& best = seconds[toFile];
  if (best >= 0) return best;
  const std::string command = XxdCommand(toFile);
  for (int i = 0; i < 3; ++i) {
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return best = 0.0;
    double s = Seconds(std::chrono::steady_clock::now() - start);
    best = i == 0 ? s : std::min(best, s);
  }
  std::remove(OutputFile().c_str());
  return best;
}

void ReportAgainstXxd(benchmark::State& state, double seconds, bool toFile = false) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
  if (XxdSeconds(toFile) > 0)
    state.counters["vs_xxd"] = seconds / static_cast<double>(state.iterations()) / XxdSeconds(toFile);
}

// The benchmark's iterations of the dump into /dev/null, unbuffered as the command line sets up
// standard output: their seconds in all.
double TimedDumps(benchmark::State& state, const tabulon::DumpOptions& options) {
  std::FILE* out = std::fopen("/dev/null", "wb");
  std::setvbuf(out, nullptr, _IONBF, 0);
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (tabulon::RunDump(options, "/nonexistent/Tabulon.ini", out, stderr) != 0) {
      state.SkipWithError("the dump failed");
      break;
    }
    seconds += Seconds(std::chrono::steady_clock::now() - start);
  }
  std::fclose(out);
  return seconds;
}

void BM_Xxd(benchmark::State& state) {
  const std::string command = XxdCommand(false);
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("xxd is not installed");
      return;
    }
    seconds += Seconds(std::chrono::steady_clock::now() - start);
  }
  ReportAgainstXxd(state, seconds);
}

// The whole --dump: settings, load, lines, output.
void BM_DumpCommand(benchmark::State& state) {
  tabulon::DumpOptions options;
  options.base = static_cast<int>(state.range(0));
  options.path = InputFile();
  const double seconds = TimedDumps(state, options);
  ReportAgainstXxd(state, seconds);
}

// The lines of Print to File over a document already in memory.
void BM_PrintToFile(benchmark::State& state) {
  tabulon::testing::TestHost host;
  tabulon::Program program(host);
  program.settings.currentBase = static_cast<int>(state.range(0));
  if (!tabulon::LoadDocument(program, InputFile())) {
    state.SkipWithError("cannot load the file");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::FILE* file = std::fopen("/dev/null", "wb");
    const bool ok = tabulon::WriteTextDump(program, file, 0, kSize);
    std::fclose(file);
    if (!ok) {
      state.SkipWithError("write failed");
      break;
    }
    seconds += Seconds(std::chrono::steady_clock::now() - start);
  }
  ReportAgainstXxd(state, seconds);
}

// The whole command as the user runs it, into a file beside the input: the file is written in full and
// made durable before it replaces any old one.
void BM_PrintToFileCommand(benchmark::State& state) {
  tabulon::testing::TestHost host;
  tabulon::Program program(host);
  if (!tabulon::LoadDocument(program, InputFile())) {
    state.SkipWithError("cannot load the file");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    host.ExpectDialog("HexPrint", [](tabulon::testing::ScriptedDialog& d) { d.Ok(); });
    host.saveChoices.push_back(tabulon::FileChoice{OutputFile(), "input.bin.txt"});
    auto start = std::chrono::steady_clock::now();
    tabulon::PrintToFileCommand(program);
    seconds += Seconds(std::chrono::steady_clock::now() - start);
    if (!host.messages.empty()) {
      state.SkipWithError("Print to File failed");
      break;
    }
  }
  std::remove(OutputFile().c_str());
  ReportAgainstXxd(state, seconds, true);
}

// 64 MiB at 60 GiB of a sparse file of 64 GiB: the file read on demand, the offsets in the wide column
// of nine digits, against xxd over the same bytes of the same file.
constexpr std::uint64_t kLargeSize = std::uint64_t{64} << 30;
constexpr std::uint64_t kLargeFrom = std::uint64_t{60} << 30;

const std::string& LargeFile() {
  static tabulon::testing::TestHost folder;
  static const std::string path = [] {
    std::string p = folder.Path("large.bin");
    std::FILE* file = std::fopen(p.c_str(), "wb");
    const bool made = file && ::ftruncate(::fileno(file), static_cast<off_t>(kLargeSize)) == 0;
    if (file) std::fclose(file);
    return made ? p : std::string();
  }();
  return path;
}

double SecondsOf(const std::string& command) {
  auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return 0.0;
  return Seconds(std::chrono::steady_clock::now() - start);
}

void BM_DumpPast4GiB(benchmark::State& state) {
  if (LargeFile().empty()) {
    state.SkipWithError("cannot make the sparse file");
    return;
  }
  tabulon::DumpOptions options;
  options.base = static_cast<int>(state.range(0));
  options.from = kLargeFrom;
  options.count = kSize;
  options.path = LargeFile();
  const double seconds = TimedDumps(state, options);
  // xxd's own best of three over the same range, each time in this run.
  const std::string command =
      "xxd -s " + std::to_string(kLargeFrom) + " -l " + std::to_string(kSize) + " '" + LargeFile() + "' >/dev/null";
  double xxd = SecondsOf(command);
  for (int i = 0; i < 2; ++i) xxd = std::min(xxd, SecondsOf(command));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
  if (xxd > 0) state.counters["vs_xxd"] = seconds / static_cast<double>(state.iterations()) / xxd;
}

void BM_XxdToFile(benchmark::State& state) {
  const std::string command = XxdCommand(true);
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("xxd is not installed");
      return;
    }
    seconds += Seconds(std::chrono::steady_clock::now() - start);
  }
  std::remove(OutputFile().c_str());
  ReportAgainstXxd(state, seconds, true);
}

}  // namespace

BENCHMARK(BM_Xxd)->Unit(benchmark::kMillisecond)->UseRealTime();
// The four bases: Hex, Octal, Binary, Decimal.
BENCHMARK(BM_DumpCommand)
    ->Arg(tabulon::kHex)
    ->Arg(tabulon::kOctal)
    ->Arg(tabulon::kBinary)
    ->Arg(tabulon::kDecimal)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PrintToFile)->Arg(tabulon::kHex)->Unit(benchmark::kMillisecond)->UseRealTime();
// Hex and octal past 4 GiB.
BENCHMARK(BM_DumpPast4GiB)->Arg(tabulon::kHex)->Arg(tabulon::kOctal)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_XxdToFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintToFileCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
