// ASCII export of a 4 MiB document as one column of values (S32, FP32 and FP64), beside Python writing
// the same column from the same bytes with struct and "%" formatting, measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "output/ascii_export.h"
#include "shell/program.h"
#include "support/fixture.h"
#include "support/test_host.h"

namespace tabulon {
namespace {

constexpr std::uint32_t kSize = 4u << 20;

struct Column {
  int button;          // the format button of the dialog
  int width;           // bytes per value
  const char* python;  // the struct code and the conversion of the same values
};
constexpr Column kColumns[] = {{116, 4, "'<i','%d'"}, {118, 4, "'<f','%g'"}, {119, 8, "'<d','%g'"}};

Bytes Document() {
  Bytes bytes(kSize);
  for (std::uint32_t i = 0; i < kSize; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
  return bytes;
}

void BM_Export4MiB(benchmark::State& state) {
  const Column& column = kColumns[state.range(0)];
  testing::TestHost host;
  Program program(host);
  const Bytes bytes = Document();
  program.document.block = ByteBlock::Allocate(kSize, false);
  if (!program.document.block.valid()) {
    state.SkipWithError("no memory for the document");
    return;
  }
  std::copy(bytes.begin(), bytes.end(), program.document.block.data());
  program.document.size = kSize;
  program.document.capacity = kSize;
  program.asciiExport.offset = 0;
  program.asciiExport.count = kSize / static_cast<std::uint32_t>(column.width);
  program.exportOptions.format = column.button;
  program.exportOptions.valueUnit = column.width;
  const std::string path = host.Path("export.txt");
  for (auto _ : state) WriteExport(program, path, kExportReplace);
  if (!host.messages.empty()) state.SkipWithError("the export failed");
  state.counters["values"] = program.asciiExport.count;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
  std::remove(path.c_str());
}

// The same lines (" " and the value padded to 15 characters; exponents of two digits), written by
// Python 3.
void BM_ReferencePython4MiB(benchmark::State& state) {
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
BENCHMARK(BM_Export4MiB)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferencePython4MiB)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon

BENCHMARK_MAIN();
