// SPDX-License-Identifier: GPL-3.0-or-later
// The host conformance suite on the Qt host, offscreen: real key events to the focused widget, the
// real scroll bar, message boxes and dialogs answered by keys and the close box.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cctype>
#include <fstream>
#include <optional>
#include <tuple>

#include "conformance/host_conformance.h"
#include "platform/qt/keys.h"
#include "platform/qt/main_frame.h"
#include "platform/qt/qt_host.h"
#include "qt/qt_support.h"
#include "shell/main_window.h"
#include "text/codepage.h"

namespace tabulon::conformance {
namespace {

using qt::testing::WhenModalShows;

// The parts of a key event that QTest::sendKeyEvent takes. The key starts as Key_unknown, so a
// press known only by a character outside ASCII, such as 0xE9, still goes out with its text.
struct QtKey {
  Qt::Key key = Qt::Key_unknown;
  Qt::KeyboardModifiers modifiers;
  QString text;
};

// The key event a keyboard sends for a key press: the inverse of the host's translation.
QtKey QtKeyOf(const KeyPress& press) {
  QtKey k;
  if (press.ctrl) k.modifiers |= Qt::ControlModifier;
  if (press.alt) k.modifiers |= Qt::AltModifier;
  if (press.shift) k.modifiers |= Qt::ShiftModifier;
  switch (press.virtualKey) {
    case kKeyBackspace:
      k.key = Qt::Key_Backspace;
      break;
    case kKeyTab:
      k.key = Qt::Key_Tab;
      break;
    case kKeyEnter:
      k.key = Qt::Key_Return;
      break;
    case kKeyEscape:
      k.key = Qt::Key_Escape;
      break;
    case kKeyPageUp:
      k.key = Qt::Key_PageUp;
      break;
    case kKeyPageDown:
      k.key = Qt::Key_PageDown;
      break;
    case kKeyEnd:
      k.key = Qt::Key_End;
      break;
    case kKeyHome:
      k.key = Qt::Key_Home;
      break;
    case kKeyLeft:
      k.key = Qt::Key_Left;
      break;
    case kKeyUp:
      k.key = Qt::Key_Up;
      break;
    case kKeyRight:
      k.key = Qt::Key_Right;
      break;
    case kKeyDown:
      k.key = Qt::Key_Down;
      break;
    case kKeyInsert:
      k.key = Qt::Key_Insert;
      break;
    case kKeyDelete:
      k.key = Qt::Key_Delete;
      break;
    default:
      // Function keys lie in one run in both numberings, so the distance from 0x70 carries over:
      // 0x72 is 2 past the start and gives Qt::Key_F1 + 2, which is Key_F3.
      if (press.virtualKey >= 0x70 && press.virtualKey <= 0x7B)
        k.key = static_cast<Qt::Key>(Qt::Key_F1 + (press.virtualKey - 0x70));
      else if (press.virtualKey != kKeyNone)
        k.key = static_cast<Qt::Key>(press.virtualKey);  // Qt numbers letters and digits by their character
      else if (press.character >= 0x20 && press.character < 0x7F)
        k.key = static_cast<Qt::Key>(std::toupper(press.character));
      break;
  }
  // A negative character means that the press types nothing, and the text then stays empty.
  if (press.character >= 0) {
    // Control characters stand for themselves; the code page shows them as glyphs only when drawn.
    char32_t c = press.character < 0x20 ? static_cast<char32_t>(press.character)
                                        : text::Cp1252ToUnicode(static_cast<std::uint8_t>(press.character));
    // The length is given, so character 0 becomes a string of one NUL character instead of an
    // empty string.
    k.text = QString::fromUcs4(&c, 1);
  }
  return k;
}

class QtHostDriver : public HostDriver {
 public:
  // The members are built before this body runs, so the new XDG_CONFIG_HOME reaches only what
  // reads the variable afterwards. The old value is copied first because setenv may invalidate the
  // pointer that getenv returned.
  QtHostDriver() {
    if (const char* old = getenv("XDG_CONFIG_HOME")) oldConfig_ = old;
    setenv("XDG_CONFIG_HOME", dir_.filePath("config").toStdString().c_str(), 1);
  }
  // Restores the variable as it was found. The optional keeps an unset variable apart from an
  // empty one: the first is unset again, the second is set to an empty string.
  ~QtHostDriver() override {
    if (oldConfig_)
      setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }

  Host& host() override { return host_; }
  void Start(const Bytes& bytes) override {
    std::string path = dir_.filePath("sample.bin").toStdString();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // StartProgram is given the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed assertion returns from Start only; the calling test goes on unless it checks for
    // the failure itself.
    ASSERT_TRUE(StartProgram(program_, window_, {path}));
    Settle();
  }
  Program& program() override { return program_; }

