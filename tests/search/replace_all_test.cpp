// SPDX-License-Identifier: GPL-3.0-or-later
// Replace-all without a prompt against a direct model of the per-hit run: one window after another,
// each replacement made before the next window is tested.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/files.h"
#include "document/history.h"
#include "document/pieces.h"
#include "search/engine.h"
#include "support/faults.h"
#include "support/fixture.h"
#include "support/short_spans.h"

namespace tabulon {
namespace {

using testing::kInsertModeOn;
using testing::ProgramFixture;
using testing::SettingsText;

struct ReplaceCase {
  Bytes document, pattern, replacement;
  bool fold = false;
  SearchDirection direction = kForward;
  SearchOrigin origin = kEntireScope;
  SearchScope scope = kScopeGlobal;
  std::uint32_t cursor = 0, selectionStart = 0, selectionEnd = 0;
};

struct Outcome {
  Bytes document;
  std::uint32_t cursor = 0, selectionStart = 0, selectionEnd = 0;
  std::int64_t position = 0;  // where Search Next goes on from
  bool modified = false;
  std::vector<std::string> messages;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::uint8_t Upper(std::uint8_t b) {
  return b >= 'a' && b <= 'z' ? static_cast<std::uint8_t>(b - 32) : b;
}

// The definition, step by step, on a plain vector.
Outcome Model(const ReplaceCase& r) {
  Outcome o;
  Bytes& d = o.document;
  d = r.document;
  o.cursor = r.cursor;
  o.selectionStart = r.selectionStart;
  o.selectionEnd = r.selectionEnd;
  const std::int64_t n = static_cast<std::int64_t>(r.pattern.size());
  const std::int64_t m = static_cast<std::int64_t>(r.replacement.size());
  const std::int64_t size = static_cast<std::int64_t>(d.size());
  const bool selected = r.scope == kScopeSelected;
  const bool fromCursor = r.origin == kFromCursor;
  const std::int64_t cursor = r.cursor, start = r.selectionStart, end = r.selectionEnd;
  std::int64_t step = 0, bound = 0, s = 0, position = 0;
  if (r.direction == kBackward) {
    step = -1;
    bound = selected ? start : 0;
    s = fromCursor ? (selected ? std::min(cursor, end) : cursor) : (selected ? end : size - 1);
    position = s - n + 2;
  } else {
    step = 1;
    bound = selected ? end : size - 1;
    s = fromCursor ? (selected ? std::max(cursor, start) : cursor) : (selected ? start : 0);
    position = s - 1;
  }
  int hits = 0;
  for (;;) {
    std::int64_t hit = -1;
    for (;;) {
      const std::int64_t c = position + step;
      if (step > 0 ? c + n - 1 > bound : c < bound) break;
      position = c;
      if (c < 0 || c + n > static_cast<std::int64_t>(d.size())) continue;
      bool equal = true;
      for (std::int64_t k = 0; k < n && equal; ++k) {
        std::uint8_t a = d[c + k], b = r.pattern[k];
        if (r.fold) a = Upper(a), b = Upper(b);
        equal = a == b;
      }
      if (equal) {
        hit = c;
        break;
      }
    }
    if (hit < 0) {
      if (hits == 0) o.messages.push_back("Not Found!");
      break;
    }
    ++hits;
    o.cursor = static_cast<std::uint32_t>(hit);
    std::copy_n(r.replacement.begin(), std::min(n, m), d.begin() + hit);
    if (m > n) d.insert(d.begin() + hit + n, r.replacement.begin() + n, r.replacement.end());
    if (m < n) d.erase(d.begin() + hit + m, d.begin() + hit + n);
    o.modified = true;
    if (m < n) {
      const auto lastByte = static_cast<std::uint32_t>(d.empty() ? 0 : d.size() - 1);
      o.cursor = std::min(o.cursor, lastByte);
      o.selectionStart = std::min(o.selectionStart, lastByte);
      o.selectionEnd = std::min(o.selectionEnd, lastByte);
    }
  }
  o.position = position;
  return o;
}

// Each case puts its document into the one program through the primitives (many small files would
// spend the time on the disk).
Outcome Engine(ProgramFixture& f, const ReplaceCase& r) {
  Program& program = f.program;
  DeleteBytes(program, 0, program.document.size);
  EXPECT_TRUE(InsertBytes(program, 0, static_cast<std::uint32_t>(r.document.size()), r.document.data()));
  program.document.modified = false;
  f.host.messages.clear();
  program.view.cursorOffset = r.cursor;
  program.selection = {r.selectionStart, r.selectionEnd};
  SearchOptions& o = program.search;
  o.format = kFormatText;
  o.caseSensitive = !r.fold;
  o.promptToReplace = false;
  o.direction = r.direction;
  o.origin = r.origin;
  o.scope = r.scope;
  BeginSearch(program, SearchMode::Replace, r.pattern, r.replacement);
  Outcome out;
  out.document = f.Contents();
  out.cursor = program.view.cursorOffset;
  out.selectionStart = program.selection.start;
  out.selectionEnd = program.selection.end;
  out.position = program.pattern.position;
  out.modified = program.document.modified;
  for (const auto& m : f.host.messages) out.messages.push_back(m.text);
  return out;
}

std::string Show(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Few letters, so that hits overlap, replacements make new hits across their joins and contain the
// pattern themselves; lengths from deleting to growing.
TEST(ReplaceAll, EveryRunEqualsThePerHitDefinition) {
  std::mt19937 random(20261221);
  auto below = [&](int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); };
  const char letters[] = {'a', 'b', 'A', 'B', 'a'};
  auto text = [&](int length) {
    Bytes bytes(static_cast<std::size_t>(length));
    for (auto& b : bytes) b = static_cast<std::uint8_t>(letters[below(5)]);
    return bytes;
  };
  ProgramFixture f;
  f.Start({}, kInsertModeOn);
  for (int i = 0; i < 20000; ++i) {
    ReplaceCase r;
    r.document = text(i % 10 == 0 ? below(300) : below(24));  // some long enough for the 32-window scan
    r.pattern = text(1 + below(3));
    r.replacement = text(below(5));
    r.fold = below(2) == 0;
    r.direction = below(2) ? kForward : kBackward;
    r.origin = below(2) ? kEntireScope : kFromCursor;
    r.scope = below(3) ? kScopeGlobal : kScopeSelected;
    const int size = static_cast<int>(r.document.size());
    r.cursor = static_cast<std::uint32_t>(size > 0 ? below(size) : 0);
    r.selectionStart = static_cast<std::uint32_t>(below(size + 2));
    r.selectionEnd = static_cast<std::uint32_t>(below(size + 2));
    const Outcome expected = Model(r);
    const Outcome got = Engine(f, r);
    ASSERT_EQ(Show(got.document), Show(expected.document))
        << "case " << i << ": " << Show(r.document) << " / " << Show(r.pattern) << " -> " << Show(r.replacement)
        << (r.fold ? " case off" : "") << (r.direction == kBackward ? " backward" : "")
        << (r.scope == kScopeSelected ? " selected" : "") << (r.origin == kFromCursor ? " from cursor" : "");
    ASSERT_EQ(got, expected) << "case " << i << ": " << Show(r.document) << " / " << Show(r.pattern) << " -> "
                             << Show(r.replacement) << " cursor " << got.cursor << " vs " << expected.cursor
                             << ", position " << got.position << " vs " << expected.position;
  }
}

// The same over a document seen in short spans (down to one byte each), so that hits, the windows
// that begin inside a replacement and those that end inside what a backward run has built all meet
// span boundaries.
TEST(ReplaceAll, EveryRunOverShortSpansEqualsThePerHitDefinition) {
  std::mt19937 random(18021);
  auto below = [&](int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); };
  const char letters[] = {'a', 'b', 'A', 'B', 'a'};
  auto text = [&](int length) {
    Bytes bytes(static_cast<std::size_t>(length));
    for (auto& b : bytes) b = static_cast<std::uint8_t>(letters[below(5)]);
    return bytes;
  };
  ProgramFixture f;
  f.Start({}, kInsertModeOn);
  for (int i = 0; i < 6000; ++i) {
    ReplaceCase r;
    r.document = text(i % 10 == 0 ? below(300) : below(40));
    r.pattern = text(1 + below(i % 4 == 0 ? 9 : 3));
    r.replacement = text(below(5));
    r.fold = below(2) == 0;
    r.direction = below(2) ? kForward : kBackward;
    r.origin = below(2) ? kEntireScope : kFromCursor;
    r.scope = below(3) ? kScopeGlobal : kScopeSelected;
    const int size = static_cast<int>(r.document.size());
    r.cursor = static_cast<std::uint32_t>(size > 0 ? below(size) : 0);
    r.selectionStart = static_cast<std::uint32_t>(below(size + 2));
    r.selectionEnd = static_cast<std::uint32_t>(below(size + 2));
    testing::ShortSpans spans(static_cast<std::uint32_t>(1 + below(6)), static_cast<std::uint32_t>(random()));
    const Outcome expected = Model(r);
    const Outcome got = Engine(f, r);
    ASSERT_EQ(got, expected) << "case " << i << ": " << Show(r.document) << " / " << Show(r.pattern) << " -> "
                             << Show(r.replacement) << (r.fold ? " case off" : "")
                             << (r.direction == kBackward ? " backward" : "") << " cursor " << got.cursor << " vs "
                             << expected.cursor << ", position " << got.position << " vs " << expected.position;
  }
}

// Rows of hits end to end, long and short, between gaps short and long: each run as the per-hit one
// makes it, and a long row costs a piece over the replacement repeated, not a copy of its bytes.
TEST(ReplaceAll, LongRowsOfHitsEqualThePerHitDefinitionAndCostLittle) {
  auto row = [](const std::string& unit, std::size_t count) {
    std::string text;
    for (std::size_t k = 0; k < count; ++k) text += unit;
    return text;
  };
  const std::string rows = "x" + row("ab", 6000) + "Ab" + row("ab", 3000) + "yy" + row("aB", 2500) + row("q", 5000) +
                           row("ab", 2100) + "z" + row("ab", 40) + "a" + row("ab", 9000) + "b";
  const Bytes document = testing::BytesOf(rows);
  struct Case {
    const char* replacement;
    bool fold;
    SearchDirection direction;
  };
  const Case cases[] = {
      {"cd", false, kForward}, {"cd", true, kForward},  {"cd", true, kBackward},   {"c", false, kForward},
      {"c", true, kBackward},  {"cde", true, kForward}, {"cde", false, kBackward}, {"", true, kForward},
  };
  ProgramFixture f;
  f.Start({}, kInsertModeOn);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.replacement) + (c.fold ? " case off" : "") +
                 (c.direction == kBackward ? " backward" : ""));
    ReplaceCase r;
    r.document = document;
    r.pattern = testing::BytesOf("ab");
    r.replacement = testing::BytesOf(c.replacement);
    r.fold = c.fold;
    r.direction = c.direction;
    r.cursor = static_cast<std::uint32_t>(document.size() - 1);
    const Outcome expected = Model(r);
    const Outcome got = Engine(f, r);
    ASSERT_EQ(Show(got.document), Show(expected.document));
    ASSERT_EQ(got, expected);
    // The two longest rows at least are read from the replacement repeated.
    Offset repeated = 0;
    const Document& d = f.program.document;
    VisitPieces(d.pieces.get(), 0, d.size, [&](const Piece& piece, Offset, Offset length) {
      if (dynamic_cast<const PatternSource*>(piece.source.get())) repeated += length;
    });
    EXPECT_GE(repeated, r.replacement.size() * (6000 + 9000));
  }
}

