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

  // The difference that begins at `at`, which moves past it.
  static Offset Decode(const std::uint8_t*& at) {
    std::uint64_t code = *at++;
    if (code >= 0x80) {
      code &= 0x7F;
      for (int shift = 7;; shift += 7) {
        const std::uint8_t byte = *at++;
        code |= std::uint64_t{byte & 0x7Fu} << shift;
        if (byte < 0x80) break;
      }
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
        hit = value_ += Decode(at_);
        return true;
      }
      if (block_ == list_.blocks_.size()) return false;
      const Block& block = list_.blocks_[block_++];
      at_ = block.bytes.data();
      left_ = block.count - 1;
      hit = value_ = block.first;
      return true;
    }

   private:
    // The block before the last one decoded, whole; false when there is none.
    bool DecodeBlock() {
      if (block_ == 0) return false;
      const Block& block = list_.blocks_[--block_];
      decoded_.resize(block.count);
      const std::uint8_t* at = block.bytes.data();
      Offset value = decoded_[0] = block.first;
      for (std::uint32_t k = 1; k < block.count; ++k) decoded_[k] = value += Decode(at);
      unread_ = block.count;
      return true;
    }

    const HitList& list_;
    bool reversed_;
    std::size_t block_;
    const std::uint8_t* at_ = nullptr;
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
