// SPDX-License-Identifier: GPL-3.0-or-later
// The eight value fields below the dump, and the byte order of multi-byte values.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "values/value_format.h"

namespace tabulon {

struct Document;
struct Program;

// One value field below the dump and its label. Columns and widths are in characters, the row counts
// from the last line of the dump; the label stands on the field's row.
struct InspectorRow {
  ValueFormat format;
  int labelColumn;
  int fieldColumn;
  int row;
  int fieldWidth;
  int fieldId;  // the field's control id
  // The label, which also names the field for screen readers: the format's name.
  std::string_view Label() const { return RowOf(format).name; }
};

inline constexpr int kInspectorFieldCount = kValueFormatCount;
// The rows in the order of the formats, S8 first.
inline constexpr std::array<InspectorRow, kInspectorFieldCount> kInspectorRows{{
    {kS8, 0, 3, 1, 5, 300},
    {kU8, 0, 3, 3, 5, 304},
    {kS16, 11, 15, 1, 7, 308},
    {kU16, 11, 15, 3, 7, 312},
    {kS32, 25, 29, 1, 12, 316},
    {kU32, 25, 29, 3, 12, 320},
    {kFP32, 43, 48, 1, 14, 324},
    {kFP64, 43, 48, 3, 14, 328},
}};

inline constexpr int InspectorFieldId(int index) {
  return kInspectorRows[static_cast<std::size_t>(index)].fieldId;
}

// The order multi-byte values lie in, by the Bytes Swapped option: LittleEndian when it is on.
ByteOrder ValueByteOrder(const Program& program);
// The eight bytes from an offset, those at or past the end of the document as 0.
void ReadValueBytes(const Document& document, std::uint64_t offset, std::uint8_t (&bytes)[8]);
// Writes the eight values at the cursor into the fields.
void RefreshInspector(Program& program);

}  // namespace tabulon