// Sets up a replace run over the program's document as the Replace dialog would, and starts it from
// the end the run goes from.
void Begin(Program& program, const std::string& pattern, const std::string& replacement, bool prompt, bool fold = false,
           SearchDirection direction = kForward) {
  SearchOptions& o = program.search;
  o.format = kFormatText;
  o.caseSensitive = !fold;
  o.promptToReplace = prompt;
  o.direction = direction;
  o.origin = kEntireScope;
  o.scope = kScopeGlobal;
  BeginSearch(program, SearchMode::Replace, testing::BytesOf(pattern), testing::BytesOf(replacement));
}

// Runs over a document of some MiB: close hits, a gap of more than a MiB without one, hits a few bytes
// apart in both cases, a row end to end, sparse hits to the end. Each run's bytes against a plain
// replace (the replacements hold no letter of the pattern, so no hit is made across a join), then a
// second run over the first, Not over both, every state again through undo and redo, and the save.
TEST(ReplaceAll, RunsOverALargeDocumentReadThroughTheirHitsKeepEveryByte) {
  std::mt19937 random(5);
  Bytes document(4 << 20);
  for (auto& b : document) b = static_cast<std::uint8_t>('c' + random() % 21);  // c..w
  const auto put = [&](std::size_t at, const char* hit) { std::copy_n(hit, 2, document.begin() + at); };
  constexpr std::size_t kMiB = 1 << 20;
  for (std::size_t at = 0; at < kMiB; at += 25) put(at, "ab");
  // So many hits so close that the stretch is copied out as it goes.
  for (std::size_t at = 5 * kMiB / 2 + 3; at < 5 * kMiB / 2 + 600000; at += 7) put(at, random() % 2 ? "AB" : "aB");
  for (std::size_t at = 13 * kMiB / 4, k = 0; k < 3000; at += 2, ++k) put(at, "ab");
  for (std::size_t at = 13 * kMiB / 4 + 9000; at + 2 < document.size(); at += 5000) put(at, "ab");
  // The per-hit run where no window that takes in a replacement can match: a forward run tests no
  // window past the old document's end, counted in the document as it grows, and after a hit replaced
  // by nothing it goes on one byte past it.
  const auto replaced = [](const Bytes& bytes, const Bytes& pattern, const Bytes& by, bool fold, bool forward) {
    const std::size_t n = pattern.size();
    Bytes out;
    out.reserve(bytes.size() * 2);
    for (std::size_t k = 0; k < bytes.size();) {
      bool hit = k + n <= bytes.size() && (!forward || out.size() + n <= bytes.size());
      for (std::size_t j = 0; hit && j < n; ++j)
        hit = fold ? Upper(bytes[k + j]) == Upper(pattern[j]) : bytes[k + j] == pattern[j];
      if (!hit) {
        out.push_back(bytes[k++]);
        continue;
      }
      out.insert(out.end(), by.begin(), by.end());
      k += n;
      if (by.empty() && forward && k < bytes.size()) out.push_back(bytes[k++]);
    }
    return out;
  };
  struct Case {
    const char* replacement;
    bool fold;
    SearchDirection direction;
  };
  const Case cases[] = {
      {"xy", false, kForward}, {"xy", true, kBackward},   {"x", true, kForward},
      {"xyz", true, kForward}, {"xyz", false, kBackward}, {"", true, kForward},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.replacement) + (c.fold ? " case off" : "") +
                 (c.direction == kBackward ? " backward" : ""));
    ProgramFixture f;
    f.Start(document, kInsertModeOn);
    Program& program = f.program;
    std::vector<Bytes> states{document};
    const Bytes replacement = testing::BytesOf(c.replacement);
    program.view.cursorOffset = c.direction == kBackward ? program.document.size - 1 : 0;
    Begin(program, "ab", c.replacement, false, c.fold, c.direction);
    states.push_back(replaced(document, testing::BytesOf("ab"), replacement, c.fold, c.direction == kForward));
    ASSERT_TRUE(f.Contents() == states.back());
    Offset throughHits = 0;
    const Document& d = program.document;
    VisitPieces(d.pieces.get(), 0, d.size, [&](const Piece& piece, Offset, Offset length) {
      if (piece.source->Depth() > 0) throughHits += length;
    });
    EXPECT_GE(throughHits, Offset{1} << 20) << "the close hits are read through, not copied";
    if (replacement.size() == 2) {
      // Written in place: the bytes the hits stood between are read from the file being written.
      const SaveResult saved = WriteDocument(program, f.filePath);
      ASSERT_TRUE(saved && saved.inPlace);
      ASSERT_TRUE(testing::ReadFileBytes(f.filePath) == states.back());
      ASSERT_TRUE(f.Contents() == states.back());
    }
    // A second run over the first one's replacements and the bytes between them.
    program.view.cursorOffset = 0;
    Begin(program, "e", "vv", false);
    states.push_back(replaced(states.back(), testing::BytesOf("e"), testing::BytesOf("vv"), false, true));
    ASSERT_TRUE(f.Contents() == states.back());
    const Offset from = 500000, count = std::min<Offset>(3000000, program.document.size - from);
    InvertBytes(program, from, count);
    Bytes inverted = states.back();
    for (Offset k = from; k < from + count; ++k) inverted[k] = static_cast<std::uint8_t>(~inverted[k]);
    states.push_back(inverted);
    ASSERT_TRUE(f.Contents() == states.back());
    for (std::size_t k = states.size() - 1; k-- > 0;) {
      ASSERT_TRUE(TravelBytes(program, true));
      ASSERT_TRUE(f.Contents() == states[k]) << "undo to state " << k;
    }
    for (std::size_t k = 1; k < states.size(); ++k) {
      ASSERT_TRUE(TravelBytes(program, false));
      ASSERT_TRUE(f.Contents() == states[k]) << "redo to state " << k;
    }
    ASSERT_TRUE(WriteDocument(program, f.filePath));
    ASSERT_TRUE(testing::ReadFileBytes(f.filePath) == states.back());
  }
}

