#include "platform/qt/fonts.h"

#include <QFontMetrics>
#include <QPaintDevice>

#include "text/codepage.h"

namespace tabulon::qt {

QFont OemFont() {
  QFont font(QStringLiteral("Terminus"));
  font.setPixelSize(16);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  // A bitmap font: smoothing would only blur its pixels.
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferBitmap));
  return font;
}

QFont AnsiFont() {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPointSize(9);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  return font;
}

const QFont& ScreenFont(FontKind kind) {
  static const QFont oem = OemFont();
  static const QFont ansi = AnsiFont();
  return kind == FontKind::Oem ? oem : ansi;
}

TextMetrics MetricsOf(const QFont& font, QPaintDevice* device) {
  QFontMetrics fm = device ? QFontMetrics(font, device) : QFontMetrics(font);
  TextMetrics m;
  m.height = fm.height();
  m.externalLeading = fm.leading() > 0 ? fm.leading() : 0;
  m.averageCharWidth = fm.horizontalAdvance(QLatin1Char('0'));
  m.maxCharWidth = fm.maxWidth();
  if (m.maxCharWidth < m.averageCharWidth) m.maxCharWidth = m.averageCharWidth;
  return m;
}

char32_t GlyphOf(FontKind kind, unsigned char byte) {
  return kind == FontKind::Oem ? text::Cp437ToUnicode(byte) : text::Cp1252ToUnicode(byte);
}

QString DisplayText(std::string_view bytes) {
  QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QString utf8 = QString::fromUtf8(raw);
  // A replacement character that was not in the text marks bytes that are not UTF-8.
  bool valid = !utf8.contains(QChar::ReplacementCharacter) || raw.contains("\xEF\xBF\xBD");
  if (valid) return utf8;
  return QString::fromStdString(text::Cp1252ToUtf8(bytes));
}

std::string ToCp1252(const QString& text) { return text::Utf8ToCp1252(text.toStdString()); }

}  // namespace tabulon::qt
