// SPDX-License-Identifier: GPL-3.0-or-later
// The document buffer: growth, insertion, deletion, replacement, filling, the line count kept in step
// and the change each primitive reports.
#include "document/document.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/files.h"
#include "document/spans.h"
#include "support/faults.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

using DocumentBuffer = LoadedDocument;

// Drives the byte primitives of a document through one shared program. The tests put known bytes
// in place with Hold, call a primitive, then compare the contents, the size or the line count, and
// some also record what the onChange hook is told. Tests built as tables call Hold again for each
// case, so no case builds on the bytes of the one before. Expected bytes are literals or a plain
// vector edited the same way. The last test exists only where TABULON_CHECKS is defined.
TEST_F(DocumentBuffer, NewDocumentHoldsKilobyteOfZeros) {
  Hold({1, 2, 3});
  ASSERT_TRUE(NewDocument(program));
  const Document& d = program.document;
  EXPECT_EQ(d.size, 1024u);
  EXPECT_EQ(Contents(), Bytes(1024, 0));
  // At 16 bytes to a line, 1024 bytes fill exactly 64 lines.
  EXPECT_EQ(program.view.lineCount, 64);
}

TEST_F(DocumentBuffer, InsertOpensAGapAndCopiesTheSource) {
  const Bytes abc = {0x41, 0x42, 0x43};
  // The offsets cover the front, the middle and the end. Offset 2 equals the size, which an
  // insertion accepts as appending.
  struct Case {
    std::uint32_t at;
    Bytes expected;
  } cases[] = {
      {0, {0x41, 0x42, 0x43, 0x01, 0x02}},
      {1, {0x01, 0x41, 0x42, 0x43, 0x02}},
      {2, {0x01, 0x02, 0x41, 0x42, 0x43}},
  };
  for (const Case& c : cases) {
    Hold({0x01, 0x02});
    ASSERT_TRUE(InsertBytes(program, c.at, 3, abc.data()));
    EXPECT_EQ(Contents(), c.expected) << "at " << c.at;
  }
}

TEST_F(DocumentBuffer, DeleteClosesTheGap) {
  Hold({0x01, 0x02, 0x03, 0x04});
  // The last argument is a length, not an end offset: two bytes from offset 1 take out 02 and 03.
  DeleteBytes(program, 1, 2);
  EXPECT_EQ(Contents(), (Bytes{0x01, 0x04}));
  // This deletion runs exactly to the end, so no tail is left to move down.
  DeleteBytes(program, 1, 1);
  EXPECT_EQ(Contents(), (Bytes{0x01}));

  // An emptied document must have no lines at all, rather than one empty line.
  Hold(Bytes(3000, 1));
  DeleteBytes(program, 0, 3000);
  EXPECT_EQ(program.document.size, 0u);
  EXPECT_EQ(program.view.lineCount, 0);
}

