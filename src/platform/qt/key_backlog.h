// SPDX-License-Identifier: GPL-3.0-or-later
// The key presses that wait behind the one the main window is handling. On X11 Qt reads every event the
// server has sent and only then hands them on one by one, so the presses read with the one being
// handled are known before they arrive: a native filter notes each press to the window, and the
// window's own delivery of a press takes it (and any press Qt dropped before it) off the list.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <cstdint>
#include <deque>

class QWidget;

namespace tabulon::qt {

class KeyBacklog : public QObject, public QAbstractNativeEventFilter {
 public:
  // For a window that has been shown; elsewhere than on X11 nothing is ever waiting.
  explicit KeyBacklog(QWidget& window);
  ~KeyBacklog() override;

  bool Pending() const { return !waiting_.empty(); }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What a press carries both as an X event and as Qt's key event.
  struct Press {
    std::uint32_t time;
    std::uint32_t keycode;
  };
  QWidget& window_;
  QPointer<QWindow> handle_;
  std::deque<Press> waiting_;
};

}  // namespace tabulon::qt
