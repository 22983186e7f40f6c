// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/byte_map.h"

#include <algorithm>
#include <vector>

#include "analysis/byte_counts.h"
#include "analysis/scope.h"
#include "navigation/cursor.h"
#include "navigation/cursor_moves.h"
#include "state/program.h"
#include "text/format.h"

namespace tabulon {

// Computes a byte histogram and a per-block entropy strip in slices of idle work and hands the
// picture to the host. Refresh and OnStripWidth notice a new revision, range or width and use
// Restart to reset the running state; OnWork then spends one byte budget, on the strip first and
// on a selection's histogram with the rest. Running results stay apart from the shown ones until a
// pass is complete, so the old picture stays up meanwhile. The strip's pass also sums the whole
// file's counts, so that histogram needs no pass of its own.
std::uint64_t EntropyBlockSize(std::uint64_t size, int pixels) {
  const std::uint64_t width = static_cast<std::uint64_t>(std::max(pixels, 1));
  // Rounding up keeps the blocks from outnumbering the pixels: 1000000 bytes over 300 pixels give
  // blocks of 3334 bytes, which makes 300 of them.
  return std::max(kMinimumEntropyBlock, (size + width - 1) / width);
}

namespace {

constexpr int kLegendSteps = 81;  // a colour every 0.1 bit

void AddCounts(ByteCounts& to, const ByteCounts& from) {
  for (std::size_t v = 0; v < to.size(); ++v) to[v] += from[v];
}

// The strip: blocks of blockSize bytes spread over `width` pixels, each block over one pixel or more.
struct StripLayout {
  std::uint64_t size = 0;
  std::uint64_t blockSize = kMinimumEntropyBlock;
  std::uint64_t blocks = 0;
  int width = 0;

  StripLayout() = default;
  StripLayout(std::uint64_t bytes, int pixels)
      : size(bytes),
        blockSize(EntropyBlockSize(bytes, pixels)),
        blocks((bytes + blockSize - 1) / blockSize),
        width(std::max(pixels, 0)) {}
  // Checked before the mappings below are used: they divide by blocks and width, and OffsetOfPixel
  // clamps to width - 1.
  bool Empty() const { return blocks == 0 || width == 0; }
  // 1000 bytes over 10 pixels make 4 blocks of 256: pixel 4 shows block 4 * 4 / 10 = 1, which
  // begins at pixel 3.
  std::uint64_t BlockOfPixel(int x) const { return static_cast<std::uint64_t>(x) * blocks / width; }
  // The first pixel that shows block b.
  std::uint64_t FirstPixel(std::uint64_t b) const { return (b * width + blocks - 1) / blocks; }
  // The last block may be short, as 232 bytes for block 3 of 1000 bytes. Needs b < blocks, or the
  // subtraction wraps.
  std::uint64_t BlockLength(std::uint64_t b) const { return std::min(blockSize, size - b * blockSize); }
  std::uint64_t PixelsOf(std::uint64_t b) const {
    return std::max<std::uint64_t>(FirstPixel(b + 1) - FirstPixel(b), 1);
  }

  // Where a click on pixel x lands: through the block of that pixel, in proportion within it.
  std::uint64_t OffsetOfPixel(int pixel) const {
    const int x = std::clamp(pixel, 0, width - 1);
    const std::uint64_t b = BlockOfPixel(x);
    // With 1000 bytes over 10 pixels, pixel 4 is the second of block 1's two pixels, so it lands 1
    // * 256 / 2 = 128 bytes in, at offset 384; PixelOfOffset takes 384 back to pixel 4.
    const std::uint64_t within = (static_cast<std::uint64_t>(x) - FirstPixel(b)) * BlockLength(b) / PixelsOf(b);
    return std::min(b * blockSize + within, size - 1);
  }
  int PixelOfOffset(std::uint64_t offset) const {
    const std::uint64_t b = std::min(offset / blockSize, blocks - 1);
    const std::uint64_t within = offset - b * blockSize;
    const std::uint64_t x = FirstPixel(b) + within * PixelsOf(b) / BlockLength(b);
    return static_cast<int>(std::min<std::uint64_t>(x, static_cast<std::uint64_t>(width - 1)));
  }
};

class ByteMapWindow final : public ByteMapProcedure {
 public:
  explicit ByteMapWindow(Program& program) : program_(program) {
    for (int i = 0; i < kLegendSteps; ++i) picture_.legend.push_back(EntropyColour(8.0 * i / (kLegendSteps - 1)));
  }
  ~ByteMapWindow() override { program_.host.CloseByteMap(); }

