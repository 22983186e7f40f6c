#include "editing/inspector_edit.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "navigation/cursor.h"
#include "shell/program.h"
#include "text/format.h"
#include "view/inspector.h"

namespace tabulon {
namespace {

// The index of the inspector field that has the focus, if one has.
std::optional<int> FocusedField(const Program& program) {
  const Focus focus = program.host.GetFocus();
  if (focus.kind != Focus::Field) return std::nullopt;
  for (int i = 0; i < kInspectorFieldCount; ++i)
    if (focus.fieldId == InspectorFieldId(i)) return i;
  return std::nullopt;
}

// The value typed for a format as its bytes, least significant first; nothing when the text does not
// begin with a number.
std::optional<std::array<std::uint8_t, 8>> TypedValue(const std::string& text, int format) {
  std::array<std::uint8_t, 8> bytes{};
  if (format == kFP32) {
    // Read straight into a single: by way of a double a text near a midpoint would round twice.
    const char* begin = text.c_str();
    char* end = nullptr;
    const float single = std::strtof(begin, &end);
    if (end == begin) return std::nullopt;
    std::memcpy(bytes.data(), &single, sizeof single);
    return bytes;
  }
  if (format == kFP64) {
    const std::optional<double> real = text::ScanReal(text);
    if (!real) return std::nullopt;
    std::memcpy(bytes.data(), &*real, sizeof(double));
    return bytes;
  }
  const std::optional<std::uint32_t> integer = text::ScanInteger(text, text::Radix::Decimal);
  if (!integer) return std::nullopt;
  for (int k = 0; k < 4; ++k) bytes[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(*integer >> (8 * k));
  return bytes;
}

}  // namespace

void CommitInspectorField(Program& program) {
  const std::optional<int> index = FocusedField(program);
  if (index) {
    const int format = kS8 + *index;
    const int width = ValueWidth(format);
    Document& document = program.document;
    const std::uint64_t cursor = program.view.cursorOffset;

    // The eight bytes at the cursor, zeros past the end.
    std::uint8_t bytes[8] = {};
    for (std::uint64_t k = 0; k < 8; ++k)
      if (cursor + k < document.size) bytes[k] = document.At(static_cast<std::uint32_t>(cursor + k));

    // A field holds at most 255 characters.
    std::string text = program.host.GetFieldText(InspectorFieldId(*index));
    if (text.size() > 255) text.resize(255);

    if (const auto value = TypedValue(text, format)) {
      std::memcpy(bytes, value->data(), static_cast<std::size_t>(width));
      if (program.settings.bytesSwapped == 0) SwapValueBytes(bytes, format);
      // The value is cut at the end of the file: the document never grows here.
      for (std::uint64_t k = 0; k < 8 && cursor + k < document.size; ++k) {
        std::uint8_t& target = document.bytes()[cursor + k];
        if (target != bytes[k]) {
          document.modified = true;
          target = bytes[k];
        }
      }
    }
  }
  RepaintWindow(program);
  program.host.SetFocus(Focus{Focus::Dump, 0});
}

void TabCommand(Program& program) {
  RefreshInspector(program);
  const Focus focus = program.host.GetFocus();
  if (focus.kind == Focus::Dump) {
    program.host.SetFocus(Focus{Focus::Field, InspectorFieldId(0)});
    return;
  }
  const std::optional<int> index = FocusedField(program);
  if (!index) return;
  if (*index + 1 < kInspectorFieldCount) {
    program.host.SetFocus(Focus{Focus::Field, InspectorFieldId(*index + 1)});
  } else {
    program.host.SetFocus(Focus{Focus::Dump, 0});
  }
}

void EscapeCommand(Program& program) {
  RefreshInspector(program);
  program.host.SetFocus(Focus{Focus::Dump, 0});
}

}  // namespace tabulon
