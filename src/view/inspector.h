// The eight value fields below the dump, and the byte order of multi-byte values.
#pragma once

#include <cstdint>

#include "values/value_format.h"

namespace tabulon {

struct Document;
struct Program;

// Field i shows ValueFormat 300 + i and has control id 300 + 4 * i.
inline constexpr int kInspectorFieldCount = kValueFormatCount;
inline constexpr int InspectorFieldId(int index) {
  return 300 + 4 * index;
}

// The order multi-byte values lie in, by the Bytes Swapped option: LittleEndian when it is on.
ByteOrder ValueByteOrder(const Program& program);
// The eight bytes from an offset, those at or past the end of the document as 0.
void ReadValueBytes(const Document& document, std::uint64_t offset, std::uint8_t (&bytes)[8]);
// Writes the eight values at the cursor into the fields.
void RefreshInspector(Program& program);

}  // namespace tabulon
