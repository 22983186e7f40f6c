// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program in the real window: started on a file, painted, driven by real key and mouse
// events, closed.
#include "state/program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "compare/compare.h"
#include "document/spans.h"
#include "platform/qt/main_frame.h"
#include "platform/qt/qt_host.h"
#include "qt/qt_program.h"
#include "qt/qt_support.h"
#include "shell/main_window.h"

namespace tabulon::qt {
namespace {

using testing::WhenModalShows;

// Eight inspector fields have ids 300 to 328 in steps of 4. The test finds them by object name,
// checks their place, then leaves through the Exit item. The document is unchanged, so no question
// box stands in the way and the settings are written at once.
TEST_F(QtProgram, StartsWithEightFieldsBelowTheDumpAndExitWritesTheSettings) {
  Start(Counting(300));
  EXPECT_EQ(frame()->windowTitle().toStdString(), "Tabulon - " + path);
  // Keeps the lowest edge of the fields seen so far, so that one check after the loop proves they
  // all fit inside the dump widget.
  int lastBottom = 0;
  for (int id = 300; id <= 328; id += 4) {
    auto* field = dump()->findChild<QLineEdit*>(QStringLiteral("field%1").arg(id));
    ASSERT_NE(field, nullptr) << id;
    EXPECT_EQ(field->property("controlId").toInt(), id);
    EXPECT_TRUE(field->isVisible());
    EXPECT_GT(field->y(), Cell(0, program.view.visibleLines - 1).bottom()) << "below the dump lines";
    lastBottom = std::max(lastBottom, field->geometry().bottom());
  }
  EXPECT_LT(lastBottom, dump()->height());
  EXPECT_EQ(frame()->Field(300)->text(), QStringLiteral("0"));
  // The first two bytes are 00 and 01. With the bytes swapped, as a start without settings has it,
  // they read as 0x0100 = 256; unswapped they would read as 1.
  EXPECT_EQ(frame()->Field(312)->text(), QStringLiteral("256")) << "U16 of 00 01, bytes swapped";

  Item(QStringLiteral("E&xit"))->trigger();
  Settle();
  EXPECT_FALSE(frame()->isVisible());
  EXPECT_TRUE(host.QuitPosted());
  // The quit is already posted at this point, so the loop returns its exit code instead of waiting
  // for events.
  EXPECT_EQ(host.RunMessageLoop(), 0);
  // The settings are read from the disk only after the exit, since it is the closing that writes
  // them.
  QFile ini(QString::fromStdString(config + "/Tabulon.ini"));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  QString text = QString::fromLatin1(ini.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("[Settings]")));
  EXPECT_TRUE(text.contains(QStringLiteral("Font Number=1")));
  EXPECT_TRUE(text.contains(QStringLiteral("Hex Width=16")));
}

// A modified document makes the close ask first. Cancel must leave the window open and the
// settings file unwritten, because the writing belongs to a close that goes through.
TEST_F(QtProgram, CancelToTheClosePromptKeepsTheWindowAndWritesNothing) {
  Start(Counting(64));
  // Two hex digits typed into the dump change the byte under the cursor.
  QTest::keyClicks(dump(), "41");
  Settle();
  // The digits 4 and 1 fill the high and the low half of byte 0. This is asserted because without
  // a real change the close would ask nothing and the rest would prove nothing.
  ASSERT_EQ(tabulon::ByteAt(program.document, 0), 0x41);
  QString text;
  // Has to be set up before the close: the question is modal, so its answer must come from a
  // handler that runs while the box is open.
  WhenModalShows<QMessageBox>([&](QMessageBox* box) {
    text = box->text();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Tabulon Close"));
    box->button(QMessageBox::Cancel)->click();
  });
  frame()->close();
  Settle();
  EXPECT_EQ(text.toStdString(), "File " + path + " has been modified!\nDo you wish to save?");
  EXPECT_TRUE(frame()->isVisible());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(config + "/Tabulon.ini")));
}

// Sends two more close requests while the first question is still open, then answers Cancel, and
// later exits for good with No. The second half shows that the ignored requests did not leave the
// program unable to close.
TEST_F(QtProgram, CloseRequestsWhileTheExitQuestionIsOpenAreIgnored) {
  Start(Counting(64));
  QTest::keyClicks(dump(), "41");
  Settle();
  // Every question box that shows is counted; a box other than the first (a second close question) is
  // answered No, so that a fault ends the test instead of hanging it.
  QStringList questions;
  // A guarded pointer, which turns null when the box is destroyed. The handler may therefore test
  // it after running events, during which the box could have gone.
  QPointer<QMessageBox> first;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The timer ticks every 10 ms, so the same box is met many times; it is counted and handled at
    // the first meeting only.
    if (!box || !box->isVisible() || box == first) return;
    questions.push_back(box->windowTitle());
    if (first) {
      box->button(QMessageBox::No)->click();
      return;
    }
    first = box;
    // The window system's close request (the close box, a session) and a second Exit, while it asks.
    QCloseEvent request;
    // The event goes to the native window object and not to the frame widget, which is the way a
    // window system's close request arrives.
    QCoreApplication::sendEvent(frame()->windowHandle(), &request);
    Item(QStringLiteral("E&xit"))->trigger();
    Settle();
    // Checked again because the requests and the events just run might already have closed the
    // box; clicking a destroyed one would crash.
    if (first) first->button(QMessageBox::Cancel)->click();
  });
  watch.start(10);
  QTest::keyClick(dump(), Qt::Key_X, Qt::AltModifier);
  // Holds whether the question opens during the key click itself or later from the event loop.
  WaitFor([&] { return !questions.empty(); });
  Settle();
  // The watch must stop before the second exit. Still running, it would take the next question for
  // a new first one and answer it Cancel, against the No expected below.
  watch.stop();
  EXPECT_EQ(questions, QStringList{QStringLiteral("Tabulon Close")}) << "one question, asked once";
  ASSERT_TRUE(host.HasMainWindow());
  EXPECT_TRUE(frame()->isVisible()) << "Cancel keeps the window";
  EXPECT_TRUE(frame()->windowHandle()->isVisible()) << "and its window on the screen";
  EXPECT_FALSE(host.QuitPosted());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(config + "/Tabulon.ini"))) << "and writes nothing";
  EXPECT_EQ(tabulon::ByteAt(program.document, 0), 0x41) << "the edit is still there";

  // Exit again, No: the window goes, the settings are written and the loop ends with 0.
  WhenModalShows<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
  QTest::keyClick(dump(), Qt::Key_X, Qt::AltModifier);
  WaitFor([&] { return host.QuitPosted(); });
  ASSERT_TRUE(host.QuitPosted());
  EXPECT_FALSE(frame()->isVisible());
  EXPECT_EQ(host.RunMessageLoop(), 0);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(config + "/Tabulon.ini")));
}

