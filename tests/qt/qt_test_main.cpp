// SPDX-License-Identifier: GPL-3.0-or-later
// The GUI tests' entry point: one QApplication for every test, on the offscreen platform unless the
// environment names another one. Started as a clipboard peer by a test, it plays that part instead.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>
#include <cstdlib>

#include "qt/qt_support.h"

int main(int argc, char** argv) {
  if (const char* role = std::getenv("TABULON_CLIPBOARD_PEER")) {
    std::setlocale(LC_NUMERIC, "C");
    return tabulon::qt::testing::RunClipboardPeer(role, argc, argv);
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
