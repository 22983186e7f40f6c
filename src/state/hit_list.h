// SPDX-License-Identifier: GPL-3.0-or-later
// The offsets of a replace run's hits in the order they were found, held compactly: each as its
// difference from the one before, in blocks of a few KiB that are never moved or copied once full. A
// hit a few bytes past its neighbour costs one byte, where a plain list would cost eight and twice that
// while it grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tabulon {

class HitList {
 public:
  using Offset = std::uint64_t;

 private:
  static constexpr std::size_t kBlockBytes = 16u << 10;
  static constexpr std::size_t kLongestCode = 10;  // bytes of a 64-bit difference, 7 bits a byte

  struct Block {
    Offset first = 0;  // the block's first hit as it is; each after it as its difference
    Offset last = 0;
    std::uint32_t count = 0;
    std::vector<std::uint8_t> bytes;
  };

  static Offset Step(const Block& block, std::size_t& at) {
    std::uint64_t code = 0;
    for (int shift = 0;; shift += 7) {
      const std::uint8_t byte = block.bytes[at++];
      code |= std::uint64_t{byte & 0x7Fu} << shift;
      if (byte < 0x80) break;
    }
    return (code >> 1) ^ (0 - (code & 1));
  }

 public:
  HitList() = default;
  HitList(std::initializer_list<Offset> hits) {
    for (const Offset hit : hits) push_back(hit);
  }

  void push_back(Offset hit) {
    if (blocks_.empty() || blocks_.back().bytes.size() + kLongestCode > kBlockBytes) {
      Block& block = blocks_.emplace_back();
      block.bytes.reserve(kBlockBytes);
      block.first = hit;
    } else {
      Block& block = blocks_.back();
      // Zigzag, so that a falling run's differences are as short as a rising one's.
      const std::uint64_t step = hit - block.last;
      std::uint64_t code = (step << 1) ^ (0 - (step >> 63));
      while (code >= 0x80) {
        block.bytes.push_back(static_cast<std::uint8_t>(code | 0x80));
        code >>= 7;
      }
      block.bytes.push_back(static_cast<std::uint8_t>(code));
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
    return blocks_.capacity() * sizeof(Block) + blocks_.size() * kBlockBytes;
  }

  // Reads the hits in order, or from the last to the first.
  class Reader {
   public:
    Reader(const HitList& list, bool reversed) : list_(list), reversed_(reversed) {
      block_ = reversed ? list.blocks_.size() : 0;
    }
    // The next hit; false after the last.
    bool Next(Offset& hit) {
      if (reversed_) {
        while (unread_.empty()) {
          if (block_ == 0) return false;
          Decode(list_.blocks_[--block_]);
        }
        hit = unread_.back();
        unread_.pop_back();
        return true;
      }
      while (block_ < list_.blocks_.size()) {
        const Block& block = list_.blocks_[block_];
        if (inBlock_ == 0) {
          at_ = 0;
          value_ = block.first;
        } else if (inBlock_ < block.count) {
          value_ += Step(block, at_);
        } else {
          ++block_;
          inBlock_ = 0;
          continue;
        }
        ++inBlock_;
        hit = value_;
        return true;
      }
      return false;
    }

   private:
    void Decode(const Block& block) {
      unread_.clear();
      unread_.reserve(block.count);
      std::size_t at = 0;
      Offset value = block.first;
      unread_.push_back(value);
      for (std::uint32_t k = 1; k < block.count; ++k) unread_.push_back(value += Step(block, at));
    }

    const HitList& list_;
    bool reversed_;
    std::size_t block_ = 0;
    std::uint32_t inBlock_ = 0;
    std::size_t at_ = 0;
    Offset value_ = 0;
    std::vector<Offset> unread_;  // a reversed read's current block, the hits still to give last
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
