// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/inspector.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "state/program.h"

namespace tabulon {

ByteOrder ValueByteOrder(const Program& program) {
  return program.settings.bytesSwapped;
}

void ReadValueBytes(const Document& document, std::uint64_t offset, std::uint8_t (&bytes)[8]) {
  if (offset + 8 <= document.size) {
    std::memcpy(bytes, document.bytes() + offset, 8);
    return;
  }
  for (std::uint64_t k = 0; k < 8; ++k)
    bytes[k] = offset + k < document.size ? document.At(static_cast<std::uint32_t>(offset + k)) : 0;
}

void RefreshInspector(Program& program) {
  std::uint8_t bytes[8];
  ReadValueBytes(program.document, program.view.cursorOffset, bytes);
  const ByteOrder order = ValueByteOrder(program);
  std::string text;
  for (const InspectorRow& row : kInspectorRows) {
    if (!program.host.HasField(row.fieldId)) continue;
    text.clear();
    AppendValueText(row.format, bytes, order, text);
    program.host.SetFieldText(row.fieldId, text);
  }
}

}  // namespace tabulon
