#include "editing/inspector_edit.h"

#include <cstdint>
#include <optional>
#include <string>

#include "navigation/cursor.h"
#include "shell/program.h"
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

}  // namespace

void CommitInspectorField(Program& program) {
  const std::optional<int> index = FocusedField(program);
  if (index) {
    const int format = kS8 + *index;
    Document& document = program.document;
    const std::uint64_t cursor = program.view.cursorOffset;

    std::uint8_t bytes[8];
    ReadValueBytes(document, cursor, bytes);

    // A field holds at most 255 characters.
    std::string text = program.host.GetFieldText(InspectorFieldId(*index));
    if (text.size() > 255) text.resize(255);

    if (StoreValueText(format, text, ValueByteOrder(program), bytes)) {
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
