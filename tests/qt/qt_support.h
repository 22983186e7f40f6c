// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the GUI tests: waiting for a modal window and acting in it, as a user would.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <string>

namespace tabulon::qt::testing {

// The other process of the clipboard test (the test binary started again with TABULON_CLIPBOARD_PEER):
// "copy" puts a record on the clipboard and holds it until its standard input closes; "paste" writes
// the record it finds in hexadecimal, or "none"; "manager" is a minimal clipboard manager.
int RunClipboardPeer(const std::string& role, int argc, char** argv);

// Runs the action once a modal window of the given class is showing (polled from the event loop of the
// modal window itself); gives up after a few seconds so that a missing window fails the test instead of
// hanging it.
template <typename Window>
void WhenModalShows(std::function<void(Window*)> action) {
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, action] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* window = qobject_cast<Window*>(modal);
    if ((window && window->isVisible()) || ++*tries > 300) {
      timer->stop();
      timer->deleteLater();
      if (window) action(window);
    }
  });
  timer->start(10);
}

}  // namespace tabulon::qt::testing
