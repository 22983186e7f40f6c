// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/document.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

#include "document/file_source.h"
#include "document/history.h"
#include "document/pieces.h"
#include "document/replaced_source.h"
#include "document/spans.h"
#include "platform/checks.h"
#include "platform/long_work.h"
#include "state/program.h"

namespace tabulon {
namespace {

constexpr Offset kNewDocumentSize = 1024;
// Between two edits of one rebuild, a gap at most this long is copied into the new stretch with them,
// so that a run of many close hits becomes a few pieces; a longer one stays the pieces it was.
constexpr Offset kCopiedGap = 4096;

constexpr const char* kOutside = "the range must lie within the document";

std::atomic<std::uint64_t> stamps{0};

bool WithinDocument(const Document& d, Offset at, Offset count) {
  return at <= d.size && count <= d.size - at;
}

}  // namespace

void UpdateLineCount(Program& program) {
  program.view.lineCount = static_cast<Line>(LineCount(program.document.size, program.layout()));
}

namespace {

PieceTree Leaf(const Piece& piece) {
  return MakeTree({&piece, 1});
}

ByteStore& StoreOf(Document& d) {
  if (!d.store) d.store = std::make_shared<ByteStore>();
  return *d.store;
}

}  // namespace

void AddOverwritten(std::vector<ByteRange>& ranges, Offset at, Offset count) {
  Offset end = at + count;
  auto first = std::lower_bound(ranges.begin(), ranges.end(), at,
                                [](const ByteRange& r, Offset value) { return r.at + r.count < value; });
  auto last = first;
  while (last != ranges.end() && last->at <= end) {
    at = std::min(at, last->at);
    end = std::max(end, last->at + last->count);
    ++last;
  }
  first = ranges.erase(first, last);
  ranges.insert(first, ByteRange{at, end - at});
}

namespace {

// Where every change of the bytes ends, once it is made. A change marks the document changed, but
// for an undo or redo replaying a step: that sets the mark from the history's saved state.
void Changed(Program& program, const ByteChange& change) {
  ++program.document.revision;
  if (change.removed != change.inserted) UpdateLineCount(program);
  if (change.removed == 0 && change.inserted == 0) return;
  if (change.removed != change.inserted)
    program.document.overwritten.reset();
  else if (program.document.overwritten)
    AddOverwritten(*program.document.overwritten, change.offset, change.removed);
  if (!program.history.suspended) program.document.modified = true;
  if (program.document.onChange) program.document.onChange(change);
}

// The pieces of the old document for [at, at+count).
PieceTree Slice(const PieceTree& tree, Offset at, Offset count) {
  return SplitTree(SplitTree(tree, at).second, count).first;
}

// Edits that stand end to end and put the same bytes, as one: `repeat` copies of `bytes` in place of
// repeat * removed old bytes from `at`.
struct EditRun {
  Offset at = 0;
  Offset removed = 0;  // by each copy
  const std::uint8_t* bytes = nullptr;
  Offset inserted = 0;  // by each copy
  Offset repeat = 0;
  Offset End() const { return at + removed * repeat; }
  Offset Bytes() const { return inserted * repeat; }
};

// A run of edits this long becomes a piece over its bytes repeated rather than a copy of them.
constexpr Offset kRepeatedBytes = 4096;
// So many edits at most make one EditRun, and the progress is told after about so many.
constexpr Offset kEditsAtOnce = Offset{1} << 16;

bool Repeated(const EditRun& r) {
  return r.repeat > 1 && r.Bytes() >= kRepeatedBytes;
}

// The runs of a sequence of edits (`Edits::Next(ByteEdit&)`, sorted and apart), one looked at ahead.
template <typename Edits>
class EditRuns {
 public:
  explicit EditRuns(Edits edits) : edits_(std::move(edits)) { haveEdit_ = edits_.Next(edit_); }
  bool Peek(EditRun& run) {
    if (!havePending_ && haveEdit_) {
      pending_ = {edit_.at, edit_.removed, edit_.bytes, edit_.inserted, 1};
      while ((haveEdit_ = edits_.Next(edit_)) && pending_.repeat < kEditsAtOnce && edit_.at == pending_.End() &&
             edit_.removed == pending_.removed && edit_.inserted == pending_.inserted &&
             (edit_.inserted == 0 || edit_.bytes == pending_.bytes ||
              std::memcmp(edit_.bytes, pending_.bytes, static_cast<std::size_t>(edit_.inserted)) == 0))
        ++pending_.repeat;
      havePending_ = true;
    }
    run = pending_;
    return havePending_;
  }
  bool Next(EditRun& run) {
    if (!Peek(run)) return false;
    havePending_ = false;
    edits_taken_ += run.repeat;
    return true;
  }
  std::uint64_t taken() const { return edits_taken_; }

