// SPDX-License-Identifier: GPL-3.0-or-later
// Keys of the main window: a Qt key event becomes the program's KeyPress, and an application-wide
// filter routes it (platform/key_router.h) before Qt's own shortcuts and widgets see it.
#pragma once

#include <QObject>
#include <QString>

#include "platform/types.h"

namespace tabulon::qt {

class MainFrame;

// The virtual key, the character (code page 1252, -1 for none) and the modifiers of a key event.
// With Alt the character is the one the key gives without Alt; with Ctrl and a letter the control code.
KeyPress TranslateQtKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);

class KeyRouter : public QObject {
  Q_OBJECT
 public:
  explicit KeyRouter(MainFrame& frame);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  MainFrame& frame_;
};

}  // namespace tabulon::qt
