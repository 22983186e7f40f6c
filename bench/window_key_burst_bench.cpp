// SPDX-License-Identifier: GPL-3.0-or-later
// A burst of keys in the real window: the Qt host's main window on a 64 MiB file (run it under Xvfb,
// or on any X display), 200 Page Down presses sent to it through the X server at once, until the last
// one has moved the cursor and the dump has been drawn. Set beside the same presses drawn one by one as
// every key was drawn before bursts were (the host told that nothing waits): vs_per_key is the burst's
// time over that one. One press alone is measured both ways as well: it takes the partial redraw in both.
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "navigation/cursor.h"
#include "platform/qt/main_frame.h"
#include "platform/qt/qt_host.h"
#include "support/real_window.h"

namespace tabulon::qt {
namespace {

constexpr std::size_t kSize = 64u << 20;
constexpr std::uint32_t kPageDownKeysym = 0xFF56;

// The Qt host, or the Qt host as if no key ever waited: each key draws its own window.
class BenchHost : public QtHost {
 public:
  bool perKey = false;
  bool InputPending() const override { return !perKey && QtHost::InputPending(); }
};

std::string Contents() {
  std::string bytes(kSize, '\0');
  std::uint32_t state = 7;
  for (auto& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<char>(state >> 24);
  }
  return bytes;
}

struct Window : RealWindow<BenchHost> {
  xcb_connection_t* connection = nullptr;
  xcb_keycode_t pageDown = 0;
  std::uint32_t time = 1;

  Window() : RealWindow("keys.bin", Contents(), 10) {
    // Started only where the presses can go through the X server.
    auto* x11 = started ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11) {
      connection = x11->connection();
      pageDown = KeycodeOf(kPageDownKeysym);
    }
    started = pageDown != 0;
  }

  xcb_keycode_t KeycodeOf(std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto* reply = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr);
    if (!reply) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    xcb_keycode_t found = 0;
    for (int i = 0; i < count * reply->keysyms_per_keycode && !found; ++i)
      if (syms[i] == keysym) found = static_cast<xcb_keycode_t>(setup->min_keycode + i / reply->keysyms_per_keycode);
    std::free(reply);
    return found;
  }

  // The cursor at the start, everything drawn.
  void Reset() {
    Reposition(program, Move::Start);
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    host.frame()->dump()->repaint();
  }

  // Presses and releases of Page Down, all in the X server's queue before the first is handled.
  void SendPageDowns(int count) {
    const auto target = static_cast<xcb_window_t>(host.frame()->winId());
    for (int i = 0; i < count; ++i) {
      for (std::uint8_t type : {std::uint8_t{XCB_KEY_PRESS}, std::uint8_t{XCB_KEY_RELEASE}}) {
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = pageDown;
        event.time = time++;
        event.root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        event.event = target;
        event.same_screen = 1;
        xcb_send_event(connection, 0, target, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&event));
      }
    }
    xcb_flush(connection);
  }

  // Until the cursor stands where the presses take it and the dump shows it.
  bool Settle(std::uint32_t expected) {
    const auto start = std::chrono::steady_clock::now();
    while (program.view.cursorOffset != expected || host.frame()->dump()->PaintPending()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (Seconds(std::chrono::steady_clock::now() - start) > 30) return false;
    }
    // The image on the screen.
    QCoreApplication::processEvents();
    return true;
  }
};

void PageDowns(benchmark::State& state, int count) {
  Window& w = Shown<Window>();
  if (!w.started) {
    state.SkipWithError("the window did not start on an X display");
    return;
  }
  const auto page = static_cast<std::uint32_t>(w.program.view.visibleLines * w.program.layout().bytesPerLine);
  const std::uint32_t expected = static_cast<std::uint32_t>(count) * page;
  double burst = 0, perKey = 0;
  for (auto _ : state) {
    for (bool oneByOne : {true, false}) {
      w.host.perKey = oneByOne;
      w.Reset();
      const auto start = std::chrono::steady_clock::now();
      w.SendPageDowns(count);
      if (!w.Settle(expected)) {
        state.SkipWithError("the presses did not arrive");
        return;
      }
      const double seconds = Seconds(std::chrono::steady_clock::now() - start);
      (oneByOne ? perKey : burst) += seconds;
      if (!oneByOne) state.SetIterationTime(seconds);
    }
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["burst_ms"] = burst * 1000 / runs;
  state.counters["per_key_ms"] = perKey * 1000 / runs;
  state.counters["vs_per_key"] = burst / perKey;
}

void BM_WindowPageDownBurst200(benchmark::State& state) {
  PageDowns(state, 200);
}
void BM_WindowPageDownOne(benchmark::State& state) {
  PageDowns(state, 1);
}
BENCHMARK(BM_WindowPageDownBurst200)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_WindowPageDownOne)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

}  // namespace
}  // namespace tabulon::qt