// A drop on the window takes the same way as Open: the modified document brings up the save
// question, and No discards the edit before the new file is loaded.
TEST_F(QtProgram, ADroppedFileOpensAfterTheSaveQuestion) {
  Start(Counting(64));
  QTest::keyClicks(dump(), "41");
  Settle();
  const QString other = dir.filePath(QStringLiteral("other file.bin"));
  // Three bytes, against the 64 of the document now open, so the size alone tells when the dropped
  // file has replaced it.
  std::ofstream(other.toStdString(), std::ios::binary) << "XYZ";
  QString caption;
  WhenModalShows<QMessageBox>([&](QMessageBox* box) {
    caption = box->windowTitle();
    box->button(QMessageBox::No)->click();
  });
  QMimeData mime;
  // The web address comes first on purpose: the drop has to pass over it and open the first entry
  // that is a local file.
  mime.setUrls({QUrl(QStringLiteral("https://example.org/a.bin")), QUrl::fromLocalFile(other)});
  // The events are sent to the frame, so the middle of the dump is converted to the frame's
  // coordinates.
  QPoint at = dump()->mapTo(frame(), dump()->rect().center());
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(frame(), &enter);
  // Qt delivers a drop only to a widget that accepted the drag, so a refused enter would make the
  // drop below meaningless.
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(frame(), &drop);
  WaitFor([&] { return program.document.size == 3; });
  EXPECT_EQ(caption, QStringLiteral("Tabulon File Open"));
  EXPECT_EQ(program.document.path, other.toStdString());
  // The title carries just the file's name here, while a file given at the start is shown with its
  // whole path.
  EXPECT_EQ(frame()->windowTitle(), QStringLiteral("Tabulon - other file.bin"));
  EXPECT_FALSE(program.document.modified);
  EXPECT_EQ(frame()->Field(304)->text(), QStringLiteral("88")) << "U8 of 'X' at the cursor";
}

// The visible files of File > Open Recent.
QStringList RecentItems(MainFrame* frame) {
  // Entries that are hidden, separators and the Clear List item are left out, so an empty list of
  // files gives an empty result even though the submenu still has items. The order is the menu's
  // own.
  QStringList shown;
  for (QAction* popup : frame->menuBar()->actions())
    for (QAction* item : popup->menu()->actions())
      if (item->menu() && item->text() == QStringLiteral("Open &Recent"))
        for (QAction* entry : item->menu()->actions())
          if (entry->isVisible() && !entry->isSeparator() && entry->text() != QStringLiteral("&Clear List"))
            shown << entry->text();
  return shown;
}

// Finds an entry of a submenu by its exact text, including the number in front, and returns null
// when there is none. A file's number changes as files are opened, so callers must ask for the
// text it has at that moment.
QAction* RecentItem(MainFrame* frame, const QString& text) {
  for (QAction* popup : frame->menuBar()->actions())
    for (QAction* item : popup->menu()->actions())
      if (item->menu())
        for (QAction* entry : item->menu()->actions())
          if (entry->text() == text) return entry;
  return nullptr;
}

