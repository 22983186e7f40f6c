// SPDX-License-Identifier: GPL-3.0-or-later
// The keys and the mouse as a Linux user's hands expect them, in the real window with real events:
// the desktop's Ctrl keys beside the program's own, Shift and the moves, a drag that scrolls, Select
// All, and a value field's own Ctrl+A, Ctrl+Z and Ctrl+Y.
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include "document/spans.h"
#include "qt/qt_program.h"
#include "qt/qt_support.h"
#include "view/base_layout.h"

namespace tabulon::qt {
namespace {

using testing::WhenModalShows;

class QtHands : public QtProgram {
 protected:
  // The caption of the modal window a key opens, which is then closed as Escape closes it; empty
  // when none opened within half a second.
  QString CaptionOfKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    auto caption = std::make_shared<QString>();
    auto done = std::make_shared<bool>(false);
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, caption, done] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if ((dialog && dialog->isVisible()) || ++*tries > 50) {
        timer->stop();
        timer->deleteLater();
        *done = true;
        if (dialog) {
          *caption = dialog->windowTitle();
          dialog->reject();
        }
      }
    });
    timer->start(10);
    QTest::keyClick(target, key, modifiers);
    for (int i = 0; i < 60 && !*done; ++i) QTest::qWait(10);
    Settle();
    return *caption;
  }
  void ToField() {
    host.SetFocus({Focus::Field, 300});
    Settle();
    ASSERT_EQ(host.GetFocus(), (Focus{Focus::Field, 300}));
  }
  // The file on disk as the last save left it.
  Bytes ReadBack() const {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  Bytes Shown() const {
    Bytes bytes(static_cast<std::size_t>(program.document.size));
    ReadBytes(program.document, 0, bytes);
    return bytes;
  }
  QWidget* Focused() const { return QApplication::focusWidget() ? QApplication::focusWidget() : dump(); }
  // The pixel at the middle of a byte's digit cell, in the dump's coordinates.
  QPoint ByteAt(int byte, int row) const {
    return Cell(DigitColumn(program.layout(), byte), row, program.layout().digitsPerByte).center();
  }
  bool ShownSelected(int byte, int row) const {
    const QRgb background = CellColours(Cell(DigitColumn(program.layout(), byte), row, 2)).first;
    return background == kBlackRgb || background == kBlueRgb;
  }
  // Real mouse events through the window, as the window system delivers them: the button state and
  // the grab follow the press.
  QWindow* Window() const { return frame()->windowHandle(); }
  QPoint InWindow(QPoint inDump) const { return dump()->mapTo(frame(), inDump); }
};

// Every desktop key opens its command in digit and in ASCII mode, from the dump and from a value field,
// and types no control byte. The document is modified, so New and Open first ask about saving.
TEST_F(QtHands, TheDesktopsCtrlKeysRunTheirCommandsInEveryModeAndFromAField) {
  Start(Counting(64));
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* caption;
  } keys[] = {
      {Qt::Key_N, Qt::ControlModifier, "Tabulon File New"},
      {Qt::Key_O, Qt::ControlModifier, "Tabulon File Open"},
      {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "Tabulon Save File"},
      {Qt::Key_P, Qt::ControlModifier, "Tabulon Print"},
      {Qt::Key_F, Qt::ControlModifier, "Search"},
      {Qt::Key_R, Qt::ControlModifier, "Replace"},
      {Qt::Key_G, Qt::ControlModifier, "Tabulon Goto Offset"},
  };
  QTest::keyClicks(dump(), QStringLiteral("7"));
  QTest::keyClick(dump(), Qt::Key_7);
  Settle();
  ASSERT_EQ(tabulon::ByteAt(program.document, 0), 0x77);
  ASSERT_TRUE(program.document.modified);
  for (bool ascii : {false, true}) {
    if (ascii != (program.settings.asciiMode != 0)) QTest::keyClick(Focused(), Qt::Key_M, Qt::AltModifier);
    Settle();
    ASSERT_EQ(program.settings.asciiMode != 0, ascii);
    for (bool field : {false, true}) {
      for (const auto& k : keys) {
        SCOPED_TRACE(std::string(k.caption) + (ascii ? " in ASCII mode" : " in digit mode") +
                     (field ? " from a field" : " from the dump"));
        if (field) {
          ToField();
        } else {
          host.SetFocus({Focus::Dump});
          Settle();
        }
        const Bytes before = Shown();
        EXPECT_EQ(CaptionOfKey(Focused(), k.key, k.modifiers), QString::fromUtf8(k.caption));
        EXPECT_EQ(Shown(), before) << "no byte typed";
        EXPECT_EQ(program.document.size, 64u);
      }
    }
  }
}