 private:
  Edits edits_;
  ByteEdit edit_;
  bool haveEdit_ = false;
  EditRun pending_;
  bool havePending_ = false;
  std::uint64_t edits_taken_ = 0;
};

// The edits of a list, in its order.
struct ListedEdits {
  std::span<const ByteEdit> edits;
  std::size_t next = 0;
  bool Next(ByteEdit& e) {
    if (next == edits.size()) return false;
    e = edits[next++];
    return true;
  }
  bool Usable() const { return true; }
};

// The hits of a run checked in the order the run found them: whether they describe a run over a
// document of `size` bytes, each window inside the document of its moment (`valid`), and whether they
// stand apart in the document they left, each after the replacement of the one before (forward) or
// wholly below it (backward), so that they are edits of the old document, each `n` bytes there giving
// way to the replacement. `size` becomes the size the run leaves, `highest` the end of its highest
// window.
struct CheckedHits {
  static constexpr std::size_t kBatch = 1024;

  CheckedHits(const ReplaceRun& run, Offset oldSize)
      : hits(run.hits, false),
        lowestFirst(run.hits, true),
        backward(run.backward),
        n(run.pattern.size()),
        m(run.replacement.size()),
        replacement(run.replacement.data()),
        size(oldSize) {}

  // The offsets in the old document of up to out.size() (at most kBatch) more edits, lowest first;
  // none after the last hit, or once a hit is not usable.
  std::size_t Next(std::span<Offset> out) {
    if (!Usable()) return 0;
    Offset found[kBatch];
    const std::size_t count = hits.Next({backward ? found : out.data(), std::min(out.size(), kBatch)});
    const Offset* checking = backward ? found : out.data();
    Offset left = size, top = highest, last = before;
    std::uint64_t done = checked;
    bool stand = true;
    for (std::size_t i = 0; i < count; ++i) {
      const Offset h = checking[i];
      if ((done > 0 && (backward ? h >= last : h <= last)) || h > left || n > left - h) {
        valid = false;
        return 0;
      }
      if (done > 0 && (backward ? h + n > last : h < last + m)) stand = false;
      left = left - n + m;
      top = std::max(top, h + n);
      last = h;
      ++done;
    }
    const std::uint64_t first = checked;
    size = left;
    highest = top;
    before = last;
    checked = done;
    if (!stand) {
      // Not edits of the old document; only whether the run is valid is still to know.
      apart = false;
      for (Offset h = 0; hits.Next(h);)
        if (!Check(h)) break;
      return 0;
    }
    // A backward hit was never moved by the ones before it (they lie above it); a forward one was
    // moved by each before it, in the arithmetic of 64 bits that wraps.
    if (backward) {
      lowestFirst.Next(out.first(count));
    } else {
      for (std::size_t i = 0; i < count; ++i) out[i] = out[i] - (first + i) * m + (first + i) * n;
    }
    return count;
  }
  bool Usable() const { return valid && apart; }

  HitList::Reader hits;
  HitList::Reader lowestFirst;
  bool backward;
  Offset n, m;
  const std::uint8_t* replacement;
  Offset size;
  Offset highest = 0;
  bool valid = true;
  bool apart = true;

