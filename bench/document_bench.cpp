// SPDX-License-Identifier: GPL-3.0-or-later
// The work that grows with the file: loading it, saving it, and inserting or deleting at its start; and
// files far larger than memory: open to the first page and the memory of moving through them. A plain read() of the
// same file shows what the load costs above the disk; a plain open+write+fsync+close of the same bytes beside it what a
// save costs above the disk (the counter vs_write_fsync is a save's time over that reference's, measured in the same
// run).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/files.h"
#include "document/spans.h"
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

// Files far larger than memory, opened on demand: 64 GiB sparse, and 4 and 8 GiB whose first and last
// MiB are random (what a first page and Ctrl+End read; the bytes between are never read by these
// figures, so they stay sparse). Made in a folder of this process, removed at the end of the run.
const std::string& HugeFile(int index) {
  static std::string folder;
  static std::string paths[3];
  if (paths[index].empty()) {
    if (folder.empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "tabulon-bench-XXXXXX").string();
      folder = ::mkdtemp(pattern.data()) ? pattern : std::filesystem::temp_directory_path().string();
      std::atexit([] {
        for (const std::string& path : paths)
          if (!path.empty()) std::remove(path.c_str());
        ::rmdir(folder.c_str());
      });
    }
    const std::uint64_t sizes[3] = {std::uint64_t{64} << 30, std::uint64_t{4} << 30, std::uint64_t{8} << 30};
    paths[index] = folder + "/huge" + std::to_string(index) + ".bin";
    const int fd = ::open(paths[index].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      if (index > 0) {
        std::vector<std::uint8_t> random(1 << 20);
        const int source = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
        for (const std::uint64_t at : {std::uint64_t{0}, sizes[index] - random.size()}) {
          if (source < 0 || ::read(source, random.data(), random.size()) != static_cast<ssize_t>(random.size()) ||
              ::pwrite(fd, random.data(), random.size(), static_cast<off_t>(at)) != static_cast<ssize_t>(random.size()))
            break;
        }
        if (source >= 0) ::close(source);
      }
      if (::ftruncate(fd, static_cast<off_t>(sizes[index])) != 0) paths[index].clear();
      ::close(fd);
    }
  }
  return paths[index];
}

// The reference of the open: the file opened, asked its size, its first 64 KiB read, closed.
double FirstReadSeconds(const std::string& path) {
  std::vector<std::uint8_t> buffer(64 * 1024);
  double best = 0;
  for (int i = 0; i < 20; ++i) {
    auto start = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    ::fstat(fd, &info);
    benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
    ::close(fd);
    const double s = Seconds(std::chrono::steady_clock::now() - start);
    best = i == 0 ? s : std::min(best, s);
  }
  return best;
}

// Opening the file as File > Open does, then reading the bytes of its first screen as the paint does
// (the counter vs_first_read is the time over the reference's, measured in the same run).
void BM_OpenToFirstPage(benchmark::State& state) {
  const std::string& path = HugeFile(static_cast<int>(state.range(0)));
  if (path.empty()) {
    state.SkipWithError("cannot make the file");
    return;
  }
  tabulon::testing::TestHost host;
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    tabulon::Program program{host};
    if (!tabulon::LoadDocument(program, path)) state.SkipWithError("load failed");
    std::uint8_t screen[16 * 64];
    benchmark::DoNotOptimize(tabulon::ReadBytes(program.document, 0, screen));
    seconds += Seconds(std::chrono::steady_clock::now() - start);
  }
  state.counters["ms"] = seconds / static_cast<double>(state.iterations()) * 1e3;
  state.counters["vs_first_read"] = seconds / static_cast<double>(state.iterations()) / FirstReadSeconds(path);
}
BENCHMARK(BM_OpenToFirstPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

long PeakKilobytesOfChild(const std::function<void()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return -1;
  return usage.ru_maxrss;
}

// The peak memory of a process that opens the file, goes to its end and reads 1000 pages of a screen
// each back from there, as Ctrl+End and PgUp show them; beside it the peak of the same process that only
// reads the file's first 64 KiB (the reference, in the same run).
void BM_PeakMemoryOpenEndAndPageSteps(benchmark::State& state) {
  const std::string& path = HugeFile(static_cast<int>(state.range(0)));
  long peak = 0;
  long reference = 0;
  for (auto _ : state) {
    peak = PeakKilobytesOfChild([&] {
      tabulon::testing::TestHost host;
      tabulon::Program program{host};
      if (!tabulon::LoadDocument(program, path)) return;
      constexpr std::uint64_t kScreen = 16 * 40;
      std::uint8_t screen[kScreen];
      const std::uint64_t end = program.document.size - kScreen;
      tabulon::ReadBytes(program.document, end, screen);
      for (std::uint64_t step = 1; step <= 1000; ++step)
        benchmark::DoNotOptimize(tabulon::ReadBytes(program.document, end - step * kScreen, screen));
    });
    reference = PeakKilobytesOfChild([&] { benchmark::DoNotOptimize(FirstReadSeconds(path)); });
  }
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
  state.counters["reference_peak_MiB"] = static_cast<double>(reference) / 1024;
}
BENCHMARK(BM_PeakMemoryOpenEndAndPageSteps)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
