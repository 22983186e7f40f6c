// SPDX-License-Identifier: GPL-3.0-or-later
// Searching and replacing grow with the document. Every figure is set beside a reference measured in
// the same run on the same bytes: `grep -F` run as a whole process on the document's file (a pattern the
// file does not hold, so both read it whole), memrchr + memcmp for backward scans, and Python's
// bytes.replace and a one-pass memmem replace for replace-all. The counters vs_* are the time of one run
// over the reference's: below 1 is faster. The machine is shared, so every time is the processor time
// of the work (of the thread, or of the child process with its own children), not the time on the clock.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "document/document.h"
#include "document/files.h"
#include "document/history.h"
#include "document/spans.h"
#include "editing/undo.h"
#include "platform/long_work.h"
#include "search/engine.h"
#include "shell/load_file.h"
#include "support/fixture.h"

namespace tabulon {
namespace {

using testing::ProgramFixture;

constexpr std::size_t kScanSize = 256u << 20;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ChildrenSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The output of a shell command, or "" when it cannot run.
std::string CommandOutput(const std::string& command) {
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) out += buffer.data();
  pclose(pipe);
  return out;
}

// The best of three runs of a whole command.
double BestOfThree(const std::string& command) {
  double best = 0;
  for (int i = 0; i < 3; ++i) {
    const double start = ChildrenSeconds();
    const int status = std::system(command.c_str());
    const double s = ChildrenSeconds() - start;
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return 0;  // grep says 1 for no line
    best = i == 0 ? s : std::min(best, s);
  }
  return best;
}

std::uint32_t Next(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// Random bytes in which `pattern` (also with its letters in either case) does not occur.
Bytes RandomWithout(const Bytes& pattern) {
  Bytes bytes(kScanSize);
  std::uint32_t state = 12345;
  for (auto& b : bytes) b = static_cast<std::uint8_t>(Next(state) >> 16);
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    if ((bytes[i] | 0x20) == (pattern[0] | 0x20) && (bytes[i + 1] | 0x20) == (pattern[1] | 0x20)) bytes[i + 1] = '#';
  return bytes;
}

// English-like text: common words, capitals after a full stop, line breaks. It has no letter z, so a
// pattern with one is absent, while its first bytes are as frequent as text makes them.
Bytes TextLike() {
  static const char* const kWords[] = {
      "the",   "of",    "and",   "to",     "a",     "in",    "is",    "it",     "you",  "that",  "he",
      "was",   "for",   "on",    "are",    "with",  "as",    "his",   "they",   "be",   "at",    "one",
      "have",  "this",  "from",  "or",     "had",   "by",    "hot",   "word",   "but",  "what",  "some",
      "we",    "can",   "out",   "other",  "were",  "all",   "there", "when",   "up",   "use",   "your",
      "how",   "said",  "an",    "each",   "she",   "which", "do",    "their",  "time", "if",    "will",
      "way",   "about", "many",  "then",   "them",  "write", "would", "like",   "so",   "these", "her",
      "long",  "make",  "thing", "see",    "him",   "two",   "has",   "look",   "more", "day",   "could",
      "go",    "come",  "did",   "number", "sound", "no",    "most",  "people", "my",   "over",  "know",
      "water", "than",  "call",  "first",  "who",   "may",   "down",  "side",   "been", "now",   "find",
      "the",   "the",   "then",  "there",  "these", "those", "they",  "thee",   "tea",  "ten",   "tree"};
  constexpr std::size_t kCount = sizeof(kWords) / sizeof(kWords[0]);
  Bytes bytes;
  bytes.reserve(kScanSize + 16);
  std::uint32_t state = 777;
  bool capital = true;
  std::size_t column = 0;
  while (bytes.size() < kScanSize) {
    const std::uint32_t r = Next(state);
    // Skewed towards the first words, as word frequencies are.
    const std::size_t index = (static_cast<std::uint64_t>(r & 0xFFFF) * (r & 0xFFFF) >> 32) * kCount >> 16;
    const char* word = kWords[std::min(index, kCount - 1)];
    for (std::size_t i = 0; word[i] && bytes.size() < kScanSize; ++i, ++column) {
      const char c = capital && i == 0 ? static_cast<char>(word[i] - 32) : word[i];
      bytes.push_back(static_cast<std::uint8_t>(c));
    }
    capital = (r >> 16) % 11 == 0;
    const char* gap = capital ? ". " : (r >> 20) % 9 == 0 ? ", " : " ";
    if (column > 70) {
      gap = capital ? ".\r\n" : "\r\n";
      column = 0;
    }
    for (const char* g = gap; *g && bytes.size() < kScanSize; ++g, ++column)
      bytes.push_back(static_cast<std::uint8_t>(*g));
  }
  return bytes;
}

enum Data { kRandom = 0, kText = 1 };

// One program per kind of data, started on its file, kept for the whole run, with the same bytes in
// memory for the references that scan a plain block.
struct LoadedData {
  std::unique_ptr<ProgramFixture> fixture;
  Bytes bytes;
};

LoadedData& LoadedBytes(Data data) {
  static std::map<Data, LoadedData> loaded;
  LoadedData& l = loaded[data];
  if (!l.fixture) {
    l.bytes = data == kRandom ? RandomWithout({'n', 'e', 'e', 'd', 'l', 'e', '!'}) : TextLike();
    l.fixture = std::make_unique<ProgramFixture>();
    l.fixture->Start(l.bytes);
  }
  return l;
}

ProgramFixture& Loaded(Data data) {
  return *LoadedBytes(data).fixture;
}

struct Mode {
  const char* name;
  bool caseSensitive;
  bool unicode;  // the pattern as 16-bit units, low byte first
  bool backward;
};

Bytes PatternFor(Data data, const Mode& mode) {
  const std::string text =
      data == kRandom ? (mode.caseSensitive ? "needle!" : "NeeDle!") : (mode.caseSensitive ? "the zebra" : "The Zebra");
  Bytes pattern;
  for (char c : text) {
    pattern.push_back(static_cast<std::uint8_t>(c));
    if (mode.unicode) pattern.push_back(0);
  }
  return pattern;
}

// grep -c -F (-i for case off) over the document's file, as a whole process.
double GrepSeconds(Data data, const Mode& mode) {
  static std::map<std::string, double> measured;
  const Bytes pattern = PatternFor(data, mode);
  std::string key(pattern.begin(), pattern.end());
  key.push_back(static_cast<char>('0' + data));
  auto found = measured.find(key);
  if (found != measured.end()) return found->second;
  ProgramFixture& f = Loaded(data);
  const std::string patternFile = f.host.Path("pattern.bin");
  testing::WriteFileBytes(patternFile, pattern);
  const std::string command = std::string("LC_ALL=C grep -a -c -F ") + (mode.caseSensitive ? "" : "-i ") + "-f '" +
                              patternFile + "' '" + f.filePath + "' >/dev/null";
  const double seconds = CommandOutput(std::string("LC_ALL=C grep -a -c -F ") + (mode.caseSensitive ? "" : "-i ") +
                                       "-f '" + patternFile + "' '" + f.filePath + "'") == "0\n"
                             ? BestOfThree(command)
                             : 0;
  return measured[key] = seconds;
}

// memrchr for the first byte and memcmp for the rest, from the end to the start: the reference of a
// backward scan.
std::size_t MemrchrScan(const std::uint8_t* bytes, std::size_t size, const Bytes& pattern) {
  std::size_t end = size - pattern.size() + 1;  // windows start below end
  while (end > 0) {
    const void* found = memrchr(bytes, pattern[0], end);
    if (!found) return SIZE_MAX;
    const auto at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes);
    if (std::memcmp(bytes + at, pattern.data(), pattern.size()) == 0) return at;
    end = at;
  }
  return SIZE_MAX;
}

double MemrchrSeconds(Data data, const Mode& mode) {
  static std::map<std::string, double> measured;
  const Bytes pattern = PatternFor(data, mode);
  std::string key(pattern.begin(), pattern.end());
  key.push_back(static_cast<char>('0' + data));
  auto found = measured.find(key);
  if (found != measured.end()) return found->second;
  const Bytes& d = LoadedBytes(data).bytes;
  double best = 0;
  for (int i = 0; i < 3; ++i) {
    const double start = ThreadSeconds();
    benchmark::DoNotOptimize(MemrchrScan(d.data(), d.size(), pattern));
    const double s = ThreadSeconds() - start;
    best = i == 0 ? s : std::min(best, s);
  }
  return measured[key] = best;
}

void Scan(benchmark::State& state, Data data, Mode mode) {
  ProgramFixture& f = Loaded(data);
  Program& program = f.program;
  program.search.format = kFormatText;
  program.search.caseSensitive = mode.caseSensitive;
  program.search.direction = mode.backward ? kBackward : kForward;
  program.search.scope = kScopeGlobal;
  program.search.origin = kEntireScope;
  const Bytes pattern = PatternFor(data, mode);
  double seconds = 0;
  for (auto _ : state) {
    f.host.messages.clear();
    const double start = ThreadSeconds();
    BeginSearch(program, SearchMode::Find, pattern, pattern);
    const double s = ThreadSeconds() - start;
    state.SetIterationTime(s);
    seconds += s;
    if (f.host.messages.size() != 1 || f.host.messages[0].text != "Not Found!") {
      state.SkipWithError("the pattern was found");
      return;
    }
  }
  const double perRun = seconds / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * program.document.size));
  if (const double grep = GrepSeconds(data, mode); grep > 0) state.counters["vs_grep"] = perRun / grep;
  if (mode.backward) state.counters["vs_memrchr"] = perRun / MemrchrSeconds(data, mode);
}

