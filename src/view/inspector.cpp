// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/inspector.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "document/spans.h"
#include "state/program.h"

namespace tabulon {

// Fills the value fields from the bytes at the cursor: RefreshInspector reads eight bytes once,
// enough for the widest format, and turns them into every present field's text in the byte order
// of the settings.
ByteOrder ValueByteOrder(const Program& program) {
  return program.settings.bytesSwapped;
}

void ReadValueBytes(const Document& document, std::uint64_t offset, std::uint8_t (&bytes)[8]) {
  // Past the document's end the bytes read as zeros.
  std::memset(bytes, 0, 8);
  ReadBytes(document, offset, bytes);
}

void RefreshInspector(Program& program) {
  std::uint8_t bytes[8];
  ReadValueBytes(program.document, program.view.cursorOffset, bytes);
  const ByteOrder order = ValueByteOrder(program);
  std::string text;
  for (const InspectorRow& row : kInspectorRows) {
    if (!program.host.HasField(row.fieldId)) continue;
    // AppendValueText adds to the string, so the previous row's value has to go first.
    text.clear();
    AppendValueText(row.format, bytes, order, text);
    program.host.SetFieldText(row.fieldId, text);
  }
}

}  // namespace tabulon
