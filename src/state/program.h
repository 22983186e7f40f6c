// SPDX-License-Identifier: GPL-3.0-or-later
// The one record that owns every subsystem's records. It includes only the records' own headers, so
// every layer may include it. The procedures are free functions that take it, so every test builds
// a fresh program.
#pragma once

#include <string>

#include "platform/host.h"
#include "platform/types.h"
#include "state/byte_map_state.h"
#include "state/command.h"
#include "state/compare_state.h"
#include "state/document_state.h"
#include "state/editing_state.h"
#include "state/file_state.h"
#include "state/goto_state.h"
#include "state/history_state.h"
#include "state/layout_state.h"
#include "state/output_state.h"
#include "state/range_state.h"
#include "state/search_state.h"
#include "state/settings_state.h"
#include "state/view_state.h"

namespace tabulon {

// The main window's own state: fonts, text metrics and sizing.
struct WindowState {
  FontKind currentFont = FontKind::Oem;
  int lineHeight = 0;  // tmHeight + tmExternalLeading of currentFont; 0 until the window exists
  int charWidth = 0;   // tmAveCharWidth
  int fitCount = 2;
  int panelHeight = 0;
  // The Save item: greyed from New until the next Open or Save As. Its keys do nothing while it is
  // greyed, as with any greyed menu item.
  bool saveEnabled = true;
  // A cursor move asked for a whole paint in place of its partial redraw, because more keys were
  // waiting; the moves after it add to that paint until it has run.
  bool paintOwed = false;
};

struct Program {
  explicit Program(Host& h) : host(h) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Host& host;
  Settings settings;
  Document document;
  UndoHistory history;
  FileIdentity documentFile;  // the file at the document's path when it was loaded or last saved
  ViewState view;
  Selection selection;
  BaseLayouts layouts = BuildBaseLayout(16, 12, 4, 10);
  PendingDigits pending;
  WindowState window;
  int clipboardFormat = 0;

  GotoOptions gotoOptions;
  RangeEntry hexPrint{0, 1, EntryRadix::BaseRadix, EntryRadix::Decimal, true};
  // Send to Port counts in decimal from its first opening, with its buttons showing so.
  RangeEntry sendPort{0, 0, EntryRadix::Decimal, EntryRadix::Decimal, false};
  RangeEntry blockDelete{0, 1, EntryRadix::BaseRadix, EntryRadix::Decimal, false};
  RangeEntry blockFill{0, 1, EntryRadix::BaseRadix, EntryRadix::Decimal, false};
  RangeEntry asciiExport{0, 1, EntryRadix::BaseRadix, EntryRadix::Decimal, false};

  HiddenKeySequence hidden;
  FillOptions fill;
  SearchOptions search;
  SearchPattern pattern;
  ExportOptions exportOptions;
  PortOptions port;
  SaveDialogMemory printToFileDialog;
  SaveDialogMemory exportDialog;
  ByteMapState byteMap;
  CompareState compare;

  // The layout of the current base, its offset column as wide as the document's offsets need.
  BaseLayout layout() const {
    return FitOffsetColumn(layouts[static_cast<std::size_t>(settings.currentBase)], document.size,
                           settings.decimalAddresses != 0, settings.lineNumbers != 0);
  }
};

}  // namespace tabulon
