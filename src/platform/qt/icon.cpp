// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/icon.h"

#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QSvgRenderer>

namespace tabulon::qt {

QImage RenderIcon(int size) {
  QSvgRenderer renderer(size == 24 ? QStringLiteral(":/tabulon-24.svg") : QStringLiteral(":/tabulon.svg"));
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, and the drawing may not cover them all.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  return image;
}

QIcon ProgramIcon() {
  QIcon icon;
  // Each size is rendered from the SVG, so none of these bitmaps is a scaled copy of another.
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(RenderIcon(size)));
  return icon;
}

}  // namespace tabulon::qt