TEST_F(DocumentBuffer, InsertAndDeleteMatchTheByteByByteResultOnALongTail) {
  Bytes reference(5000);
  // Adding i / 256 keeps the pattern from repeating every 256 bytes: offset 0 holds 0, but offset
  // 256 holds 1793 cut to a byte, which is 1. A tail moved by 256 bytes too many or too few would
  // therefore show.
  for (std::size_t i = 0; i < reference.size(); ++i) reference[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  Hold(reference);
  const Bytes gap = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
  ASSERT_TRUE(InsertBytes(program, 17, 5, gap.data()));
  reference.insert(reference.begin() + 17, gap.begin(), gap.end());
  // The offsets count the five bytes just inserted. The 999 bytes from 1000 end before 1999, the
  // exclusive end given to erase, and 5005 - 999 leaves 4006.
  DeleteBytes(program, 1000, 999);
  reference.erase(reference.begin() + 1000, reference.begin() + 1999);
  EXPECT_EQ(Contents(), reference);
}

TEST_F(DocumentBuffer, LineCountFollowsTheSizeInTheCurrentBase) {
  // A partly filled last line counts as a whole one: in hex 16 bytes make one line and 17 make
  // two, and in decimal 1024 bytes at ten to a line make 103.
  struct Case {
    int base;
    std::uint32_t size;
    int lines;
  } cases[] = {{kHex, 0, 0}, {kHex, 1, 1}, {kHex, 16, 1}, {kHex, 17, 2}, {kDecimal, 1024, 103}, {kBinary, 9, 3}};
  for (const Case& c : cases) {
    // The base is set before Hold so that the count made for the new bytes already uses it.
    program.settings.currentBase = c.base;
    Hold(Bytes(c.size, 0));
    EXPECT_EQ(program.view.lineCount, c.lines) << "base " << c.base << " size " << c.size;
  }
  // A new document must follow the current base too: its 1024 bytes are 103 lines here, against 64
  // in hex.
  program.settings.currentBase = kDecimal;
  ASSERT_TRUE(NewDocument(program));
  EXPECT_EQ(program.view.lineCount, 103);
}

TEST_F(DocumentBuffer, FillRepeatsThePattern) {
  Hold(Bytes(12, 0));
  const Bytes pattern = {0x12, 0x34};
  // The arguments after the pattern are its length, the offset and the number of repeats, not of
  // bytes: 2 * 3 = 6 bytes change, offsets 4 to 9, and the last two zeros stay.
  FillPattern(program, pattern.data(), 2, 4, 3);
  EXPECT_EQ(Contents(), (Bytes{0, 0, 0, 0, 0x12, 0x34, 0x12, 0x34, 0x12, 0x34, 0, 0}));
}

// The change point also marks the document changed: exactly when it tells of a change.
TEST_F(DocumentBuffer, EachPrimitiveReportsTheOneChangeItMadeAndMarksTheDocumentChanged) {
  const Bytes xyz = BytesOf("xyz");
  const Bytes ab = BytesOf("ab");
  struct Case {
    const char* name;
    std::function<void(Program&)> change;
    Bytes after;  // of "0123456789"
    // The change as offset, bytes taken out and bytes put in, so replacing eight bytes at 1 by two
    // is {1, 8, 2}. It is empty where nothing may be told.
    std::optional<ByteChange> told;
  } cases[] = {
      {"Write", [&](Program& p) { WriteBytes(p, 2, xyz); }, BytesOf("01xyz56789"), ByteChange{2, 3, 3}},
      {"Insert", [&](Program& p) { InsertBytes(p, 10, 3, xyz.data()); }, BytesOf("0123456789xyz"),
       ByteChange{10, 0, 3}},
      {"Delete", [](Program& p) { DeleteBytes(p, 0, 4); }, BytesOf("456789"), ByteChange{0, 4, 0}},
      {"ReplaceByMore", [&](Program& p) { ReplaceBytes(p, 1, 1, xyz); }, BytesOf("0xyz23456789"), ByteChange{1, 1, 3}},
      {"ReplaceByFewer", [&](Program& p) { ReplaceBytes(p, 1, 8, ab); }, BytesOf("0ab9"), ByteChange{1, 8, 2}},
      {"ReplaceByNothing", [](Program& p) { ReplaceBytes(p, 8, 2, {}); }, BytesOf("01234567"), ByteChange{8, 2, 0}},
      {"Invert", [](Program& p) { InvertBytes(p, 9, 1); }, BytesOf("012345678\xc6"), ByteChange{9, 1, 1}},
      {"Fill", [&](Program& p) { FillPattern(p, ab.data(), 2, 3, 2); }, BytesOf("012abab789"), ByteChange{3, 4, 4}},
      // Changes of nothing are not told.
      {"EmptyWrite", [](Program& p) { WriteBytes(p, 4, {}); }, BytesOf("0123456789"), std::nullopt},
      {"EmptyFill", [&](Program& p) { FillPattern(p, ab.data(), 2, 3, 0); }, BytesOf("0123456789"), std::nullopt},
      {"EmptyInsertAtTheEnd", [](Program& p) { InsertBytes(p, 10, 0, nullptr); }, BytesOf("0123456789"), std::nullopt},
  };
  for (const Case& c : cases) {
    Hold(BytesOf("0123456789"));
    std::vector<ByteChange> told;
    // The hook is set after Hold, so the list holds only what this case's own change reports.
    program.document.onChange = [&](const ByteChange& change) { told.push_back(change); };
    c.change(program);
    EXPECT_EQ(Contents(), c.after) << c.name;
    // The whole list is compared, so a primitive that told its work in two pieces would fail just
    // as a silent one would.
    EXPECT_EQ(told, c.told ? std::vector<ByteChange>{*c.told} : std::vector<ByteChange>{}) << c.name;
    EXPECT_EQ(program.document.modified, c.told.has_value()) << c.name;
    // Adding 15 before the division rounds up: the 13 bytes left by the insertion give 28 / 16 = 1
    // line.
    EXPECT_EQ(program.view.lineCount, static_cast<std::int32_t>((c.after.size() + 15) / 16)) << c.name;
  }
}

// Every primitive that adds bytes needs memory for them: without it, it changes and tells nothing.
TEST_F(DocumentBuffer, APrimitiveWhoseMemoryCannotBeHadChangesNothing) {
  const Bytes xyz = BytesOf("xyz");
  const std::uint8_t pattern[2] = {7, 8};
  // The replacement is two bytes longer than the pattern, so the run has to add bytes to the
  // document.
  ReplaceRun run;
  run.hits = {1, 5};
  run.pattern = BytesOf("1");
  run.replacement = xyz;
  const ByteEdit edits[] = {{2, 1, xyz.data(), 3}};
  struct Case {
    const char* name;
    // Hands back the primitive's own answer, which must be false without memory and true with it.
    std::function<bool(Program&)> change;
  } cases[] = {
      {"Write", [&](Program& p) { return WriteBytes(p, 2, xyz); }},
      {"Insert", [&](Program& p) { return InsertBytes(p, 10, 3, xyz.data()); }},
      {"Replace", [&](Program& p) { return ReplaceBytes(p, 1, 1, xyz); }},
      {"Fill", [&](Program& p) { return FillPattern(p, pattern, 2, 3, 2); }},
      {"Run", [&](Program& p) { return ReplaceHits(p, run); }},
      {"Rebuild", [&](Program& p) { return RebuildBytes(p, edits); }},
  };
  for (const Case& c : cases) {
    Hold(BytesOf("0123456789"));
    int told = 0;
    program.document.onChange = [&](const ByteChange&) { ++told; };
    {
      // Growth fails only while this object lives. The inner block ends it before the checks below
      // and before the second try.
      FailingGrowth failing;
      EXPECT_FALSE(c.change(program)) << c.name;
    }
    EXPECT_EQ(Contents(), BytesOf("0123456789")) << c.name;
    EXPECT_EQ(told, 0) << c.name;
    EXPECT_FALSE(program.document.modified) << c.name;
    // The same call on the same document must now succeed, which shows that the memory and not the
    // arguments stopped it, and that the failed try left the document usable.
    EXPECT_TRUE(c.change(program)) << c.name << ", with memory";
  }
}

// Each way the bytes can move in one rebuild: not at all, only to the left, only to the right, and both
// (built anew beside the old bytes), against the edits made one by one from the last.
TEST_F(DocumentBuffer, RebuildMakesEveryEditInOnePassToldAsOneChange) {
  // Offsets are those of the document before the rebuild. They ascend without overlap, though an
  // edit may begin where the one before it ended.
  struct Edit {
    std::uint32_t at, removed;
    const char* inserted;
  };
  // In "longer and shorter" the kept bytes are shifted by +2 after the first edit, by -1 after the
  // second and by +1 after the third, so they move both ways within one rebuild.
  struct Case {
    const char* name;
    std::vector<Edit> edits;
  } cases[] = {
      {"in place", {{0, 2, "ab"}, {5, 1, "c"}, {9, 1, "d"}}},
      {"shorter", {{0, 3, "a"}, {4, 2, ""}, {8, 2, "b"}}},
      {"longer", {{1, 0, "ab"}, {3, 1, "cde"}, {9, 1, "fg"}}},
      {"longer and shorter", {{1, 1, "abc"}, {3, 3, ""}, {7, 0, "de"}, {8, 2, "f"}}},
      // Rows of alike edits end to end, insertions at one offset among them.
      {"end to end", {{0, 1, "ab"}, {1, 1, "ab"}, {2, 1, "ab"}, {3, 0, "x"}, {3, 0, "x"}, {3, 2, "yz"}, {5, 2, "yz"}}},
  };
  const Bytes start = BytesOf("0123456789");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes expected = start;
    // Going from the last edit to the first keeps the offsets of the edits still to come valid. It
    // also leaves insertions at one offset in their listed order, since each earlier one lands in
    // front.
    for (auto e = c.edits.rbegin(); e != c.edits.rend(); ++e) {
      const Bytes inserted = BytesOf(e->inserted);
      // The old bytes go before the new ones come in at the same offset; the other way round,
      // erase would take out the insertion.
      expected.erase(expected.begin() + e->at, expected.begin() + e->at + e->removed);
      expected.insert(expected.begin() + e->at, inserted.begin(), inserted.end());
    }
    Hold(start);
    std::vector<ByteEdit> edits;
    for (const Edit& e : c.edits)
      edits.push_back({e.at, e.removed, reinterpret_cast<const std::uint8_t*>(e.inserted),
                       static_cast<std::uint32_t>(std::char_traits<char>::length(e.inserted))});
    std::vector<ByteChange> told;
    program.document.onChange = [&](const ByteChange& change) { told.push_back(change); };
    ASSERT_TRUE(RebuildBytes(program, edits));
    EXPECT_EQ(Contents(), expected);
    const Edit& first = c.edits.front();
    const Edit& last = c.edits.back();
    // The one change told runs from the start of the first edit to the end of the last, with the
    // kept bytes between them counted as both removed and inserted. For "shorter" that is 10
    // removed and 10 + 5 - 10 = 5 inserted. Adding before subtracting keeps the unsigned sum from
    // passing below zero.
    const std::uint32_t removed = last.at + last.removed - first.at;
    EXPECT_EQ(told, (std::vector<ByteChange>{
                        {first.at, removed, static_cast<std::uint32_t>(removed + expected.size() - start.size())}}));
  }
}

