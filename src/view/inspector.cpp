#include "view/inspector.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "shell/program.h"
#include "text/format.h"

namespace tabulon {

int ValueWidth(int format) {
  switch (format) {
    case kS8:
    case kU8:
      return 1;
    case kS16:
    case kU16:
      return 2;
    case kFP64:
      return 8;
    default:
      return 4;
  }
}

void SwapValueBytes(std::uint8_t* bytes, int format) {
  const int width = ValueWidth(format);
  for (int i = 0; i < width / 2; ++i) std::swap(bytes[i], bytes[width - 1 - i]);
}

namespace {

// The first width bytes, in the stored order turned into little-endian when the bytes are not swapped.
template <typename T>
T ReadValue(const std::uint8_t (&bytes)[8], int format, bool reverse) {
  std::uint8_t value[8];
  std::memcpy(value, bytes, sizeof value);
  if (reverse) SwapValueBytes(value, format);
  std::uint64_t bits = 0;
  for (int i = ValueWidth(format) - 1; i >= 0; --i) bits = (bits << 8) | value[i];
  if constexpr (std::is_same_v<T, float>) {
    const auto narrow = static_cast<std::uint32_t>(bits);
    float f;
    std::memcpy(&f, &narrow, sizeof f);
    return f;
  } else if constexpr (std::is_same_v<T, double>) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  } else {
    return static_cast<T>(bits);
  }
}

}  // namespace

void RefreshInspector(Program& program) {
  const Document& document = program.document;
  const std::uint64_t at = program.view.cursorOffset;
  std::uint8_t bytes[8];
  for (int k = 0; k < 8; ++k) {
    const std::uint64_t offset = at + static_cast<std::uint64_t>(k);
    bytes[k] = offset < document.size ? document.At(static_cast<std::uint32_t>(offset)) : 0;
  }
  const bool reverse = program.settings.bytesSwapped == 0;

  const std::string texts[kInspectorFieldCount] = {
      text::Format("%d", {static_cast<std::int32_t>(static_cast<std::int8_t>(bytes[0]))}),
      text::Format("%u", {static_cast<std::uint32_t>(bytes[0])}),
      text::Format("%d", {static_cast<std::int32_t>(ReadValue<std::int16_t>(bytes, kS16, reverse))}),
      text::Format("%u", {static_cast<std::uint32_t>(ReadValue<std::uint16_t>(bytes, kU16, reverse))}),
      text::Format("%ld", {ReadValue<std::int32_t>(bytes, kS32, reverse)}),
      text::Format("%lu", {ReadValue<std::uint32_t>(bytes, kU32, reverse)}),
      text::Format("%g", {static_cast<double>(ReadValue<float>(bytes, kFP32, reverse))}),
      text::Format("%lg", {ReadValue<double>(bytes, kFP64, reverse)}),
  };
  for (int i = 0; i < kInspectorFieldCount; ++i) {
    const int id = InspectorFieldId(i);
    if (program.host.HasField(id)) program.host.SetFieldText(id, texts[i]);
  }
}

}  // namespace tabulon
