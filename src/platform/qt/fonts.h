// The screen fonts of the main window and the text helpers shared by the Qt host's parts.
#pragma once

#include <QFont>
#include <QString>
#include <string>
#include <string_view>

#include "platform/types.h"

class QPaintDevice;

namespace tabulon::qt {

// The OEM font: a bitmap terminal font of about 8 x 16 pixel cells, shown through code page 437.
QFont OemFont();
// The ANSI font: a monospace font of about 9 points, shown through code page 1252.
QFont AnsiFont();
const QFont& ScreenFont(FontKind kind);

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