constexpr Mode kExact{"exact", true, false, false};
constexpr Mode kFolded{"case off", false, false, false};
constexpr Mode kUnicodeExact{"unicode", true, true, false};
constexpr Mode kUnicodeFolded{"unicode case off", false, true, false};
constexpr Mode kBackwardExact{"backward", true, false, true};
constexpr Mode kBackwardFolded{"backward case off", false, false, true};

#define TABULON_SCAN(name, data, mode)      \
  void BM_##name(benchmark::State& state) { \
    Scan(state, data, mode);                \
  }                                         \
  BENCHMARK(BM_##name)->Unit(benchmark::kMillisecond)->UseManualTime()

TABULON_SCAN(ScanRandomExact, kRandom, kExact);
TABULON_SCAN(ScanRandomCaseOff, kRandom, kFolded);
TABULON_SCAN(ScanRandomUnicode, kRandom, kUnicodeExact);
TABULON_SCAN(ScanRandomUnicodeCaseOff, kRandom, kUnicodeFolded);
TABULON_SCAN(ScanRandomBackward, kRandom, kBackwardExact);
TABULON_SCAN(ScanRandomBackwardCaseOff, kRandom, kBackwardFolded);
TABULON_SCAN(ScanTextExact, kText, kExact);
TABULON_SCAN(ScanTextCaseOff, kText, kFolded);
TABULON_SCAN(ScanTextUnicode, kText, kUnicodeExact);
TABULON_SCAN(ScanTextUnicodeCaseOff, kText, kUnicodeFolded);
TABULON_SCAN(ScanTextBackward, kText, kBackwardExact);
TABULON_SCAN(ScanTextBackwardCaseOff, kText, kBackwardFolded);

// A file far larger than the others (TABULON_BENCH_BIG_GIB GiB of random bytes, 1 by default), read
// through the page cache, searched for an 8-byte pattern it does not hold, beside grep -F on the same
// file in the same run: the search of a document read from its file as it goes.
void BM_ScanBigFile(benchmark::State& state) {
  const char* gib = std::getenv("TABULON_BENCH_BIG_GIB");
  const std::uint64_t size = (gib ? std::strtoull(gib, nullptr, 10) : 1) << 30;
  ProgramFixture f;
  f.Start({'x'});
  const std::string path = f.host.Path("big.bin");
  {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
      state.SkipWithError("cannot write the file");
      return;
    }
    std::vector<std::uint8_t> chunk(16u << 20);
    std::uint32_t seed = 4711;
    for (std::uint64_t written = 0; written < size; written += chunk.size()) {
      for (std::size_t i = 0; i < chunk.size(); i += 4) {
        const std::uint32_t r = Next(seed) ^ (Next(seed) << 8);
        std::memcpy(&chunk[i], &r, 4);
      }
      std::fwrite(chunk.data(), 1, static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - written)),
                  out);
    }
    std::fclose(out);
  }
  const std::string pattern = "Tabulon!";
  const std::string command = "LC_ALL=C grep -a -c -F '" + pattern + "' '" + path + "'";
  // The first run also brings the file into the page cache.
  if (CommandOutput(command) != "0\n") {
    state.SkipWithError("grep found the pattern or did not run");
    return;
  }
  const double grep = BestOfThree(command + " >/dev/null");
  Program& program = f.program;
  if (!LoadDocument(program, path)) {
    state.SkipWithError("cannot open the file");
    return;
  }
  program.search.format = kFormatText;
  program.search.caseSensitive = true;
  program.search.direction = kForward;
  program.search.scope = kScopeGlobal;
  program.search.origin = kEntireScope;
  double seconds = 0;
  for (auto _ : state) {
    f.host.messages.clear();
    const double start = ThreadSeconds();
    BeginSearch(program, SearchMode::Find, Bytes(pattern.begin(), pattern.end()), {});
    const double s = ThreadSeconds() - start;
    state.SetIterationTime(s);
    seconds += s;
    if (f.host.messages.size() != 1 || f.host.messages[0].text != "Not Found!") {
      state.SkipWithError("the pattern was found");
      return;
    }
  }
  const double perRun = seconds / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["grep_ms"] = grep * 1000;
  // Above 1: the search is faster than grep.
  state.counters["speed_vs_grep"] = grep / perRun;
}
BENCHMARK(BM_ScanBigFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Replace-all without a prompt: "AB" every 25 bytes, 10 M hits in 256 MiB (fewer for a smaller
// size), among lower-case letters that no case folding turns into either byte. The hits stand far
// enough from the end that a longer replacement still takes every one before the old bound.
struct ReplaceData {
  std::unique_ptr<ProgramFixture> fixture;
  Bytes bytes;  // the file's, for the references
  std::size_t hits = 0;
  std::map<std::size_t, double> python;  // by replacement length
  std::map<std::size_t, double> memmem;
};

ReplaceData& ReplaceFile(std::size_t size) {
  static std::map<std::size_t, ReplaceData> files;
  ReplaceData& r = files[size];
  if (!r.fixture) {
    Bytes bytes(size);
    std::uint32_t state = 99;
    for (auto& b : bytes) b = static_cast<std::uint8_t>('c' + (Next(state) >> 8) % 24);
    for (std::size_t i = 0; i + 1 < size - size / 16 && r.hits < 10'000'000; i += 25, ++r.hits) {
      bytes[i] = 'A';
      bytes[i + 1] = 'B';
    }
    r.fixture = std::make_unique<ProgramFixture>();
    r.fixture->Start(bytes, testing::kInsertModeOn);
    r.bytes = std::move(bytes);
  }
  return r;
}

// Python's bytes.replace on the file's bytes, timed inside the interpreter (best of three).
double PythonSeconds(ReplaceData& r, std::size_t newLength) {
  auto found = r.python.find(newLength);
  if (found != r.python.end()) return found->second;
  const std::string script =
      "import sys,time\n"
      "d=open(sys.argv[1],'rb').read()\n"
      "b=min((lambda t:(d.replace(b'AB',b'" +
      std::string(newLength, 'x') +
      "'),time.process_time()-t)[1])(time.process_time()) for _ in range(3))\n"
      "print(b)\n";
  const std::string scriptPath = r.fixture->host.Path("replace.py");
  testing::WriteFileText(scriptPath, script);
  const std::string out = CommandOutput("python3 '" + scriptPath + "' '" + r.fixture->filePath + "'");
  return r.python[newLength] = out.empty() ? 0 : std::atof(out.c_str());
}

// The plain one-pass replace: memmem to each hit, the run before it and the replacement appended to
// an output sized for the worst case.
std::size_t MemmemReplace(const std::uint8_t* bytes, std::size_t size, const Bytes& pattern, const Bytes& replacement,
                          std::uint8_t* out) {
  std::uint8_t* o = out;
  const std::uint8_t* in = bytes;
  const std::uint8_t* end = bytes + size;
  while (in < end) {
    const void* hit = memmem(in, static_cast<std::size_t>(end - in), pattern.data(), pattern.size());
    const auto* h = hit ? static_cast<const std::uint8_t*>(hit) : end;
    std::memcpy(o, in, static_cast<std::size_t>(h - in));
    o += h - in;
    if (!hit) break;
    std::memcpy(o, replacement.data(), replacement.size());
    o += replacement.size();
    in = h + pattern.size();
  }
  return static_cast<std::size_t>(o - out);
}

double MemmemSeconds(ReplaceData& r, std::size_t newLength) {
  auto found = r.memmem.find(newLength);
  if (found != r.memmem.end()) return found->second;
  const Bytes& d = r.bytes;
  const Bytes pattern = {'A', 'B'};
  const Bytes replacement(newLength, 'x');
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[d.size() / 2 * std::max<std::size_t>(newLength, 2) + 2]);
  double best = 0;
  for (int i = 0; i < 3; ++i) {
    const double start = ThreadSeconds();
    benchmark::DoNotOptimize(MemmemReplace(d.data(), d.size(), pattern, replacement, out.get()));
    const double s = ThreadSeconds() - start;
    best = i == 0 ? s : std::min(best, s);
  }
  return r.memmem[newLength] = best;
}

void ReplaceAll(benchmark::State& state, std::size_t newLength) {
  const auto size = static_cast<std::size_t>(state.range(0));
  ReplaceData& r = ReplaceFile(size);
  ProgramFixture& f = *r.fixture;
  Program& program = f.program;
  const double python = PythonSeconds(r, newLength);
  const double memmem = MemmemSeconds(r, newLength);
  program.search.format = kFormatText;
  program.search.caseSensitive = false;  // the dialog's default
  program.search.promptToReplace = false;
  program.search.direction = kForward;
  program.search.scope = kScopeGlobal;
  program.search.origin = kEntireScope;
  const Bytes pattern = {'A', 'B'};
  const Bytes replacement(newLength, 'x');
  const std::size_t expected = size + r.hits * newLength - r.hits * 2;
  double seconds = 0;
  for (auto _ : state) {
    if (!LoadDocument(program, f.filePath)) {
      state.SkipWithError("cannot reload the file");
      return;
    }
    // As File > Open would: the runs of earlier iterations are not kept.
    ClearHistory(program);
    program.view.cursorOffset = 0;
    const double start = ThreadSeconds();
    BeginSearch(program, SearchMode::Replace, pattern, replacement);
    const double s = ThreadSeconds() - start;
    state.SetIterationTime(s);
    seconds += s;
    if (program.document.size != expected || !f.host.messages.empty()) {
      state.SkipWithError("the replace did not take every hit");
      return;
    }
  }
  const double perRun = seconds / static_cast<double>(state.iterations());
  state.counters["hits"] = static_cast<double>(r.hits);
  if (python > 0) state.counters["vs_python"] = perRun / python;
  state.counters["vs_memmem"] = perRun / memmem;
  state.counters["python_ms"] = python * 1000;
  state.counters["memmem_ms"] = memmem * 1000;
}

void BM_ReplaceAllSameLength(benchmark::State& state) {
  ReplaceAll(state, 2);
}
void BM_ReplaceAllLonger(benchmark::State& state) {
  ReplaceAll(state, 3);
}
void BM_ReplaceAllShorter(benchmark::State& state) {
  ReplaceAll(state, 1);
}
BENCHMARK(BM_ReplaceAllSameLength)->Arg(256 << 20)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ReplaceAllLonger)->Arg(256 << 20)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ReplaceAllShorter)->Arg(256 << 20)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The same-length run with its progress box on screen from its first slice to its end: the box's
// bookkeeping (the count set every 20 ms, the window's messages pumped) against the same run without the
// box, measured in the same process. The wait before the box is slept away at the first slice, outside
// the processor time that is counted.
bool boxWaited = false;
void WaitForTheBox() {
  if (boxWaited) return;
  boxWaited = true;
  std::this_thread::sleep_for(LongWork::kDelay + std::chrono::milliseconds(20));
}

