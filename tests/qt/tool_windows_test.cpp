// SPDX-License-Identifier: GPL-3.0-or-later
// The Tools windows in the real program: the byte map's strip moves the cursor, the hashes dialog
// ticks a matching expected value.
#include "platform/qt/tool_windows.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <optional>
#include <random>

#include "platform/qt/main_frame.h"
#include "platform/qt/qt_host.h"
#include "qt/qt_support.h"
#include "shell/main_window.h"
#include "state/program.h"

namespace tabulon::qt {
namespace {

using testing::WhenModalShows;

// Runs the Tools windows inside a whole program that has a small sample file open. Start writes
// the bytes to a temporary folder and opens them, Item finds a menu entry, and triggering it opens
// the window under test. The byte map test then polls until the picture is ready and clicks on it,
// while the hashes test does its work in a callback that runs while the modal dialog is up. The
// configuration folder is redirected for each test and put back afterwards; Start relies on that
// having happened.
class QtToolWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Copied into a string because the setenv below may invalidate the pointer. An unset variable
    // leaves oldConfig empty, which TearDown tells apart from a variable set to "".
    if (const char* old = getenv("XDG_CONFIG_HOME")) oldConfig = old;
    setenv("XDG_CONFIG_HOME", dir.filePath("config").toStdString().c_str(), 1);
  }
  void TearDown() override {
    if (oldConfig)
      setenv("XDG_CONFIG_HOME", oldConfig->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  void Start(const Bytes& bytes) {
    const std::string path = dir.filePath("sample.bin").toStdString();
    // The unnamed stream dies at the end of the statement, which flushes and closes the file
    // before the program opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(StartProgram(program, window, {path}));
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  }
  // Looks one level deep, in the popups of the menu bar. The text is compared up to the tab, so a
  // shortcut shown after it does not matter, but the ampersand of the mnemonic must be given. Null
  // when no entry matches.
  QAction* Item(const QString& text) const {
    for (QAction* popup : host.frame()->menuBar()->actions())
      for (QAction* item : popup->menu()->actions())
        if (item->text().section(QLatin1Char('\t'), 0, 0) == text) return item;
    return nullptr;
  }
  // Polls for about five seconds at most (500 waits of 10 ms), running the event loop meanwhile.
  // It returns silently on a timeout, so a caller must assert the condition again.
  static void WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 500 && !condition(); ++i) QTest::qWait(10);
  }

  QTemporaryDir dir;
  std::optional<std::string> oldConfig;
  // Host, program and window are declared in this order because each is built from the one before;
  // destruction runs the other way.
  QtHost host;
  Program program{host};
  MainWindow window{program};
};

TEST_F(QtToolWindows, AClickOnTheEntropyStripMovesTheCursorThere) {
  // The fixed seed gives the same bytes on every run.
  std::mt19937 random(5);
  Bytes bytes(3'000'000);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  Start(bytes);
  QAction* item = Item(QStringLiteral("Byte &Map..."));
  ASSERT_NE(item, nullptr);
  item->trigger();
  ByteMapWindow* map = host.byteMap();
  ASSERT_NE(map, nullptr);
  WaitFor([&] { return map->picture().status.empty() && !map->picture().strip.empty(); });
  ASSERT_TRUE(map->picture().status.empty());
  EntropyStrip* strip = map->strip();
  const QRect band = strip->Band();
  // One strip entry per pixel; the block arithmetic below depends on it.
  ASSERT_EQ(static_cast<int>(map->picture().strip.size()), band.width());
  EXPECT_EQ(map->picture().histogramCaption, "Whole file (3000000 bytes)");
  EXPECT_EQ(map->picture().cursorPixel, 0);

  // Three quarters across: the cursor goes to the block of that pixel, and the marker with it.
  const int x = band.width() * 3 / 4;
  QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(band.left() + x, band.center().y()));
  // The expected block, worked out independently: the size divided by the width, rounded up, and
  // at least 256 bytes. With a band 600 pixels wide a block is 5000 bytes and there are 600 of
  // them, so pixel 450 is block 450 and the cursor must land in 2250000 to 2254999.
  const std::uint64_t block = std::max<std::uint64_t>(256, (bytes.size() + band.width() - 1) / band.width());
  const std::uint64_t blocks = (bytes.size() + block - 1) / block;
  const std::uint64_t b = static_cast<std::uint64_t>(x) * blocks / band.width();
  EXPECT_GE(program.view.cursorOffset, b * block);
  EXPECT_LT(program.view.cursorOffset, (b + 1) * block);
  EXPECT_EQ(map->picture().cursorPixel, x);
  // The dump shows it: its line is at the top of the window.
  EXPECT_EQ(static_cast<std::uint32_t>(program.view.topLine), program.view.cursorOffset / 16);

  // The main window closes the map with it.
  QPointer<ByteMapWindow> alive(map);
  program.byteMap.window.reset();
  EXPECT_EQ(host.byteMap(), nullptr);
  // The widget goes by a posted deletion, delivered here by hand; only then does the QPointer turn
  // null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

TEST_F(QtToolWindows, TheHashesDialogTicksAMatchingExpectedValue) {
  Start(Bytes{'a', 'b', 'c'});
  std::vector<std::string> seen;
  // Registered before the trigger, since the dialog is modal and the callback has to work while it
  // is up.
  WhenModalShows<QDialog>([&](QDialog* dialog) {
    auto* value = dialog->findChild<QPlainTextEdit*>(QStringLiteral("value3"));
    auto* expected = dialog->findChild<QLineEdit*>(QStringLiteral("expected"));
    auto* tick = dialog->findChild<QLabel*>(QStringLiteral("tick"));
    auto* answer = dialog->findChild<QLabel*>(QStringLiteral("answer"));
    if (!value || !expected || !tick || !answer) {
      // Closes the dialog so the test cannot hang in it; the list stays empty and the comparison
      // at the end fails.
      dialog->reject();
      return;
    }
    seen.push_back(value->toPlainText().toStdString());
    EXPECT_TRUE(value->isReadOnly());
    // The right digest but for its last digit, E instead of D, in upper case and in groups. Once
    // the digit is corrected below it has to match, so case and spaces must not count.
    QTest::keyClicks(expected,
                     QStringLiteral("BA7816BF 8F01CFEA 414140DE 5DAE2223 B00361A3 96177A9C B410FF61 F20015AE"));
    seen.push_back(tick->text().toStdString() + " " + answer->text().toStdString());
    QTest::keyClick(expected, Qt::Key_Backspace);
    QTest::keyClicks(expected, QStringLiteral("D"));
    seen.push_back(tick->text().toStdString() + " " + answer->text().toStdString());
    dialog->findChild<QPushButton*>(QStringLiteral("copy3"))->click();
    seen.push_back(QApplication::clipboard()->text().toStdString());
    dialog->reject();
  });
  Item(QStringLiteral("&Hashes..."))->trigger();
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                      "\u2718 The expected value matches none of these.",
                      "\u2714 The expected value matches the SHA-256.",
                      "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                  }));
}

}  // namespace
}  // namespace tabulon::qt
