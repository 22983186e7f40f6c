// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/fonts.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QStandardPaths>
#include <cmath>
#include <vector>

#include "text/codepage.h"

namespace tabulon::qt {

namespace {

constexpr int kOemPixelSize = 16;

// Qt's font database offers only the first bitmap strike of a font file (12 pixels for Terminus), so
// the 16-pixel strike is read from the file itself.
QString TerminusFile() {
  // The search takes the first file met in directory order, whichever of these names it has. An
  // empty result leaves raw_ invalid, and ScreenFace falls back to the database font.
  const QStringList names{QStringLiteral("terminus-normal.otb"), QStringLiteral("ter-u16n.otb"),
                          QStringLiteral("ter-x16n.otb")};
  const QString debian = QStringLiteral("/usr/share/fonts/opentype/terminus/terminus-normal.otb");
  if (QFileInfo::exists(debian)) return debian;
  for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
    QDirIterator it(data + QStringLiteral("/fonts"), names, QDir::Files, QDirIterator::Subdirectories);
    if (it.hasNext()) return it.next();
  }
  return {};
}

QFont OemWidgetFont() {
  QFont font(QStringLiteral("Terminus"));
  font.setPixelSize(kOemPixelSize);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  // A bitmap font: smoothing would only blur its pixels.
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferBitmap));
  return font;
}

QFont AnsiWidgetFont() {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPointSize(9);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  return font;
}

}  // namespace

// raw_ can be valid only for the OEM face with its file found. That decides here where the metrics
// come from, and in DrawBytes how the glyphs are drawn.
ScreenFace::ScreenFace(FontKind kind) : kind_(kind) {
  font_ = kind == FontKind::Oem ? OemWidgetFont() : AnsiWidgetFont();
  if (kind == FontKind::Oem) {
    QString file = TerminusFile();
    if (!file.isEmpty()) raw_ = QRawFont(file, kOemPixelSize, QFont::PreferNoHinting);
  }
  if (raw_.isValid()) {
    // Ascent and descent are rounded apart and then added, so the baseline falls on a whole pixel:
    // 11.6 and 3.7 give 12 + 4 = 16.
    ascent_ = static_cast<int>(std::lround(raw_.ascent()));
    metrics_.height = ascent_ + static_cast<int>(std::lround(raw_.descent()));
    metrics_.externalLeading = std::max(0, static_cast<int>(std::lround(raw_.leading())));
    QList<quint32> zero = raw_.glyphIndexesForString(QStringLiteral("0"));
    // The digit 0 sets the cell width; value(0) yields a zero point when the font returns no
    // advance.
    metrics_.averageCharWidth = static_cast<int>(std::lround(raw_.advancesForGlyphIndexes(zero).value(0).x()));
    metrics_.maxCharWidth = std::max(metrics_.averageCharWidth, static_cast<int>(std::lround(raw_.maxCharWidth())));
  } else {
    metrics_ = MetricsOf(font_);
    ascent_ = QFontMetrics(font_).ascent();
  }
}

// An unscaled screen or the ANSI face keeps font_. Otherwise sizes are tried from the cell height
// down, 16, 15 and so on, and the first that fits is kept; if none does, 7 remains.
QFont ScreenFace::WidgetFont(qreal devicePixelRatio) const {
  if (kind_ != FontKind::Oem || devicePixelRatio <= 1.0) return font_;
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  // The largest pixel size whose digits are no wider than the bitmap face's cell.
  for (int size = metrics_.height; size > 6; --size) {
    font.setPixelSize(size);
    if (QFontMetricsF(font).horizontalAdvance(QLatin1Char('0')) <= metrics_.averageCharWidth) break;
  }
  return font;
}

// Both faces are built on the first call and live until the program ends, so references to them
// stay good. Fonts need Qt's application object, which must exist before that call.
const ScreenFace& ScreenFace::Of(FontKind kind) {
  static const ScreenFace oem(FontKind::Oem);
  static const ScreenFace ansi(FontKind::Ansi);
  return kind == FontKind::Oem ? oem : ansi;
}

// Places follow the byte's index, not the font's advances: with 8-pixel cells, byte 3 starts 24
// pixels from x even when spaces before it are skipped. The background is the caller's to fill.
void ScreenFace::DrawBytes(QPainter& painter, int x, int y, std::string_view bytes) const {
  int cell = metrics_.averageCharWidth;
  if (raw_.isValid()) {
    QList<quint32> glyphs;
    QList<QPointF> positions;
    std::vector<std::pair<int, char32_t>> missing;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      char32_t c = GlyphOf(kind_, static_cast<unsigned char>(bytes[i]));
      if (c == U' ') continue;
      QList<quint32> index = raw_.glyphIndexesForString(QString::fromUcs4(&c, 1));
      // Glyph index 0 is the font's missing-glyph shape.
      if (index.isEmpty() || index.front() == 0) {
        missing.emplace_back(static_cast<int>(i), c);
        continue;
      }
      glyphs.append(index.front());
      positions.append(QPointF(static_cast<qreal>(i) * cell, 0));
    }
    if (!glyphs.isEmpty()) {
      QGlyphRun run;
      run.setRawFont(raw_);
      run.setGlyphIndexes(glyphs);
      run.setPositions(positions);
      painter.drawGlyphRun(QPointF(x, y + ascent_), run);
    }
    // A character the bitmap font lacks comes from the font database's fallback.
    painter.setFont(font_);
    for (auto [i, c] : missing) painter.drawText(QPoint(x + i * cell, y + ascent_), QString::fromUcs4(&c, 1));
    return;
  }
  // Drawn one by one, as a whole string would follow the font's own advances and could drift from
  // the rounded cells.
  painter.setFont(font_);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char32_t c = GlyphOf(kind_, static_cast<unsigned char>(bytes[i]));
    if (c == U' ') continue;
    painter.drawText(QPoint(x + static_cast<int>(i) * cell, y + ascent_), QString::fromUcs4(&c, 1));
  }
}

// Negative leading counts as 0, and the width of the digit 0 serves as the average.
TextMetrics MetricsOf(const QFont& font, QPaintDevice* device) {
  QFontMetrics fm = device ? QFontMetrics(font, device) : QFontMetrics(font);
  TextMetrics m;
  m.height = fm.height();
  m.externalLeading = fm.leading() > 0 ? fm.leading() : 0;
  m.averageCharWidth = fm.horizontalAdvance(QLatin1Char('0'));
  m.maxCharWidth = std::max(fm.maxWidth(), m.averageCharWidth);
  return m;
}

// Byte 0xE9, for example, is Θ in code page 437 and é in 1252.
char32_t GlyphOf(FontKind kind, unsigned char byte) {
  return kind == FontKind::Oem ? text::Cp437ToUnicode(byte) : text::Cp1252ToUnicode(byte);
}

// fromUtf8 puts U+FFFD in place of malformed bytes. A lone 0xE9 therefore fails the test and is
// read as é from code page 1252, while 0xC3 0xA9 passes and gives é as UTF-8.
QString DisplayText(std::string_view bytes) {
  QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QString utf8 = QString::fromUtf8(raw);
  // A replacement character that was not in the text marks bytes that are not UTF-8.
  bool valid = !utf8.contains(QChar::ReplacementCharacter) || raw.contains("\xEF\xBF\xBD");
  if (valid) return utf8;
  return QString::fromStdString(text::Cp1252ToUtf8(bytes));
}

std::string ToCp1252(const QString& text) {
  return text::Utf8ToCp1252(text.toStdString());
}

}  // namespace tabulon::qt