// Two runs of the program: the first one's file (a name that is not UTF-8) is in the second one's
// list; a file gone since is dropped when chosen; Clear List empties the list for the next run too.
TEST_F(QtProgram, OpenRecentAcrossTwoRunsWithAVanishedFileAndClearList) {
  // The environment belongs to the whole process and outlives this test, so the old value is kept,
  // with an empty optional standing for a variable that was not set.
  std::optional<std::string> oldHome;
  if (const char* home = getenv("HOME")) oldHome = home;
  const std::string folder = QFile::encodeName(dir.path()).toStdString();
  // With the home folder set to the test's own, the list shows paths below it shortened to ~,
  // which gives short texts that do not depend on the temporary folder's name.
  setenv("HOME", folder.c_str(), 1);
  // The bytes FF and FE cannot occur in UTF-8. In code page 1252 they are the letters ÿ and þ,
  // which the expected texts below hold as the UTF-8 pairs C3 BF and C3 BE.
  const std::string odd = folder + "/\xff\xfe-x.bin";
  std::ofstream(odd, std::ios::binary) << "ABC";
  ASSERT_TRUE(StartProgram(program, window, {odd}));
  Settle();
  EXPECT_EQ(frame()->windowTitle(), QString::fromStdString("Tabulon - " + folder + "/\xc3\xbf\xc3\xbe-x.bin"))
      << "the name read as code page 1252";
  EXPECT_EQ(RecentItems(frame()), QStringList{QString::fromUtf8("&1 ~/\xc3\xbf\xc3\xbe-x.bin")});
  // The exit writes the recent list to the settings file, from which the second run below takes
  // it.
  Item(QStringLiteral("E&xit"))->trigger();
  Settle();
  ASSERT_EQ(host.RunMessageLoop(), 0);

  {
    // A second host, program and window stand for the next run. They share nothing with the first
    // but the process and the settings file on disk.
    QtHost host2;
    Program second{host2};
    MainWindow window2{second};
    const std::string other = folder + "/other.bin";
    std::ofstream(other, std::ios::binary) << "XY";
    ASSERT_TRUE(StartProgram(second, window2, {other}));
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    // The file opened last comes first, so the one from the earlier run has moved to number 2.
    EXPECT_EQ(RecentItems(host2.frame()),
              (QStringList{"&1 ~/other.bin", QString::fromUtf8("&2 ~/\xc3\xbf\xc3\xbe-x.bin")}));

    // The first file opens from the list by its own bytes; then it goes away and is chosen again.
    RecentItem(host2.frame(), QString::fromUtf8("&2 ~/\xc3\xbf\xc3\xbe-x.bin"))->trigger();
    // Compared with the raw bytes: a path rebuilt from the shown text would hold C3 BF C3 BE in
    // place of FF FE and name a file that does not exist.
    EXPECT_EQ(second.document.path, odd);
    EXPECT_EQ(second.document.size, 3u);
    std::filesystem::remove(odd);
    // Opening the odd file moved it to number 1 and this one to number 2. Opening this one swaps
    // them back, so that the vanished file is not the current document when it is chosen.
    RecentItem(host2.frame(), QStringLiteral("&2 ~/other.bin"))->trigger();
    QString said;
    WhenModalShows<QMessageBox>([&](QMessageBox* box) {
      said = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    RecentItem(host2.frame(), QString::fromUtf8("&2 ~/\xc3\xbf\xc3\xbe-x.bin"))->trigger();
    EXPECT_EQ(said,
              QString::fromUtf8("Unable to open " + folder + "/\xc3\xbf\xc3\xbe-x.bin!\nNo such file or directory"));
    // The failed open removes the entry, and the one that remains is number 1.
    EXPECT_EQ(RecentItems(host2.frame()), QStringList{"&1 ~/other.bin"});
    EXPECT_EQ(second.document.path, other) << "the document stays";

    QAction* clear = RecentItem(host2.frame(), QStringLiteral("&Clear List"));
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isEnabled());
    clear->trigger();
    EXPECT_TRUE(RecentItems(host2.frame()).isEmpty());
    EXPECT_FALSE(clear->isEnabled());
    // Closes the second run directly, so that it writes its now empty list; the file is read after
    // the block, when that run is gone.
    window2.OnClose();
  }
  std::ifstream ini(config + "/Tabulon.ini", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
  // The first recent file is stored under this key, so its absence shows that the cleared list
  // reached the disk. The whole text is printed on failure.
  EXPECT_EQ(text.find("File1"), std::string::npos) << text;
  if (oldHome)
    setenv("HOME", oldHome->c_str(), 1);
  else
    unsetenv("HOME");
}

// F1 must work wherever the keys go: once from the dump and once from a value field, where an
// unhandled key would go to the line edit.
TEST_F(QtProgram, F1OpensTheHelpFromTheDumpAndFromAField) {
  Start(Counting(16));
  QTest::keyClick(dump(), Qt::Key_F1);
  Settle();
  ASSERT_NE(frame()->helpWindow(), nullptr);
  EXPECT_TRUE(frame()->helpWindow()->isVisible());
  // Escape closes it.
  QTest::keyClick(frame()->helpWindow(), Qt::Key_Escape);
  Settle();
  // Escape hides the window without destroying it, so the same pointer may be asked here and the
  // second F1 shows it again.
  EXPECT_FALSE(frame()->helpWindow()->isVisible());
  // The help window had the focus. The main window must be active again before Tab can move the
  // focus from the dump to the first field.
  frame()->activateWindow();
  Settle();
  QTest::keyClick(dump(), Qt::Key_Tab);
  Settle();
  ASSERT_EQ(host.GetFocus(), (Focus{Focus::Field, 300}));
  QTest::keyClick(frame()->Field(300), Qt::Key_F1);
  Settle();
  EXPECT_TRUE(frame()->helpWindow()->isVisible());
  EXPECT_EQ(frame()->Field(300)->text(), QStringLiteral("0")) << "F1 typed nothing into the field";
}

// CellColours gives the background first and the text second. The colours depend on the byte's
// offset being odd or even, on the selection and on the cursor, so each combination is looked up
// in a cell of its own.
TEST_F(QtProgram, PaintShowsCursorDigitColoursAndSelection) {
  Start(Counting(64));
  // Hex, 16 bytes a line: byte j's cell at column 11 + 2j + j/8, its character at 47 + j + j/8.
  EXPECT_EQ(CellColours(Cell(11, 0, 2)), std::make_pair(kRedRgb, kWhiteRgb)) << "cursor digits";
  EXPECT_EQ(CellColours(Cell(47, 0)).first, kRedRgb) << "cursor character";
  EXPECT_EQ(CellColours(Cell(13, 0, 2)), std::make_pair(kWhiteRgb, kBlueRgb)) << "odd byte: blue digits";
  EXPECT_EQ(CellColours(Cell(15, 0, 2)), std::make_pair(kWhiteRgb, kBlackRgb)) << "even byte: black digits";

  // Ctrl+left click marks the start at byte 18, Ctrl+right click the end at byte 21.
  QRect start = Cell(11 + 2 * 2, 1, 2), end = Cell(11 + 2 * 5, 1, 2);
  QTest::mouseClick(dump(), Qt::LeftButton, Qt::ControlModifier, start.center());
  QTest::mouseClick(dump(), Qt::RightButton, Qt::ControlModifier, end.center());
  Settle();
  // Selection turns the pair round: blue or black digits on white become white digits on blue or
  // black.
  EXPECT_EQ(CellColours(Cell(11 + 2 * 3, 1, 2)), std::make_pair(kBlueRgb, kWhiteRgb)) << "selected odd byte";
  EXPECT_EQ(CellColours(Cell(11 + 2 * 4, 1, 2)), std::make_pair(kBlackRgb, kWhiteRgb)) << "selected even byte";
  EXPECT_EQ(CellColours(Cell(47 + 3, 1)).first, kBlackRgb) << "selected character";
  EXPECT_EQ(CellColours(end).first, 0xFFFF00FFu) << "the cursor inside the selection is magenta";
}

// The contrast ratio of two colours as the accessibility guidelines define it (1 to 21).
double Contrast(QRgb a, QRgb b) {
  // Weighs the three linear channels into one brightness. The weights add up to 1, so black gives
  // 0 and white gives 1.
  auto luminance = [](QRgb c) {
    auto channel = [](int v) {
      double s = v / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
  };
  double la = luminance(a), lb = luminance(b);
  // The lighter colour is put on top, so the order of the arguments does not matter. White and
  // black give 1.05 / 0.05 = 21, two equal colours give 1; the 0.05 also keeps black from dividing
  // by zero.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Sets the application's palette for a while, as a desktop style does.
class PaletteOverride {
 public:
  // Keeps the old palette before setting the new one. The destructor puts it back when the scope
  // ends, also when a failed assertion leaves the test early, so later tests do not run under the
  // wrong palette.
  explicit PaletteOverride(const QPalette& palette) : old_(QApplication::palette()) {
    QApplication::setPalette(palette);
  }
  ~PaletteOverride() { QApplication::setPalette(old_); }

 private:
  QPalette old_;
};

// Takes samples on the light palette, switches to a dark one, checks colours and contrast there,
// then switches back and expects the first samples again.
TEST_F(QtProgram, UnderADarkPaletteTheDumpPanelAndStatusLineTurnDarkAndStayReadable) {
  Start(Counting(64));
  QTest::mouseClick(dump(), Qt::LeftButton, Qt::ControlModifier, Cell(11 + 2 * 2, 1, 2).center());
  QTest::mouseClick(dump(), Qt::RightButton, Qt::ControlModifier, Cell(11 + 2 * 5, 1, 2).center());
  Settle();
  const QPoint blank(dump()->width() / 2, Cell(0, 3).center().y());  // inside the dump, below the bytes
  const QPoint separator(84, Cell(0, 0).center().y());               // the line after the offsets
  // Proves that the two sample points lie on paper and on a line before the palette changes;
  // otherwise the dark readings at the same points would say nothing.
  ASSERT_EQ(Image().pixel(blank), kWhiteRgb);
  ASSERT_EQ(Image().pixel(separator), kBlackRgb);
  const std::pair<QRgb, QRgb> lightOdd = CellColours(Cell(13, 0, 2));

  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
  dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
  dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
  dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
  dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
  // The same grey as the palette's Base above, written as an opaque pixel so that it compares with
  // what the image returns.
  const QRgb paper = 0xFF1E1E1E;
  {
    PaletteOverride style(dark);
    Settle();
    EXPECT_EQ(Image().pixel(blank), paper) << "the dump's paper is the palette's";
    EXPECT_GE(Contrast(Image().pixel(separator), paper), 4.5) << "separator lines show on it";
    // Rows from v on lie below the dump lines: the field labels begin at v + 1 and the status line
    // is at v + 5. They follow the window's height, so no fixed row number would do.
    const int v = program.view.visibleLines;
    struct Case {
      const char* what;
      QRect cell;
    } onPaper[] = {
        {"offset", Cell(0, 0, 8)},           {"even digits", Cell(15, 0, 2)}, {"odd digits", Cell(13, 0, 2)},
        {"character", Cell(48, 0)},          {"label S8", Cell(0, v + 1, 2)}, {"status Cursor:", Cell(0, v + 5, 7)},
        {"status Mode", Cell(18, v + 5, 8)},
    };
    for (const Case& c : onPaper) {
      auto [background, text] = CellColours(c.cell);
      EXPECT_EQ(background, paper) << c.what;
      // 4.5 is the least contrast the accessibility guidelines ask for text of normal size.
      EXPECT_GE(Contrast(text, background), 4.5) << c.what;
    }
    auto [oddBack, oddText] = CellColours(Cell(13, 0, 2));
    // Contrast says nothing about hue, so the blue that marks odd bytes is checked separately.
    EXPECT_GT(qBlue(oddText), qRed(oddText)) << "odd digits stay blue";
    for (QRect selected : {Cell(11 + 2 * 3, 1, 2), Cell(11 + 2 * 4, 1, 2), Cell(47 + 3, 1)}) {
      auto [background, text] = CellColours(selected);
      // Lightness runs from 0 to 255. On white paper the selection is dark, so on dark paper it
      // has to be light to stand out.
      EXPECT_GT(QColor(background).lightness(), 128) << "the selection shows light on the dark paper";
      EXPECT_GE(Contrast(text, background), 4.5);
    }
    EXPECT_EQ(CellColours(Cell(11 + 2 * 5, 1, 2)).first, 0xFFFF00FFu) << "the cursor in the selection is magenta";
    // Moves the cursor to byte 0, outside the selection of bytes 18 to 21, to see its plain red
    // instead of the magenta it has inside.
    QTest::keyClick(dump(), Qt::Key_Home, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(CellColours(Cell(11, 0, 2)), std::make_pair(kRedRgb, kWhiteRgb)) << "the cursor stays white on red";
  }
  // Back on the light palette every colour is the program's own again.
  Settle();
  EXPECT_EQ(Image().pixel(blank), kWhiteRgb);
  EXPECT_EQ(Image().pixel(separator), kBlackRgb);
  EXPECT_EQ(CellColours(Cell(13, 0, 2)), lightOdd);
  // The check before this one shows that the pair came back; this one shows that it was white and
  // blue to begin with.
  EXPECT_EQ(lightOdd, std::make_pair(kWhiteRgb, kBlueRgb));
}

// Compares the document with a copy that differs at offsets 3, 4 and 40. Bytes 3 and 4 are
// neighbours and 40 stands alone, which serves both the colours and the steps of F6.
TEST_F(QtProgram, DifferingBytesShowAmberOnLightAndDarkPalettesAndF6GoesThere) {
  Start(Counting(64));
  Bytes other = Counting(64);
  // Flipping the lowest bit is sure to change a byte, whatever it holds: here 3 becomes 2, 4
  // becomes 5 and 40 becomes 41.
  other[3] ^= 1;
  other[4] ^= 1;
  other[40] ^= 1;
  const std::string otherPath = dir.filePath("other.bin").toStdString();
  std::ofstream(otherPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(other.data()), static_cast<std::streamsize>(other.size()));
  ASSERT_TRUE(StartCompare(program, otherPath, "other.bin"));
  Settle();
  const QRgb amber = 0xFFFFD26Eu;
  for (QRect differing : {Cell(11 + 2 * 3, 0, 2), Cell(11 + 2 * 4, 0, 2), Cell(47 + 3, 0), Cell(11 + 2 * 8 + 1, 2, 2)})
    EXPECT_EQ(CellColours(differing).first, amber);
  EXPECT_EQ(CellColours(Cell(11 + 2 * 3, 0, 2)).second, kBlueRgb) << "odd digits stay blue on amber";
  EXPECT_EQ(CellColours(Cell(11 + 2 * 5, 0, 2)).first, kWhiteRgb);

  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
  dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
  dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
  {
    PaletteOverride style(dark);
    Settle();
    for (QRect differing : {Cell(11 + 2 * 3, 0, 2), Cell(11 + 2 * 4, 0, 2), Cell(47 + 3, 0)}) {
      auto [background, text] = CellColours(differing);
      EXPECT_LT(QColor(background).lightness(), 128) << "a dark amber on the dark paper";
      // The darker amber must still differ from the paper, or the marks would be lost while the
      // contrast check alone still passed.
      EXPECT_NE(background, 0xFF1E1E1Eu) << "and still told from the paper";
      EXPECT_GE(Contrast(text, background), 4.5);
    }
  }
  QTest::keyClick(dump(), Qt::Key_F6);
  Settle();
  EXPECT_EQ(program.view.cursorOffset, 3u);
  QTest::keyClick(dump(), Qt::Key_F6);
  Settle();
  // F6 goes from 3 to 40 and not to 4: neighbouring differing bytes count as one difference.
  EXPECT_EQ(program.view.cursorOffset, 40u);
  QTest::keyClick(dump(), Qt::Key_F6, Qt::ShiftModifier);
  Settle();
  // Going back lands on the first byte of the difference, 3, and not on its last, 4.
  EXPECT_EQ(program.view.cursorOffset, 3u);
}

TEST_F(QtProgram, ClickMovesTheRedCursor) {
  Start(Counting(64));
  QTest::mouseClick(dump(), Qt::LeftButton, Qt::NoModifier, Cell(11 + 2 * 9 + 1, 2, 2).center());
  Settle();
  EXPECT_EQ(CellColours(Cell(11 + 2 * 9 + 1, 2, 2)).first, kRedRgb);
  EXPECT_EQ(CellColours(Cell(47 + 9 + 1, 2)).first, kRedRgb);
  EXPECT_EQ(CellColours(Cell(11, 0, 2)).first, kWhiteRgb) << "the old cursor is plain again";
  EXPECT_EQ(frame()->Field(304)->text(), QStringLiteral("41")) << "byte 41 under the cursor";
}

TEST_F(QtProgram, DraggingTheThumbToTheMiddleShowsTheMiddleOfTheFile) {
  // Each line of 16 bytes holds its own line number, so the inspector tells where the view is.
  Bytes bytes(1 << 20);
  // 1 MiB makes 65536 lines. The number goes into the first four bytes of a line, lowest byte
  // first, which is the order the U32 field reads with the bytes swapped.
  for (std::size_t line = 0; line < bytes.size() / 16; ++line)
    for (int k = 0; k < 4; ++k) bytes[line * 16 + k] = static_cast<std::uint8_t>(line >> (8 * k));
  Start(bytes);
  QScrollBar* bar = frame()->scrollBar();
  // Holding the slider down while its position changes makes the bar act as under a dragging
  // mouse; the release follows as a step of its own.
  bar->setSliderDown(true);
  bar->setSliderPosition(5000);
  bar->setSliderDown(false);
  Settle();
  EXPECT_EQ(frame()->Field(320)->text(), QStringLiteral("32768")) << "U32 at the cursor: line 32768 of 65536";
  EXPECT_EQ(CellColours(Cell(11, 0, 2)).first, kRedRgb) << "the cursor's line is the top row";
  EXPECT_EQ(bar->value(), 5000);
}

TEST_F(QtProgram, MenuBarCarriesTheTextsAndKeyTextsWithoutShortcuts) {
  Start(Counting(16));
  // An empty text stands for a separator. The part after the tab is the key shown at the right of
  // the item, and a double ampersand shows as a single one.
  std::vector<std::pair<QString, QStringList>> expected = {
      {"&File",
       {"&New\tF4", "", "&Open...\tF3", "Open &Recent", "Open with New Window\tAlt+F3", "", "Co&mpare With...",
        "Compare Off", "", "&Save\tF2", "Save &as...", "Save Selection as...", "Export binary to ASCII...", "",
        "&Print...\tAlt+P", "Print to &File...", "Send to Por&t...", "", "E&xit\tAlt+X"}},
      {"&Edit",
       {"&Undo\tCtrl+Z", "&Redo\tCtrl+Y", "", "&Insert Byte\tINS", "&Delete Byte\tDEL", "", "Toggle Edit &Mode\tAlt+M",
        "", "Mark Selection Start\tCtrl+LeftClick", "Mark Selection End\tCtrl+RightClick", "Select &All\tCtrl+A", "",
        "Bloc&k Fill...\tAlt+K", "Block Delete...\tAlt+DEL", "Block Cut to Clipboard\tCtrl+X",
        "Block Copy to Clipboard\tCtrl+C", "Block Paste from Clipboard\tCtrl+V", "Copy as He&x Text", "Copy as &Text"}},
      {"Opt&ions",
       {"&Hexadecimal\tAlt+H", "&Octal\tAlt+O", "&Binary\tAlt+B", "&Decimal\tAlt+D", "",
        "Decimal Offset Display\tAlt+0", "Line Number Display\tAlt+#", "Fixed &Length\tAlt+L", "Bytes S&wapped\tAlt+W",
        "", "Set Display Width...\tAlt+-", "", "OEM Font\tAlt+1", "ANSI Font\tAlt+2"}},
      {"Se&arch",
       {"&Search...\tAlt+S", "Search && &Replace...\tAlt+R", "Search &Next\tAlt+N", "", "Next Difference\tF6",
        "Previous Difference\tShift+F6", "", "&Goto Offset...\tAlt+G", "Goto &Beginning of File\tCtrl+PgUp,Ctrl+Home",
        "Goto &End of File\tCtrl+PgDn,Ctrl+End"}},
      {"&Tools",
       {"Calculate &Checksum on Selection", "Boolean &Not of Selection", "", "Byte &Map...", "&Hashes...",
        "Differences..."}},
      {"Help", {"&Contents\tF1", "", "&About..."}},
  };
  QList<QAction*> popups = frame()->menuBar()->actions();
  // Stops the test on a wrong count, because the loop below uses the same index for both lists.
  ASSERT_EQ(popups.size(), static_cast<qsizetype>(expected.size()));
  for (std::size_t p = 0; p < expected.size(); ++p) {
    EXPECT_EQ(popups[p]->text(), expected[p].first);
    QStringList items;
    for (QAction* item : popups[p]->menu()->actions()) {
      items << (item->isSeparator() ? QString() : item->text());
      // The key texts are for show. The keys are handled by the program's own table, and a Qt
      // shortcut on the item would be a second handler for the same key.
      EXPECT_TRUE(item->shortcut().isEmpty()) << item->text().toStdString();
    }
    EXPECT_EQ(items, expected[p].second) << expected[p].first.toStdString();
  }
  // The check marks of a start without settings.
  for (const char* text : {"&Hexadecimal", "Fixed &Length", "Bytes S&wapped", "OEM Font"})
    EXPECT_TRUE(Item(QString::fromLatin1(text))->isChecked()) << text;
  for (const char* text : {"&Octal", "ANSI Font", "Decimal Offset Display", "Line Number Display"})
    EXPECT_FALSE(Item(QString::fromLatin1(text))->isChecked()) << text;
}

TEST_F(QtProgram, AltKeysSwitchTheBaseWithoutOpeningAMenu) {
  Start(Counting(32));
  struct Case {
    Qt::Key key;
    const char* item;
    int base;
  } cases[] = {
      {Qt::Key_O, "&Octal", 1}, {Qt::Key_B, "&Binary", 2}, {Qt::Key_D, "&Decimal", 3}, {Qt::Key_H, "&Hexadecimal", 0}};
  // The program starts in hexadecimal, which therefore comes last: each key in the list makes a
  // real change, and the window ends in the base it began with.
  for (const Case& c : cases) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dump(), c.key, Qt::AltModifier);
    Settle();
    EXPECT_EQ(program.settings.currentBase, c.base) << c.item;
    EXPECT_TRUE(Item(QString::fromLatin1(c.item))->isChecked()) << c.item;
    // Alt with a letter is also how a menu bar opens its menus, so the key must be used up before
    // the bar acts on it.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << c.item;
  }
  // In Octal the offset column is one character wider, so byte 0 moves one column right.
  QTest::keyClick(dump(), Qt::Key_O, Qt::AltModifier);
  Settle();
  // An octal byte takes three digits, up to 377, hence the wider cell.
  EXPECT_EQ(CellColours(Cell(12, 0, 3)).first, kRedRgb);
}

// A field shares the arrow keys with the dump: Left and Right stay with the line edit, while Up
// and Down go on to the dump and leave the focus where it is.
TEST_F(QtProgram, InAFieldUpAndDownMoveTheDumpCursorWhileLeftAndRightEditTheField) {
  Start(Counting(64));
  QTest::keyClick(dump(), Qt::Key_Tab);
  Settle();
  ASSERT_EQ(host.GetFocus(), (Focus{Focus::Field, 300}));
  QLineEdit* field = frame()->Field(300);
  field->setText(QStringLiteral("123"));
  field->setCursorPosition(3);
  QTest::keyClick(field, Qt::Key_Left);
  QTest::keyClick(field, Qt::Key_Left);
  // From position 3, two steps left give 1; had the dump taken the keys, the position would still
  // be 3.
  EXPECT_EQ(field->cursorPosition(), 1);
  EXPECT_EQ(CellColours(Cell(11, 0, 2)).first, kRedRgb) << "the dump's cursor stayed";
  QTest::keyClick(field, Qt::Key_Down);
  Settle();
  EXPECT_EQ(CellColours(Cell(11, 1, 2)).first, kRedRgb) << "Down moved the dump's cursor a line";
  EXPECT_EQ(CellColours(Cell(11, 0, 2)).first, kWhiteRgb);
  // One line down is 16 bytes on, and the byte at offset 16 holds 16, so the fields have followed
  // the cursor.
  EXPECT_EQ(frame()->Field(304)->text(), QStringLiteral("16"));
}

TEST_F(QtProgram, TabIntoAFieldTypingAValueAndEnterWritesIt) {
  Start(Counting(64));
  QTest::keyClick(dump(), Qt::Key_Tab);
  Settle();
  ASSERT_EQ(host.GetFocus(), (Focus{Focus::Field, 300}));
  // Tab leaves the field's text selected, so typing replaces the 0. Without the selection the new
  // characters would join it and give another value or none.
  QTest::keyClicks(frame()->Field(300), QStringLiteral("-1"));
  QTest::keyClick(frame()->Field(300), Qt::Key_Return);
  Settle();
  // The first field takes a signed byte, and -1 is stored as FF.
  EXPECT_EQ(tabulon::ByteAt(program.document, 0), 0xFF) << "the typed value replaced the shown 0";
  EXPECT_TRUE(program.document.modified);
  // Enter both writes the value and hands the keys back to the dump.
  EXPECT_EQ(host.GetFocus(), (Focus{Focus::Dump}));
}

// The real keys in ASCII mode: Ctrl+Z with nothing to undo types nothing; after a typed character
// Ctrl+Z, Ctrl+Shift+Z, Alt+Backspace and Ctrl+Y undo and redo it, and the items grey as they should.
TEST_F(QtProgram, UndoAndRedoKeysInAsciiModeAndTheirGreyedItems) {
  Start(Bytes(4, 0));
  QTest::keyClick(dump(), Qt::Key_M, Qt::AltModifier);
  Settle();
  ASSERT_EQ(program.settings.asciiMode, 1);
  EXPECT_FALSE(Item(QStringLiteral("&Undo"))->isEnabled());
  EXPECT_FALSE(Item(QStringLiteral("&Redo"))->isEnabled());
  // In ASCII a control key has a code of its own, 1A for Ctrl+Z and 19 for Ctrl+Y. With nothing to
  // undo or redo the keys must still be used up, or such a byte would be typed.
  QTest::keyClick(dump(), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(dump(), Qt::Key_Y, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(tabulon::ByteAt(program.document, 0), 0) << "nothing was typed";
  EXPECT_FALSE(program.document.modified);

  QTest::keyClicks(dump(), QStringLiteral("Q"));
  Settle();
  ASSERT_EQ(tabulon::ByteAt(program.document, 0), 'Q');
  EXPECT_TRUE(Item(QStringLiteral("&Undo"))->isEnabled());
  // The rows depend on their order: undo and redo take turns, each starting from the state the row
  // before left, and the last column is what byte 0 must then hold.
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::uint8_t byte;
  } keys[] = {{Qt::Key_Z, Qt::ControlModifier, 0},
              {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 'Q'},
              {Qt::Key_Backspace, Qt::AltModifier, 0},
              {Qt::Key_Y, Qt::ControlModifier, 'Q'}};
  for (const auto& k : keys) {
    QTest::keyClick(dump(), k.key, k.modifiers);
    Settle();
    EXPECT_EQ(tabulon::ByteAt(program.document, 0), k.byte);
    // The cursor goes with the edit: undo brings it back to byte 0, redo puts it behind the typed
    // character.
    EXPECT_EQ(program.view.cursorOffset, k.byte == 0 ? 0u : 1u);
    EXPECT_EQ(Item(QStringLiteral("&Redo"))->isEnabled(), k.byte == 0);
  }
  // After a redo the cursor stands on byte 1, so this is where a character typed by mistake would
  // have landed.
  EXPECT_EQ(tabulon::ByteAt(program.document, 1), 0);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(QtProgram, CharactersComposedByTheInputMethodAreTyped) {
  Start(Bytes(4, 0));
  QTest::keyClick(dump(), Qt::Key_M, Qt::AltModifier);  // ASCII mode
  Settle();
  ASSERT_EQ(program.settings.asciiMode, 1);
  QInputMethodEvent composed;  // what a dead key and a letter give
  composed.setCommitString(QStringLiteral("\u00E9"));
  QCoreApplication::sendEvent(dump(), &composed);
  Settle();
  // The letter é becomes the single byte E9, not the pair C3 A9 that UTF-8 would give.
  EXPECT_EQ(tabulon::ByteAt(program.document, 0), 0xE9);
  EXPECT_EQ(program.view.cursorOffset, 1u);
  // Qt passes composed text only to a widget that answers yes here, and the event sent directly
  // above does not test that.
  EXPECT_TRUE(dump()->inputMethodQuery(Qt::ImEnabled).toBool()) << "the input method serves the dump";
}

TEST_F(QtProgram, EscapeFromAMenuOpenedWithTheMouseGivesTheKeysBackToTheDump) {
  Start(Counting(64));
  QMenuBar* bar = frame()->menuBar();
  // Index 2 is Options, after File and Edit.
  QAction* options = bar->actions().at(2);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(options).center());
  Settle();
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr) << "the Options menu is open";
  QTest::keyClick(popup, Qt::Key_Escape);
  Settle();
  ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
  // The next key is the user's next command, not a hidden walk along the menu bar.
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frame();
  // If the menu bar had kept the keys, Right would move along its menus and the cursor would stay
  // at 0.
  QTest::keyClick(target, Qt::Key_Right);
  Settle();
  EXPECT_EQ(program.view.cursorOffset, 1u);
  EXPECT_EQ(CellColours(Cell(13, 0, 2)).first, kRedRgb);
  // Asked again, since the focus may have changed with the last key.
  target = QApplication::focusWidget() ? QApplication::focusWidget() : frame();
  QTest::keyClick(target, Qt::Key_D, Qt::AltModifier);
  Settle();
  EXPECT_EQ(program.settings.currentBase, 3) << "Alt+D reaches the accelerator table";
}

// A pseudo terminal plays the serial line: the program writes to one end and the test holds the
// other. The test's timers and its reader run inside the event loop that the transfer keeps going.
TEST_F(QtProgram, SendToPortWaitsForAHeldLineAndDeliversEveryByteOnceItIsRead) {
  // Non-blocking, so that the read loop below ends when nothing is left instead of stopping the
  // whole thread; the other flag keeps the terminal from becoming the process's own.
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(master, 0);
  // The other end can be opened only after both the grant and the unlock.
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  QDir().mkpath(QString::fromStdString(config));
  // Must be written before the start, which reads the settings; it ties the name COM1 to the
  // terminal's other end.
  std::ofstream(config + "/Tabulon.ini") << "[Ports]\nCOM1=" << ptsname(master) << "\n";
  Bytes bytes(120000);
  // The product alone would repeat after 256 bytes. The slow second term shifts the pattern, so a
  // lost, doubled or swapped block of that length shows in the comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 251);
  Start(bytes);

  // The reader holds the line for a second, then reads whatever comes.
  Bytes received;
  QSocketNotifier reader(master, QSocketNotifier::Read);
  // While the notifier is off nobody reads, the terminal's buffer fills up and the sender has to
  // wait.
  reader.setEnabled(false);
  QObject::connect(&reader, &QSocketNotifier::activated, [&] {
    char chunk[65536];
    for (ssize_t n; (n = ::read(master, chunk, sizeof chunk)) > 0;) received.insert(received.end(), chunk, chunk + n);
  });
  QTimer::singleShot(1000, [&] { reader.setEnabled(true); });
  // While the line is held: the box shows the progress, the item is greyed and the window answers.
  bool looked = false;
  // 600 ms lies well inside the second during which the line is held, so the transfer is still
  // under way. Both timers are started before the dialog opens.
  QTimer::singleShot(600, [&] {
    // Checked after the transfer: without it the test would pass even if this handler had not run
    // and none of its checks had been made.
    looked = true;
    EXPECT_TRUE(received.empty());
    auto* box = frame()->findChild<QDialog*>(QStringLiteral("progressBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Tabulon SendPort"));
    EXPECT_TRUE(box->findChild<QLabel*>()->text().endsWith(QStringLiteral(" of 120000 bytes sent")));
    EXPECT_FALSE(Item(QStringLiteral("Send to Por&t..."))->isEnabled());
    EXPECT_TRUE(program.port.transferring);
  });

  WhenModalShows<QDialog>([](QDialog* dialog) {
    auto* port = dialog->findChild<QComboBox*>(QStringLiteral("control109"));
    ASSERT_NE(port, nullptr);
    // The name must be the key given in the settings file, as that is what leads to the terminal.
    port->setCurrentText(QStringLiteral("COM1"));
    QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("control108")), Qt::LeftButton);
    QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("control1")), Qt::LeftButton);
  });
  QElapsedTimer clock;
  clock.start();
  Item(QStringLiteral("Send to Por&t..."))->trigger();  // returns when the transfer has ended
  EXPECT_TRUE(looked);
  // The clock starts a little after the one-second timer does, so a full 1000 ms cannot be
  // demanded.
  EXPECT_GE(clock.elapsed(), 900) << "the transfer waited for the held line";
  // The sender is done once the terminal has taken the last bytes, and some may still wait in its
  // buffer. Up to 5 seconds are allowed for reading them.
  for (int i = 0; i < 500 && received.size() < bytes.size(); ++i) QTest::qWait(10);
  EXPECT_EQ(received, bytes) << "every byte once, in order";
  EXPECT_TRUE(Item(QStringLiteral("Send to Por&t..."))->isEnabled());
  EXPECT_EQ(frame()->findChild<QDialog*>(QStringLiteral("progressBox")), nullptr);
  // A waiting cursor left behind would stay over the whole application after the transfer.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // The notifier is switched off before the descriptor is closed, so that it does not watch a
  // number that is no longer valid.
  reader.setEnabled(false);
  ::close(master);
}

}  // namespace
}  // namespace tabulon::qt
