// SPDX-License-Identifier: GPL-3.0-or-later
// A document and a second file taken from the input, compared, then a stream of edits, undos, moves to
// the next and previous difference and changes of the second file on disk. After every action the
// runs must be those a byte-by-byte walk over the document and the file finds, and F6 must land on the
// start of a run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "compare/compare.h"
#include "fuzz_support.h"
#include "resources/dialog_ids.h"

using namespace tabulon;
namespace th = tabulon::testing;

namespace {

std::vector<DiffRun> ModelRuns(const Bytes& a, const Bytes& b) {
  std::vector<DiffRun> runs;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    if (i < a.size() && i < b.size() && a[i] == b[i]) continue;
    if (!runs.empty() && runs.back().end() == i)
      ++runs.back().length;
    else
      runs.push_back({i, 1});
  }
  return runs;
}

Bytes Take(FuzzedDataProvider& in, std::size_t most) {
  const std::size_t size = in.ConsumeIntegralInRange<std::size_t>(0, most);
  Bytes bytes = in.ConsumeBytes<std::uint8_t>(size);
  bytes.resize(size);
  return bytes;
}

void One(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  th::ProgramFixture f;
  fuzzing::StartOn(f, in, 3000);
  if (!f.host.windowAlive) return;
  Program& p = f.program;
  // The second file: a copy of the document with some bytes changed, or bytes of its own.
  Bytes other = th::DocumentBytes(p);
  if (in.ConsumeBool()) {
    other = Take(in, 3000);
  } else {
    for (int n = in.ConsumeIntegralInRange(0, 20); n > 0 && !other.empty(); --n)
      other[in.ConsumeIntegralInRange<std::size_t>(0, other.size() - 1)] = in.ConsumeIntegral<std::uint8_t>();
    // Longer, or shorter, than the document.
    const std::size_t cut = in.ConsumeIntegralInRange<std::size_t>(0, other.size());
    other.resize(in.ConsumeBool() ? other.size() + in.ConsumeIntegralInRange<std::size_t>(0, 50) : cut);
  }
  const std::string path = f.host.Path("other.bin");
  th::WriteFileBytes(path, other);
  p.compare.quietLimit = in.ConsumeBool() ? 16 : std::uint64_t{256} << 20;
  f.host.openChoices.push_back(FileChoice{path, "other.bin"});
  f.host.Command(Command::CompareWith);
  if (!p.compare.active) return;

  for (int step = 0; step < 150 && in.remaining_bytes() > 0; ++step) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
      case 0:
        f.host.TypeText(in.ConsumeRandomLengthString(4));
        break;
      case 1: {
        KeyPress key{in.PickValueInArray(
            {kKeyLeft, kKeyRight, kKeyUp, kKeyDown, kKeyPageDown, kKeyInsert, kKeyDelete, kKeyBackspace})};
        for (int i = in.ConsumeIntegralInRange(1, 20); i > 0; --i) f.host.SendKey(key);
        break;
      }
      case 2: {
        KeyPress key{kKeyF6};
        key.shift = in.ConsumeBool();
        const std::uint32_t before = p.view.cursorOffset;
        f.host.SendKey(key);
        if (p.view.cursorOffset != before) {
          const auto run = p.compare.RunAt(p.view.cursorOffset);
          EXPECT_TRUE(run && p.compare.runs[*run].offset == p.view.cursorOffset) << "F6 stops at a run's start";
        }
        break;
      }
      case 3:
        f.host.Command(in.PickValueInArray({Command::Undo, Command::Redo, Command::BooleanNot, Command::Cut,
                                            Command::Paste, Command::MarkStart, Command::MarkEnd}));
        break;
      case 4:
        f.host.ExpectDialog("BlockDelete", [&](th::ScriptedDialog& d) {
          d.Type(ids::range::kOffset, std::to_string(in.ConsumeIntegralInRange<std::uint32_t>(0, p.document.size)));
          d.Type(ids::range::kCount, std::to_string(in.ConsumeIntegralInRange<std::uint32_t>(0, 300)));
          d.Click(ids::range::kOffsetDecimal);
          d.Click(ids::range::kCountDecimal);
          d.Ok();
          if (!d.Ended()) d.Cancel();
        });
        f.host.Command(Command::BlockDelete);
        f.host.ForgetDialogScripts();
        break;
      case 5: {
        // Another program writes the second file anew; the next read says so and compares it again.
        other = Take(in, 3000);
        th::WriteFileBytes(path + ".new", other);
        std::rename((path + ".new").c_str(), path.c_str());
        f.host.answers.push_back(kAnswerOk);
        f.host.SendKey(KeyPress{kKeyF6});
        f.host.answers.clear();
        break;
      }
      case 6:
        f.host.ExpectDialog("Differences", [&](th::ScriptedDialog& d) {
          const std::size_t rows = d.ListItems(ids::differences::kList).size();
          EXPECT_EQ(rows, std::min<std::size_t>(p.compare.runs.size(), 100000));
          if (rows > 0) {
            const std::size_t row = in.ConsumeIntegralInRange<std::size_t>(0, rows - 1);
            d.ClickRow(ids::differences::kList, row);
            const DiffRun& run = p.compare.runs[row];
            if (run.offset < p.document.size) EXPECT_EQ(p.view.cursorOffset, run.offset);
          }
          d.Ok();
        });
        f.host.Command(Command::Differences);
        f.host.ForgetDialogScripts();
        break;
      default:
        f.host.Resize(Size{in.ConsumeIntegralInRange(0, 700), in.ConsumeIntegralInRange(0, 400)});
        break;
    }
    f.host.Pump();
    if (in.ConsumeIntegralInRange(0, 7) == 0) f.host.Paint();
    fuzzing::CheckProgramState(p);
    if (!p.compare.active) return;
    ASSERT_FALSE(p.compare.Dirty());
    ASSERT_EQ(p.compare.runs, ModelRuns(th::DocumentBytes(p), other)) << "step " << step;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Failures failures;
  One(data, size);
  return 0;
}
