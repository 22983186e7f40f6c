// SPDX-License-Identifier: GPL-3.0-or-later
// The edited file in memory: its one block of bytes, its name and its flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/checks.h"

namespace tabulon {

// A position in, or a count of bytes of, the document: 64 bits, so that a file of any size has one.
using Offset = std::uint64_t;

// A stretch of the document's bytes: `count` bytes from `at`.
struct ByteRange {
  Offset at = 0;
  Offset count = 0;
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// One growable block of bytes. Growth goes through realloc so the allocator can extend in place.
class ByteBlock {
 public:
  ByteBlock() = default;
  ByteBlock(const ByteBlock&) = delete;
  ByteBlock& operator=(const ByteBlock&) = delete;
  ByteBlock(ByteBlock&& other) noexcept : data_(other.data_), length_(other.length_) {
    other.data_ = nullptr;
    other.length_ = 0;
  }
  ByteBlock& operator=(ByteBlock&& other) noexcept {
    if (this != &other) {
      std::free(data_);
      data_ = other.data_;
      length_ = other.length_;
      other.data_ = nullptr;
      other.length_ = 0;
    }
    return *this;
  }
  ~ByteBlock() { std::free(data_); }

  // A new block of `length` bytes, zero-filled when asked; an empty block when memory is short.
  static ByteBlock Allocate(std::size_t length, bool zeroed);
  // Resizes keeping the contents; false (and unchanged) when memory is short.
  bool Resize(std::size_t length);
  // What Resize grows through: realloc, or in a test one that fails, to reach the out-of-memory paths.
  static inline void* (*reallocate)(void*, std::size_t) = std::realloc;

  bool valid() const { return data_ != nullptr; }
  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t length() const { return length_; }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t length_ = 0;
};

// A replace run as one change: at each hit in turn, the pattern's bytes there gave way to the
// replacement. A hit is an offset of the document as the hits before it had left it (where the cursor
// showed it): rising in a forward run, falling in a backward one, each window inside the document of
// its moment. So the run can be taken back in one pass from the hits alone: every hit removed
// pattern.size() bytes (the pattern itself unless `removed` holds them) and put the replacement in.
struct ReplaceRun {
  std::vector<std::uint32_t> hits;
  std::vector<std::uint8_t> pattern;
  std::vector<std::uint8_t> replacement;
  bool backward = false;
  // When the hits may differ from the pattern (letters compared without case): the bytes each hit
  // removed, pattern.size() a hit, in the order of the hits; else empty.
  std::vector<std::uint8_t> removed;
};

// One change of the document's bytes: at `offset`, `removed` bytes gave way to `inserted` new ones,
// which stand at offset .. offset + inserted - 1 once the change is made. A write in place has
// removed == inserted. A replace run is told once, as the span from its lowest hit that it changed,
// with `run` naming its hits; every other change has no run.
struct ByteChange {
  std::uint32_t offset = 0;
  std::uint32_t removed = 0;
  std::uint32_t inserted = 0;
  const ReplaceRun* run = nullptr;
  friend bool operator==(const ByteChange&, const ByteChange&) = default;
};

// Whether the document's length may change: Inserting (the settings file's 1) lets bytes be inserted
// and deleted; FixedLength (0) is the FIXED of the status line.
enum class InsertMode { FixedLength, Inserting };

struct Document {
  ByteBlock block;  // capacity bytes; offsets 0..size-1 are the file
  std::uint32_t size = 0;
  std::uint32_t capacity = 0;  // a multiple of 1024, never below size
  std::string path;            // the file Save writes
  std::string name;            // its file name without directory
  bool modified = false;
  InsertMode insertMode = InsertMode::FixedLength;
  // Told of every change the primitives below make, right after it is made (the undo history has
  // already taken the old bytes); changes of nothing are not told. Loading or making a new document replaces the block
  // and is not a change of bytes.
  std::function<void(const ByteChange&)> onChange;
  // Grows with every change of the bytes and every load or new document, so that a view computed from
  // the bytes can tell it is out of date.
  std::uint64_t revision = 0;
  // The ranges written in place since the last load or save of the document's file, sorted and
  // apart; none once the size changed or when there is no file. What a save may write in place.
  std::optional<std::vector<ByteRange>> overwritten;

  // Read-only: the bytes change only through the primitives below.
  const std::uint8_t* bytes() const { return block.data(); }
  std::uint8_t At(std::uint32_t offset) const {
    TABULON_ASSERT(offset < size, "the offset must lie within the document");
    return block.data()[offset];
  }
};

}  // namespace tabulon