void BM_ReplaceAllSameLengthWithTheBox(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  ReplaceData& r = ReplaceFile(size);
  ProgramFixture& f = *r.fixture;
  Program& program = f.program;
  program.search.format = kFormatText;
  program.search.caseSensitive = false;
  program.search.promptToReplace = false;
  program.search.direction = kForward;
  program.search.scope = kScopeGlobal;
  program.search.origin = kEntireScope;
  const Bytes pattern = {'A', 'B'};
  const Bytes replacement = {'x', 'y'};
  // One run; false when it did not take every hit.
  auto run = [&](bool box, double& seconds) {
    if (!LoadDocument(program, f.filePath)) return false;
    ClearHistory(program);
    program.view.cursorOffset = 0;
    f.host.progressBoxes.clear();
    boxWaited = false;
    LongWork::SetSliceHook(box ? &WaitForTheBox : nullptr);
    const double start = ThreadSeconds();
    BeginSearch(program, SearchMode::Replace, pattern, replacement);
    seconds = ThreadSeconds() - start;
    LongWork::SetSliceHook(nullptr);
    return program.document.size == size && f.host.messages.empty() &&
           (!box || (f.host.progressBoxes.size() == 1 && f.host.progressBoxes[0]->texts.size() > 2));
  };
  double plain = 0;
  for (int i = 0; i < 3; ++i) {
    double s = 0;
    if (!run(false, s)) {
      state.SkipWithError("the run without the box did not take every hit");
      return;
    }
    plain = i == 0 ? s : std::min(plain, s);
  }
  double seconds = 0;
  std::size_t texts = 0;
  for (auto _ : state) {
    double s = 0;
    if (!run(true, s)) {
      state.SkipWithError("the run with the box did not take every hit or showed no box");
      return;
    }
    texts = f.host.progressBoxes[0]->texts.size();
    state.SetIterationTime(s);
    seconds += s;
  }
  const double perRun = seconds / static_cast<double>(state.iterations());
  state.counters["hits"] = static_cast<double>(r.hits);
  state.counters["box_texts"] = static_cast<double>(texts);
  state.counters["plain_ms"] = plain * 1000;
  state.counters["vs_plain"] = perRun / plain;
}
BENCHMARK(BM_ReplaceAllSameLengthWithTheBox)
    ->Arg(256 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// The same runs taken back and made again: an undo rebuilds the document from the run's hit list in
// one pass, a redo makes the run again from it, also in one pass. Each pair is set beside the run
// itself (found and made, timed once in the same process) and the memmem replace of the same bytes.
void UndoRedoReplaceAll(benchmark::State& state, std::size_t newLength) {
  const auto size = static_cast<std::size_t>(state.range(0));
  ReplaceData& r = ReplaceFile(size);
  ProgramFixture& f = *r.fixture;
  Program& program = f.program;
  const double memmem = MemmemSeconds(r, newLength);
  program.search.format = kFormatText;
  program.search.caseSensitive = false;
  program.search.promptToReplace = false;
  program.search.direction = kForward;
  program.search.scope = kScopeGlobal;
  program.search.origin = kEntireScope;
  if (!LoadDocument(program, f.filePath)) {
    state.SkipWithError("cannot reload the file");
    return;
  }
  ClearHistory(program);
  program.view.cursorOffset = 0;
  const double start = ThreadSeconds();
  BeginSearch(program, SearchMode::Replace, {'A', 'B'}, Bytes(newLength, 'x'));
  const double run = ThreadSeconds() - start;
  const std::size_t expected = size + r.hits * newLength - r.hits * 2;
  if (program.document.size != expected || !CanUndo(program)) {
    state.SkipWithError("the run was not made or not recorded");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    const double t = ThreadSeconds();
    UndoCommand(program);
    const bool undone = program.document.size == size;
    RedoCommand(program);
    const double s = ThreadSeconds() - t;
    state.SetIterationTime(s);
    seconds += s;
    if (!undone || program.document.size != expected) {
      state.SkipWithError("undo and redo did not give the states back");
      return;
    }
  }
  const double perPair = seconds / static_cast<double>(state.iterations());
  state.counters["hits"] = static_cast<double>(r.hits);
  state.counters["run_ms"] = run * 1000;
  state.counters["memmem_ms"] = memmem * 1000;
  state.counters["undo_vs_run"] = perPair / 2 / run;
  state.counters["undo_vs_memmem"] = perPair / 2 / memmem;
}

void BM_UndoRedoReplaceAllSameLength(benchmark::State& state) {
  UndoRedoReplaceAll(state, 2);
}
void BM_UndoRedoReplaceAllLonger(benchmark::State& state) {
  UndoRedoReplaceAll(state, 3);
}
void BM_UndoRedoReplaceAllShorter(benchmark::State& state) {
  UndoRedoReplaceAll(state, 1);
}
BENCHMARK(BM_UndoRedoReplaceAllSameLength)
    ->Arg(256 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_UndoRedoReplaceAllLonger)->Arg(256 << 20)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_UndoRedoReplaceAllShorter)->Arg(256 << 20)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace tabulon

BENCHMARK_MAIN();
