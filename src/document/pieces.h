// SPDX-License-Identifier: GPL-3.0-or-later
// The document's bytes as a sequence of pieces over sources: the opened file (read on demand through
// a bounded cache of its pages), the bytes the user added (chunks that never move) and a short pattern
// repeated. A piece may read its source with every bit flipped. The sequence is a persistent balanced
// tree: a change makes a new root that shares all but O(log pieces) nodes with the old one, so the undo
// history keeps whole states for the price of their differences.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "state/document_state.h"
#include "state/file_state.h"

namespace tabulon {

// Where a piece's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Contiguous bytes of the source from `at`, at least one and at most `length` of them; `at` lies
  // within what the pieces over the source read.
  virtual std::span<const std::uint8_t> Span(Offset at, Offset length) const = 0;
  // The bytes from `at` copied into `out`, all of which lie within what the pieces over the source read.
  virtual void Read(Offset at, std::span<std::uint8_t> out) const;
  // How many sources that read other pieces stand under this one's bytes: none for a source of its own.
  virtual unsigned Depth() const { return 0; }
};

struct Piece {
  std::shared_ptr<const ByteSource> source;
  Offset from = 0;  // in the source
  Offset length = 0;
  bool inverted = false;
};

struct PieceNode {
  Piece piece;
  Offset total = 0;            // the bytes of the subtree
  std::uint64_t count = 0;     // its pieces
  std::uint32_t priority = 0;  // at least that of either child
  PieceTree left;
  PieceTree right;
};

// The tree's own operations, each leaving its arguments as they were.
inline Offset TotalOf(const PieceTree& tree) {
  return tree ? tree->total : 0;
}
inline std::uint64_t PieceCount(const PieceTree& tree) {
  return tree ? tree->count : 0;
}
PieceTree MakeTree(std::span<const Piece> pieces);
PieceTree Join(const PieceTree& a, const PieceTree& b);
// The first `at` bytes and the rest.
std::pair<PieceTree, PieceTree> SplitTree(const PieceTree& tree, Offset at);
// The tree with [at, at+removed) replaced by `middle`; pieces that meet end to end on one source are
// joined into one.
PieceTree ReplaceInTree(const PieceTree& tree, Offset at, Offset removed, const PieceTree& middle);
// The pieces of [at, at+count) in order: visit(piece, offset in the piece, length).
template <typename Visit>
void VisitPieces(const PieceNode* node, Offset at, Offset count, Visit&& visit) {
  while (node && count > 0) {
    const Offset leftTotal = node->left ? node->left->total : 0;
    if (at < leftTotal) {
      const Offset inLeft = std::min(count, leftTotal - at);
      VisitPieces(node->left.get(), at, inLeft, visit);
      at += inLeft;
      count -= inLeft;
      continue;
    }
    const Offset inPiece = at - leftTotal;
    if (inPiece < node->piece.length) {
      const Offset length = std::min(count, node->piece.length - inPiece);
      visit(node->piece, inPiece, length);
      at += length;
      count -= length;
      continue;
    }
    at -= leftTotal + node->piece.length;
    node = node->right.get();
  }
}
// The bytes of the pieces [at, at+out.size()) copied into `out`, which must lie within the tree.
void ReadTree(const PieceTree& tree, Offset at, std::span<std::uint8_t> out);
// The deepest source of the pieces [at, at+count).
unsigned DepthOf(const PieceTree& tree, Offset at, Offset count);
// The node whose piece holds `at` (< TotalOf) and the document offset where that piece begins.
const PieceNode* FindPiece(const PieceTree& tree, Offset at, Offset& pieceStart);

// The added bytes: chunks that are only ever appended to, so that a span of them stays valid while a
// piece reads it.
class AddedChunk final : public ByteSource {
 public:
  AddedChunk(std::uint8_t* data, std::size_t capacity) : data_(data), capacity_(capacity) {}
  ~AddedChunk() override;
  std::span<const std::uint8_t> Span(Offset at, Offset length) const override;
  std::uint8_t* data() { return data_; }
  std::size_t capacity() const { return capacity_; }
  std::size_t used = 0;

 private:
  std::uint8_t* data_;
  std::size_t capacity_;
};

// A short pattern repeated without end; a piece over it reads from `from` in that repetition.
class PatternSource final : public ByteSource {
 public:
  // For pieces of at most `longest` bytes over it; empty when the memory for its tile could not be had.
  static std::shared_ptr<PatternSource> Make(std::span<const std::uint8_t> pattern, Offset longest);
  ~PatternSource() override;
  std::span<const std::uint8_t> Span(Offset at, Offset length) const override;
  std::size_t period() const { return period_; }
  std::size_t tileLength() const { return tileLength_; }

 private:
  PatternSource() = default;
  std::uint8_t* tile_ = nullptr;  // whole periods of the pattern, long enough for long spans
  std::size_t tileLength_ = 0;
  std::size_t period_ = 0;
};

// The bytes the document keeps beyond its pieces: the chunk being appended to, the files it reads and
// whether a read found one of them changed by another program.
struct ByteStore {
  std::shared_ptr<AddedChunk> chunk;
  std::mutex filesLock;
  std::vector<std::weak_ptr<class FileSource>> files;
  std::atomic<bool> changedOnDisk{false};
};

// Room for `count` added bytes (a new chunk when the current one is full); false when the memory
// cannot be had. The caller writes the bytes at `out` and uses `piece` for them.
bool AddedSpace(ByteStore& store, std::size_t count, Piece& piece, std::uint8_t*& out);
// Room for exactly `count` bytes in a chunk of their own, which nothing is appended to later.
bool OwnChunk(std::size_t count, Piece& piece, std::uint8_t*& out);
// The bytes copied into the added bytes as one piece; false when the memory cannot be had.
bool AddBytes(ByteStore& store, std::span<const std::uint8_t> bytes, Piece& piece);

// Copies bytes without a call for the short counts that building and reading pieces meet most (the
// replacements and gaps of a dense replace run), in two overlapping moves of a fixed size.
inline void CopyFew(std::uint8_t* out, const std::uint8_t* in, std::size_t count) {
  if (count > 32) {
    std::memcpy(out, in, count);
  } else if (count >= 16) {
    std::memcpy(out, in, 16);
    std::memcpy(out + count - 16, in + count - 16, 16);
  } else if (count >= 8) {
    std::memcpy(out, in, 8);
    std::memcpy(out + count - 8, in + count - 8, 8);
  } else if (count >= 4) {
    std::memcpy(out, in, 4);
    std::memcpy(out + count - 4, in + count - 4, 4);
  } else {
    for (; count > 0; --count) *out++ = *in++;
  }
}

}  // namespace tabulon