#if defined(TABULON_CHECKS)
// A primitive given a range outside the document stops at the call (in the builds that check).
TEST_F(DocumentBuffer, APrimitiveGivenARangeOutsideTheDocumentStopsAtTheCall) {
  const std::uint8_t two[2] = {7, 7};
  // Removing two bytes at offset 2 reaches to 4, one past the three bytes held.
  const ByteEdit beyond[] = {{2, 2, two, 2}};
  // The ranges overshoot narrowly. Two bytes written at 2 end at 4, one too far. Inserting at 3
  // would still be appending, so 4 is the first bad offset, while a read already fails at 3.
  struct Case {
    const char* name;
    std::function<void(Program&)> call;
    const char* message;
  } cases[] = {
      {"write", [&](Program& p) { WriteBytes(p, 2, two); }, "the range must lie within the document"},
      {"insert", [&](Program& p) { InsertBytes(p, 4, 2, two); }, "the range must lie within the document"},
      {"delete", [](Program& p) { DeleteBytes(p, 1, 3); }, "the range must lie within the document"},
      {"replace", [&](Program& p) { ReplaceBytes(p, 4, 0, two); }, "the range must lie within the document"},
      {"invert", [](Program& p) { InvertBytes(p, 3, 1); }, "the range must lie within the document"},
      {"fill", [&](Program& p) { FillPattern(p, two, 2, 1, 2); }, "the range must lie within the document"},
      {"rebuild", [&](Program& p) { RebuildBytes(p, beyond); }, "the edits must lie within the document"},
      {"read", [](Program& p) { ByteAt(p.document, 3); }, "the offset must lie within the document"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hold({1, 2, 3});
    // The call runs in a child process whose error output must match the message, so the test
    // itself lives on to try the next case.
    EXPECT_DEATH(c.call(program), c.message);
    EXPECT_EQ(Contents(), (Bytes{1, 2, 3})) << "the call stopped before any change";
  }
}
#endif

}  // namespace
}  // namespace tabulon::testing