 private:
  bool Check(Offset h) {
    if (checked > 0 && (backward ? h >= before : h <= before)) return valid = false;
    if (h > size || n > size - h) return valid = false;
    size = size - n + m;
    highest = std::max(highest, h + n);
    before = h;
    ++checked;
    return true;
  }
  Offset before = 0;
  std::uint64_t checked = 0;
};

// The new pieces of a rebuild: what is written goes into blocks of added bytes, each taken as the last
// fills (the first small, later ones larger, so that a short rebuild costs little and a long one few
// pieces), what is kept stays the old pieces, and a long run of one edit's bytes is a piece over them
// repeated.
class Rebuild {
 public:
  explicit Rebuild(Document& d) : d_(d) {}

  // The old bytes of [at, at+length), copied after what is written; room for them must have been made.
  void CopyOld(Offset at, Offset length) {
    while (length > 0) {
      if (at < spanAt_ || at - spanAt_ >= span_.size()) {
        span_ = SpanAt(d_, at, kSpanBytes);
        spanAt_ = at;
      }
      const Offset part = std::min<Offset>(length, span_.size() - (at - spanAt_));
      CopyFew(out_ + used_, span_.data() + (at - spanAt_), static_cast<std::size_t>(part));
      used_ += part;
      at += part;
      length -= part;
    }
  }
  // Room for `length` more bytes in one block; false when the memory cannot be had.
  bool Room(Offset length) {
    if (capacity_ - used_ >= length) return true;
    Emit();
    Close();
    const Offset size = std::max(length, std::clamp<Offset>(written_, kFirstBlock, kLargestBlock));
    if (!AddedSpace(StoreOf(d_), static_cast<std::size_t>(size), block_, out_)) return false;
    capacity_ = size;
    used_ = pending_ = 0;
    return true;
  }
  // The old pieces of [at, at+length), kept.
  void Keep(Offset at, Offset length) {
    Emit();
    tree_ = ReplaceInTree(tree_, TotalOf(tree_), 0, Slice(d_.pieces, at, length));
  }
  // A run's bytes written after what is there; room for them must have been made.
  void Write(const EditRun& r) {
    WriteAt(out_ + used_, r);
    used_ += r.Bytes();
  }
  // A long run as a piece over its bytes repeated. One source serves the rebuild's runs of the same
  // bytes, so that runs end to end read on through it as one piece; false when its memory cannot be had.
  bool Repeat(const EditRun& r) {
    if (!repeated_ || r.inserted != repeated_->period() ||
        std::memcmp(r.bytes, repeatedBytes_, static_cast<std::size_t>(r.inserted)) != 0) {
      std::shared_ptr<PatternSource> source =
          PatternSource::Make({r.bytes, static_cast<std::size_t>(r.inserted)}, r.Bytes());
      if (!source) return false;
      repeated_ = std::move(source);
      repeatedBytes_ = r.bytes;
      repeatedNext_ = 0;
    }
    Emit();
    const Offset from = repeatedNext_;
    repeatedNext_ += r.Bytes();
    tree_ = ReplaceInTree(tree_, TotalOf(tree_), 0, Leaf({repeated_, from, r.Bytes()}));
    return true;
  }
  void Begin(Offset first) { tree_ = Slice(d_.pieces, 0, first); }
  PieceTree Finish(Offset end) {
    Emit();
    Close();
    return ReplaceInTree(tree_, TotalOf(tree_), 0, Slice(d_.pieces, end, d_.size - end));
  }
  // A rebuild given up: what it took of the block being appended to given back.
  void GiveBack() {
    used_ = 0;
    Close();
  }
  // A replaced stretch, the old pieces [builder.from(), end) read through its hits: as a piece over
  // them, or copied out where that costs less (a short stretch, hits close together) or the stretch
  // lies over too many read that way already. False when the memory cannot be had.
  bool Replaced(ReplacedSource::Builder& builder, Offset end) {
    const Offset from = builder.from();
    const std::shared_ptr<ReplacedSource> source = builder.Finish(Slice(d_.pieces, from, end - from), end - from);
    const Offset length = source->length();
    if (length == 0) return true;
    const ReplacedGeometry& g = CurrentReplacedGeometry();
    if (length < g.smallest || TooDense(source->hits(), length) || source->Depth() > g.deepest) {
      for (Offset done = 0; done < length;) {
        const Offset part = std::min(length - done, kLargestBlock);
        if (!Room(part)) return false;
        source->Read(done, {out_ + used_, static_cast<std::size_t>(part)});
        used_ += part;
        done += part;
      }
      return true;
    }
    Emit();
    tree_ = ReplaceInTree(tree_, TotalOf(tree_), 0, Leaf({source, 0, length}));
    indexBytes_ += source->IndexBytes();
    return true;
  }
  // The memory the rebuild took: the added bytes it wrote and the hits its replaced stretches hold.
  Offset written() const { return written_ + used_ + indexBytes_; }

