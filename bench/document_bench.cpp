// SPDX-License-Identifier: GPL-3.0-or-later
// The work that grows with the file: loading it, saving it, and inserting or deleting at its start (every
// byte of the tail moves). A plain read() of the same file shows what the load costs above the disk; a
// plain open+write+fsync+close of the same bytes beside it what a save costs above the disk (the counter
// vs_write_fsync is a save's time over that reference's, measured in the same run).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/files.h"
#include "shell/load_file.h"
#include "state/program.h"
#include "support/test_host.h"

namespace {

constexpr std::size_t kFileSize = std::size_t{256} << 20;

std::string g_path;

void RemoveFile() {
  if (!g_path.empty()) std::remove(g_path.c_str());
}

const std::string& BigFile() {
  if (g_path.empty()) {
    g_path = (std::filesystem::temp_directory_path() / ("tabulon-bench-" + std::to_string(getpid()) + ".bin")).string();
    std::vector<char> chunk(1 << 20);
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 131 + (i >> 9));
    FILE* out = std::fopen(g_path.c_str(), "wb");
    for (std::size_t written = 0; out && written < kFileSize; written += chunk.size())
      std::fwrite(chunk.data(), 1, chunk.size(), out);
    if (out) std::fclose(out);
    std::atexit(RemoveFile);
  }
  return g_path;
}

void BM_LoadDocument(benchmark::State& state) {
  tabulon::testing::TestHost host;
  tabulon::Program program{host};
  const std::string& path = BigFile();
  for (auto _ : state) {
    if (!tabulon::LoadDocument(program, path)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(program.document.pieces.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kFileSize));
}
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond);

bool ReadWhole(const std::string& path, std::uint8_t* buffer) {
  int fd = ::open(path.c_str(), O_RDONLY);
  std::size_t total = 0;
  while (total < kFileSize) {
    ssize_t got = ::read(fd, buffer + total, kFileSize - total);
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return total == kFileSize;
}

// Into a buffer whose pages are already mapped.
void BM_PlainRead(benchmark::State& state) {
  const std::string& path = BigFile();
  std::vector<std::uint8_t> buffer(kFileSize);
  for (auto _ : state) {
    if (!ReadWhole(path, buffer.data())) state.SkipWithError("short read");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kFileSize));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// Into a fresh block each time, as a load does: the difference to the above is the mapping of new pages.
void BM_PlainReadIntoNewBlock(benchmark::State& state) {
  const std::string& path = BigFile();
  for (auto _ : state) {
    auto* buffer = static_cast<std::uint8_t*>(std::malloc(kFileSize + 1024));
    if (!buffer || !ReadWhole(path, buffer)) state.SkipWithError("short read");
    benchmark::DoNotOptimize(buffer);
    std::free(buffer);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kFileSize));
}
BENCHMARK(BM_PlainReadIntoNewBlock)->Unit(benchmark::kMillisecond);

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// A file beside the big one, removed at the end of the run.
std::string Beside(const std::string& name) {
  static std::vector<std::string> made;
  if (made.empty())
    std::atexit([] {
      for (const std::string& path : made) std::remove(path.c_str());
    });
  std::string path = BigFile() + "." + name;
  made.push_back(path);
  return path;
}

// The reference: the bytes written plainly over a file in the same folder, made durable.
bool WriteAndSync(const std::string& path, const std::uint8_t* bytes, std::size_t count) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < count) {
    ssize_t put = ::write(fd, bytes + done, count - done);
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  const bool ok = done == count && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

// The best of three runs of the reference, once per run.
double WriteAndSyncSeconds(const std::uint8_t* bytes) {
  static double best = -1;
  if (best >= 0) return best;
  const std::string path = Beside("reference");
  for (int i = 0; i < 3; ++i) {
    auto start = std::chrono::steady_clock::now();
    if (!WriteAndSync(path, bytes, kFileSize)) return best = 0;
    const double s = Seconds(std::chrono::steady_clock::now() - start);
    best = i == 0 ? s : std::min(best, s);
  }
  return best;
}

void ReportAgainstWriteAndSync(benchmark::State& state, double seconds, const std::uint8_t* bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kFileSize));
  if (const double reference = WriteAndSyncSeconds(bytes); reference > 0)
    state.counters["vs_write_fsync"] = seconds / static_cast<double>(state.iterations()) / reference;
}

void BM_WriteAndSync(benchmark::State& state) {
  std::vector<std::uint8_t> bytes(kFileSize);
  if (!ReadWhole(BigFile(), bytes.data())) state.SkipWithError("short read");
  const std::string path = Beside("reference");
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!WriteAndSync(path, bytes.data(), kFileSize)) {
      state.SkipWithError("write failed");
      break;
    }
    seconds += Seconds(std::chrono::steady_clock::now() - start);
  }
  ReportAgainstWriteAndSync(state, seconds, bytes.data());
}
BENCHMARK(BM_WriteAndSync)->Unit(benchmark::kMillisecond)->UseRealTime();

// File > Save of the loaded document: a new file beside the old one, made durable and renamed over it.
// With `secondLink` the file has another name, so it is written in place after its old bytes are
// copied aside.
void SaveBench(benchmark::State& state, bool secondLink) {
  tabulon::testing::TestHost host;
  tabulon::Program program{host};
  const std::string path = Beside(secondLink ? "linked" : "saved");
  const std::string link = Beside("link");
  std::remove(link.c_str());
  std::vector<std::uint8_t> bytes(kFileSize);
  if (!ReadWhole(BigFile(), bytes.data()) || !WriteAndSync(path, bytes.data(), kFileSize) ||
      (secondLink && ::link(path.c_str(), link.c_str()) != 0) || !tabulon::LoadDocument(program, path)) {
    state.SkipWithError("cannot set up the file");
    return;
  }
  program.document.path = path;  // as File > Open leaves it
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (tabulon::SaveDocument(program) != tabulon::SaveOutcome::Written) {
      state.SkipWithError("the save failed");
      break;
    }
    seconds += Seconds(std::chrono::steady_clock::now() - start);
  }
  struct stat info {};
  if (secondLink && (::stat(link.c_str(), &info) != 0 || info.st_nlink != 2))
    state.SkipWithError("the save did not keep the second link");
  ReportAgainstWriteAndSync(state, seconds, bytes.data());
}

void BM_Save(benchmark::State& state) {
  SaveBench(state, false);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveInPlace(benchmark::State& state) {
  SaveBench(state, true);
}
BENCHMARK(BM_SaveInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InsertByteAtStart(benchmark::State& state) {
  tabulon::testing::TestHost host;
  tabulon::Program program{host};
  if (!tabulon::LoadDocument(program, BigFile())) state.SkipWithError("load failed");
  const std::uint8_t byte = 0x5A;
  for (auto _ : state) {
    tabulon::InsertBytes(program, 0, 1, &byte);
    state.PauseTiming();
    tabulon::DeleteBytes(program, 0, 1);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kFileSize));
}
BENCHMARK(BM_InsertByteAtStart)->Unit(benchmark::kMillisecond);

void BM_DeleteByteAtStart(benchmark::State& state) {
  tabulon::testing::TestHost host;
  tabulon::Program program{host};
  if (!tabulon::LoadDocument(program, BigFile())) state.SkipWithError("load failed");
  const std::uint8_t byte = 0x5A;
  for (auto _ : state) {
    tabulon::DeleteBytes(program, 0, 1);
    state.PauseTiming();
    tabulon::InsertBytes(program, 0, 1, &byte);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kFileSize));
}
BENCHMARK(BM_DeleteByteAtStart)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