  void Show() {
    program_.host.ShowByteMap(*this);
    Refresh();
  }

  void Refresh() {
    const Document& document = program_.document;
    const ScopeRange range = SelectionOrFile(program_);
    // started_ forces the first pass, since the document's revision may equal the initial
    // revision_. A whole file asks for no histogram pass, as the strip's pass delivers its counts.
    if (document.revision != revision_ || !started_) {
      started_ = true;
      revision_ = document.revision;
      range_ = range;
      Restart(true, !range.wholeFile);
    } else if (range != range_) {
      range_ = range;
      // The finished strip pass left the file's counts in fileCounts_, so they are shown at once
      // and a selection's unfinished count is dropped.
      if (range.wholeFile && !stripPending_) {
        histogramPending_ = false;
        picture_.counts = fileCounts_;
        picture_.histogramCaption = DescribeRange(range_);
      } else {
        // The strip goes on from where it was. For the whole file with the strip still pending,
        // StripSlice fills in the histogram when it ends.
        Restart(false, !range.wholeFile);
      }
    }
    // Done even when nothing restarted, since the cursor may have moved.
    Publish();
  }

  // --- ByteMapProcedure ---------------------------------------------------------------------------
  void OnStripWidth(int pixels) override {
    if (pixels == width_) return;
    width_ = pixels;
    // The block size depends on the width, so the file is read again; a selection's histogram
    // already finished is kept.
    Restart(true, histogramPending_);
    Publish();
  }

  void OnStripClick(int pixel) override {
    if (shown_.Empty() || program_.document.size == 0) return;
    Reposition(program_, Move::To, static_cast<std::uint32_t>(shown_.OffsetOfPixel(pixel)));
    Publish();
  }

  std::string HistogramHover(int value) override {
    if (value < 0 || value > 255) return {};
    const std::uint64_t count = picture_.counts[static_cast<std::size_t>(value)];
    const std::uint64_t total = Total(picture_.counts);
    const double share = total == 0 ? 0.0 : 100.0 * static_cast<double>(count) / static_cast<double>(total);
    const char character = value >= 0x20 && value < 0x7F ? static_cast<char>(value) : 0;
    const std::string shown = character ? text::Format(" '%c'", {static_cast<std::uint32_t>(value)}) : "";
    return text::Format("Byte 0x%02X (%u%s): %lu times, %.2f%%",
                        {static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value), shown,
                         static_cast<std::uint32_t>(count), share});
  }

  std::string StripHover(int pixel) override {
    if (shown_.Empty() || pixel < 0 || pixel >= shown_.width) return {};
    const std::uint64_t b = shown_.BlockOfPixel(pixel);
    if (b >= entropy_.size()) return {};
    const auto first = static_cast<std::uint32_t>(b * shown_.blockSize);
    const auto last = static_cast<std::uint32_t>(b * shown_.blockSize + shown_.BlockLength(b) - 1);
    return text::Format("Bytes 0x%08lX-0x%08lX: %.2f bits per byte", {first, last, entropy_[b]});
  }

  bool OnWork() override {
    // Every change reaches Refresh first; this only guards against reading bytes that moved meanwhile.
    if (program_.document.revision != revision_ || SelectionOrFile(program_) != range_) Refresh();
    std::uint64_t budget = kByteMapSliceBytes;
    if (stripPending_) StripSlice(budget);
    // Both passes share the budget: a 10 MiB file leaves 6 of the 16 MiB for the selection in the
    // same slice.
    if (!stripPending_ && histogramPending_ && budget > 0) HistogramSlice(budget);
    Publish();
    return stripPending_ || histogramPending_;
  }

  void OnClosed() override {
    // Deletes this window's procedure: nothing of it may be touched after this line.
    program_.byteMap.window.reset();
  }

 private:
  // Resets the running state only; the counts and strip on show stay until a pass completes. With
  // strip false, a strip under way is left alone.
  void Restart(bool strip, bool histogram) {
    const std::uint64_t size = program_.document.size;
    if (strip) {
      stripPending_ = true;
      layout_ = StripLayout(size, width_);
      stripAt_ = 0;
      blockCounts_ = {};
      newFileCounts_ = {};
      newEntropy_.assign(static_cast<std::size_t>(layout_.blocks), 0.0);
    }
    histogramPending_ = histogram;
    histogramAt_ = 0;
    histogramCounts_ = {};
    program_.host.RequestByteMapWork();
  }

