#include "document/document.h"

#include <cstring>

#include "shell/program.h"

namespace tabulon {
namespace {

constexpr std::uint32_t kBlockUnit = 1024;
constexpr std::uint32_t kNewDocumentCapacity = 2048;
constexpr std::uint32_t kNewDocumentSize = 1024;

void UpdateLineCount(Program& program) {
  program.view.lineCount = static_cast<std::int32_t>(LineCount(program.document.size, program.layout()));
}

// Where every change of the bytes ends, once it is made.
void Changed(Program& program, const ByteChange& change) {
  if (change.removed != change.inserted) UpdateLineCount(program);
  if ((change.removed != 0 || change.inserted != 0) && program.document.onChange) program.document.onChange(change);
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
  UpdateLineCount(program);
  d.modified = true;
  return true;
}

bool EnsureCapacity(Program& program, std::uint32_t required) {
  Document& d = program.document;
  if (required <= d.capacity && d.block.valid()) return true;
  // The next multiple of the unit strictly above the requirement; it must still fit 32 bits.
  std::uint64_t wanted = (static_cast<std::uint64_t>(required) / kBlockUnit + 1) * kBlockUnit;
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
  if (bytes.empty()) return;
  const auto count = static_cast<std::uint32_t>(bytes.size());
  std::memcpy(program.document.block.data() + at, bytes.data(), count);
  Changed(program, {at, count, count});
}

bool ReplaceBytes(Program& program, std::uint32_t at, std::uint32_t removed, std::span<const std::uint8_t> bytes) {
  Document& d = program.document;
  if (at > d.size || removed > d.size - at) return false;
  if (bytes.size() > UINT32_MAX - (d.size - removed)) return false;
  const auto inserted = static_cast<std::uint32_t>(bytes.size());
  if (removed == 0 && inserted == 0) return true;
  const std::uint32_t newSize = d.size - removed + inserted;
  // Growing first: a block that cannot grow leaves the document as it was.
  if (inserted > removed && !EnsureCapacity(program, newSize)) return false;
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
  if (count == 0) return;
  std::uint8_t* data = program.document.block.data() + at;
  for (std::uint32_t k = 0; k < count; ++k) data[k] = static_cast<std::uint8_t>(~data[k]);
  Changed(program, {at, count, count});
}

void FillPattern(Program& program, const std::uint8_t* pattern, std::uint32_t length, std::uint32_t at,
                 std::uint32_t repeat) {
  Document& d = program.document;
  if (length > 0 && repeat > 0 && d.block.valid()) {
    std::uint8_t* out = d.block.data() + at;
    for (std::uint32_t k = 0; k < repeat; ++k, out += length) std::memcpy(out, pattern, length);
    const std::uint32_t count = length * repeat;
    Changed(program, {at, count, count});
  }
  d.modified = true;
}

}  // namespace tabulon
