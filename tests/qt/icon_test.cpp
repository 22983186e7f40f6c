// SPDX-License-Identifier: GPL-3.0-or-later
// The icon as the desktop shows it at its small sizes: drawn by the program itself, not blank, its
// shapes on whole pixels, the red cursor byte still there.
#include "platform/qt/icon.h"

#include <gtest/gtest.h>

#include <QColor>
#include <map>
#include <set>

namespace tabulon::qt {
namespace {

TEST(QtIcon, ReadsAtEverySmallSize) {
  // The drawings' own colours: frame, header, sheet, bytes, characters, cursor.
  const std::set<QRgb> palette{0xFF1F3B73, 0xFF2D5BB9, 0xFFF4F6FB, 0xFF8DA2C8, 0xFFD03030};
  for (int size : {16, 24, 32, 48}) {
    const QImage image = RenderIcon(size).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(size, size));
    int opaque = 0, exact = 0, red = 0;
    std::map<QRgb, int> colours;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const QRgb pixel = image.pixel(x, y);
        if (qAlpha(pixel) < 255) continue;
        ++opaque;
        ++colours[pixel];
        exact += palette.count(pixel) != 0;
        red += pixel == 0xFFD03030;
      }
    // Only the margin and the rounded corners are left uncovered.
    EXPECT_GT(opaque, size * size * 2 / 3) << size;
    EXPECT_GE(colours.size(), palette.size()) << size;
    // Blurred edges would mix the colours; whole pixels keep them (the rounded corners aside).
    EXPECT_GT(exact, opaque * 9 / 10) << size;
    EXPECT_GE(red, size * size / 128) << size << ": the cursor byte";
  }
}

TEST(QtIcon, TheWindowIconHasEverySizeWithoutAnImagePlugin) {
  const QIcon icon = ProgramIcon();
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const QPixmap pixmap = icon.pixmap(size);
    ASSERT_FALSE(pixmap.isNull()) << size;
    EXPECT_EQ(pixmap.size(), QSize(size, size)) << size;
    EXPECT_EQ(pixmap.toImage().pixel(size / 2, size * 3 / 4) | 0xFF000000u, 0xFFF4F6FBu)
        << size << ": the sheet between the byte rows";
  }
}

}  // namespace
}  // namespace tabulon::qt
