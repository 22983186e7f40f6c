// SPDX-License-Identifier: GPL-3.0-or-later
// Tools > Byte Map and Tools > Hashes through the test host, as a user runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "analysis/byte_counts.h"
#include "analysis/byte_map.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

Bytes RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(n);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

double ModelEntropy(const std::uint8_t* p, std::size_t n) {
  double counts[256] = {};
  for (std::size_t i = 0; i < n; ++i) ++counts[p[i]];
  double h = 0;
  for (double c : counts)
    if (c > 0) h -= c / static_cast<double>(n) * std::log2(c / static_cast<double>(n));
  return h;
}

class ByteMapTest : public ::testing::Test {
 protected:
  void Open(const Bytes& bytes) {
    f.Start(bytes);
    f.host.Command(Command::ByteMap);
    ASSERT_NE(f.host.byteMap, nullptr);
    f.host.RunByteMapWork();
  }
  const ByteMapPicture& Picture() const { return f.host.byteMapPicture; }
  // Cursor moves and edits as the user makes them, then idle time.
  void Mark(std::uint32_t start, std::uint32_t end) {
    Goto(start);
    f.host.Command(Command::MarkStart);
    Goto(end);
    f.host.Command(Command::MarkEnd);
    f.host.RunByteMapWork();
  }
  void Goto(std::uint32_t offset) {
    f.host.Command(Command::GotoStart);
    for (std::uint32_t i = 0; i < offset; ++i) f.host.Command(Command::MoveRight);
  }

  ProgramFixture f;
};

TEST_F(ByteMapTest, OneValueIsEntropyZeroAndEveryValueAlikeIsEight) {
  Open(Bytes(4096, 0x41));
  EXPECT_EQ(Picture().histogramCaption, "Whole file (4096 bytes)");
  EXPECT_EQ(Picture().counts[0x41], 4096u);
  EXPECT_EQ(Total(Picture().counts), 4096u);
  ASSERT_EQ(Picture().strip.size(), 400u);
  for (Color c : Picture().strip) ASSERT_EQ(c, EntropyColour(0));
  EXPECT_EQ(f.host.byteMap->HistogramHover(0x41), "Byte 0x41 (65 'A'): 4096 times, 100.00%");
  EXPECT_EQ(f.host.byteMap->HistogramHover(0), "Byte 0x00 (0): 0 times, 0.00%");
  EXPECT_EQ(Picture().status, "");

  // 400 blocks of 256 bytes, each holding every value once.
  ProgramFixture& g = f;
  Bytes counting(400 * 256);
  for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<std::uint8_t>(i);
  g.host.openChoices.push_back(FileChoice{g.host.Path("counting.bin"), "counting.bin"});
  WriteFileBytes(g.host.Path("counting.bin"), counting);
  g.host.Command(Command::Open);
  g.host.RunByteMapWork();
  EXPECT_EQ(Picture().stripCaption, "Entropy of the whole file, 256 bytes a block");
  for (Color c : Picture().strip) ASSERT_EQ(c, EntropyColour(8));
  for (int v = 0; v < 256; ++v) ASSERT_EQ(Picture().counts[static_cast<std::size_t>(v)], 400u);
  EXPECT_EQ(f.host.byteMap->StripHover(1), "Bytes 0x00000100-0x000001FF: 8.00 bits per byte");
}

