// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/document.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "document/file_source.h"
#include "document/history.h"
#include "document/pieces.h"
#include "document/spans.h"
#include "platform/checks.h"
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

// The document with the edits made (sorted and apart, in its current offsets): the gaps between close
// edits and the edits' own bytes written once into the added bytes, the long gaps and the ends kept as
// the pieces they were. False when the memory cannot be had.
// `edit(k)` gives the k-th of `count` edits, so that a run of millions of hits needs no list of them.
// Copies a few bytes without a call for each: the gaps and replacements of a dense run are short.
inline void CopyBytes(std::uint8_t* out, const std::uint8_t* in, std::size_t count) {
  if (count > 64) {
    std::memcpy(out, in, count);
    return;
  }
  for (; count >= 16; count -= 16, out += 16, in += 16) std::memcpy(out, in, 16);
  if (count >= 8) {
    std::memcpy(out, in, 8);
    count -= 8, out += 8, in += 8;
  }
  if (count >= 4) {
    std::memcpy(out, in, 4);
    count -= 4, out += 4, in += 4;
  }
  for (; count > 0; --count) *out++ = *in++;
}

// `sameLength`: every edit puts as many bytes as it removes, so that a stretch of close edits is its
// old bytes copied in long runs with each edit's bytes written over its own.
template <typename EditAt>
bool BuildEdited(Document& d, std::size_t count, EditAt&& edit, PieceTree& result, std::uint64_t& added,
                 bool sameLength = false) {
  Offset need = 0;
  Offset end = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const ByteEdit e = edit(k);
    need += e.inserted;
    if (k > 0 && e.at - end <= kCopiedGap) need += e.at - end;
    end = e.at + e.removed;
  }
  Piece stretch;
  std::uint8_t* out = nullptr;
  if (need > 0 && !AddedSpace(StoreOf(d), static_cast<std::size_t>(need), stretch, out)) return false;
  const Offset first = edit(0).at;
  PieceTree tree = Slice(d.pieces, 0, first);
  Offset used = 0;
  Offset pending = 0;  // where the part of the stretch not yet in the tree begins
  auto emit = [&] {
    if (used > pending)
      tree = ReplaceInTree(tree, TotalOf(tree), 0, Leaf({stretch.source, stretch.from + pending, used - pending}));
    pending = used;
  };
  // The old bytes of the short gaps, copied from the span they stand in.
  std::span<const std::uint8_t> span;
  Offset spanAt = 0;
  auto copyOld = [&](Offset at, Offset length) {
    while (length > 0) {
      if (at < spanAt || at - spanAt >= span.size()) {
        span = SpanAt(d, at, kSpanBytes);
        spanAt = at;
      }
      const Offset part = std::min<Offset>(length, span.size() - (at - spanAt));
      CopyBytes(out + used, span.data() + (at - spanAt), static_cast<std::size_t>(part));
      used += part;
      at += part;
      length -= part;
    }
  };
  end = first;
  for (std::size_t k = 0; k < count;) {
    const ByteEdit e = edit(k);
    const Offset gap = e.at - end;
    if (gap > kCopiedGap) {
      emit();
      tree = ReplaceInTree(tree, TotalOf(tree), 0, Slice(d.pieces, end, gap));
    } else if (!sameLength) {
      copyOld(end, gap);
    }
    if (!sameLength) {
      CopyBytes(out + used, e.bytes, static_cast<std::size_t>(e.inserted));
      used += e.inserted;
      end = e.at + e.removed;
      ++k;
      continue;
    }
    // The edits from k on that stand close together: their old bytes in one copy, then their own.
    std::size_t last = k;
    Offset stop = e.at + e.removed;
    while (last + 1 < count) {
      const ByteEdit next = edit(last + 1);
      if (next.at - stop > kCopiedGap) break;
      stop = next.at + next.removed;
      ++last;
    }
    std::uint8_t* base = out + used;
    copyOld(e.at, stop - e.at);
    for (; k <= last; ++k) {
      const ByteEdit own = edit(k);
      CopyBytes(base + (own.at - e.at), own.bytes, static_cast<std::size_t>(own.inserted));
    }
    end = stop;
  }
  emit();
  result = ReplaceInTree(tree, TotalOf(tree), 0, Slice(d.pieces, end, d.size - end));
  added = need;
  return true;
}

// Whether the hits of a run stand apart in the document it left: each after the replacement of the one
// before (forward) or wholly below it (backward), so that they are edits of the old document.
bool HitsApart(const ReplaceRun& run) {
  const Offset n = run.pattern.size();
  const Offset m = run.replacement.size();
  for (std::size_t k = 1; k < run.hits.size(); ++k) {
    const Offset h = run.hits[k];
    const Offset before = run.hits[k - 1];
    if (run.backward ? h + n > before : h < before + m) return false;
  }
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

bool ReplaceHits(Program& program, const ReplaceRun& run) {
  Document& d = program.document;
  if (run.hits.empty()) return true;
  const Offset n = run.pattern.size();
  const Offset m = run.replacement.size();
  if (n == 0) return false;
  Offset size = d.size;
  Offset highest = 0;  // the end of the highest window, for a run that keeps the length
  for (std::size_t k = 0; k < run.hits.size(); ++k) {
    const Offset h = run.hits[k];
    if (k > 0 && (run.backward ? h >= run.hits[k - 1] : h <= run.hits[k - 1])) return false;
    if (h > size || n > size - h) return false;
    size = size - n + m;
    highest = std::max(highest, h + n);
  }
  const Offset oldSize = d.size;
  PieceTree result;
  std::uint64_t added = 0;
  if (HitsApart(run)) {
    // Edits of the old document, in its offsets: a backward hit was never moved by the ones before it
    // (they lie above it); a forward one was moved by each before it.
    const std::int64_t delta = static_cast<std::int64_t>(m) - static_cast<std::int64_t>(n);
    const std::size_t count = run.hits.size();
    const std::uint8_t* replacement = run.replacement.data();
    auto edit = [&](std::size_t k) {
      if (run.backward) return ByteEdit{run.hits[count - 1 - k], n, replacement, m};
      return ByteEdit{
          static_cast<Offset>(static_cast<std::int64_t>(run.hits[k]) - delta * static_cast<std::int64_t>(k)), n,
          replacement, m};
    };
    if (!BuildEdited(d, count, edit, result, added, m == n)) return false;
  } else {
    // Hits within what earlier ones wrote: each made in turn, all reading one copy of the replacement.
    Piece piece;
    if (m > 0 && !AddBytes(StoreOf(d), run.replacement, piece)) return false;
    const PieceTree replacement = m > 0 ? Leaf(piece) : nullptr;
    result = d.pieces;
    for (const Offset h : run.hits) result = ReplaceInTree(result, h, n, replacement);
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
  if (!BuildEdited(
          d, edits.size(), [&](std::size_t k) { return edits[k]; }, result, added))
    return false;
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
