// The work that grows with the file: loading it, and inserting or deleting at its start (every byte of the
// tail moves). A plain read() of the same file shows what the load costs above the disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/files.h"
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
    benchmark::DoNotOptimize(program.document.bytes());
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
