// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "document/document.h"
#include "resources/dialog_ids.h"
#include "search/search.h"
#include "support/fixture.h"
#include "support/short_spans.h"

namespace tabulon {
namespace {

using testing::ProgramFixture;
using testing::ScriptedDialog;
using testing::ShortSpans;

std::uint8_t Upper(std::uint8_t b) {
  return b >= 'a' && b <= 'z' ? static_cast<std::uint8_t>(b - 32) : b;
}

bool Equal(const Bytes& bytes, Offset at, const Bytes& pattern, bool fold) {
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    const std::uint8_t a = bytes[at + k], b = pattern[k];
    if (fold ? Upper(a) != Upper(b) : a != b) return false;
  }
  return true;
}

void Hold(ProgramFixture& f, const Bytes& bytes) {
  Program& program = f.program;
  DeleteBytes(program, 0, program.document.size);
  ASSERT_TRUE(InsertBytes(program, 0, static_cast<std::uint32_t>(bytes.size()), bytes.data()));
}

// Every hit of a range, one scan after another from one past the last hit, as a replace run asks for
// them: spans from one byte up, patterns longer than several spans, dense hits, and ranges that begin
// and end anywhere.
TEST(SpanScanner, FindsEveryHitOfAWindowByWindowScanOverShortSpans) {
  std::mt19937 random(5150);
  auto below = [&](std::size_t limit) { return static_cast<std::size_t>(random() % limit); };
  const std::uint8_t letters[] = {'a', 'A', 'b', 'B', '@', '[', 0, 0xE1};
  auto pick = [&](std::size_t count, std::size_t kinds) {
    Bytes bytes(count);
    for (auto& b : bytes) b = letters[below(kinds)];
    return bytes;
  };
  ProgramFixture f;
  f.Start({}, testing::kInsertModeOn);
  for (int i = 0; i < 3000; ++i) {
    const std::size_t kinds = 2 + below(7);
    const Bytes bytes = pick(below(i % 5 == 0 ? 400 : 80), kinds);
    const Bytes pattern = pick(1 + below(i % 6 == 0 ? 40 : 5), kinds);
    const bool fold = below(2) == 0;
    if (bytes.size() < pattern.size()) continue;
    const Offset lastWindow = bytes.size() - pattern.size();
    const Offset low = below(lastWindow + 1);
    const Offset high = low + below(lastWindow - low + 1);
    Hold(f, bytes);
    ShortSpans spans(static_cast<std::uint32_t>(1 + below(9)), static_cast<std::uint32_t>(random()));

    std::vector<Offset> expected;
    for (Offset c = low; c <= high; ++c)
      if (Equal(bytes, c, pattern, fold)) expected.push_back(c);
    const Finder finder(pattern.data(), static_cast<std::uint32_t>(pattern.size()), fold);
    std::vector<Offset> forward, backward;
    SpanScanner up(f.program.document, finder);
    for (Offset c = low; c <= high;) {
      const std::optional<Offset> hit = up.Forward(c, high);
      if (!hit) break;
      forward.push_back(*hit);
      c = *hit + 1;
    }
    SpanScanner down(f.program.document, finder);
    for (Offset c = high + 1; c > low;) {
      const std::optional<Offset> hit = down.Backward(c - 1, low);
      if (!hit) break;
      backward.insert(backward.begin(), *hit);
      c = *hit;
    }
    ASSERT_EQ(forward, expected) << "case " << i;
    ASSERT_EQ(backward, expected) << "case " << i;
  }
}

// A scan whose progress says stop finds nothing from then on, also the hits it would find.
TEST(SpanScanner, ACancelledScanFindsNothingMore) {
  ProgramFixture f;
  Bytes bytes(3 * SpanScanner::kSlice, 'x');
  bytes[bytes.size() - 10] = 'Q';
  f.Start(bytes);
  const Bytes pattern = {'Q'};
  const Finder finder(pattern.data(), 1, false);
  std::vector<std::uint64_t> told;
  SpanScanner scanner(f.program.document, finder, [&](std::uint64_t tested) {
    told.push_back(tested);
    return told.size() < 2;
  });
  EXPECT_FALSE(scanner.Forward(0, bytes.size() - 1));
  EXPECT_TRUE(scanner.cancelled());
  EXPECT_EQ(told.size(), 2u);
  EXPECT_GE(told[0], SpanScanner::kSlice);
  EXPECT_GT(told[1], told[0]);
  EXPECT_FALSE(scanner.Backward(bytes.size() - 1, 0));
}

// Hits that straddle span boundaries, found by Search and Search Next in both directions: one
// boundary inside the pattern, a span shorter than the pattern (three spans under one window), every
// byte a span, and boundaries just before and after a hit.
TEST(SpanScanner, SearchFindsHitsAcrossSpanBoundariesBothWays) {
  struct Case {
    const char* name;
    std::vector<Offset> boundaries;
    std::vector<std::uint32_t> placed;  // where "WXYZ" stands in 100 zero bytes
  };
  std::vector<Offset> everyByte;
  for (Offset b = 1; b < 100; ++b) everyByte.push_back(b);
  const Case cases[] = {
      {"one boundary inside", {42}, {0, 40, 96}},
      {"a span shorter than the pattern", {41, 42}, {3, 40}},
      {"every byte a span", everyByte, {0, 1 + 40, 96}},
      {"boundaries at both ends of a hit", {40, 44, 96}, {40, 44, 96}},
      {"overlapping the last span", {97, 98, 99}, {10, 96}},
  };
  for (const Case& c : cases) {
    for (int direction : {ids::search::kForward, ids::search::kBackward}) {
      SCOPED_TRACE(std::string(c.name) + (direction == ids::search::kBackward ? ", backward" : ""));
      ProgramFixture f;
      Bytes bytes(100, 0);
      for (std::uint32_t at : c.placed)
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>('W' + i);
      f.Start(bytes);
      ShortSpans spans(c.boundaries);
      f.host.ExpectDialog("Find", [&](ScriptedDialog& d) {
        d.Type(ids::search::kFind, "WXYZ");
        d.Click(direction);
        d.Ok();
      });
      SearchCommand(f.program);
      std::vector<std::uint32_t> hits;
      for (int i = 0; i < 10 && f.host.messages.empty(); ++i) {
        hits.push_back(f.program.view.cursorOffset);
        SearchNext(f.program);
      }
      std::vector<std::uint32_t> expected = c.placed;
      if (direction == ids::search::kBackward) std::reverse(expected.begin(), expected.end());
      EXPECT_EQ(hits, expected);
      ASSERT_EQ(f.host.messages.size(), 1u);
      EXPECT_EQ(f.host.messages[0].text, "Not Found!");
    }
  }
}

// The document's own spans after edits: the pattern split between the file's bytes and typed ones, and
// between two insertions made in the other order, found both ways and replaced.
TEST(SpanScanner, FindsAndReplacesHitsAcrossTheDocumentsOwnSpansAfterEdits) {
  ProgramFixture f;
  Bytes file(64, 'x');
  file[30] = 'W';
  file[31] = 'X';
  f.Start(file, testing::kInsertModeOn);
  const Bytes yz = {'Y', 'Z'}, wx = {'W', 'X'};
  ASSERT_TRUE(InsertBytes(f.program, 32, 2, yz.data()));  // the file's "WX", then "YZ" typed
  ASSERT_TRUE(InsertBytes(f.program, 10, 2, yz.data()));
  ASSERT_TRUE(InsertBytes(f.program, 10, 2, wx.data()));  // typed before what was typed first
  for (int direction : {ids::search::kForward, ids::search::kBackward}) {
    f.host.ExpectDialog("Find", [&](ScriptedDialog& d) {
      d.Type(ids::search::kFind, "WXYZ");
      d.Click(direction);
      d.Ok();
    });
    SearchCommand(f.program);
    std::vector<std::uint32_t> hits;
    for (int i = 0; i < 4 && f.host.messages.empty(); ++i) {
      hits.push_back(f.program.view.cursorOffset);
      SearchNext(f.program);
    }
    const std::vector<std::uint32_t> expected =
        direction == ids::search::kForward ? std::vector<std::uint32_t>{10, 34} : std::vector<std::uint32_t>{34, 10};
    EXPECT_EQ(hits, expected);
    f.host.messages.clear();
  }
  f.host.ExpectDialog("Replace", [](ScriptedDialog& d) {
    d.Type(ids::search::kFind, "WXYZ");
    d.Type(ids::search::kNewText, "-");
    d.Click(ids::search::kPrompt);  // no prompt
    d.Ok();
  });
  ReplaceCommand(f.program);
  Bytes expected(64, 'x');
  expected[10] = '-';
  expected[31] = '-';
  EXPECT_EQ(f.Contents(), expected);
}

}  // namespace
}  // namespace tabulon
