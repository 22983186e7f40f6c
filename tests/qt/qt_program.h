// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program in the real window, started on a file in a temporary folder, for the GUI tests
// that drive it with real key and mouse events.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/main_frame.h"
#include "platform/qt/qt_host.h"
#include "shell/main_window.h"
#include "state/program.h"

namespace tabulon::qt {

class QtProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    config = dir.filePath("config").toStdString();
    if (const char* old = getenv("XDG_CONFIG_HOME")) oldConfig = old;
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  }
  void TearDown() override {
    if (oldConfig)
      setenv("XDG_CONFIG_HOME", oldConfig->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }

  void Start(const Bytes& bytes) {
    path = dir.filePath("sample.bin").toStdString();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(StartProgram(program, window, {path}));
    Settle();
  }
  void Settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    frame()->dump()->repaint();
  }
  MainFrame* frame() const { return host.frame(); }
  // Runs the event loop until the condition holds, for at most a few seconds.
  static void WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 300 && !condition(); ++i) QTest::qWait(10);
  }
  QWidget* dump() const { return frame()->dump(); }
  QImage Image() const { return frame()->dump()->image(); }
  TextMetrics Metrics() const { return host.FontMetrics(FontKind::Oem); }
  // The pixel rectangle of a character cell, as the program's grid places it.
  QRect Cell(int column, int row, int width = 1) const {
    TextMetrics m = Metrics();
    int lh = m.height + m.externalLeading;
    return QRect((column + 1) * m.averageCharWidth, lh / 3 + row * lh, width * m.averageCharWidth, m.height);
  }
  // The background of a cell (its most frequent colour) and its text (the next most frequent).
  std::pair<QRgb, QRgb> CellColours(QRect r) const {
    std::map<QRgb, int> count;
    QImage image = Image();
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) ++count[image.pixel(x, y) | 0xFF000000u];
    std::vector<std::pair<int, QRgb>> order;
    for (auto [colour, n] : count) order.emplace_back(n, colour);
    std::sort(order.rbegin(), order.rend());
    return {order.at(0).second, order.size() > 1 ? order[1].second : order[0].second};
  }
  QAction* Item(const QString& text) const {
    for (QAction* popup : frame()->menuBar()->actions())
      for (QAction* item : popup->menu()->actions())
        if (item->text().section(QLatin1Char('\t'), 0, 0) == text) return item;
    return nullptr;
  }

  QTemporaryDir dir;
  std::string config, path;
  std::optional<std::string> oldConfig;
  QtHost host;
  Program program{host};
  MainWindow window{program};
};

constexpr QRgb kRedRgb = 0xFFFF0000, kWhiteRgb = 0xFFFFFFFF, kBlueRgb = 0xFF0000FF, kBlackRgb = 0xFF000000;

inline Bytes Counting(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i);
  return b;
}

}  // namespace tabulon::qt
