// SPDX-License-Identifier: GPL-3.0-or-later
// Long work in the real window: the box appears after the delay with the caption, the line, the count,
// the bar and Cancel; meanwhile the window repaints but takes no key, click or menu, and a close
// request waits for the work's end; Cancel says "Cancelling..." and leaves the export's file untouched.
#include "platform/long_work.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "output/ascii_export.h"
#include "qt/qt_support.h"
#include "qt_program.h"
#include "state/command.h"

namespace tabulon::qt {
namespace {

using testing::WhenModalShows;

// Each slice of the work runs this: the first waits past the box's delay, the next few past the interval
// at which the box's count moves, then `atSlice` acts as the user would meanwhile.
std::function<void(int)> atSlice;
int slices = 0;

void Slice() {
  ++slices;
  std::this_thread::sleep_for(slices == 1   ? LongWork::kDelay + std::chrono::milliseconds(30)
                              : slices <= 6 ? LongWork::kShowEvery + std::chrono::milliseconds(10)
                                            : std::chrono::milliseconds(0));
  if (atSlice) atSlice(slices);
}

class QtLongWork : public QtProgram {
 protected:
  void SetUp() override {
    QtProgram::SetUp();
    slices = 0;
    LongWork::SetSliceHook(Slice);
  }
  void TearDown() override {
    LongWork::SetSliceHook(nullptr);
    atSlice = nullptr;
    QtProgram::TearDown();
  }
  static QDialog* Box() {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == QStringLiteral("progressBox") && widget->isVisible())
        return qobject_cast<QDialog*>(widget);
    return nullptr;
  }
  // Exports every byte of the document as S8 over the file.
  void Export(const std::string& target) {
    program.asciiExport.offset = 0;
    program.asciiExport.count = program.document.size;
    WriteExport(program, target, kExportReplace);
  }
  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(QtLongWork, TheBoxShowsHowFarTheExportIsHoldsTheWindowAndCancelLeavesTheFile) {
  Start(Counting(std::size_t{4} << 20));
  const std::string target = dir.filePath("old.txt").toStdString();
  std::ofstream(target, std::ios::binary) << "an old line\r\n";
  const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

  QString caption, text, button;
  int barAtFirst = -1, barLater = -1;
  bool modal = true, menuOpened = false, cancelling = false, closedMeanwhile = true;
  bool paintPending = false, paintPendingLater = true;
  atSlice = [&](int slice) {
    QDialog* box = Box();
    if (!box) return;
    if (slice == 2) {
      caption = box->windowTitle();
      text = box->findChild<QLabel*>(QStringLiteral("progressText"))->text();
      barAtFirst = box->findChild<QProgressBar*>(QStringLiteral("progressBar"))->value();
      button = box->findChild<QPushButton*>(QStringLiteral("progressButton"))->text();
      modal = QApplication::activeModalWidget() != nullptr;
      // The user's keys, a click on the menu bar and the window system's close request.
      QTest::keyClick(dump(), Qt::Key_Right);
      QTest::keyClick(dump(), Qt::Key_X, Qt::AltModifier);
      QTest::mouseClick(frame()->menuBar(), Qt::LeftButton, {}, QPoint(12, frame()->menuBar()->height() / 2));
      menuOpened = QApplication::activePopupWidget() != nullptr;
      QCloseEvent request;
      QCoreApplication::sendEvent(frame()->windowHandle(), &request);
      QCoreApplication::processEvents();
      closedMeanwhile = !frame()->alive();
      frame()->dump()->Invalidate(true);
      paintPending = frame()->dump()->PaintPending();
    }
    if (slice == 4) {
      paintPendingLater = frame()->dump()->PaintPending();
      barLater = box->findChild<QProgressBar*>(QStringLiteral("progressBar"))->value();
      QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("progressButton")), Qt::LeftButton);
      cancelling = box->findChild<QLabel*>(QStringLiteral("progressText"))->text() == QStringLiteral("Cancelling...") &&
                   !box->findChild<QPushButton*>(QStringLiteral("progressButton"))->isEnabled();
    }
  };
  Export(target);
  const int slicesRun = slices;

  EXPECT_EQ(caption, QStringLiteral("Tabulon Export ASCII"));
  EXPECT_TRUE(text.startsWith(QStringLiteral("Exporting to old.txt\n"))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral(" of 4194304 values"))) << text.toStdString();
  EXPECT_EQ(button, QStringLiteral("Cancel"));
  EXPECT_GE(barAtFirst, 0);
  EXPECT_GT(barLater, barAtFirst) << "the bar moves with the count";
  EXPECT_FALSE(modal) << "modeless, so that the window system's close request reaches the window";
  EXPECT_EQ(program.view.cursorOffset, 0u) << "the key did nothing";
  EXPECT_FALSE(menuOpened) << "the menus did nothing";
  EXPECT_FALSE(closedMeanwhile) << "the close waited";
  EXPECT_TRUE(cancelling) << "Cancel is said at once";
  EXPECT_EQ(slicesRun, 4) << "the work stopped at the slice in which Cancel was pressed";
  EXPECT_TRUE(paintPending);
  EXPECT_FALSE(paintPendingLater) << "the window repainted while the work went on";
  EXPECT_EQ(Box(), nullptr) << "the box goes when the work has stopped";
  EXPECT_EQ(Read(target), "an old line\r\n") << "the file as it was";
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before)
      << "nothing left beside it";

  // The held close goes on now, as a close does: the document is unchanged, so it asks nothing.
  WaitFor([&] { return host.QuitPosted(); });
  EXPECT_TRUE(host.QuitPosted());
  EXPECT_FALSE(frame()->isVisible());
}

// The checksum tells its sums in a box after the work: a close requested during the work waits for
// that answer too, then goes on.
TEST_F(QtLongWork, ACloseHeldDuringTheChecksumGoesOnAfterItsAnswer) {
  Start(Counting(std::size_t{4} << 20));
  program.selection.start = 0;
  program.selection.end = program.document.size - 1;
  bool boxShown = false;
  atSlice = [&](int slice) {
    if (slice != 2 || !Box()) return;
    boxShown = true;
    QCloseEvent request;
    QCoreApplication::sendEvent(frame()->windowHandle(), &request);
  };
  QString answer;
  WhenModalShows<QMessageBox>([&](QMessageBox* box) {
    answer = box->windowTitle();
    // Long enough for a close that ignored the open box to have been lost.
    QTest::qWait(200);
    box->button(QMessageBox::Ok)->click();
  });
  window.OnCommand(Command::Checksum);
  EXPECT_TRUE(boxShown);
  EXPECT_EQ(answer, QStringLiteral("Tabulon Checksum"));
  WaitFor([&] { return host.QuitPosted(); });
  EXPECT_TRUE(host.QuitPosted()) << "the held close went on after the answer";
}

}  // namespace
}  // namespace tabulon::qt
