// SPDX-License-Identifier: GPL-3.0-or-later
// Saves of big files, each beside its reference measured in the same run:
// - one byte changed at 60 GiB of a 64 GiB sparse file and saved: the save's time against a plain
//   pwrite of that byte's page and an fsync of the file (vs_pwrite_fsync), and the bytes it wrote
//   (write_bytes and wchar of /proc/self/io: the pages it dirtied, and what went through its writes);
// - one byte inserted at 0 of a 4 GiB random file, then saved: its speed against `cp --reflink=never`
//   of the file into the same folder followed by `sync -f` (vs_cp_sync, the save's speed over cp's);
// - Save of 256 MiB with the progress box's bookkeeping against the same save without it, alternated in
//   the same run (vs_without_progress).
// The files are made in a folder of their own under the temporary folder and removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/files.h"
#include "shell/file_commands.h"
#include "shell/load_file.h"
#include "state/program.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;
using tabulon::Offset;

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

const std::string& Folder() {
  static std::string folder;
  if (folder.empty()) {
    std::string pattern = (fs::temp_directory_path() / "tabulon-save-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) folder = pattern;
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    });
  }
  return folder;
}

// A field of /proc/self/io: bytes this process dirtied in the page cache (write_bytes) or passed to
// write calls (wchar).
std::uint64_t ProcessIo(const std::string& field) {
  std::ifstream io("/proc/self/io");
  std::string name;
  std::uint64_t value = 0;
  while (io >> name >> value)
    if (name == field + ":") return value;
  return 0;
}

// Random bytes from a fast generator: what a capture or an image holds, and nothing a filesystem
// could share or compress.
bool WriteRandomFile(const std::string& path, std::uint64_t size) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  std::vector<std::uint64_t> chunk(1 << 17);
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (std::uint64_t written = 0; written < size; written += chunk.size() * 8) {
    for (std::uint64_t& word : chunk) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      word = state;
    }
    std::fwrite(chunk.data(), 8, chunk.size(), out);
  }
  return std::fclose(out) == 0;
}

bool Open(tabulon::Program& program, const std::string& path) {
  if (!tabulon::LoadDocument(program, path)) return false;
  program.document.path = path;  // as File > Open leaves it
  return true;
}

