// SPDX-License-Identifier: GPL-3.0-or-later
// ASCII export of a 64 MiB document as one column of values (S32, FP32 and FP64), beside a std::to_chars
// loop writing the same text to a file, plain and synced to the disk as the export's file is, and Python
// writing the same column with struct and "%" formatting, measured in the same run. The counters
// vs_to_chars and vs_to_chars_synced are the export's time over the loop's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "document/document.h"
#include "document/spans.h"
#include "output/ascii_export.h"
#include "state/program.h"
#include "support/fixture.h"
#include "support/test_host.h"

namespace tabulon {
namespace {

constexpr std::uint32_t kSize = 64u << 20;

struct Column {
  tabulon::PatternFormat format;
  int width;           // bytes per value
  const char* python;  // the struct code and the conversion of the same values
};
constexpr Column kColumns[] = {{tabulon::kFormatS32, 4, "'<i','%d'"},
                               {tabulon::kFormatFP32, 4, "'<f','%g'"},
                               {tabulon::kFormatFP64, 8, "'<d','%g'"}};

const Bytes& Document() {
  static const Bytes bytes = [] {
    Bytes b(kSize);
    for (std::uint32_t i = 0; i < kSize; ++i) b[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
    return b;
  }();
  return bytes;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The reference: the values of the little-endian bytes (the program's default order) written by
// std::to_chars, each line " " and the value padded to 15 characters, the exponent widened to three
// digits, into a block of 1 MiB written to the file whenever it is full. Durable, the file is also
// synced to the disk before it is closed, as the export makes its file durable before it replaces
// the old one.
bool ReferenceExport(const Column& column, const std::string& path, bool durable = false) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  constexpr std::size_t kBlock = 1 << 20;
  static char block[kBlock + 64];
  char* p = block;
  bool ok = true;
  const std::uint8_t* bytes = Document().data();
  for (std::uint32_t pos = 0; pos + static_cast<std::uint32_t>(column.width) <= kSize;
       pos += static_cast<std::uint32_t>(column.width)) {
    *p++ = ' ';
    char* const value = p;
    if (column.format == tabulon::kFormatS32) {
      std::int32_t v;
      std::memcpy(&v, bytes + pos, sizeof v);
      p = std::to_chars(p, p + 24, v).ptr;
    } else {
      double v;
      if (column.format == tabulon::kFormatFP32) {
        float f;
        std::memcpy(&f, bytes + pos, sizeof f);
        v = f;
      } else {
        std::memcpy(&v, bytes + pos, sizeof v);
      }
      p = std::to_chars(p, p + 24, v, std::chars_format::general, 6).ptr;
      if (p[-4] == 'e') {
        p[0] = p[-1];
        p[-1] = p[-2];
        p[-2] = '0';
        ++p;
      }
    }
    if (p - value < 15) p = std::fill_n(p, 15 - (p - value), ' ');
    *p++ = '\r';
    *p++ = '\n';
    if (static_cast<std::size_t>(p - block) >= kBlock) {
      ok =
          std::fwrite(block, 1, static_cast<std::size_t>(p - block), file) == static_cast<std::size_t>(p - block) && ok;
      p = block;
    }
  }
  ok = std::fwrite(block, 1, static_cast<std::size_t>(p - block), file) == static_cast<std::size_t>(p - block) && ok;
  if (durable) ok = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0 && ok;
  return std::fclose(file) == 0 && ok;
}

// Whether two files hold the same bytes, read in pieces: the texts are a few hundred megabytes.
bool SameFiles(const std::string& a, const std::string& b) {
  std::FILE* fa = std::fopen(a.c_str(), "rb");
  std::FILE* fb = std::fopen(b.c_str(), "rb");
  bool same = fa && fb;
  static char pa[1 << 16], pb[1 << 16];
  while (same) {
    const std::size_t na = std::fread(pa, 1, sizeof pa, fa);
    const std::size_t nb = std::fread(pb, 1, sizeof pb, fb);
    same = na == nb && std::memcmp(pa, pb, na) == 0;
    if (na == 0) break;
  }
  if (fa) std::fclose(fa);
  if (fb) std::fclose(fb);
  return same;
}

// The reference's best time of three for each column, plain or durable.
double ReferenceSeconds(int index, bool durable) {
  static std::map<std::pair<int, bool>, double> seconds;
  const std::pair<int, bool> key{index, durable};
  if (auto it = seconds.find(key); it != seconds.end()) return it->second;
  testing::TestHost host;
  const std::string path = host.Path("reference.txt");
  double best = 0;
  for (int i = 0; i < 3; ++i) {
    auto start = std::chrono::steady_clock::now();
    if (!ReferenceExport(kColumns[index], path, durable)) return seconds[key] = 0;
    const double s = Seconds(std::chrono::steady_clock::now() - start);
    best = i == 0 ? s : std::min(best, s);
  }
  std::remove(path.c_str());
  return seconds[key] = best;
}

void SetUpProgram(Program& program, const Column& column) {
  if (!HoldBytes(program, Document())) return;
  program.asciiExport.offset = 0;
  program.asciiExport.count = kSize / static_cast<std::uint32_t>(column.width);
  program.exportOptions.format = column.format;
  program.exportOptions.valueUnit = column.width;
}

void BM_Export64MiB(benchmark::State& state) {
  const auto index = static_cast<int>(state.range(0));
  const Column& column = kColumns[index];
  testing::TestHost host;
  Program program(host);
  SetUpProgram(program, column);
  if (program.document.size != kSize) {
    state.SkipWithError("no memory for the document");
    return;
  }
  const std::string path = host.Path("export.txt");
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    WriteExport(program, path, kExportReplace);
    seconds += Seconds(std::chrono::steady_clock::now() - start);
  }
  if (!host.messages.empty()) state.SkipWithError("the export failed");
  // The reference is only a measure when it writes the same text.
  const std::string reference = host.Path("reference.txt");
  if (!ReferenceExport(column, reference) || !SameFiles(reference, path))
    state.SkipWithError("the to_chars loop does not write the export's text");
  state.counters["values"] = program.asciiExport.count;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
  const double each = seconds / static_cast<double>(state.iterations());
  if (const double r = ReferenceSeconds(index, false); r > 0) state.counters["vs_to_chars"] = each / r;
  if (const double r = ReferenceSeconds(index, true); r > 0) state.counters["vs_to_chars_synced"] = each / r;
  std::remove(path.c_str());
  std::remove(reference.c_str());
}

void BM_ReferenceToChars64MiB(benchmark::State& state) {
  const Column& column = kColumns[state.range(0)];
  testing::TestHost host;
  const std::string path = host.Path("reference.txt");
  for (auto _ : state)
    if (!ReferenceExport(column, path, state.range(1) != 0)) {
      state.SkipWithError("cannot write the reference file");
      return;
    }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
  std::remove(path.c_str());
}

// The same lines (" " and the value padded to 15 characters; exponents of two digits), written by
// Python 3.
void BM_ReferencePython64MiB(benchmark::State& state) {
  const Column& column = kColumns[state.range(0)];
  testing::TestHost host;
  const std::string input = host.Path("document.bin");
  const std::string output = host.Path("python.txt");
  testing::WriteFileBytes(input, Document());
  const std::string command =
      std::string("python3 -c \"import struct,sys\ncode,conv=") + column.python +
      "\nd=open(sys.argv[1],'rb').read()\nf=' %-15s\\r\\n'\nopen(sys.argv[2],'w',newline='').write(''.join("
      "f%(conv%v) for (v,) in struct.iter_unpack(code,d)))\" " +
      input + " " + output;
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("python3 failed");
      return;
    }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
  std::remove(input.c_str());
  std::remove(output.c_str());
}

// 0: S32, 1: FP32, 2: FP64.
BENCHMARK(BM_Export64MiB)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond);
// The columns as above; 0: plain, 1: durable.
BENCHMARK(BM_ReferenceToChars64MiB)->ArgsProduct({{0, 1, 2}, {0, 1}})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferencePython64MiB)->DenseRange(0, 2)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon

BENCHMARK_MAIN();
