// SPDX-License-Identifier: GPL-3.0-or-later
// The document as pieces against a plain byte vector: seeded random sessions of every primitive, undo
// and redo, saves (streamed and in place) and reloads, the two compared after every step through each
// way of reading.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/file_source.h"
#include "document/files.h"
#include "document/history.h"
#include "document/replaced_source.h"
#include "document/spans.h"
#include "shell/load_file.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

// Takes a document and a plain vector through the same random session and demands that they agree
// after each action. The test keeps the vector's past states in a list, with a position in it that
// stands for the place in the undo history. Each action is applied to both sides, the position
// moves as the history should, and Compare reads the document back against the state at that
// position. RandomRun differs from the other edits in that it changes the model itself while it
// builds the run. One generator feeds everything, Compare included, so an added or dropped draw
// changes the rest of a seed's session.
class PieceModel : public LoadedDocument {
 protected:
  // Small pages, few of them: reads cross pages and the cache lets pages go all the time. Replace runs
  // over a few hundred bytes are read through their hits, in windows of 16 bytes, at most two deep.
  void SetUp() override {
    SetFileCacheGeometry({64, 3});
    SetReplacedGeometry({.smallest = 24, .widestGap = 300, .deepest = 2, .windowShift = 4});
  }
  void TearDown() override {
    // The setters take no document, so what they set outlasts this fixture; the defaults go back
    // for tests that run later in the same process.
    SetFileCacheGeometry(kFileCacheGeometry);
    SetReplacedGeometry(kReplacedGeometry);
  }

  std::mt19937 random;
  // Gives 0 to n - 1, and 0 without a draw when n is 0. Callers pass size + 1 where the end of the
  // document is a valid place too.
  Offset Below(Offset n) { return n == 0 ? 0 : random() % n; }
  Bytes RandomBytes(std::size_t n) {
    Bytes bytes(n);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random() % 4 == 0 ? 'a' : random());
    return bytes;
  }

  // The document against the model: the whole through ReadBytes, and spans and bytes here and there.
  void Compare(const Bytes& model, const std::string& trail) {
    const Document& d = program.document;
    // The size comes first because the reads and indexes below rely on it. A failed ASSERT leaves
    // only this function, which is why the caller wraps the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(d.size, model.size()) << trail;
    Bytes whole(model.size());
    ASSERT_EQ(ReadBytes(d, 0, whole), model.size()) << trail;
    ASSERT_EQ(whole, model) << trail;
    for (int k = 0; k < 8 && !model.empty(); ++k) {
      const Offset at = Below(model.size());
      // Asks for 1 to 300 bytes, so an empty answer is an error at any offset inside the document.
      // The span may be shorter than asked, for instance at the end, so its own length decides how
      // much is compared.
      const std::span<const std::uint8_t> span = SpanAt(d, at, 1 + Below(300));
      ASSERT_FALSE(span.empty()) << trail;
      ASSERT_LE(at + span.size(), model.size()) << trail;
      ASSERT_TRUE(std::equal(span.begin(), span.end(), model.begin() + static_cast<std::ptrdiff_t>(at))) << trail;
      ASSERT_EQ(ByteAt(d, at), model[at]) << trail;
    }
    ASSERT_TRUE(SpanAt(d, model.size(), 10).empty()) << trail;
  }
};

// One replace run of random hits over the model, made in turn as the run's meaning is: each hit an
// offset of the document as the hits before left it.
ReplaceRun RandomRun(std::mt19937& random, Bytes& model) {
  ReplaceRun run;
  const std::size_t n = 1 + random() % 3;
  const std::size_t m = random() % 5;
  // The hits below are chosen without looking at the model's bytes, so the run replaces n bytes at
  // each offset whether or not they spell the pattern.
  run.pattern.assign(n, 'a');
  for (std::size_t k = 0; k < m; ++k) run.replacement.push_back(static_cast<std::uint8_t>('A' + k));
  run.backward = random() % 2 == 0;
  const int count = 1 + static_cast<int>(random() % 40);
  // Signed, because a backward run may step below 0, which ends it.
  std::int64_t at = run.backward ? static_cast<std::int64_t>(model.size()) - static_cast<std::int64_t>(n) : 0;
  for (int k = 0; k < count; ++k) {
    if (model.size() < n) break;
    // Taken anew for each hit, since the replacement of 0 to 4 bytes for 1 to 3 may have shrunk or
    // grown the model.
    const std::int64_t last = static_cast<std::int64_t>(model.size() - n);
    // Steps of 1 now and then, so that windows fall inside what earlier hits wrote.
    const std::int64_t step = random() % 4 == 0 ? 1 : 1 + static_cast<std::int64_t>(random() % 200);
    // With n = 2 and m = 4, a forward hit at 10 writes 10 to 13; a step of 1 puts the next hit at
    // 11, inside those bytes.
    if (k > 0) at += run.backward ? -step : step;
    if (at < 0 || at > last) break;
    run.hits.push_back(static_cast<Offset>(at));
    model.erase(model.begin() + at, model.begin() + at + static_cast<std::ptrdiff_t>(n));
    model.insert(model.begin() + at, run.replacement.begin(), run.replacement.end());
  }
  return run;
}

