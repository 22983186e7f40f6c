// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include "platform/key_router.h"
#include "platform/qt/main_frame.h"
#include "text/codepage.h"

namespace tabulon::qt {

namespace {

int VirtualKeyOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Backspace:
      return kKeyBackspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return kKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return kKeyEnter;
    case Qt::Key_Escape:
      return kKeyEscape;
    case Qt::Key_PageUp:
      return kKeyPageUp;
    case Qt::Key_PageDown:
      return kKeyPageDown;
    case Qt::Key_End:
      return kKeyEnd;
    case Qt::Key_Home:
      return kKeyHome;
    case Qt::Key_Left:
      return kKeyLeft;
    case Qt::Key_Up:
      return kKeyUp;
    case Qt::Key_Right:
      return kKeyRight;
    case Qt::Key_Down:
      return kKeyDown;
    case Qt::Key_Insert:
      return kKeyInsert;
    case Qt::Key_Delete:
      return kKeyDelete;
    default:
      break;
  }
  // Function keys are numbered from F1 = 0x70, as the tables count them.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return 0x70 + (qtKey - Qt::Key_F1);
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  return kKeyNone;
}

// The code page 1252 byte of the first character of a key's text, or -1.
int CharacterOfText(const QString& text) {
  if (text.isEmpty()) return -1;
  char32_t c = text.toUcs4().value(0);
  return text::UnicodeToCp1252(c);
}

bool IsLetter(int qtKey) {
  return qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z;
}

// Ctrl+Y redoes a field's text as the help says; Qt's line edit on X11 knows only Ctrl+Shift+Z.
bool IsFieldRedo(const QKeyEvent& event) {
  return event.key() == Qt::Key_Y && (event.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

}  // namespace

KeyPress TranslateQtKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
  KeyPress key;
  key.virtualKey = VirtualKeyOf(qtKey);
  key.ctrl = modifiers.testFlag(Qt::ControlModifier);
  key.alt = modifiers.testFlag(Qt::AltModifier);
  key.shift = modifiers.testFlag(Qt::ShiftModifier) || qtKey == Qt::Key_Backtab;

  if (key.ctrl && !key.alt) {
    // Ctrl and a letter give its control code (Ctrl+X is 0x18), whatever text the platform reports.
    if (IsLetter(qtKey)) {
      key.character = qtKey - Qt::Key_A + 1;
    } else {
      int c = CharacterOfText(text);
      key.character = c >= 0 && c < 0x20 ? c : -1;
    }
    return key;
  }
  if (key.alt && !key.ctrl) {
    // The character the key gives without Alt: Alt+h is 'h', Alt+Shift+H is 'H', Alt+3 is '3'.
    if (IsLetter(qtKey)) {
      key.character = (key.shift ? 'A' : 'a') + (qtKey - Qt::Key_A);
      return key;
    }
    int c = CharacterOfText(text);
    if (c >= 0x20) {
      key.character = c;
    } else if (qtKey >= Qt::Key_Space && qtKey <= Qt::Key_AsciiTilde) {
      key.character = qtKey;  // the keys of the printable ASCII characters carry their own code
    }
    return key;
  }
  int c = CharacterOfText(text);
  if (c < 0) {
    // Keys that give a control character even when the platform reports no text.
    switch (key.virtualKey) {
      case kKeyBackspace:
        c = 0x08;
        break;
      case kKeyTab:
        c = 0x09;
        break;
      case kKeyEnter:
        c = 0x0D;
        break;
      case kKeyEscape:
        c = 0x1B;
        break;
      default:
        break;
    }
  }
  // The Delete key reports the DEL character on some platforms; as a virtual key it gives none.
  if (key.virtualKey == kKeyDelete) c = -1;
  key.character = c;
  return key;
}

KeyRouter::KeyRouter(MainFrame& frame) : frame_(frame) {}

bool KeyRouter::eventFilter(QObject* watched, QEvent* event) {
  QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != &frame_ || !frame_.alive()) return false;
  if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
  auto* keyEvent = static_cast<QKeyEvent*>(event);

  // Alt alone would put the menu bar into keyboard mode; the program keeps Alt for its accelerators.
  if (keyEvent->key() == Qt::Key_Alt) return true;
  if (type == QEvent::KeyRelease) return false;

  // Keys of another window inside the frame are that window's own.
  Focus focus = frame_.CurrentFocus();
  if (focus.kind == Focus::Other) return false;
  KeyPress key = TranslateQtKey(keyEvent->key(), keyEvent->modifiers(), keyEvent->text());
  KeyRoute route = RouteKey(frame_.procedure(), key, focus);

  auto* field = route.kind == KeyRoute::Field ? qobject_cast<QLineEdit*>(widget) : nullptr;
  if (type == QEvent::ShortcutOverride) {
    // The program's keys go before Qt's shortcuts; the others leave the menu bar its Alt and a
    // letter, and a field its own editing keys.
    if (route.kind == KeyRoute::Command || route.kind == KeyRoute::Character || (field && IsFieldRedo(*keyEvent))) {
      event->accept();
      return true;
    }
    return false;
  }
  if (field && IsFieldRedo(*keyEvent)) {
    field->redo();
    return true;
  }
  if (DeliverKey(frame_.procedure(), route)) return true;
  // A field edits with the key; anything else stops here, so that neither Qt's focus chain (Tab)
  // nor a field's text (Alt and a letter) acts on a key the program did not give them.
  return route.kind != KeyRoute::Field;
}

}  // namespace tabulon::qt