// Ctrl+S saves from the dump in both modes and from a field; while Save is greyed (after New) it
// does nothing at all.
TEST_F(QtHands, CtrlSSavesAndDoesNothingWhileSaveIsGreyed) {
  Start(Counting(16));
  QTest::keyClick(dump(), Qt::Key_4);
  QTest::keyClick(dump(), Qt::Key_1);
  QTest::keyClick(dump(), Qt::Key_S, Qt::ControlModifier);
  Settle();
  EXPECT_FALSE(program.document.modified);
  EXPECT_EQ(ReadBack().at(0), 0x41);
  QTest::keyClick(dump(), Qt::Key_M, Qt::AltModifier);  // ASCII mode
  QTest::keyClicks(dump(), QStringLiteral("Z"));
  ToField();
  QTest::keyClick(Focused(), Qt::Key_S, Qt::ControlModifier);
  Settle();
  EXPECT_FALSE(program.document.modified);
  EXPECT_EQ(ReadBack().at(1), 'Z');
  EXPECT_EQ(frame()->Field(300)->text(), QStringLiteral("2")) << "Ctrl+S typed nothing into the field";

  host.SetFocus({Focus::Dump});
  QTest::keyClick(dump(), Qt::Key_N, Qt::ControlModifier);
  Settle();
  ASSERT_EQ(program.document.size, 1024u);
  ASSERT_FALSE(Item(QStringLiteral("&Save"))->isEnabled());
  QTest::keyClicks(dump(), QStringLiteral("Q"));
  Settle();
  ASSERT_TRUE(program.document.modified);
  EXPECT_EQ(CaptionOfKey(dump(), Qt::Key_S, Qt::ControlModifier), QString()) << "nothing opens";
  EXPECT_TRUE(program.document.modified);
  EXPECT_EQ(tabulon::ByteAt(program.document, 1), 0) << "Ctrl+S typed no byte either";
  EXPECT_FALSE(QFile::exists(QStringLiteral("untitled.hex")));
}

