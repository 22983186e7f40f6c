// SPDX-License-Identifier: GPL-3.0-or-later
// The colours the program draws with, as the window shows them under the desktop's palette.
#pragma once

#include <QColor>

#include "platform/types.h"

class QPalette;

namespace tabulon::qt {

// On a light palette every colour is the program's own, exactly. On a dark one (its Window colour's
// lightness below 128) the dump follows the palette, so that the window is never half dark: white paper
// becomes the palette's base, black ink its text, the blue and red texts lighter tones that read on it,
// and the selection turns light with dark text; the amber under differing bytes turns a dark amber under
// the same light ink. The cursor keeps white on red (or magenta inside the
// selection), which reads on either.
class WindowColours {
 public:
  explicit WindowColours(const QPalette& palette);
  static bool IsDark(const QPalette& palette);

  bool dark() const { return dark_; }
  // The colour a cleared window shows (the program's white).
  QColor Paper() const { return paper_; }
  // A text's background and its text colour; the text colour depends on what it stands on.
  QColor Background(Color background) const;
  QColor Text(Color text, Color background) const;
  // The program's black lines.
  QColor Line() const { return ink_; }

 private:
  bool dark_;
  QColor paper_, ink_, blue_, red_, selectedBlue_, differing_;
};

}  // namespace tabulon::qt