TEST_F(PieceModel, RandomSessionsMatchAByteVector) {
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    random.seed(seed);
    Bytes file = RandomBytes(static_cast<std::size_t>(Below(6000)));
    Hold(file);
    // The loaded file becomes the oldest state, matching the single entry in states: an undo at
    // position 0 must find nothing.
    ClearHistory(program);
    const std::string path = program.document.path;
    std::vector<Bytes> states{file};  // the bytes at each position of the history
    std::size_t position = 0;
    std::string trail = "seed " + std::to_string(seed) + ":";
    for (int action = 0; action < 250; ++action) {
      // A copy, so that the edit leaves the stored state intact for a later undo.
      Bytes model = states[position];
      const Offset size = model.size();
      bool changed = true;
      const int choice = static_cast<int>(random() % 14);
      {
        // The step closes at the end of this block, before any undo, save or comparison. It is
        // opened for the choices above 8 as well, where nothing is edited and no position may be
        // added to the history.
        StepScope step(program);
        switch (choice) {
          case 0: {
            const Offset at = Below(size);
            const Bytes bytes = RandomBytes(static_cast<std::size_t>(std::min<Offset>(size - at, Below(40))));
            trail += " Write(" + std::to_string(at) + "," + std::to_string(bytes.size()) + ")";
            ASSERT_TRUE(WriteBytes(program, at, bytes));
            std::copy(bytes.begin(), bytes.end(), model.begin() + static_cast<std::ptrdiff_t>(at));
            // An empty edit must not become a step, while writing bytes equal to the old ones
            // still counts as one.
            changed = !bytes.empty();
            break;
          }
          case 1:
          case 2: {
            const Offset at = Below(size + 1);
            const Bytes bytes = RandomBytes(static_cast<std::size_t>(Below(choice == 1 ? 4 : 3000)));
            trail += " Insert(" + std::to_string(at) + "," + std::to_string(bytes.size()) + ")";
            ASSERT_TRUE(InsertBytes(program, at, bytes.size(), bytes.data()));
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
            changed = !bytes.empty();
            break;
          }
          case 3: {
            const Offset at = Below(size + 1);
            const Offset count = Below(std::min<Offset>(size - at, 2000) + 1);
            trail += " Delete(" + std::to_string(at) + "," + std::to_string(count) + ")";
            DeleteBytes(program, at, count);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at),
                        model.begin() + static_cast<std::ptrdiff_t>(at + count));
            changed = count > 0;
            break;
          }
          case 4: {
            const Offset at = Below(size + 1);
            const Offset removed = Below(std::min<Offset>(size - at, 50) + 1);
            const Bytes bytes = RandomBytes(static_cast<std::size_t>(Below(50)));
            trail += " Replace(" + std::to_string(at) + "," + std::to_string(removed) + "," +
                     std::to_string(bytes.size()) + ")";
            ASSERT_TRUE(ReplaceBytes(program, at, removed, bytes));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at),
                        model.begin() + static_cast<std::ptrdiff_t>(at + removed));
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
            changed = removed > 0 || !bytes.empty();
            break;
          }
          case 5: {
            const Offset at = Below(size + 1);
            const Offset count = Below(size - at + 1);
            trail += " Invert(" + std::to_string(at) + "," + std::to_string(count) + ")";
            InvertBytes(program, at, count);
            for (Offset k = at; k < at + count; ++k) model[k] = static_cast<std::uint8_t>(~model[k]);
            changed = count > 0;
            break;
          }
          case 6: {
            const Bytes pattern = RandomBytes(1 + static_cast<std::size_t>(Below(5)));
            const Offset at = Below(size + 1);
            // Whole repeats that fit: with 10 bytes left and a pattern of 3, repeat is 0 to 3, so
            // at most 9 bytes are filled.
            const Offset repeat = Below((size - at) / pattern.size() + 1);
            trail += " Fill(" + std::to_string(at) + "," + std::to_string(pattern.size()) + "x" +
                     std::to_string(repeat) + ")";
            ASSERT_TRUE(FillPattern(program, pattern.data(), static_cast<std::uint32_t>(pattern.size()), at, repeat));
            for (Offset k = 0; k < pattern.size() * repeat; ++k) model[at + k] = pattern[k % pattern.size()];
            changed = repeat > 0;
            break;
          }
          case 7: {
            const ReplaceRun run = RandomRun(random, model);
            trail += " Run(" + std::to_string(run.hits.size()) + (run.backward ? " back" : "") + ")";
            ASSERT_TRUE(ReplaceHits(program, run));
            changed = !run.hits.empty();
            break;
          }
          case 8: {
            std::vector<ByteEdit> edits;
            std::vector<Bytes> kept;
            // The edits hold pointers to the bytes kept here; room for all 20 up front means the
            // elements never move while the list grows.
            kept.reserve(20);
            Offset at = Below(50);
            for (int k = 0; k < 20 && at <= size; ++k) {
              const Offset removed = Below(std::min<Offset>(size - at, 6) + 1);
              kept.push_back(RandomBytes(static_cast<std::size_t>(Below(6))));
              edits.push_back({at, removed, kept.back().data(), kept.back().size()});
              // Moves past the removed bytes at least, so the edits are in rising order and may
              // touch but not overlap. Their offsets all refer to the document before the rebuild.
              at += removed + Below(random() % 2 == 0 ? 10 : 6000);
            }
            trail += " Rebuild(" + std::to_string(edits.size()) + ")";
            ASSERT_TRUE(RebuildBytes(program, edits));
            // Last edit first, so the offsets of those still to come stay true. Going forward, an
            // edit at 10 that removes 2 and inserts 5 would shift one meant for 20 to 23.
            for (std::size_t k = edits.size(); k-- > 0;) {
              const ByteEdit& e = edits[k];
              model.erase(model.begin() + static_cast<std::ptrdiff_t>(e.at),
                          model.begin() + static_cast<std::ptrdiff_t>(e.at + e.removed));
              model.insert(model.begin() + static_cast<std::ptrdiff_t>(e.at), e.bytes, e.bytes + e.inserted);
            }
            changed = false;
            for (const ByteEdit& e : edits) changed = changed || e.removed > 0 || e.inserted > 0;
            break;
          }
          default:
            changed = false;
            break;
        }
      }
      if (choice <= 8) {
        if (changed) {
          // A new edit drops the states that could be redone: with 5 states and position 2, three
          // are kept, the new one makes four, and position becomes 3.
          states.resize(position + 1);
          states.push_back(model);
          ++position;
        }
      } else if (choice == 9 || choice == 10) {
        const bool undo = choice == 9;
        trail += undo ? " Undo" : " Redo";
        const bool can = undo ? position > 0 : position + 1 < states.size();
        // The return value is checked too: travel must report false at either end of the history
        // and leave the bytes alone.
        ASSERT_EQ(TravelBytes(program, undo), can) << trail;
        if (can) position += undo ? -1 : 1;
      } else if (choice == 11) {
        trail += " Save";
        // Neither states nor position changes here, so later undos must still reach the bytes from
        // before the save.
        ASSERT_TRUE(WriteDocument(program, path)) << trail;
        ASSERT_EQ(ReadFileBytes(path), states[position]) << trail;
      } else if (choice == 12) {
        // In place, as the save side does it when only writes in place were made.
        const std::optional<std::vector<ByteRange>> ranges = OverwrittenRanges(program.document);
        trail += ranges ? " SaveInPlace" : " NoSaveInPlace";
        if (ranges) {
          // Must come before the writes below: undo can still ask for the bytes the file holds in
          // these ranges, and pwrite destroys them.
          KeepOldFileBytes(program.document, *ranges);
          const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
          ASSERT_GE(fd, 0);
          for (const ByteRange& r : *ranges) {
            Bytes now(r.count);
            ASSERT_EQ(ReadBytes(program.document, r.at, now), r.count);
            ASSERT_EQ(::pwrite(fd, now.data(), now.size(), static_cast<off_t>(r.at)), static_cast<ssize_t>(r.count));
          }
          ReadFromSavedFile(program.document, fd);
          ::close(fd);
          ASSERT_EQ(ReadFileBytes(path), states[position]) << trail;
        }
      } else {
        trail += " Reload";
        // Saved first, so that the file holds the current state; loading without it would bring
        // back the bytes of an earlier save.
        ASSERT_TRUE(WriteDocument(program, path)) << trail;
        ASSERT_TRUE(LoadDocument(program, path)) << trail;
        ClearHistory(program);
        // The braces copy the current state before the list is replaced. It becomes the only one,
        // in step with the cleared history.
        states = {states[position]};
        position = 0;
      }
      ASSERT_NO_FATAL_FAILURE(Compare(states[position], trail));
    }
    EXPECT_FALSE(DocumentChangedOnDisk(program.document)) << "only the program itself wrote the file";
  }
}

}  // namespace
}  // namespace tabulon::testing
