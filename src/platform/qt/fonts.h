// SPDX-License-Identifier: GPL-3.0-or-later
// The screen fonts of the main window and the text helpers shared by the Qt host's parts.
#pragma once

#include <QFont>
#include <QRawFont>
#include <QString>
#include <string>
#include <string_view>

#include "platform/types.h"

class QPaintDevice;
class QPainter;

namespace tabulon::qt {

// One of the two screen fonts: its metrics, its glyph drawing and the font its child fields use.
// The OEM font is the Terminus bitmap font at 8 x 16 pixel cells, shown through code page 437; the ANSI
// font is DejaVu Sans Mono at 9 points, shown through code page 1252.
class ScreenFace {
 public:
  static const ScreenFace& Of(FontKind kind);

  const TextMetrics& metrics() const { return metrics_; }
  // The font for widgets (the inspector fields) that show this face.
  const QFont& font() const { return font_; }
  // The same for a widget on a screen of this pixel ratio. A bitmap face has strikes at fixed pixel
  // sizes only, which a scaled screen would show small and spread apart; there a scalable monospace
  // font of the same cell stands in, as the dump's image is scaled as a whole.
  QFont WidgetFont(qreal devicePixelRatio) const;
  // The glyph of each byte in its own cell, x + i * averageCharWidth; y is the top of the cells.
  void DrawBytes(QPainter& painter, int x, int y, std::string_view bytes) const;

 private:
  explicit ScreenFace(FontKind kind);
  FontKind kind_;
  QFont font_;
  QRawFont raw_;  // the bitmap strike, when the font file was found
  TextMetrics metrics_;
  int ascent_ = 0;
};

// The metrics the program reads from a font, measured on a device (the screen when null).
TextMetrics MetricsOf(const QFont& font, QPaintDevice* device = nullptr);

// The character a byte shows in the font's code page.
char32_t GlyphOf(FontKind kind, unsigned char byte);

// A text of the program for the screen: valid UTF-8 (file paths on this system are) is taken as it is,
// anything else as code page 1252 bytes.
QString DisplayText(std::string_view bytes);
// A typed text back to code page 1252 bytes.
std::string ToCp1252(const QString& text);

}  // namespace tabulon::qt
