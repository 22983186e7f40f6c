// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/key_backlog.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>

namespace tabulon::qt {

namespace {

// Presses noted but never handed on (a window blocked by a dialog drops them) go when a later one
// arrives; this bounds the list when none does.
constexpr std::size_t kMostWaiting = 4096;

}  // namespace

KeyBacklog::KeyBacklog(QWidget& window) : window_(window), handle_(window.windowHandle()) {
  QCoreApplication::instance()->installNativeEventFilter(this);
  if (handle_) handle_->installEventFilter(this);
}

KeyBacklog::~KeyBacklog() {
  QCoreApplication::instance()->removeNativeEventFilter(this);
  if (handle_) handle_->removeEventFilter(this);
}

bool KeyBacklog::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The high bit marks an event sent by another client; it is a press all the same.
  if ((event->response_type & 0x7F) != XCB_KEY_PRESS) return false;
  const auto* press = static_cast<const xcb_key_press_event_t*>(message);
  if (press->event != window_.internalWinId()) return false;
  if (waiting_.size() >= kMostWaiting) waiting_.pop_front();
  waiting_.push_back({press->time, press->detail});
  return false;
}

bool KeyBacklog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == handle_ && event->type() == QEvent::KeyPress && event->spontaneous()) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    const auto time = static_cast<std::uint32_t>(key->timestamp());
    const std::uint32_t keycode = key->nativeScanCode();
    auto it = std::find_if(waiting_.begin(), waiting_.end(),
                           [&](const Press& p) { return p.time == time && p.keycode == keycode; });
    if (it != waiting_.end()) waiting_.erase(waiting_.begin(), it + 1);
  }
  return false;
}

}  // namespace tabulon::qt