 private:
  static constexpr Offset kFirstBlock = Offset{1} << 20;
  static constexpr Offset kLargestBlock = Offset{64} << 20;

  static void WriteAt(std::uint8_t* at, const EditRun& r) {
    const auto length = static_cast<std::size_t>(r.inserted);
    for (Offset k = 0; k < r.repeat; ++k, at += length) CopyFew(at, r.bytes, length);
  }
  void Emit() {
    if (used_ > pending_)
      tree_ = ReplaceInTree(tree_, TotalOf(tree_), 0, Leaf({block_.source, block_.from + pending_, used_ - pending_}));
    pending_ = used_;
  }
  // The block done with: the room it did not use given back to the chunk it came from, where nothing
  // was taken after it, so that later edits append there.
  void Close() {
    if (capacity_ == 0) return;
    AddedChunk* chunk = d_.store ? d_.store->chunk.get() : nullptr;
    if (chunk && chunk == block_.source.get() && chunk->used == block_.from + capacity_)
      chunk->used -= static_cast<std::size_t>(capacity_ - used_);
    written_ += used_;
    capacity_ = used_ = pending_ = 0;
  }

  Document& d_;
  PieceTree tree_;
  Piece block_;
  std::uint8_t* out_ = nullptr;
  Offset capacity_ = 0;
  Offset used_ = 0;
  Offset pending_ = 0;  // where the part of the block not yet in the tree begins
  Offset written_ = 0;  // in the blocks before this one
  Offset indexBytes_ = 0;
  std::span<const std::uint8_t> span_;
  Offset spanAt_ = 0;
  std::shared_ptr<PatternSource> repeated_;
  const std::uint8_t* repeatedBytes_ = nullptr;
  Offset repeatedNext_ = 0;
};

// Edits read through a reference, so that their reader keeps what it found on the way.
template <typename Edits>
struct EditsOf {
  Edits& edits;
  bool Next(ByteEdit& e) { return edits.Next(e); }
};

// The document with the edits made (sorted and apart, in its current offsets) into `result`, in one
// pass over them. False with `result` empty when the edits turn out unusable (`Edits::Usable`), the
// memory cannot be had, or `progress` (told the edits made) said stop.
template <typename Edits>
bool BuildEdited(Document& d, Edits& edits, const ProgressHook& progress, PieceTree& result, std::uint64_t& added) {
  Rebuild out(d);
  EditRuns<EditsOf<Edits>> runs(EditsOf<Edits>{edits});
  EditRun r;
  if (!runs.Peek(r)) return edits.Usable();
  Offset end = r.at;
  out.Begin(end);
  std::uint64_t told = 0;
  bool made = true;
  while (made && runs.Next(r)) {
    if (r.at - end > kCopiedGap) {
      out.Keep(end, r.at - end);
      end = r.at;
    }
    if (Repeated(r)) {
      made = out.Room(r.at - end);
      if (made) out.CopyOld(end, r.at - end);
      made = made && out.Repeat(r);
    } else {
      made = out.Room(r.at - end + r.Bytes());
      if (made) {
        out.CopyOld(end, r.at - end);
        out.Write(r);
      }
    }
    end = r.End();
    if (made && progress && runs.taken() - told >= kEditsAtOnce) {
      told = runs.taken();
      made = progress(told);
    }
  }
  if (!made || !edits.Usable()) {
    out.GiveBack();
    return false;
  }
  result = out.Finish(end);
  added = out.written();
  return true;
}

// The same for the hits of a replace run that stand apart: the stretches between long gaps are read
// through their hits (see ReplacedSource), a long row of hits end to end is a piece over the
// replacement repeated, and the gaps stay the old pieces.
bool BuildReplaced(Document& d, CheckedHits& hits, const ProgressHook& progress, PieceTree& result,
                   std::uint64_t& added) {
  Offset batch[CheckedHits::kBatch];
  std::size_t count = hits.Next(batch);
  if (count == 0) return hits.Usable();
  std::size_t next = 0;
  Rebuild out(d);
  const Offset n = hits.n;
  const Offset m = hits.m;
  const Offset widestGap = CurrentReplacedGeometry().widestGap;
  // So that a stretch's hits and windows are counted in 32 bits.
  constexpr Offset kLongestStretch = Offset{1} << 30;
  // How many hits a stretch gathers before it is looked at for being dense.
  constexpr std::size_t kDenseCheck = 1 << 16;
  const auto replacement = std::make_shared<const std::vector<std::uint8_t>>(hits.replacement, hits.replacement + m);
  std::optional<ReplacedSource::Builder> stretch;
  Offset end = batch[0];
  out.Begin(end);
  std::uint64_t taken = 0;
  std::uint64_t told = 0;
  bool made = true;
  const auto close = [&](Offset at) {
    made = made && out.Replaced(*stretch, at);
    stretch.reset();
    end = at;
  };
  while (made && count > 0) {
    // The hits from `at` that stand end to end.
    const Offset at = batch[next];
    Offset row = 1;
    for (;;) {
      if (++next == count) {
        count = hits.Next(batch);
        next = 0;
        if (count == 0) break;
      }
      if (batch[next] != at + row * n || row == kEditsAtOnce) break;
      ++row;
    }
    const Offset rowEnd = at + row * n;
    if (stretch && (at - end > widestGap || rowEnd - stretch->from() > kLongestStretch)) close(end);
    if (row > 1 && (m > 0 ? row * m : row * n) >= kRepeatedBytes) {
      // A long row of hits end to end: the replacement repeated, or nothing where it is empty.
      if (stretch) {
        close(at);
      } else if (at > end) {
        out.Keep(end, at - end);
      }
      if (m > 0) made = made && out.Repeat({at, n, replacement->data(), m, row});
    } else {
      if (!stretch) {
        if (at - end > widestGap) {
          out.Keep(end, at - end);
          end = at;
        }
        stretch.emplace(end, n, replacement);
      }
      for (Offset k = 0; k < row; ++k) stretch->Add(at + k * n);
      // Hits so close that the stretch would be copied out at its end: copied now, so that their
      // offsets never take more memory than a few of them.
      if (stretch->hits() >= kDenseCheck && TooDense(stretch->hits(), rowEnd - stretch->from())) close(rowEnd);
    }
    end = rowEnd;
    taken += row;
    if (made && progress && taken - told >= kEditsAtOnce) {
      told = taken;
      made = progress(told);
    }
  }
  if (stretch) close(end);
  if (!made || !hits.Usable()) {
    out.GiveBack();
    return false;
  }
  result = out.Finish(end);
  added = out.written();
  return true;
}

}  // namespace

void SetPieces(Document& document, PieceTree pieces) {
  document.size = TotalOf(pieces);
  document.pieces = std::move(pieces);
  document.stamp = ++stamps;
}

bool NewDocument(Program& program) {
  const std::uint8_t zero = 0;
  std::shared_ptr<PatternSource> zeros = PatternSource::Make({&zero, 1}, kNewDocumentSize);
  if (!zeros) return false;
  Document& d = program.document;
  d.store = std::make_shared<ByteStore>();
  SetPieces(d, Leaf({zeros, 0, kNewDocumentSize}));
  d.overwritten.reset();
  ++d.revision;
  UpdateLineCount(program);
  return true;
}

bool HoldBytes(Program& program, std::span<const std::uint8_t> bytes) {
  Piece piece;
  std::uint8_t* out = nullptr;
  if (!OwnChunk(bytes.size(), piece, out)) return false;
  if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
  Document& d = program.document;
  d.store = std::make_shared<ByteStore>();
  SetPieces(d, bytes.empty() ? nullptr : Leaf(piece));
  d.overwritten.reset();
  d.modified = false;
  ++d.revision;
  UpdateLineCount(program);
  return true;
}

bool WriteBytes(Program& program, Offset at, std::span<const std::uint8_t> bytes) {
  TABULON_ASSERT(WithinDocument(program.document, at, bytes.size()), kOutside);
  if (bytes.empty()) return true;
  return ReplaceBytes(program, at, bytes.size(), bytes);
}

bool ReplaceBytes(Program& program, Offset at, Offset removed, std::span<const std::uint8_t> bytes) {
  Document& d = program.document;
  TABULON_ASSERT(WithinDocument(d, at, removed), kOutside);
  if (!WithinDocument(d, at, removed)) return false;
  const Offset inserted = bytes.size();
  if (removed == 0 && inserted == 0) return true;
  Piece piece;
  if (inserted > 0 && !AddBytes(StoreOf(d), bytes, piece)) return false;
  StepScope step(program);
  RecordChange(program, {at, removed, inserted}, inserted);
  SetPieces(d, ReplaceInTree(d.pieces, at, removed, inserted > 0 ? Leaf(piece) : nullptr));
  Changed(program, {at, removed, inserted});
  return true;
}

bool InsertBytes(Program& program, Offset at, Offset count, const std::uint8_t* source) {
  return ReplaceBytes(program, at, 0, {source, static_cast<std::size_t>(count)});
}

void DeleteBytes(Program& program, Offset at, Offset count) {
  ReplaceBytes(program, at, count, {});
}

void InvertBytes(Program& program, Offset at, Offset count) {
  Document& d = program.document;
  TABULON_ASSERT(WithinDocument(d, at, count), kOutside);
  if (count == 0 || !WithinDocument(d, at, count)) return;
  std::vector<Piece> flipped;
  VisitPieces(d.pieces.get(), at, count, [&](const Piece& piece, Offset from, Offset length) {
    flipped.push_back({piece.source, piece.from + from, length, !piece.inverted});
  });
  StepScope step(program);
  RecordChange(program, {at, count, count}, 0);
  SetPieces(d, ReplaceInTree(d.pieces, at, count, MakeTree(flipped)));
  Changed(program, {at, count, count});
}

bool FillPattern(Program& program, const std::uint8_t* pattern, std::uint32_t length, Offset at, Offset repeat) {
  Document& d = program.document;
  TABULON_ASSERT(WithinDocument(d, at, Offset{length} * repeat), kOutside);
  if (length == 0 || repeat == 0 || !WithinDocument(d, at, Offset{length} * repeat)) return true;
  const Offset count = Offset{length} * repeat;
  std::shared_ptr<PatternSource> source = PatternSource::Make({pattern, length}, count);
  if (!source) return false;
  StepScope step(program);
  RecordChange(program, {at, count, count}, source->tileLength());
  SetPieces(d, ReplaceInTree(d.pieces, at, count, Leaf({source, 0, count})));
  Changed(program, {at, count, count});
  return true;
}

bool ReplaceHits(Program& program, const ReplaceRun& run, const ProgressHook& progress) {
  Document& d = program.document;
  if (run.hits.empty()) return true;
  const Offset n = run.pattern.size();
  const Offset m = run.replacement.size();
  if (n == 0) return false;
  PieceTree result;
  std::uint64_t added = 0;
  CheckedHits checked(run, d.size);
  const bool built = BuildReplaced(d, checked, progress, result, added);
  if (!checked.valid) return false;
  const bool apart = checked.apart;
  const Offset size = checked.size;
  const Offset highest = checked.highest;
  const Offset oldSize = d.size;
  if (apart) {
    if (!built) return false;
  } else {
    std::uint64_t k = 0;
    // Hits within what earlier ones wrote: each made in turn, all reading one copy of the replacement.
    Piece piece;
    if (m > 0 && !AddBytes(StoreOf(d), run.replacement, piece)) return false;
    const PieceTree replacement = m > 0 ? Leaf(piece) : nullptr;
    result = d.pieces;
    HitList::Reader each(run.hits, false);
    for (Offset h = 0; each.Next(h);) {
      result = ReplaceInTree(result, h, n, replacement);
      if (progress && ++k % kEditsAtOnce == 0 && !progress(k)) return false;
    }
    added = m;
  }
  StepScope step(program);
  const Offset offset = run.backward ? run.hits.back() : run.hits.front();
  const ByteChange change = m == n ? ByteChange{offset, highest - offset, highest - offset, &run}
                                   : ByteChange{offset, oldSize - offset, size - offset, &run};
  RecordChange(program, change, added + run.hits.size() * sizeof(Offset));
  SetPieces(d, std::move(result));
  Changed(program, change);
  return true;
}

bool RebuildBytes(Program& program, std::span<const ByteEdit> edits) {
  Document& d = program.document;
  std::int64_t delta = 0;
  Offset end = 0;
  for (const ByteEdit& e : edits) {
    TABULON_ASSERT(e.at >= end && WithinDocument(d, e.at, e.removed),
                   "the edits must lie within the document, sorted and apart");
    if (e.at < end || !WithinDocument(d, e.at, e.removed)) return false;
    end = e.at + e.removed;
    delta += static_cast<std::int64_t>(e.inserted) - static_cast<std::int64_t>(e.removed);
  }
  if (std::all_of(edits.begin(), edits.end(), [](const ByteEdit& e) { return e.removed == 0 && e.inserted == 0; }))
    return true;
  PieceTree result;
  std::uint64_t added = 0;
  ListedEdits listed{edits};
  if (!BuildEdited(d, listed, {}, result, added)) return false;
  const ByteEdit& first = edits.front();
  const Offset spanRemoved = end - first.at;
  const ByteChange change{first.at, spanRemoved, static_cast<Offset>(static_cast<std::int64_t>(spanRemoved) + delta)};
  StepScope step(program);
  RecordChange(program, change, added);
  SetPieces(d, std::move(result));
  Changed(program, change);
  return true;
}

std::optional<std::vector<ByteRange>> OverwrittenRanges(const Document& document) {
  return document.overwritten;
}

bool KeepOldFileBytes(Document& document, std::span<const ByteRange> ranges) {
  struct stat info {};
  if (!document.store || ranges.empty() || ::stat(document.path.c_str(), &info) != 0) return true;
  for (const std::shared_ptr<FileSource>& file : LiveFiles(*document.store))
    if (file->SameFile(info.st_dev, info.st_ino) && !file->Preserve(ranges)) return false;
  return true;
}

OwnWriteOfFile::OwnWriteOfFile(Document& document, const std::string& path) {
  struct stat info {};
  if (!document.store || ::stat(path.c_str(), &info) != 0) return;
  for (std::shared_ptr<FileSource>& file : LiveFiles(*document.store))
    if (file->SameFile(info.st_dev, info.st_ino)) {
      file->SetOwnWrite(true);
      files_.push_back(std::move(file));
    }
}

OwnWriteOfFile::~OwnWriteOfFile() {
  for (const std::shared_ptr<FileSource>& file : files_) {
    if (written_) file->AcceptCurrentState();
    file->SetOwnWrite(false);
  }
}

void ReadFromSavedFile(Document& document, int fd) {
  ReadFromSavedFile(document, fd, document.path);
}

void ReadFromSavedFile(Document& document, int fd, const std::string& path) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return;
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return;
  ByteStore& store = StoreOf(document);
  for (const std::shared_ptr<FileSource>& file : LiveFiles(store)) {
    // What the history still reads stays as it is; only our own write changed the file under it.
    if (file->SameFile(info.st_dev, info.st_ino)) file->AcceptCurrentState();
    file->SetWatched(false);
  }
  const Offset size = document.size;
  Piece whole;
  if (ReadsWhole(size) && size > 0 && ReadWholeFile(own, size, whole)) {
    ::close(own);
  } else {
    auto source = std::make_shared<FileSource>(own, path, size, document.store);
    AddFile(store, source);
    whole = {source, 0, size, false};
  }
  SetPieces(document, size > 0 ? Leaf(whole) : nullptr);
  document.overwritten.emplace();
}

}  // namespace tabulon
