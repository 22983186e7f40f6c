// SPDX-License-Identifier: GPL-3.0-or-later
// What a save may write in place (the ranges written since the last load or save) and the document's
// bytes and history across a save that writes over its own file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/history.h"
#include "document/spans.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

using SaveSide = LoadedDocument;
using Ranges = std::vector<ByteRange>;

TEST_F(SaveSide, WritesInPlaceAreKeptAsSortedApartRanges) {
  const Bytes x(16, 9);
  struct Write {
    Offset at, count;
  };
  struct Case {
    const char* what;
    std::vector<Write> writes;
    Ranges expected;
  } cases[] = {
      {"nothing written", {}, {}},
      {"one write", {{3, 2}}, {{3, 2}}},
      {"apart, given out of order", {{10, 1}, {2, 2}}, {{2, 2}, {10, 1}}},
      {"touching ones join", {{2, 2}, {4, 1}, {1, 1}}, {{1, 4}}},
      {"one spanning others", {{2, 1}, {6, 1}, {9, 1}, {1, 7}}, {{1, 7}, {9, 1}}},
      {"overlapping", {{5, 4}, {3, 3}}, {{3, 6}}},
  };
  for (const Case& c : cases) {
    Hold(Bytes(16, 1));
    for (const Write& w : c.writes) WriteBytes(program, w.at, {x.data(), w.count});
    const std::optional<Ranges> ranges = OverwrittenRanges(program.document);
    ASSERT_TRUE(ranges) << c.what;
    EXPECT_EQ(*ranges, c.expected) << c.what;
  }
}

TEST_F(SaveSide, EveryWriteInPlaceCountsAndASizeChangeOrNoFileGivesNone) {
  const std::uint8_t pattern[2] = {7, 8};
  Hold(Bytes(16, 1));
  InvertBytes(program, 12, 2);
  FillPattern(program, pattern, 2, 0, 2);
  EXPECT_EQ(OverwrittenRanges(program.document), (Ranges{{0, 4}, {12, 2}}));
  // A same-length replace run counts from its lowest hit to its highest window.
  ReplaceRun run;
  run.hits = {6, 9};
  run.pattern = {1};
  run.replacement = {5};
  ASSERT_TRUE(ReplaceHits(program, run));
  EXPECT_EQ(OverwrittenRanges(program.document), (Ranges{{0, 4}, {6, 4}, {12, 2}}));

  // An insertion taken back by a deletion leaves the size as it was, yet the bytes no longer sit at
  // the file's own offsets in between: nothing can be written in place any more.
  ASSERT_TRUE(InsertBytes(program, 0, 1, pattern));
  DeleteBytes(program, 0, 1);
  EXPECT_EQ(OverwrittenRanges(program.document), std::nullopt);
  Hold(Bytes(16, 1));
  EXPECT_EQ(OverwrittenRanges(program.document), Ranges{});
  ASSERT_TRUE(NewDocument(program));
  EXPECT_EQ(OverwrittenRanges(program.document), std::nullopt);
}

TEST_F(SaveSide, AWriteInPlaceOverTheOwnFileKeepsUndoAndRedoExact) {
  const Bytes original = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  Hold(original);
  const std::uint8_t typed[2] = {0xAA, 0xBB};
  {
    StepScope step(program);
    WriteBytes(program, 2, typed);
  }
  {
    StepScope step(program);
    WriteBytes(program, 7, {typed, 1});
  }
  // A save in place as the save side makes it: the ranges' old bytes kept, then written over.
  const std::optional<Ranges> ranges = OverwrittenRanges(program.document);
  ASSERT_TRUE(ranges);
  KeepOldFileBytes(program.document, *ranges);
  const int fd = ::open(program.document.path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  for (const ByteRange& r : *ranges) {
    Bytes now(r.count);
    ASSERT_EQ(ReadBytes(program.document, r.at, now), r.count);
    ASSERT_EQ(::pwrite(fd, now.data(), now.size(), static_cast<off_t>(r.at)), static_cast<ssize_t>(r.count));
  }
  ReadFromSavedFile(program.document, fd);
  ::close(fd);
  MarkSaved(program);
  program.document.modified = false;
  const Bytes saved = {0, 1, 0xAA, 0xBB, 4, 5, 6, 0xAA, 8, 9};
  EXPECT_EQ(ReadFileBytes(program.document.path), saved);
  EXPECT_EQ(Contents(), saved);
  EXPECT_EQ(OverwrittenRanges(program.document), Ranges{});

  ASSERT_TRUE(TravelBytes(program, true));
  ASSERT_TRUE(TravelBytes(program, true));
  EXPECT_EQ(Contents(), original);
  EXPECT_TRUE(program.document.modified);
  ASSERT_TRUE(TravelBytes(program, false));
  ASSERT_TRUE(TravelBytes(program, false));
  EXPECT_EQ(Contents(), saved);
  EXPECT_FALSE(program.document.modified);
}

}  // namespace
}  // namespace tabulon::testing
