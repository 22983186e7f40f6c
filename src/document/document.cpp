// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/document.h"

#include <algorithm>
#include <cstring>

#include "document/history.h"
#include "platform/checks.h"
#include "state/program.h"

namespace tabulon {
namespace {

constexpr std::uint32_t kNewDocumentCapacity = 2048;
constexpr std::uint32_t kNewDocumentSize = 1024;

constexpr const char* kOutside = "the range must lie within the document";

bool WithinDocument(const Document& d, std::uint64_t at, std::uint64_t count) {
  return at <= d.size && count <= d.size - at;
}

void UpdateLineCount(Program& program) {
  program.view.lineCount = static_cast<Line>(LineCount(program.document.size, program.layout()));
}

// Where every change of the bytes ends, once it is made. A change marks the document changed, but
// for an undo or redo replaying a step: that sets the mark from the history's saved state.
void Changed(Program& program, const ByteChange& change) {
  ++program.document.revision;
  if (change.removed != change.inserted) UpdateLineCount(program);
  if (change.removed == 0 && change.inserted == 0) return;
  if (!program.history.suspended) program.document.modified = true;
  if (program.document.onChange) program.document.onChange(change);
}

}  // namespace

ByteBlock ByteBlock::Allocate(std::size_t length, bool zeroed) {
  ByteBlock block;
  // Never ask for zero bytes: a null answer would read as "out of memory".
  std::size_t asked = length == 0 ? 1 : length;
  void* memory = zeroed ? std::calloc(asked, 1) : std::malloc(asked);
  if (memory) {
    block.data_ = static_cast<std::uint8_t*>(memory);
    block.length_ = length;
  }
  return block;
}

bool ByteBlock::Resize(std::size_t length) {
  void* memory = reallocate(data_, length == 0 ? 1 : length);
  if (!memory) return false;
  data_ = static_cast<std::uint8_t*>(memory);
  length_ = length;
  return true;
}

bool NewDocument(Program& program) {
  ByteBlock block = ByteBlock::Allocate(kNewDocumentCapacity, true);
  if (!block.valid()) {
    program.host.Beep(BeepKind::Warning);
    program.host.MessageBox("Not enough memory available!", "Tabulon New File",
                            {MessageIcon::Warning, MessageButtons::Ok, true});
    return false;
  }
  Document& d = program.document;
  d.block = std::move(block);
  d.capacity = kNewDocumentCapacity;
  d.size = kNewDocumentSize;
  ++d.revision;
  UpdateLineCount(program);
  return true;
}

bool EnsureCapacity(Program& program, std::uint32_t required) {
  Document& d = program.document;
  if (required <= d.capacity && d.block.valid()) return true;
  const std::uint64_t wanted = CapacityFor(required);
  if (wanted > UINT32_MAX) return false;
  if (!d.block.valid()) {
    ByteBlock block = ByteBlock::Allocate(static_cast<std::size_t>(wanted), true);
    if (!block.valid()) return false;
    d.block = std::move(block);
  } else if (!d.block.Resize(static_cast<std::size_t>(wanted))) {
    return false;
  }
  d.capacity = static_cast<std::uint32_t>(wanted);
  return true;
}

void WriteBytes(Program& program, std::uint32_t at, std::span<const std::uint8_t> bytes) {
  TABULON_ASSERT(WithinDocument(program.document, at, bytes.size()), kOutside);
  if (bytes.empty()) return;
  const auto count = static_cast<std::uint32_t>(bytes.size());
  StepScope step(program);
  RecordReplace(program, at, count, bytes);
  std::memcpy(program.document.block.data() + at, bytes.data(), count);
  Changed(program, {at, count, count});
}

bool ReplaceBytes(Program& program, std::uint32_t at, std::uint32_t removed, std::span<const std::uint8_t> bytes) {
  Document& d = program.document;
  TABULON_ASSERT(WithinDocument(d, at, removed), kOutside);
  if (!WithinDocument(d, at, removed)) return false;
  if (bytes.size() > UINT32_MAX - (d.size - removed)) return false;
  const auto inserted = static_cast<std::uint32_t>(bytes.size());
  if (removed == 0 && inserted == 0) return true;
  const std::uint32_t newSize = d.size - removed + inserted;
  // Growing first: a block that cannot grow leaves the document as it was.
  if (inserted > removed && !EnsureCapacity(program, newSize)) return false;
  StepScope step(program);
  RecordReplace(program, at, removed, bytes);
  std::uint8_t* data = d.block.data();
  std::memmove(data + at + inserted, data + at + removed, d.size - at - removed);
  if (inserted > 0) std::memcpy(data + at, bytes.data(), inserted);
  d.size = newSize;
  Changed(program, {at, removed, inserted});
  return true;
}

bool InsertBytes(Program& program, std::uint32_t at, std::uint32_t count, const std::uint8_t* source) {
  return ReplaceBytes(program, at, 0, {source, count});
}

void DeleteBytes(Program& program, std::uint32_t at, std::uint32_t count) {
  ReplaceBytes(program, at, count, {});
}

void InvertBytes(Program& program, std::uint32_t at, std::uint32_t count) {
  TABULON_ASSERT(WithinDocument(program.document, at, count), kOutside);
  if (count == 0) return;
  StepScope step(program);
  RecordInvert(program, at, count);
  std::uint8_t* data = program.document.block.data() + at;
  for (std::uint32_t k = 0; k < count; ++k) data[k] = static_cast<std::uint8_t>(~data[k]);
  Changed(program, {at, count, count});
}

void FillPattern(Program& program, const std::uint8_t* pattern, std::uint32_t length, std::uint32_t at,
                 std::uint32_t repeat) {
  Document& d = program.document;
  TABULON_ASSERT(WithinDocument(d, at, std::uint64_t{length} * repeat), kOutside);
  if (length > 0 && repeat > 0 && d.block.valid()) {
    StepScope step(program);
    RecordFill(program, at, {pattern, length}, repeat);
    std::uint8_t* out = d.block.data() + at;
    for (std::uint32_t k = 0; k < repeat; ++k, out += length) std::memcpy(out, pattern, length);
    const std::uint32_t count = length * repeat;
    Changed(program, {at, count, count});
  }
}

namespace {

// The forward run written into `out` from `in` (the same block when the run does not lengthen the
// document: what is written then never overtakes what is still to be read). The document of the
// moment is out[0, len) followed by in[from, size).
std::uint32_t BuildForward(const ReplaceRun& run, const std::uint8_t* in, std::uint32_t size, std::uint8_t* out) {
  const auto n = static_cast<std::uint32_t>(run.pattern.size());
  const auto m = static_cast<std::uint32_t>(run.replacement.size());
  std::uint64_t len = 0;
  std::uint64_t from = 0;
  for (const std::uint32_t h : run.hits) {
    if (h >= len) {
      // The window lies in what is still to be read: the run before it goes over first.
      const std::uint64_t gap = h - len;
      if (out + len != in + from) std::memmove(out + len, in + from, gap);
      from += gap + n;
      len = h + m;
    } else if (h + n >= len) {
      // It begins in what was written and ends in what is still to be read.
      from += h + n - len;
      len = h + m;
    } else {
      // It lies inside what was written (only a longer replacement can hold a hit): the rest stays.
      const std::uint64_t rest = len - h - n;
      std::memmove(out + h + m, out + h + n, rest);
      len = h + m + rest;
    }
    if (m > 0) std::memcpy(out + h, run.replacement.data(), m);
  }
  if (out + len != in + from) std::memmove(out + len, in + from, size - from);
  return static_cast<std::uint32_t>(len + (size - from));
}

// The backward run: what stands above the hit met last is built downward from `end` in `out`, while
// below it the document is still the old one, in[0, below). The two are joined at the end.
std::uint32_t BuildBackward(const ReplaceRun& run, const std::uint8_t* in, std::uint32_t size, std::uint8_t* out,
                            std::uint64_t end) {
  const auto n = static_cast<std::uint32_t>(run.pattern.size());
  const auto m = static_cast<std::uint32_t>(run.replacement.size());
  std::uint64_t below = size;
  std::uint64_t top = end;  // out[top, end) is built
  for (const std::uint32_t h : run.hits) {
    if (h + n <= below) {
      const std::uint64_t gap = below - h - n;
      top -= gap;
      std::memmove(out + top, in + h + n, gap);
    } else {
      top += h + n - below;  // the window took the first bytes of what was built
    }
    top -= m;
    if (m > 0) std::memcpy(out + top, run.replacement.data(), m);
    below = h;
  }
  if (out != in) std::memcpy(out, in, below);
  if (top != below) std::memmove(out + below, out + top, end - top);
  return static_cast<std::uint32_t>(below + (end - top));
}

}  // namespace

bool ReplaceHits(Program& program, const ReplaceRun& run) {
  Document& d = program.document;
  if (run.hits.empty()) return true;
  const std::uint64_t n = run.pattern.size();
  const std::uint64_t m = run.replacement.size();
  if (n == 0 || !d.block.valid()) return false;
  std::uint64_t size = d.size;
  std::uint64_t highest = 0;  // the end of the highest window, for a run that keeps the length
  for (std::size_t k = 0; k < run.hits.size(); ++k) {
    const std::uint64_t h = run.hits[k];
    if (k > 0 && (run.backward ? h >= run.hits[k - 1] : h <= run.hits[k - 1])) return false;
    if (h + n > size) return false;
    size = size - n + m;
    highest = std::max(highest, h + n);
  }
  if (size > UINT32_MAX) return false;
  const auto oldSize = d.size;
  const auto newSize = static_cast<std::uint32_t>(size);

  if (m <= n) {
    std::uint8_t* bytes = d.block.data();
    if (run.backward)
      BuildBackward(run, bytes, oldSize, bytes, oldSize);
    else
      BuildForward(run, bytes, oldSize, bytes);
  } else {
    std::uint64_t capacity = d.capacity;
    if (newSize > capacity) capacity = CapacityFor(newSize);
    if (capacity > UINT32_MAX) return false;
    // Taken as a growth from nothing, so that it fails where any growth of the block fails.
    ByteBlock block;
    if (!block.Resize(static_cast<std::size_t>(capacity))) return false;
    if (run.backward)
      BuildBackward(run, d.block.data(), oldSize, block.data(), newSize);
    else
      BuildForward(run, d.block.data(), oldSize, block.data());
    d.block = std::move(block);
    d.capacity = static_cast<std::uint32_t>(capacity);
  }
  StepScope step(program);
  RecordRun(program, run);  // from the hit list alone: the old bytes were the pattern or run.removed
  d.size = newSize;
  const std::uint32_t offset = run.backward ? run.hits.back() : run.hits.front();
  if (m == n)
    Changed(program,
            {offset, static_cast<std::uint32_t>(highest - offset), static_cast<std::uint32_t>(highest - offset), &run});
  else
    Changed(program, {offset, oldSize - offset, newSize - offset, &run});
  return true;
}

bool RebuildBytes(Program& program, std::span<const ByteEdit> edits) {
  Document& d = program.document;
  std::int64_t delta = 0;
  bool grows = false;
  bool shrinks = false;
  std::uint64_t end = 0;
  for (const ByteEdit& e : edits) {
    TABULON_ASSERT(e.at >= end && WithinDocument(d, e.at, e.removed),
                   "the edits must lie within the document, sorted and apart");
    if (e.at < end || !WithinDocument(d, e.at, e.removed)) return false;
    end = std::uint64_t{e.at} + e.removed;
    delta += std::int64_t{e.inserted} - std::int64_t{e.removed};
    grows = grows || e.inserted > e.removed;
    shrinks = shrinks || e.inserted < e.removed;
  }
  if (edits.empty()) return true;
  const std::int64_t newSize = std::int64_t{d.size} + delta;
  if (newSize > std::int64_t{UINT32_MAX}) return false;
  const auto size = static_cast<std::uint32_t>(newSize);
  if (size > d.size && !EnsureCapacity(program, size)) return false;
  // Edits that both grow and shrink are built anew beside the old bytes.
  ByteBlock fresh;
  if (grows && shrinks) {
    fresh = ByteBlock::Allocate(d.capacity, false);
    if (!fresh.valid()) return false;
  }

  StepScope step(program);
  // Recorded last edit first: each then stands at its own offset when the step is replayed in order.
  if (!program.history.suspended) {
    for (std::size_t k = edits.size(); k-- > 0;)
      RecordReplace(program, edits[k].at, edits[k].removed, {edits[k].bytes, edits[k].inserted});
  }

  std::uint8_t* data = d.block.data();
  const ByteEdit& first = edits.front();
  const ByteEdit& last = edits.back();
  const std::uint32_t spanRemoved = last.at + last.removed - first.at;
  if (grows && !shrinks) {
    // Nothing moves left: one sweep from the back.
    std::uint32_t read = d.size;
    std::uint32_t write = size;
    for (std::size_t k = edits.size(); k-- > 0;) {
      const ByteEdit& e = edits[k];
      const std::uint32_t gap = read - (e.at + e.removed);
      write -= gap;
      std::memmove(data + write, data + e.at + e.removed, gap);
      write -= e.inserted;
      if (e.inserted > 0) std::memcpy(data + write, e.bytes, e.inserted);
      read = e.at;
    }
  } else {
    // One sweep from the front: in place when nothing moves right (the write position never ahead of
    // the read, and on it while nothing moves at all), else into the fresh block.
    std::uint8_t* out = grows ? fresh.data() : data;
    if (out != data) std::memcpy(out, data, first.at);
    std::uint32_t read = first.at;
    std::uint32_t write = first.at;
    for (const ByteEdit& e : edits) {
      if (out + write != data + read) std::memmove(out + write, data + read, e.at - read);
      write += e.at - read;
      if (e.inserted > 0) std::memcpy(out + write, e.bytes, e.inserted);
      write += e.inserted;
      read = e.at + e.removed;
    }
    if (out + write != data + read) std::memmove(out + write, data + read, d.size - read);
    if (out != data) d.block = std::move(fresh);
  }
  d.size = size;
  Changed(program, {first.at, spanRemoved, static_cast<std::uint32_t>(std::int64_t{spanRemoved} + delta)});
  return true;
}

}  // namespace tabulon
