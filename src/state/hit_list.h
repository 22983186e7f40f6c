// SPDX-License-Identifier: GPL-3.0-or-later
// The offsets of a replace run's hits in the order they were found, held compactly: each as its
// difference from the one before, in blocks of a few KiB that are never moved or copied once full, a
// row of equal differences (hits end to end) as their count. A hit a few bytes past its neighbour costs
// one byte, a row of them a few bytes in all, where a plain list would cost eight bytes a hit and twice
// that while it grows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace tabulon {

class HitList {
 public:
  using Offset = std::uint64_t;

 private:
  static constexpr std::size_t kBlockBytes = 16u << 10;
  static constexpr std::uint32_t kBlockHits = 1u << 16;  // so that a block read backwards is decoded whole
  static constexpr std::size_t kLongestCode = 10;        // bytes of a 64-bit number, 7 bits a byte
  // Two bytes no number's code begins with (a code's last byte is never 0 past its first): a count of
  // the last difference again follows them.
  static constexpr std::uint8_t kRow[2] = {0x80, 0x00};

  struct Block {
    Offset first = 0;  // the block's first hit as it is; each after it as its difference
    Offset last = 0;
    Offset step = 0;            // the last difference written
    std::uint32_t count = 0;    // hits
    std::uint32_t pending = 0;  // hits after what is written, each the last difference again
    std::vector<std::uint8_t> bytes;
  };

  static void Put(std::vector<std::uint8_t>& bytes, std::uint64_t code) {
    while (code >= 0x80) {
      bytes.push_back(static_cast<std::uint8_t>(code | 0x80));
      code >>= 7;
    }
    bytes.push_back(static_cast<std::uint8_t>(code));
  }
  // Zigzag, so that a falling run's differences are as short as a rising one's.
  static std::uint64_t Zig(Offset step) { return (step << 1) ^ (0 - (step >> 63)); }
  static Offset Unzig(std::uint64_t code) { return (code >> 1) ^ (0 - (code & 1)); }
  // The number whose code begins at `at`, which moves past it.
  static std::uint64_t Get(const std::uint8_t*& at) {
    std::uint64_t code = *at++;
    if (code >= 0x80) {
      code &= 0x7F;
      for (int shift = 7;; shift += 7) {
        const std::uint8_t byte = *at++;
        code |= std::uint64_t{byte & 0x7Fu} << shift;
        if (byte < 0x80) break;
      }
    }
    return code;
  }
  // The pending row written out: a short one difference by difference.
  static void Settle(Block& block) {
    if (block.pending <= 3) {
      for (; block.pending > 0; --block.pending) Put(block.bytes, Zig(block.step));
      return;
    }
    block.bytes.insert(block.bytes.end(), kRow, kRow + 2);
    Put(block.bytes, block.pending);
    block.pending = 0;
  }

  // Reads a block's differences in order, a row counted out one hit at a time.
  struct Steps {
    const std::uint8_t* at = nullptr;
    const std::uint8_t* end = nullptr;
    Offset step = 0;
    std::uint64_t row = 0;      // hits of the current row still to give
    std::uint32_t pending = 0;  // the block's row after its bytes
    void Start(const Block& block) {
      at = block.bytes.data();
      end = at + block.bytes.size();
      row = 0;
      pending = block.pending;
    }
    Offset Next() {
      if (row == 0) {
        if (at == end) {
          row = pending;
          pending = 0;
        } else if (at[0] == kRow[0] && at[1] == kRow[1]) {
          at += 2;
          row = Get(at);
        } else {
          return step = Unzig(Get(at));
        }
      }
      --row;
      return step;
    }
  };

 public:
  HitList() = default;
  HitList(std::initializer_list<Offset> hits) {
    for (const Offset hit : hits) push_back(hit);
  }

