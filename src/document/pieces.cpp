// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/pieces.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tabulon {
namespace {

// A new chunk of added bytes holds at least this much, so that typing fills one chunk for long.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
// A pattern's tile: the pattern repeated to at least this length, so that its spans are long.
constexpr std::size_t kTileBytes = std::size_t{1} << 16;

// A block of added bytes at least this long asks for huge memory pages: it is written whole at once
// (a replace run's stretch, a pipe read whole), and a fault for each 4 KiB of it costs more than the
// copy into it.
constexpr std::size_t kHugeBlockBytes = std::size_t{8} << 20;
constexpr std::uintptr_t kHugePageBytes = std::uintptr_t{2} << 20;

// Null goes straight back to the caller. A block that succeeds belongs to the caller, who hands it
// to an AddedChunk to be freed.
std::uint8_t* AllocateAdded(std::size_t count) {
  auto* data = static_cast<std::uint8_t*>(ByteMemory::allocate(count));
  if (data && count >= kHugeBlockBytes) {
    // Start is rounded up and end down, so the advice covers only huge pages lying wholly inside
    // the block. A block of 8 MiB at 0x300000 gives 0x400000 to 0xA00000, which is 6 MiB.
    const auto start = (reinterpret_cast<std::uintptr_t>(data) + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + count) & ~(kHugePageBytes - 1);
    // Only advice: where the system has no huge pages the block stays as it is.
    if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  }
  return data;
}

std::atomic<std::uint64_t> priorities{0x2545F4914F6CDD1Dull};

std::uint32_t NextPriority() {
  // splitmix64 over a counter: well spread, and the same sequence in every run.
  std::uint64_t z = (priorities += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<std::uint32_t>(z ^ (z >> 31));
}

// The children are shared, not copied, so a node must not change once a tree holds it. The caller
// passes a priority no lower than that of either child; nothing here checks it.
PieceTree Node(const Piece& piece, const PieceTree& left, const PieceTree& right, std::uint32_t priority) {
  auto node = std::make_shared<PieceNode>();
  node->piece = piece;
  node->left = left;
  node->right = right;
  node->priority = priority;
  node->total = TotalOf(left) + piece.length + TotalOf(right);
  node->count = PieceCount(left) + 1 + PieceCount(right);
  return node;
}

Piece Part(const Piece& piece, Offset from, Offset length) {
  return {piece.source, piece.from + from, length, piece.inverted};
}

const Piece& FirstPiece(const PieceNode* node) {
  while (node->left) node = node->left.get();
  return node->piece;
}

const Piece& LastPiece(const PieceNode* node) {
  while (node->right) node = node->right.get();
  return node->piece;
}

// Equal inversion matters as much as adjacency, since one piece has a single flag for all its
// bytes. A piece from 100 of length 3 is continued by one from 103.
bool Continues(const Piece& a, const Piece& b) {
  return a.source == b.source && a.inverted == b.inverted && a.from + a.length == b.from;
}

// a followed by b, the pieces where they meet joined when one continues the other.
PieceTree JoinMeeting(const PieceTree& a, const PieceTree& b) {
  if (!a || !b) return Join(a, b);
  const Piece& last = LastPiece(a.get());
  const Piece& first = FirstPiece(b.get());
  if (!Continues(last, first)) return Join(a, b);
  // With last at 100 for 3 bytes and first at 103 for 1, the joined piece is 100 for 4. The two
  // splits below fall on piece borders, so they drop exactly these two pieces and cut no other.
  const Piece joined{last.source, last.from, last.length + first.length, last.inverted};
  const PieceTree before = SplitTree(a, a->total - last.length).first;
  const PieceTree after = SplitTree(b, first.length).second;
  return Join(Join(before, Node(joined, nullptr, nullptr, NextPriority())), after);
}

}  // namespace

// The root with the higher priority stays on top and the other tree sinks into its inner side,
// which keeps the order of the bytes. Only the nodes along that seam are made anew. Pieces that
// continue each other stay separate here; JoinMeeting is what merges them.
PieceTree Join(const PieceTree& a, const PieceTree& b) {
  if (!a) return b;
  if (!b) return a;
  if (a->priority >= b->priority) return Node(a->piece, a->left, Join(a->right, b), a->priority);
  return Node(b->piece, Join(a, b->left), b->right, b->priority);
}

std::pair<PieceTree, PieceTree> SplitTree(const PieceTree& tree, Offset at) {
  if (!tree) return {nullptr, nullptr};
  if (at == 0) return {nullptr, tree};
  if (at >= tree->total) return {tree, nullptr};
  const Offset leftTotal = TotalOf(tree->left);
  const Piece& piece = tree->piece;
  // A cut right at the piece's start belongs here too: the left subtree then comes back whole and
  // the piece goes uncut to the second tree.
  if (at <= leftTotal) {
    auto [a, b] = SplitTree(tree->left, at);
    return {a, Node(piece, b, tree->right, tree->priority)};
  }
  if (at >= leftTotal + piece.length) {
    auto [a, b] = SplitTree(tree->right, at - leftTotal - piece.length);
    return {Node(piece, tree->left, a, tree->priority), b};
  }
  // Only a cut strictly inside the piece gets this far, so neither half is empty. With 4 bytes on
  // the left, a piece of 10 and at 7, k is 3 and the halves hold 3 and 7. Both keep the old
  // priority, which still tops the one child each retains.
  const Offset k = at - leftTotal;
  return {Node(Part(piece, 0, k), tree->left, nullptr, tree->priority),
          Node(Part(piece, k, piece.length - k), nullptr, tree->right, tree->priority)};
}

PieceTree MakeTree(std::span<const Piece> pieces) {
  PieceTree tree;
  for (const Piece& piece : pieces)
    if (piece.length > 0) tree = JoinMeeting(tree, Node(piece, nullptr, nullptr, NextPriority()));
  return tree;
}

// A removal reaching past the end takes everything up to the end, because SplitTree hands back the
// whole tree there. With an empty middle the two sides meet directly, so a piece cut by the first
// split is whole again if nothing was removed.
PieceTree ReplaceInTree(const PieceTree& tree, Offset at, Offset removed, const PieceTree& middle) {
  auto [before, rest] = SplitTree(tree, at);
  const PieceTree after = SplitTree(rest, removed).second;
  return JoinMeeting(JoinMeeting(before, middle), after);
}

const PieceNode* FindPiece(const PieceTree& tree, Offset at, Offset& pieceStart) {
  const PieceNode* node = tree.get();
  Offset base = 0;
  while (node) {
    const Offset leftTotal = TotalOf(node->left);
    if (at < leftTotal) {
      node = node->left.get();
    } else if (at - leftTotal < node->piece.length) {
      pieceStart = base + leftTotal;
      return node;
    } else {
      // Going right, at becomes relative to the right subtree while base keeps what was passed.
      // With 4 bytes on the left, a piece of 3 and at 9, the search goes on for 2 with base 7.
      // Going left changes neither.
      const Offset skip = leftTotal + node->piece.length;
      at -= skip;
      base += skip;
      node = node->right.get();
    }
  }
  return nullptr;
}

void ByteSource::Read(Offset at, std::span<std::uint8_t> out) const {
  // A span may be shorter than asked for, so the loop asks again for the rest. It ends only
  // because each span holds at least one byte.
  while (!out.empty()) {
    const std::span<const std::uint8_t> span = Span(at, out.size());
    std::memcpy(out.data(), span.data(), span.size());
    at += span.size();
    out = out.subspan(span.size());
  }
}

void ReadTree(const PieceTree& tree, Offset at, std::span<std::uint8_t> out) {
  std::size_t done = 0;
  VisitPieces(tree.get(), at, out.size(), [&](const Piece& piece, Offset from, Offset length) {
    const std::span<std::uint8_t> part = out.subspan(done, static_cast<std::size_t>(length));
    piece.source->Read(piece.from + from, part);
    // The flip is done in the caller's copy, since other pieces may read the same source bytes
    // unflipped.
    if (piece.inverted)
      for (std::uint8_t& b : part) b = static_cast<std::uint8_t>(~b);
    done += part.size();
  });
}

unsigned DepthOf(const PieceTree& tree, Offset at, Offset count) {
  unsigned depth = 0;
  VisitPieces(tree.get(), at, count,
              [&](const Piece& piece, Offset, Offset) { depth = std::max(depth, piece.source->Depth()); });
  return depth;
}

AddedChunk::~AddedChunk() {
  std::free(data_);
}

std::span<const std::uint8_t> AddedChunk::Span(Offset at, Offset length) const {
  // The limit is what has been handed out, not the capacity. The subtraction is unsigned, so at
  // must not lie past used.
  return {data_ + at, static_cast<std::size_t>(std::min<Offset>(length, used - at))};
}

std::shared_ptr<PatternSource> PatternSource::Make(std::span<const std::uint8_t> pattern, Offset longest) {
  if (pattern.empty()) return nullptr;
  const std::size_t period = pattern.size();
  // As long as the pieces need, or kTileBytes, in whole periods: a short fill costs its own bytes.
  const Offset wanted = std::max<Offset>(period, std::min<Offset>(longest, kTileBytes));
  // Rounded up to whole periods so that the tile's end meets its start. A period of 3 gives 12
  // bytes for a longest of 10, and 65538 when the 64 KiB limit applies. A pattern longer than that
  // limit gets one period.
  const std::size_t tileLength = static_cast<std::size_t>((wanted + period - 1) / period) * period;
  auto* tile = static_cast<std::uint8_t*>(ByteMemory::allocate(tileLength));
  if (!tile) return nullptr;
  for (std::size_t k = 0; k < tileLength; k += period) std::memcpy(tile + k, pattern.data(), period);
  std::shared_ptr<PatternSource> source(new PatternSource);
  source->tile_ = tile;
  source->tileLength_ = tileLength;
  source->period_ = period;
  return source;
}

PatternSource::~PatternSource() {
  std::free(tile_);
}

std::span<const std::uint8_t> PatternSource::Span(Offset at, Offset length) const {
  // The phase is below one period, so at least one byte of the tile always follows it. With a
  // period of 3, a tile of 12 and at 7, the phase is 1 and up to 11 bytes come back.
  const std::size_t phase = static_cast<std::size_t>(at % period_);
  return {tile_ + phase, static_cast<std::size_t>(std::min<Offset>(length, tileLength_ - phase))};
}

bool AddedSpace(ByteStore& store, std::size_t count, Piece& piece, std::uint8_t*& out) {
  // Room left in a chunk that is too small is given up; the pieces over that chunk keep it alive.
  // On failure the store, piece and out stay as they were.
  if (!store.chunk || store.chunk->capacity() - store.chunk->used < count) {
    const std::size_t capacity = std::max(count, kChunkBytes);
    std::uint8_t* data = AllocateAdded(capacity);
    if (!data) return false;
    store.chunk = std::make_shared<AddedChunk>(data, capacity);
  }
  AddedChunk& chunk = *store.chunk;
  // The piece starts where the previous one ended, so successive additions to one chunk can merge
  // when they also meet in the document.
  piece = Piece{store.chunk, chunk.used, count, false};
  out = chunk.data() + chunk.used;
  chunk.used += count;
  return true;
}

bool OwnChunk(std::size_t count, Piece& piece, std::uint8_t*& out) {
  // At least one byte is asked for, so that a null result can be taken as failure even for a count
  // of zero.
  std::uint8_t* data = AllocateAdded(std::max<std::size_t>(count, 1));
  if (!data) return false;
  auto chunk = std::make_shared<AddedChunk>(data, count);
  chunk->used = count;
  piece = Piece{chunk, 0, count, false};
  out = data;
  return true;
}

bool AddBytes(ByteStore& store, std::span<const std::uint8_t> bytes, Piece& piece) {
  std::uint8_t* out = nullptr;
  if (!AddedSpace(store, bytes.size(), piece, out)) return false;
  // An empty span may have a null pointer, which memcpy must not be given even for zero bytes.
  if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
  return true;
}

}  // namespace tabulon
