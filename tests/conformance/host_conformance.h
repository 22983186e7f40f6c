// SPDX-License-Identifier: GPL-3.0-or-later
// One suite of what a user sees of the host, run against the test host in the core tests and against
// the Qt host (offscreen) in the GUI tests, so that the test host cannot drift from the real window.
// Each host comes with a driver that acts as the user does: keys as the keyboard gives them, the
// scroll bar, the Escape key of a message box and the keys and close box of a dialog.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/host.h"
#include "state/program.h"

namespace tabulon::conformance {

class HostDriver {
 public:
  virtual ~HostDriver() = default;

  virtual Host& host() = 0;
  // Starts the whole program on a file holding these bytes, with the default settings.
  virtual void Start(const Bytes& bytes) = 0;
  // The program started last.
  virtual Program& program() = 0;

  // A key to the window with the focus. The key is given as the real host's key translation reports
  // it (so the Qt driver can check that its key event translates to exactly this).
  virtual void Press(const KeyPress& key) = 0;

  // The scroll bar: dragging the thumb to a position and letting it go, clicking an arrow (line) or the
  // page area below or above the thumb.
  virtual void DragThumb(int position) = 0;
  virtual void ClickScrollBar(int code) = 0;  // kScrollLineUp ... kScrollPageDown
  // The thumb's position as the scroll bar shows it.
  virtual int Thumb() = 0;

  // The next message box is answered with the Escape key.
  virtual void EscapeNextMessageBox() = 0;
  // The next dialog, which has this template name, gets one of these from the user.
  enum class DialogGesture { Enter, Escape, CloseBox };
  virtual void NextDialog(const std::string& name, DialogGesture gesture) = 0;
  // The next dialog gets this UTF-8 text typed, key by key, into its edit control `id`, then Enter.
  virtual void NextDialogTyping(const std::string& name, int id, const std::string& text) = 0;
};

// A host by name, and how to make its driver.
struct HostFactory {
  std::string name;
  std::function<std::unique_ptr<HostDriver>()> make;
  friend void PrintTo(const HostFactory& factory, std::ostream* out) { *out << factory.name; }
};
// Names each instance of the suite after its host.
inline std::string HostName(const ::testing::TestParamInfo<HostFactory>& info) {
  return info.param.name;
}

class HostConformance : public ::testing::TestWithParam<HostFactory> {
 protected:
  void SetUp() override { driver = GetParam().make(); }
  void TearDown() override { driver.reset(); }
  // A new host for the next case of a table; the old one goes first, as one program would end.
  void Restart() {
    driver.reset();
    driver = GetParam().make();
  }

  std::unique_ptr<HostDriver> driver;
};

// Keys as the keyboard gives them.
KeyPress Typed(char c);        // a character key alone, Shift for capitals
KeyPress Alt(char c);          // Alt and a character key
KeyPress Ctrl(char letter);    // Ctrl and a letter: its control character
KeyPress Key(int virtualKey);  // a key of VirtualKey alone; Tab, Enter, Escape, Backspace give their character
KeyPress CtrlKey(int virtualKey);

}  // namespace tabulon::conformance
