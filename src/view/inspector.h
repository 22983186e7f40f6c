// The eight value fields below the dump and the byte-order rule of multi-byte values.
#pragma once

#include <cstdint>

namespace tabulon {

struct Program;

enum ValueFormat : int { kS8 = 300, kU8, kS16, kU16, kS32, kU32, kFP32, kFP64 };

// Field i shows ValueFormat 300 + i and has control id 300 + 4 * i.
inline constexpr int kInspectorFieldCount = 8;
inline constexpr int InspectorFieldId(int index) {
  return 300 + 4 * index;
}

// 1, 2, 4 or 8 bytes.
int ValueWidth(int format);
// Reverses the value's bytes in place (its own inverse). Callers apply it when bytesSwapped is 0.
void SwapValueBytes(std::uint8_t* bytes, int format);
// Writes the eight values at the cursor into the fields.
void RefreshInspector(Program& program);

}  // namespace tabulon