  // The whole file block by block: each block's entropy, and their sum the file's counts.
  void StripSlice(std::uint64_t& budget) {
    const Document& document = program_.document;
    const std::uint64_t size = layout_.size;
    while (stripAt_ < size && budget > 0) {
      const std::uint64_t block = stripAt_ / layout_.blockSize;
      const std::uint64_t blockEnd = std::min(size, (block + 1) * layout_.blockSize);
      // A slice may end inside a block: with blocks of 10 MiB, a 16 MiB budget stops 6 MiB into
      // the second, and blockCounts_ carries those counts to the next call.
      const std::uint64_t length = std::min(blockEnd - stripAt_, budget);
      AddCounts(blockCounts_, CountRange(document, stripAt_, length));
      stripAt_ += length;
      budget -= length;
      if (stripAt_ == blockEnd) {
        newEntropy_[static_cast<std::size_t>(block)] = Entropy(blockCounts_);
        AddCounts(newFileCounts_, blockCounts_);
        blockCounts_ = {};
      }
    }
    if (stripAt_ < size) return;
    stripPending_ = false;
    // The layout and the entropies are replaced together, so that clicks and hovers are mapped by
    // the layout of the strip on show.
    shown_ = layout_;
    entropy_ = newEntropy_;
    fileCounts_ = newFileCounts_;
    if (range_.wholeFile) {
      histogramPending_ = false;
      picture_.counts = fileCounts_;
      picture_.histogramCaption = DescribeRange(range_);
    }
    picture_.strip.clear();
    if (!shown_.Empty())
      for (int x = 0; x < shown_.width; ++x)
        picture_.strip.push_back(EntropyColour(entropy_[static_cast<std::size_t>(shown_.BlockOfPixel(x))]));
    picture_.stripCaption =
        text::Format("Entropy of the whole file, %lu bytes a block", {static_cast<std::uint32_t>(shown_.blockSize)});
  }

  void HistogramSlice(std::uint64_t& budget) {
    const std::uint64_t length = std::min(range_.length - histogramAt_, budget);
    AddCounts(histogramCounts_, CountRange(program_.document, range_.offset + histogramAt_, length));
    histogramAt_ += length;
    budget -= length;
    if (histogramAt_ < range_.length) return;
    histogramPending_ = false;
    picture_.counts = histogramCounts_;
    picture_.histogramCaption = DescribeRange(range_);
  }

  void Publish() {
    // Only pending passes count: 16 of 30 MiB of strip and a 10 MiB selection not yet begun give
    // 40%. An empty file gives a total of 0, which must not be divided by.
    const std::uint64_t total = (stripPending_ ? layout_.size : 0) + (histogramPending_ ? range_.length : 0);
    const std::uint64_t done = (stripPending_ ? stripAt_ : 0) + (histogramPending_ ? histogramAt_ : 0);
    picture_.status =
        total == 0 ? std::string() : text::Format("Counting... %u%%", {static_cast<std::uint32_t>(done * 100 / total)});
    const std::uint64_t cursor = program_.view.cursorOffset;
    // -1 when there is no strip or the cursor stands at or past the end of the bytes it covers.
    picture_.cursorPixel = shown_.Empty() || cursor >= shown_.size ? -1 : shown_.PixelOfOffset(cursor);
    program_.host.UpdateByteMap(picture_);
  }

  Program& program_;
  int width_ = 0;
  bool started_ = false;
  std::uint64_t revision_ = 0;
  ScopeRange range_;

  // The strip being computed.
  bool stripPending_ = false;
  StripLayout layout_;
  std::uint64_t stripAt_ = 0;
  ByteCounts blockCounts_{};
  ByteCounts newFileCounts_{};
  std::vector<double> newEntropy_;
  // The strip shown, and the file's counts that came with it.
  StripLayout shown_;
  std::vector<double> entropy_;
  ByteCounts fileCounts_{};

  // The histogram of a selection being computed.
  bool histogramPending_ = false;
  std::uint64_t histogramAt_ = 0;
  ByteCounts histogramCounts_{};

  ByteMapPicture picture_;
};

}  // namespace

void ByteMapCommand(Program& program) {
  if (!program.byteMap.window) program.byteMap.window = std::make_unique<ByteMapWindow>(program);
  static_cast<ByteMapWindow&>(*program.byteMap.window).Show();
}

void RefreshByteMap(Program& program) {
  if (program.byteMap.window) static_cast<ByteMapWindow&>(*program.byteMap.window).Refresh();
}

// Destroying the window object closes the host's window through its destructor.
void CloseByteMap(Program& program) {
  program.byteMap.window.reset();
}

}  // namespace tabulon
