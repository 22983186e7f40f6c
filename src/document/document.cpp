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
  void* memory = std::realloc(data_, length == 0 ? 1 : length);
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

bool InsertBytes(Program& program, std::uint32_t at, std::uint32_t count, const std::uint8_t* source) {
  Document& d = program.document;
  if (at > d.size) return false;
  if (count > UINT32_MAX - d.size) return false;
  if (count == 0) return true;
  if (!EnsureCapacity(program, d.size + count)) return false;
  std::uint8_t* bytes = d.bytes();
  std::memmove(bytes + at + count, bytes + at, d.size - at);
  std::memcpy(bytes + at, source, count);
  d.size += count;
  UpdateLineCount(program);
  return true;
}

void DeleteBytes(Program& program, std::uint32_t at, std::uint32_t count) {
  Document& d = program.document;
  if (at > d.size || count > d.size - at) return;
  if (count == 0) return;
  std::uint8_t* bytes = d.bytes();
  std::memmove(bytes + at, bytes + at + count, d.size - at - count);
  d.size -= count;
  UpdateLineCount(program);
}

void FillPattern(Program& program, const std::uint8_t* pattern, std::uint32_t length, std::uint32_t at,
                 std::uint32_t repeat) {
  Document& d = program.document;
  if (length > 0 && repeat > 0 && d.bytes()) {
    std::uint8_t* out = d.bytes() + at;
    for (std::uint32_t k = 0; k < repeat; ++k, out += length) std::memcpy(out, pattern, length);
  }
  d.modified = true;
}

}  // namespace tabulon