TEST_F(ByteMapTest, StripFollowsTheModelOfItsBlocks) {
  // Zeros, random bytes and text in unequal parts, in files that give one block a pixel and blocks over
  // several pixels (the 256-byte floor).
  for (std::size_t size : {std::size_t{1'000'003}, std::size_t{30'000}, std::size_t{700}}) {
    Bytes bytes = RandomBytes(size, static_cast<unsigned>(size));
    std::fill(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size / 3), 0);
    for (std::size_t i = size / 2; i < size * 2 / 3; ++i) bytes[i] = static_cast<std::uint8_t>("hello world "[i % 12]);
    ProgramFixture g;
    g.Start(bytes);
    g.host.Command(Command::ByteMap);
    g.host.RunByteMapWork();
    const std::uint64_t block = std::max<std::uint64_t>(256, (size + 399) / 400);
    EXPECT_EQ(EntropyBlockSize(size, 400), block);
    const std::uint64_t blocks = (size + block - 1) / block;
    const ByteMapPicture& picture = g.host.byteMapPicture;
    ASSERT_EQ(picture.strip.size(), 400u) << size;
    for (int x = 0; x < 400; ++x) {
      const std::uint64_t b = static_cast<std::uint64_t>(x) * blocks / 400;
      const std::uint64_t from = b * block, length = std::min<std::uint64_t>(block, size - from);
      ASSERT_EQ(picture.strip[static_cast<std::size_t>(x)], EntropyColour(ModelEntropy(bytes.data() + from, length)))
          << size << " pixel " << x;
    }
    EXPECT_EQ(Total(picture.counts), size);
  }
}

TEST_F(ByteMapTest, HistogramOfTheSelectionOrOfTheFile) {
  Bytes bytes(1000, 'x');
  std::fill(bytes.begin() + 100, bytes.begin() + 110, 'y');
  Open(bytes);
  EXPECT_EQ(Picture().counts['y'], 10u);
  Mark(98, 104);
  EXPECT_EQ(Picture().histogramCaption, "Selection 0x00000062-0x00000068 (7 bytes)");
  EXPECT_EQ(Picture().counts['x'], 2u);
  EXPECT_EQ(Picture().counts['y'], 5u);
  // The strip is the whole file's all the same.
  EXPECT_EQ(Picture().stripCaption, "Entropy of the whole file, 256 bytes a block");
  // A selection of one byte is none, as for Copy: the whole file again.
  Mark(5, 5);
  EXPECT_EQ(Picture().histogramCaption, "Whole file (1000 bytes)");
  EXPECT_EQ(Picture().counts['x'], 990u);
  // New: nothing selected.
  Mark(10, 20);
  f.host.Command(Command::New);
  f.host.RunByteMapWork();
  EXPECT_EQ(Picture().histogramCaption, "Whole file (1024 bytes)");
  EXPECT_EQ(Picture().counts[0], 1024u);
}

TEST_F(ByteMapTest, AnEditIsCountedAgainInSlicesWhileTheWindowWaits) {
  // Larger than one slice, so the work comes back for more and says how far it is.
  const std::size_t size = kByteMapSliceBytes + kByteMapSliceBytes / 2;
  f.Start(Bytes(size, 0));
  f.host.Command(Command::ByteMap);
  ASSERT_TRUE(f.host.byteMapWorkRequested);
  EXPECT_EQ(Picture().status, "Counting... 0%");
  ASSERT_TRUE(f.host.byteMap->OnWork());
  EXPECT_EQ(Picture().status, "Counting... 66%");
  f.host.RunByteMapWork();
  EXPECT_EQ(Picture().counts[0], size);
  EXPECT_EQ(Picture().status, "");

  f.host.TypeText("7");  // a digit of the byte at the cursor: 07... not yet a byte
  f.host.TypeText("7");  // 0x77
  EXPECT_TRUE(f.host.byteMapWorkRequested);
  EXPECT_EQ(f.host.RunByteMapWork(), 2);
  EXPECT_EQ(Picture().counts[0x77], 1u);
  EXPECT_EQ(Picture().counts[0], size - 1);
  // A cursor move only moves the marker.
  f.host.Command(Command::MoveRight);
  EXPECT_FALSE(f.host.byteMapWorkRequested);
}

TEST_F(ByteMapTest, TheMarkerFollowsTheCursorAndAClickMovesIt) {
  Open(RandomBytes(400 * 1000, 3));  // a block of 1000 bytes a pixel
  EXPECT_EQ(Picture().cursorPixel, 0);
  f.host.Command(Command::GotoEnd);
  EXPECT_EQ(Picture().cursorPixel, 399);
  f.host.byteMap->OnStripClick(123);
  EXPECT_EQ(f.program.view.cursorOffset, 123000u);
  EXPECT_EQ(Picture().cursorPixel, 123);
  // Past either end: the first or the last block.
  f.host.byteMap->OnStripClick(-5);
  EXPECT_EQ(f.program.view.cursorOffset, 0u);
  f.host.byteMap->OnStripClick(1000);
  EXPECT_EQ(f.program.view.cursorOffset, 399000u);

  // A small file spreads its blocks over several pixels, and a click lands in proportion within one.
  ProgramFixture g;
  g.Start(Bytes(1024, 1));  // 4 blocks of 256 over 400 pixels
  g.host.Command(Command::ByteMap);
  g.host.RunByteMapWork();
  g.host.byteMap->OnStripClick(150);  // block 1 covers pixels 100 to 199
  EXPECT_EQ(g.program.view.cursorOffset, 256u + 128u);
  EXPECT_EQ(g.host.byteMapPicture.cursorPixel, 150);
}

TEST_F(ByteMapTest, ClosesWithItsBoxAndWithTheMainWindow) {
  Open(Bytes(100, 1));
  f.host.CloseByteMapWindow();
  EXPECT_EQ(f.program.byteMap.window, nullptr);
  f.host.Command(Command::MoveRight);  // nothing to follow
  f.host.Command(Command::ByteMap);
  ASSERT_NE(f.host.byteMap, nullptr);
  f.host.RunByteMapWork();
  EXPECT_EQ(Picture().counts[1], 100u);
  EXPECT_TRUE(f.host.CloseWindow());
  EXPECT_EQ(f.host.byteMap, nullptr);
}

TEST(HashesCommand, HashesTheSelectionOrTheFileAndJudgesTheExpectedValue) {
  ProgramFixture f;
  f.Start(BytesOf("xabcx"));
  std::vector<std::string> answers;
  auto script = [&](const HashesReport&, HashesProcedure& procedure) {
    for (const char* text : {"BA7816BF 8F01CFEA 414140DE 5DAE2223 B00361A3 96177A9C B410FF61 F20015AD",
                             "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ae"}) {
      HashesProcedure::Answer answer = procedure.OnExpected(text);
      answers.push_back(std::to_string(answer.row) + " " + answer.text);
    }
  };
  f.host.hashesScripts.push_back(script);
  f.host.Command(Command::MoveRight);
  f.host.Command(Command::MarkStart);
  f.host.Command(Command::MoveRight);
  f.host.Command(Command::MoveRight);
  f.host.Command(Command::MarkEnd);
  f.host.Command(Command::Hashes);
  ASSERT_EQ(f.host.hashesShown.size(), 1u);
  const HashesReport& report = f.host.hashesShown[0];
  EXPECT_EQ(report.caption, "Tabulon Hashes");
  EXPECT_EQ(report.scope, "Selection 0x00000001-0x00000003 (3 bytes)");
  ASSERT_EQ(report.rows.size(), 5u);
  EXPECT_EQ(report.rows[0].name, "CRC-32");
  EXPECT_EQ(report.rows[0].value, "352441c2");
  EXPECT_EQ(report.rows[3].name, "SHA-256");
  EXPECT_EQ(report.rows[3].value, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(answers, (std::vector<std::string>{"3 The expected value matches the SHA-256.",
                                               "-1 The expected value matches none of these."}));
  EXPECT_EQ(f.host.waitCursorOn, f.host.waitCursorOff);

  // Nothing selected: the whole file.
  f.host.hashesScripts.push_back([](const HashesReport&, HashesProcedure&) {});
  f.host.Command(Command::New);
  f.host.Command(Command::Hashes);
  ASSERT_EQ(f.host.hashesShown.size(), 2u);
  EXPECT_EQ(f.host.hashesShown[1].scope, "Whole file (1024 bytes)");
  EXPECT_EQ(f.host.hashesShown[1].rows[1].value, "0f343b0931126a20f133d67c2b018a3b");  // MD5 of 1024 zeros
}

}  // namespace
}  // namespace tabulon::testing