TEST_F(QtHands, CtrlASelectsEverythingInTheDumpAndTheTextInAField) {
  Start(Counting(64));
  for (bool ascii : {false, true}) {
    SCOPED_TRACE(ascii ? "ASCII mode" : "digit mode");
    program.selection = {3, 5};
    QTest::keyClick(dump(), Qt::Key_A, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(program.selection.start, 0u);
    EXPECT_EQ(program.selection.end, 63u);
    EXPECT_EQ(tabulon::ByteAt(program.document, 0), 0) << "no byte typed";
    EXPECT_TRUE(ShownSelected(5, 0));
    EXPECT_TRUE(ShownSelected(15, 3));
    QTest::keyClick(dump(), Qt::Key_M, Qt::AltModifier);
  }
  program.selection = {3, 5};
  ToField();
  QLineEdit* field = frame()->Field(300);
  field->deselect();
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(field->selectedText(), field->text());
  EXPECT_EQ(program.selection.start, 3u) << "the dump's selection stays";
  EXPECT_EQ(program.selection.end, 5u);
}

// Ctrl+Z and Ctrl+Y undo and redo a field's text (Qt's own line edit redoes only with Ctrl+Shift+Z
// on X11), and never the document's history.
TEST_F(QtHands, CtrlZAndCtrlYUndoAndRedoAFieldsText) {
  Start(Counting(16));
  QTest::keyClick(dump(), Qt::Key_Tab);
  Settle();
  QLineEdit* field = frame()->Field(300);
  ASSERT_EQ(host.GetFocus(), (Focus{Focus::Field, 300}));
  QTest::keyClicks(field, QStringLiteral("12"));
  ASSERT_EQ(field->text(), QStringLiteral("12"));
  QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_NE(field->text(), QStringLiteral("12"));
  QTest::keyClick(field, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(field->text(), QStringLiteral("12"));
  EXPECT_EQ(host.GetFocus(), (Focus{Focus::Field, 300}));
  EXPECT_FALSE(program.document.modified);
  EXPECT_FALSE(Item(QStringLiteral("&Undo"))->isEnabled());
}

TEST_F(QtHands, ShiftAndTheArrowsSelectInEachDirectionAndAcrossTheWindowsEdge) {
  Start(Counting(4096));
  for (int i = 0; i < 3; ++i) QTest::keyClick(dump(), Qt::Key_Right, Qt::ShiftModifier);
  Settle();
  EXPECT_EQ(program.selection.start, 0u);
  EXPECT_EQ(program.selection.end, 2u);
  EXPECT_TRUE(ShownSelected(1, 0));
  EXPECT_EQ(CellColours(Cell(DigitColumn(program.layout(), 3), 0, 2)).first, kRedRgb) << "the cursor on 3";
  // Left past the anchor: from 3 back to 1 selects 1.
  QTest::keyClick(dump(), Qt::Key_Right);
  QTest::keyClick(dump(), Qt::Key_Right);  // a plain move: the selection stays
  Settle();
  EXPECT_EQ(program.selection.end, 2u);
  EXPECT_TRUE(ShownSelected(1, 0));
  for (int i = 0; i < 2; ++i) QTest::keyClick(dump(), Qt::Key_Left, Qt::ShiftModifier);
  Settle();
  EXPECT_EQ(program.selection.start, 3u) << "a new anchor at 5";
  EXPECT_EQ(program.selection.end, 4u);
  EXPECT_FALSE(ShownSelected(1, 0));
  // Down past the window's last row: the view follows and shows the selection.
  const int visible = program.view.visibleLines;
  ASSERT_GT(visible, 2);
  for (int i = 0; i < visible + 2; ++i) QTest::keyClick(dump(), Qt::Key_Down, Qt::ShiftModifier);
  Settle();
  EXPECT_EQ(program.view.topLine, 3);
  EXPECT_EQ(program.view.cursorOffset, 3u + 16u * static_cast<std::uint32_t>(visible + 2));
  EXPECT_EQ(program.selection.start, 5u);
  EXPECT_EQ(program.selection.end, program.view.cursorOffset - 1);
  EXPECT_TRUE(ShownSelected(8, 0));
  EXPECT_TRUE(ShownSelected(2, visible - 1));
  // Up and Page Up back over the top of the window, and Ctrl+Shift+End to the end.
  QTest::keyClick(dump(), Qt::Key_PageUp, Qt::ShiftModifier);
  QTest::keyClick(dump(), Qt::Key_Up, Qt::ShiftModifier);
  QTest::keyClick(dump(), Qt::Key_Up, Qt::ShiftModifier);
  Settle();
  EXPECT_EQ(program.view.cursorOffset, 3u);
  EXPECT_EQ(program.selection.start, 3u);
  EXPECT_EQ(program.selection.end, 4u);
  QTest::keyClick(dump(), Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  Settle();
  EXPECT_EQ(program.view.cursorOffset, 4095u);
  EXPECT_EQ(program.selection.start, 5u);
  EXPECT_EQ(program.selection.end, 4094u);
  EXPECT_TRUE(ShownSelected(14, visible - 1));
  QTest::keyClick(dump(), Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
  Settle();
  EXPECT_EQ(program.selection.start, 0u);
  EXPECT_EQ(program.selection.end, 4u);
}

// A drag with the left button selects from the pressed byte to the released one; held below the
// dump it scrolls on a timer until released. Then a block command takes the dragged selection.
TEST_F(QtHands, ADragSelectsAndScrollsWhileTheMouseRestsBelowTheDump) {
  Start(Counting(4096));
  const int visible = program.view.visibleLines;
  QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, InWindow(ByteAt(2, 1)));
  QTest::mouseMove(Window(), InWindow(ByteAt(6, 2)));
  Settle();
  EXPECT_EQ(program.selection.start, 18u);
  EXPECT_EQ(program.selection.end, 38u);
  EXPECT_TRUE(ShownSelected(9, 1));
  // Below the dump's last row the view scrolls a line at a time while the mouse rests there.
  QTest::mouseMove(Window(), InWindow(QPoint(ByteAt(6, 0).x(), dump()->height() + 20)));
  WaitFor([&] { return program.view.topLine >= 5; });
  QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier,
                      InWindow(QPoint(ByteAt(6, 0).x(), dump()->height() + 20)));
  Settle();
  const int top = program.view.topLine;
  EXPECT_GE(top, 5);
  EXPECT_EQ(program.view.cursorOffset, static_cast<std::uint32_t>(top + visible - 1) * 16 + 6);
  EXPECT_EQ(program.selection.start, 18u);
  EXPECT_EQ(program.selection.end, program.view.cursorOffset);
  EXPECT_EQ(frame()->scrollBar()->value(), static_cast<int>(static_cast<double>(top) / 256 * 10000));
  EXPECT_TRUE(ShownSelected(0, 0));
  QTest::qWait(200);
  EXPECT_EQ(program.view.topLine, top) << "the release stopped the scrolling";
  // A plain click afterwards moves the cursor and keeps the selection.
  QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, InWindow(ByteAt(3, 2)));
  Settle();
  EXPECT_EQ(program.selection.start, 18u);
  EXPECT_EQ(program.view.cursorOffset, static_cast<std::uint32_t>(top + 2) * 16 + 3);
  // Boolean Not on the dragged selection.
  const std::uint32_t end = program.selection.end;
  Item(QStringLiteral("Boolean &Not of Selection"))->trigger();
  Settle();
  EXPECT_EQ(tabulon::ByteAt(program.document, 17), 17);
  EXPECT_EQ(tabulon::ByteAt(program.document, 18), static_cast<std::uint8_t>(~18));
  EXPECT_EQ(tabulon::ByteAt(program.document, end), static_cast<std::uint8_t>(~end));
  EXPECT_EQ(tabulon::ByteAt(program.document, end + 1), static_cast<std::uint8_t>(end + 1));
}

}  // namespace
}  // namespace tabulon::qt
