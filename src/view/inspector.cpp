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
  for (int i = 0; i < kInspectorFieldCount; ++i) {
    const int id = InspectorFieldId(i);
    if (!program.host.HasField(id)) continue;
    text.clear();
    AppendValueText(kS8 + i, bytes, order, text);
    program.host.SetFieldText(id, text);
  }
}

}  // namespace tabulon
