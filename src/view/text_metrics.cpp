// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/text_metrics.h"

#include "state/program.h"

namespace tabulon {

// Selects the font before measuring, since the metrics are those of the selected font;
// PaintWindow's geometry depends on the result.
void ReadTextMetrics(Program& program, DrawingContext& dc) {
  dc.SelectFont(program.window.currentFont);
  TextMetrics m = dc.Metrics();
  program.window.lineHeight = m.height + m.externalLeading;
  program.window.charWidth = m.averageCharWidth;
}

}  // namespace tabulon