void BM_SaveOneByteAt60GiBOf64GiBSparse(benchmark::State& state) {
  const std::string path = Folder() + "/sparse.bin";
  constexpr Offset kSize = Offset{64} << 30, kAt = Offset{60} << 30;
  if (!WriteRandomFile(path, 0) || ::truncate(path.c_str(), static_cast<off_t>(kSize)) != 0) {
    state.SkipWithError("cannot make the sparse file");
    return;
  }
  tabulon::testing::TestHost host;
  tabulon::Program program{host};
  if (!Open(program, path)) {
    state.SkipWithError("cannot open the sparse file");
    return;
  }
  double saving = 0, reference = 0;
  std::uint64_t dirtied = 0, passed = 0;
  std::uint8_t value = 0;
  for (auto _ : state) {
    ++value;
    tabulon::WriteBytes(program, kAt, {&value, 1});
    const std::uint64_t dirtiedBefore = ProcessIo("write_bytes"), passedBefore = ProcessIo("wchar");
    const auto start = std::chrono::steady_clock::now();
    if (tabulon::SaveDocument(program) != tabulon::SaveOutcome::Written) {
      state.SkipWithError("the save failed");
      break;
    }
    saving += Seconds(std::chrono::steady_clock::now() - start);
    dirtied += ProcessIo("write_bytes") - dirtiedBefore;
    passed += ProcessIo("wchar") - passedBefore;

    // The reference: the byte's page written over plainly and made durable.
    state.PauseTiming();
    std::vector<std::uint8_t> page(4096);
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    const auto plain = std::chrono::steady_clock::now();
    const bool ok = ::pread(fd, page.data(), page.size(), static_cast<off_t>(kAt)) == 4096 &&
                    ::pwrite(fd, page.data(), page.size(), static_cast<off_t>(kAt)) == 4096 && ::fsync(fd) == 0;
    reference += Seconds(std::chrono::steady_clock::now() - plain);
    ::close(fd);
    if (!ok) state.SkipWithError("the reference write failed");
    // What the reference did is not a change of another program's.
    tabulon::DocumentFileWritten(program, true);
    state.ResumeTiming();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["save_ms"] = saving / n * 1000;
  state.counters["pwrite_fsync_ms"] = reference / n * 1000;
  state.counters["vs_pwrite_fsync"] = reference > 0 ? saving / reference : 0;
  state.counters["write_bytes"] = static_cast<double>(dirtied) / n;
  state.counters["wchar"] = static_cast<double>(passed) / n;
  std::remove(path.c_str());
}
BENCHMARK(BM_SaveOneByteAt60GiBOf64GiBSparse)->Unit(benchmark::kMillisecond)->Iterations(20);

// `cp --reflink=never` of the file into its folder and `sync -f`, the best of two; seconds.
double CopyAndSyncSeconds(const std::string& path) {
  const std::string copy = path + ".cp";
  double best = 0;
  for (int i = 0; i < 2; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const std::string command = "cp --reflink=never '" + path + "' '" + copy + "' && sync -f '" + copy + "'";
    if (std::system(command.c_str()) != 0) return 0;
    const double s = Seconds(std::chrono::steady_clock::now() - start);
    best = i == 0 ? s : std::min(best, s);
    std::remove(copy.c_str());
  }
  return best;
}

void BM_InsertAtStartThenSave4GiB(benchmark::State& state) {
  const std::string path = Folder() + "/random.bin";
  constexpr Offset kSize = Offset{4} << 30;
  if (!WriteRandomFile(path, kSize)) {
    state.SkipWithError("cannot make the random file");
    return;
  }
  const double reference = CopyAndSyncSeconds(path);
  double saving = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tabulon::testing::TestHost host;
    tabulon::Program program{host};
    if (!Open(program, path)) {
      state.SkipWithError("cannot open the random file");
      break;
    }
    const std::uint8_t byte = 0x5A;
    tabulon::InsertBytes(program, 0, 1, &byte);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    if (tabulon::SaveDocument(program) != tabulon::SaveOutcome::Written) {
      state.SkipWithError("the save failed");
      break;
    }
    saving += Seconds(std::chrono::steady_clock::now() - start);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["save_s"] = saving / n;
  state.counters["cp_sync_s"] = reference;
  state.counters["vs_cp_sync"] = saving > 0 ? reference / (saving / n) : 0;  // the save's speed over cp's
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
  std::remove(path.c_str());
}
BENCHMARK(BM_InsertAtStartThenSave4GiB)->Unit(benchmark::kSecond)->Iterations(1);

// Save (through the progress box's bookkeeping: LongWork, its slices and its clock) against the same
// streamed write without any, alternated so that both meet the same disk.
void BM_Save256MiBWithProgress(benchmark::State& state) {
  const std::string path = Folder() + "/256.bin";
  constexpr Offset kSize = Offset{256} << 20;
  tabulon::testing::TestHost host;
  tabulon::Program program{host};
  if (!WriteRandomFile(path, kSize) || !Open(program, path)) {
    state.SkipWithError("cannot make the file");
    return;
  }
  double with = 0, without = 0;
  const std::uint8_t byte = 0x5A;
  for (auto _ : state) {
    // A change of the size, so that each save writes the whole file anew.
    tabulon::InsertBytes(program, 0, 1, &byte);
    auto start = std::chrono::steady_clock::now();
    if (tabulon::SaveDocument(program) != tabulon::SaveOutcome::Written) state.SkipWithError("the save failed");
    with += Seconds(std::chrono::steady_clock::now() - start);

    state.PauseTiming();
    tabulon::DeleteBytes(program, 0, 1);
    start = std::chrono::steady_clock::now();
    if (!tabulon::WriteDocument(program, path)) state.SkipWithError("the plain write failed");
    without += Seconds(std::chrono::steady_clock::now() - start);
    tabulon::DocumentSaved(program);
    state.ResumeTiming();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["with_progress_ms"] = with / n * 1000;
  state.counters["without_progress_ms"] = without / n * 1000;
  state.counters["vs_without_progress"] = without > 0 ? with / without : 0;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
  std::remove(path.c_str());
}
BENCHMARK(BM_Save256MiBWithProgress)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
