// Searching grows with the document: a scan through 64 MiB without a hit, and replace-all runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "search/engine.h"
#include "support/fixture.h"

namespace tabulon {
namespace {

using testing::ProgramFixture;

Bytes RandomBytes(std::size_t size) {
  Bytes bytes(size);
  std::uint32_t state = 12345;
  for (auto& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

std::unique_ptr<ProgramFixture> StartOn(const Bytes& bytes, bool insertable) {
  auto f = std::make_unique<ProgramFixture>();
  f->Start(bytes, insertable ? testing::SettingsText({{"Insert Mode", "1"}}) : "");
  return f;
}

// A text pattern that the random document does not hold; `format` and `caseSensitive` choose the
// exact comparison or the one that folds a to z.
void ScanWithoutHit(benchmark::State& state, bool folded) {
  constexpr std::size_t kSize = 64u << 20;
  Bytes bytes = RandomBytes(kSize);
  const Bytes pattern = {'n', 'e', 'e', 'd', 'l', 'e', '!', '!'};
  // Break every near occurrence, so that the run truly ends without a hit.
  for (std::size_t i = 0; i + 1 < kSize; ++i)
    if ((bytes[i] | 0x20) == 'n' && (bytes[i + 1] | 0x20) == 'e') bytes[i + 1] = 0;
  auto f = StartOn(bytes, false);
  f->program.search.format = kFormatText;
  f->program.search.caseSensitive = !folded;
  f->program.pattern.replaceMode = false;
  for (auto _ : state) {
    BeginSearch(f->program, pattern, pattern);
    if (f->host.messages.size() != 1 || f->host.messages[0].text != "Not Found!") state.SkipWithError("hit");
    f->host.messages.clear();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

void BM_ScanWithoutHitExact(benchmark::State& state) {
  ScanWithoutHit(state, false);
}
void BM_ScanWithoutHitCaseInsensitive(benchmark::State& state) {
  ScanWithoutHit(state, true);
}
BENCHMARK(BM_ScanWithoutHitExact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanWithoutHitCaseInsensitive)->Unit(benchmark::kMillisecond);

// "AB" every 16 bytes, replaced without asking by a replacement of `newLength` bytes.
void ReplaceAll(benchmark::State& state, std::size_t newLength) {
  const auto size = static_cast<std::size_t>(state.range(0));
  Bytes bytes(size, '.');
  for (std::size_t i = 0; i + 1 < size; i += 16) {
    bytes[i] = 'A';
    bytes[i + 1] = 'B';
  }
  auto f = StartOn(bytes, true);
  f->program.search.format = kFormatText;
  f->program.search.promptToReplace = false;
  const Bytes pattern = {'A', 'B'};
  const Bytes replacement(newLength, 'x');
  for (auto _ : state) {
    state.PauseTiming();
    Document& d = f->program.document;
    if (d.size != size) {
      if (d.size < size)
        InsertBytes(f->program, d.size, static_cast<std::uint32_t>(size - d.size), bytes.data());
      else
        DeleteBytes(f->program, static_cast<std::uint32_t>(size), d.size - static_cast<std::uint32_t>(size));
    }
    WriteBytes(f->program, 0, {bytes.data(), size});
    f->program.view.cursorOffset = 0;
    f->program.pattern.replaceMode = true;
    state.ResumeTiming();
    BeginSearch(f->program, pattern, replacement);
  }
  state.counters["hits"] = static_cast<double>(size / 16);
}

void BM_ReplaceAllSameLength(benchmark::State& state) {
  ReplaceAll(state, 2);
}
void BM_ReplaceAllShorter(benchmark::State& state) {
  ReplaceAll(state, 1);
}
BENCHMARK(BM_ReplaceAllSameLength)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllShorter)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon

BENCHMARK_MAIN();