// A run that cannot get the memory it needs ends with the message and leaves the document as it was
// (also after replacements already made, which are taken back); Search Next then makes the whole run.
TEST(ReplaceAll, ARunThatCannotGrowTheBlockChangesNothing) {
  struct Case {
    const char* name;
    std::uint32_t size;
    std::vector<std::uint32_t> at;  // where an 'A' stands among 'x'
    const char* replacement;
    bool prompt;
  };
  const Case cases[] = {
      {"in one pass", 1023, {5, 500, 990}, "QQ", false},
      // Each new "A" is a hit again: the per-hit run, whose fifth growth needs a larger block.
      {"a replacement holding the pattern", 1020, {1010}, "AA", false},
      {"asked at every hit", 1020, {5, 10, 15}, "QQQ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramFixture f;
    Bytes bytes(c.size, 'x');
    for (std::uint32_t at : c.at) bytes[at] = 'A';
    f.Start(bytes, kInsertModeOn);
    // The failed run (its first hit needs memory for the replacement already), its message and the next run.
    if (c.prompt) f.host.answers.assign(c.at.size() + 2, kAnswerYes);
    {
      testing::FailingGrowth failing;
      Begin(f.program, "A", c.replacement, c.prompt);
    }
    ASSERT_FALSE(f.host.messages.empty());
    EXPECT_EQ(f.host.messages.back().text, "Not enough memory available!");
    EXPECT_EQ(f.host.messages.back().caption, "Search & Replace");
    EXPECT_EQ(f.host.beeps, (std::vector<BeepKind>{BeepKind::Warning}));
    EXPECT_EQ(f.Contents(), bytes);
    EXPECT_FALSE(f.program.document.modified);
    EXPECT_EQ(f.program.view.cursorOffset, c.at.front());

    f.host.messages.clear();
    SearchNext(f.program);
    ReplaceCase r;
    r.document = bytes;
    r.pattern = {'A'};
    r.replacement = testing::BytesOf(c.replacement);
    EXPECT_EQ(Show(f.Contents()), Show(Model(r).document));
    EXPECT_TRUE(f.program.document.modified);
  }
}

// The run reaches the document's hook once, as its hits; the new block keeps the capacity rule.
TEST(ReplaceAll, ARunIsOneChangeNamingItsHits) {
  struct Case {
    const char* document;
    const char* pattern;
    const char* replacement;
    bool fold;
    std::vector<std::uint32_t> hits;
    ByteChange span;  // without its run
  };
  const Case cases[] = {
      {"xABxABxx", "AB", "XYZ", false, {1, 5}, {1, 7, 9}},
      {"xABxAB", "AB", "XYZ", false, {1}, {1, 5, 6}},  // the second hit moved past the old bound
      {"xabxAB", "Ab", "-", true, {1, 3}, {1, 5, 3}},
      {"ABAB", "AB", "ba", false, {0, 2}, {0, 4, 4}},
      {"AAAA", "AA", "BA", false, {0, 1, 2}, {0, 4, 4}},  // each hit made by the one before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    ProgramFixture f;
    f.Start(testing::BytesOf(c.document), kInsertModeOn);
    std::vector<ByteChange> changes;
    std::vector<ReplaceRun> runs;
    f.program.document.onChange = [&](const ByteChange& change) {
      changes.push_back(change);
      if (change.run) runs.push_back(*change.run);
    };
    Begin(f.program, c.pattern, c.replacement, false, c.fold);
    ASSERT_EQ(changes.size(), 1u);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].hits.ToVector(), std::vector<Offset>(c.hits.begin(), c.hits.end()));
    EXPECT_EQ(runs[0].pattern, testing::BytesOf(c.pattern));
    EXPECT_EQ(runs[0].replacement, testing::BytesOf(c.replacement));
    changes[0].run = nullptr;
    EXPECT_EQ(changes[0], c.span);
  }
}

}  // namespace
}  // namespace tabulon
