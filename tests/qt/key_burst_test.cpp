// SPDX-License-Identifier: GPL-3.0-or-later
// Keys that arrive faster than the window is drawn, in the real window: drawn by one paint, with
// exactly the pixels, thumb and fields that the same keys drawn one by one leave.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/qt/main_frame.h"
#include "platform/qt/qt_host.h"
#include "shell/main_window.h"
#include "state/program.h"

namespace tabulon::qt {
namespace {

// The Qt host with the keys waiting behind the one being handled set by the test: offscreen there is
// no X server whose queue could hold them.
class WaitingHost : public QtHost {
 public:
  int waiting = 0;
  bool InputPending() const override { return waiting > 0; }
};

struct Seen {
  QImage image;
  int thumb;
  std::vector<QString> fields;
  Offset cursor;
};

class QtKeyBurst : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    if (const char* old = getenv("XDG_CONFIG_HOME")) oldConfig = old;
    setenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8().constData(), 1);
    // 300 lines of 16 bytes and a last one of 9: page moves run into blank lines past the end.
    path = dir.filePath("sample.bin").toStdString();
    std::vector<char> bytes(300 * 16 + 9);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 256);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void TearDown() override {
    if (oldConfig)
      setenv("XDG_CONFIG_HOME", oldConfig->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }

  struct Window {
    WaitingHost host;
    Program program{host};
    MainWindow window{program};
    DumpWidget* dump() const { return host.frame()->dump(); }
    void Settle() {
      for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
      dump()->repaint();
    }
    Seen Now() {
      Settle();
      Seen seen{dump()->image(), host.frame()->scrollBar()->value(), {}, program.view.cursorOffset};
      for (int id = 300; id < 332; id += 4) seen.fields.push_back(host.frame()->Field(id)->text());
      return seen;
    }
  };

  QTemporaryDir dir;
  std::string path;
  std::optional<std::string> oldConfig;
};

TEST_F(QtKeyBurst, ABurstEndsWithTheImageThumbAndFieldsOfTheSameKeysOneByOne) {
  const std::vector<std::vector<Qt::Key>> bursts = {
      std::vector<Qt::Key>(200, Qt::Key_PageDown),
      {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_Up},
  };
  for (const auto& keys : bursts) {
    // One window at a time: the keys go to the active one.
    std::optional<Seen> expected;
    {
      Window oneByOne;
      ASSERT_TRUE(StartProgram(oneByOne.program, oneByOne.window, {path}));
      oneByOne.Settle();
      for (Qt::Key key : keys) {
        QTest::keyClick(oneByOne.dump(), key);
        oneByOne.Settle();
      }
      expected = oneByOne.Now();
    }
    Window atOnce;
    ASSERT_TRUE(StartProgram(atOnce.program, atOnce.window, {path}));
    atOnce.Settle();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      atOnce.host.waiting = static_cast<int>(keys.size() - 1 - i);
      QTest::keyClick(atOnce.dump(), keys[i]);
      EXPECT_TRUE(atOnce.dump()->PaintPending()) << "key " << i << " is left to the paint";
    }
    const Seen seen = atOnce.Now();
    ASSERT_GT(seen.cursor, 0u);
    EXPECT_EQ(seen.cursor, expected->cursor);
    EXPECT_TRUE(seen.image == expected->image) << "the dump's pixels after " << keys.size() << " keys";
    EXPECT_EQ(seen.thumb, expected->thumb);
    EXPECT_EQ(seen.fields, expected->fields);
  }
}

TEST_F(QtKeyBurst, AKeyWithNothingWaitingIsDrawnAtOnce) {
  Window w;
  ASSERT_TRUE(StartProgram(w.program, w.window, {path}));
  w.Settle();
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_PageDown}) {
    QTest::keyClick(w.dump(), key);
    EXPECT_FALSE(w.dump()->PaintPending()) << "drawn into the image without a paint";
  }
  EXPECT_EQ(w.program.view.cursorOffset, static_cast<std::uint32_t>(16 + 16 * w.program.view.visibleLines));
}

}  // namespace
}  // namespace tabulon::qt
