// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/window_colours.h"

#include <QPalette>

namespace tabulon::qt {

namespace {

QColor Own(Color c) {
  return QColor(c.r, c.g, c.b);
}

}  // namespace

bool WindowColours::IsDark(const QPalette& palette) {
  return palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

WindowColours::WindowColours(const QPalette& palette) : dark_(IsDark(palette)) {
  if (!dark_) {
    paper_ = Own(kWhite);
    ink_ = Own(kBlack);
    return;
  }
  // The palette's own paper and ink where they are dark and light as a dark style means them.
  QColor base = palette.color(QPalette::Active, QPalette::Base);
  paper_ = base.lightness() < 128 ? base : palette.color(QPalette::Active, QPalette::Window);
  QColor text = palette.color(QPalette::Active, QPalette::Text);
  ink_ = text.lightness() >= 192 ? text : QColor(0xE6, 0xE6, 0xE6);
  blue_ = QColor(0x8A, 0xB4, 0xFF);
  red_ = QColor(0xFF, 0x70, 0x70);
  selectedBlue_ = QColor(0x9E, 0xC2, 0xFF);
  differing_ = QColor(0x55, 0x38, 0x00);
}

QColor WindowColours::Background(Color background) const {
  if (!dark_) return Own(background);
  if (background == kWhite) return paper_;
  if (background == kBlack) return ink_;
  if (background == kBlue) return selectedBlue_;
  if (background == kAmber) return differing_;
  return Own(background);  // the cursor's red and magenta
}

QColor WindowColours::Text(Color text, Color background) const {
  if (!dark_) return Own(text);
  // The differing bytes' dark amber takes the paper's light ink.
  if (background == kWhite || background == kAmber) {
    if (text == kBlack) return ink_;
    if (text == kBlue) return blue_;
    if (text == kRed) return red_;
    return Own(text);
  }
  // On the light selection the white text turns dark.
  if ((background == kBlack || background == kBlue) && text == kWhite) return paper_;
  return Own(text);
}

}  // namespace tabulon::qt