  void Press(const KeyPress& press) override {
    QtKey k = QtKeyOf(press);
    // The suite's key is what the host makes of this event, or the two would test different keys.
    KeyPress back = qt::TranslateQtKey(k.key, k.modifiers, k.text);
    EXPECT_EQ(back.virtualKey, press.virtualKey);
    EXPECT_EQ(back.character, press.character);
    EXPECT_EQ(std::tuple(back.ctrl, back.alt, back.shift), std::tuple(press.ctrl, press.alt, press.shift));
    // Looked up anew for each press, so keys follow a focus that the program has moved. The dump
    // gets them when no widget has the focus.
    QWidget* target = QApplication::focusWidget();
    if (!target) target = host_.frame()->dump();
    QTest::sendKeyEvent(QTest::Click, target, k.key, k.text, k.modifiers);
    Settle();
  }

  void DragThumb(int position) override {
    QScrollBar* bar = host_.frame()->scrollBar();
    // While the slider is down a new position counts as a drag of the thumb, and lifting it ends
    // the drag. Setting the value directly would skip both.
    bar->setSliderDown(true);
    bar->setSliderPosition(position);
    bar->setSliderDown(false);
    Settle();
  }
  void ClickScrollBar(int code) override {
    // Only the first three codes are compared; whatever else comes in is taken as a page down.
    QAbstractSlider::SliderAction action = code == kScrollLineUp     ? QAbstractSlider::SliderSingleStepSub
                                           : code == kScrollLineDown ? QAbstractSlider::SliderSingleStepAdd
                                           : code == kScrollPageUp   ? QAbstractSlider::SliderPageStepSub
                                                                     : QAbstractSlider::SliderPageStepAdd;
    host_.frame()->scrollBar()->triggerAction(action);
    Settle();
  }
  int Thumb() override { return host_.frame()->scrollBar()->value(); }

  void EscapeNextMessageBox() override {
    // This has to be called before the step that opens the box, because a modal box holds its
    // caller until it is answered.
    WhenModalShows<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
  }
  void NextDialog(const std::string& name, DialogGesture gesture) override {
    // Name and gesture are captured by value: the callback runs when the dialog shows, after this
    // method has returned.
    WhenModalShows<QDialog>([name, gesture](QDialog* dialog) {
      EXPECT_EQ(dialog->objectName().toStdString(), name);
      // Keys go to the widget that has the focus inside the dialog, so that it gets the first
      // chance to use them, as with a real keyboard.
      QWidget* focused = dialog->focusWidget() ? dialog->focusWidget() : dialog;
      switch (gesture) {
        case DialogGesture::Enter:
          QTest::keyClick(focused, Qt::Key_Return);
          break;
        case DialogGesture::Escape:
          QTest::keyClick(focused, Qt::Key_Escape);
          break;
        case DialogGesture::CloseBox:
          dialog->close();
          break;
      }
    });
  }
  void NextDialogTyping(const std::string& name, int id, const std::string& text) override {
    WhenModalShows<QDialog>([name, id, text](QDialog* dialog) {
      EXPECT_EQ(dialog->objectName().toStdString(), name);
      // Controls are found by the object name built from their id: id 103 is looked up as
      // "control103".
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("control%1").arg(id));
      ASSERT_NE(edit, nullptr);
      edit->setFocus();
      // Each character as its key gives it: Qt numbers a Latin-1 letter's key by its capital.
      for (QChar c : QString::fromStdString(text))
        QTest::sendKeyEvent(QTest::Click, edit, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
      QTest::keyClick(edit, Qt::Key_Return);
    });
  }

 private:
  // Handling one event can post others, so the queue is run several times. The repaint then brings
  // the dump up to date at once, and the frame is tested first because a handled event may have
  // closed the window.
  void Settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    if (host_.frame()) host_.frame()->dump()->repaint();
  }

  // The members depend on each other in this order: window_ refers to program_, and program_ to
  // host_. Destruction runs backwards, so the folder is removed after all of them.
  QTemporaryDir dir_;
  std::optional<std::string> oldConfig_;
  qt::QtHost host_;
  Program program_{host_};
  MainWindow window_{program_};
};

// The factory makes a new driver at each call, with its own folder, host, program and window, so
// nothing is carried over through them.
INSTANTIATE_TEST_SUITE_P(QtHost, HostConformance,
                         ::testing::Values(HostFactory{"QtHost", [] { return std::make_unique<QtHostDriver>(); }}),
                         HostName);

}  // namespace
}  // namespace tabulon::conformance
