// SPDX-License-Identifier: GPL-3.0-or-later
// The host conformance suite on the test host.
#include "conformance/host_conformance.h"
#include "support/fixture.h"

namespace tabulon::conformance {
namespace {

using testing::ProgramFixture;
using testing::ScriptedDialog;
using testing::TestHost;

// Drives the conformance suite on the in-memory TestHost by turning each user gesture into calls
// on a ProgramFixture's host. Keys and scroll codes take effect at once. Message box answers and
// dialog scripts are stored beforehand, so they must be set up before the call that opens the box
// or dialog.
class TestHostDriver : public HostDriver {
 public:
  Host& host() override { return f_.host; }
  void Start(const Bytes& bytes) override { f_.Start(bytes); }
  Program& program() override { return f_.program; }
  void Press(const KeyPress& key) override { f_.host.SendKey(key); }

  // What the real scroll bar sends for a drag: the tracking position, then the release.
  void DragThumb(int position) override {
    f_.host.Scroll(kScrollThumbTrack, position);
    f_.host.Scroll(kScrollThumbPosition, position);
    f_.host.Scroll(kScrollEnd, 0);
  }
  void ClickScrollBar(int code) override { f_.host.Scroll(code, 0); }
  int Thumb() override { return f_.host.scrollPos; }

  void EscapeNextMessageBox() override { f_.host.answers.push_back(TestHost::kPressEscape); }
  void NextDialog(const std::string& name, DialogGesture gesture) override {
    // The gesture is captured by value because the script runs only when the dialog opens, after
    // NextDialog has returned.
    f_.host.ExpectDialog(name, [gesture](ScriptedDialog& d) {
      switch (gesture) {
        case DialogGesture::Enter:
          d.PressEnter();
          break;
        case DialogGesture::Escape:
          d.PressEscape();
          break;
        case DialogGesture::CloseBox:
          d.CloseBox();
          break;
      }
    });
  }
  void NextDialogTyping(const std::string& name, int id, const std::string& text) override {
    f_.host.ExpectDialog(name, [id, text](ScriptedDialog& d) {
      d.Type(id, text);
      d.PressEnter();
    });
  }

 private:
  // Lives exactly as long as the driver, so HostConformance::Restart, which makes a new driver,
  // also gives the next case a fresh program and host.
  ProgramFixture f_;
};

INSTANTIATE_TEST_SUITE_P(TestHost, HostConformance,
                         ::testing::Values(HostFactory{"TestHost", [] { return std::make_unique<TestHostDriver>(); }}),
                         HostName);

}  // namespace
}  // namespace tabulon::conformance
