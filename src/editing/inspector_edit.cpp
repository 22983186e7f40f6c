// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/inspector_edit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "document/document.h"
#include "document/spans.h"
#include "navigation/cursor.h"
#include "state/program.h"
#include "view/inspector.h"

namespace tabulon {
namespace {

// The index of the inspector field that has the focus, if one has.
std::optional<int> FocusedField(const Program& program) {
  const Focus focus = program.host.GetFocus();
  if (focus.kind != Focus::Field) return std::nullopt;
  // The host reports a field id, but kInspectorRows is indexed by position, so the id is searched
  // for.
  for (int i = 0; i < kInspectorFieldCount; ++i)
    if (focus.fieldId == InspectorFieldId(i)) return i;
  return std::nullopt;
}

}  // namespace

void CommitInspectorField(Program& program) {
  const std::optional<int> index = FocusedField(program);
  if (index) {
    const int format = kInspectorRows[static_cast<std::size_t>(*index)].format;
    Document& document = program.document;
    const std::uint64_t cursor = program.view.cursorOffset;

    std::uint8_t bytes[8];
    // Filled before the text is parsed, so bytes that StoreValueText leaves alone keep their
    // document values and compare equal below.
    ReadValueBytes(document, cursor, bytes);

    const std::string text = program.host.GetFieldText(InspectorFieldId(*index));

    if (StoreValueText(format, text, ValueByteOrder(program), bytes)) {
      // The value is cut at the end of the file: the document never grows here. Writing back what
      // is there already is no change.
      const std::uint32_t count =
          cursor < document.size ? static_cast<std::uint32_t>(std::min<std::uint64_t>(8, document.size - cursor)) : 0;
      // With the cursor at 97 in a document of 100 bytes, count is 3 and the last five of bytes
      // are dropped; at or past the end count is 0 and nothing is written.
      std::uint8_t old[8] = {};
      ReadBytes(document, cursor, {old, count});
      if (count > 0 && std::memcmp(old, bytes, count) != 0) {
        WriteBytes(program, cursor, {bytes, count});
      }
    }
  }
  // Reached also when no field had the focus or the text was refused.
  RepaintWindow(program);
  program.host.SetFocus(Focus{Focus::Dump, 0});
}

// Goes from the dump through the fields in index order and back to the dump, writing nothing to
// the document; with the focus anywhere else it stays put.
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

// Typed text never reaches the document here, which lets Travel in undo.cpp leave a field this way
// before it changes bytes.
void EscapeCommand(Program& program) {
  RefreshInspector(program);
  program.host.SetFocus(Focus{Focus::Dump, 0});
}

}  // namespace tabulon