  void push_back(Offset hit) {
    if (blocks_.empty() || blocks_.back().count == kBlockHits ||
        blocks_.back().bytes.size() + 4 * kLongestCode + sizeof kRow > kBlockBytes) {
      Block& block = blocks_.emplace_back();
      block.first = hit;
    } else {
      Block& block = blocks_.back();
      const Offset step = hit - block.last;
      if (block.count >= 2 && step == block.step) {
        ++block.pending;
      } else {
        Settle(block);
        Put(block.bytes, Zig(step));
        block.step = step;
      }
    }
    blocks_.back().last = hit;
    ++blocks_.back().count;
    ++size_;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Offset front() const { return blocks_.front().first; }
  Offset back() const { return blocks_.back().last; }
  // The memory the list holds.
  std::size_t MemoryBytes() const {
    std::size_t bytes = blocks_.capacity() * sizeof(Block);
    for (const Block& block : blocks_) bytes += block.bytes.capacity();
    return bytes;
  }

  // Reads the hits in order, or from the last to the first.
  class Reader {
   public:
    Reader(const HitList& list, bool reversed)
        : list_(list), reversed_(reversed), block_(reversed ? list.blocks_.size() : 0) {}
    // The next hit; false after the last.
    bool Next(Offset& hit) {
      if (reversed_) {
        if (unread_ == 0 && !DecodeBlock()) return false;
        hit = decoded_[--unread_];
        return true;
      }
      if (left_ > 0) {
        --left_;
        hit = value_ += steps_.Next();
        return true;
      }
      if (block_ == list_.blocks_.size()) return false;
      const Block& block = list_.blocks_[block_++];
      steps_.Start(block);
      left_ = block.count - 1;
      hit = value_ = block.first;
      return true;
    }

    // Up to out.size() next hits into `out`, in one pass without a call for each; how many.
    std::size_t Next(std::span<Offset> out) {
      std::size_t done = 0;
      if (reversed_) {
        while (done < out.size() && (unread_ > 0 || DecodeBlock())) {
          const std::size_t take = std::min<std::size_t>(unread_, out.size() - done);
          for (std::size_t k = 0; k < take; ++k) out[done + k] = decoded_[unread_ - 1 - k];
          unread_ -= static_cast<std::uint32_t>(take);
          done += take;
        }
        return done;
      }
      while (done < out.size()) {
        if (left_ == 0) {
          Offset hit = 0;
          if (!Next(hit)) break;
          out[done++] = hit;
          continue;
        }
        const auto take = static_cast<std::uint32_t>(std::min<std::size_t>(left_, out.size() - done));
        Steps steps = steps_;
        Offset value = value_;
        for (std::uint32_t k = 0; k < take; ++k) out[done + k] = value += steps.Next();
        steps_ = steps;
        value_ = value;
        left_ -= take;
        done += take;
      }
      return done;
    }

   private:
    // The block before the last one decoded, whole; false when there is none.
    bool DecodeBlock() {
      if (block_ == 0) return false;
      const Block& block = list_.blocks_[--block_];
      decoded_.resize(block.count);
      Steps steps;
      steps.Start(block);
      Offset value = decoded_[0] = block.first;
      for (std::uint32_t k = 1; k < block.count; ++k) decoded_[k] = value += steps.Next();
      unread_ = block.count;
      return true;
    }

    const HitList& list_;
    bool reversed_;
    std::size_t block_;
    Steps steps_;
    std::uint32_t left_ = 0;  // the hits of the current block still to read
    Offset value_ = 0;
    std::vector<Offset> decoded_;  // a reversed read's current block
    std::uint32_t unread_ = 0;
  };

  std::vector<Offset> ToVector() const {
    std::vector<Offset> hits;
    hits.reserve(size_);
    Reader reader(*this, false);
    for (Offset hit = 0; reader.Next(hit);) hits.push_back(hit);
    return hits;
  }
  friend bool operator==(const HitList& a, const HitList& b) { return a.ToVector() == b.ToVector(); }

 private:
  std::vector<Block> blocks_;
  std::size_t size_ = 0;
};

}  // namespace tabulon
