// SPDX-License-Identifier: GPL-3.0-or-later
// A long piece of work told to the user as it goes: once it has run about half a second, a box with the
// command's caption, what it does, how far it is ("%s of %s bytes" and a bar) and Cancel. The work calls
// Advance between its slices; Advance lets the window have its messages and says when the user has
// cancelled. The work runs in slices on the window's own thread rather than on a thread of its own: the
// document then needs no lock, nothing else can change it meanwhile (the box holds the window), and a
// cancelled command takes its work back with the same code that ends it.
//
// While the box is open the window repaints and moves but takes no input, and a close request waits
// until the work has stopped. After Cancel the box says "Cancelling..." until the LongWork is destroyed,
// so a command declares it before whatever puts the old state back on its way out (a file's temporary,
// a print job).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/host.h"

namespace tabulon {

// How much of a long piece of work is done; false once the user has cancelled it: the work then stops
// and leaves everything as it was. The code below the commands (document/) takes one of these and
// shows nothing itself.
using ProgressHook = std::function<bool(std::uint64_t done)>;

class LongWork {
 public:
  // The box waits this long, so that short work never shows one.
  static constexpr std::chrono::milliseconds kDelay{500};
  // The window's messages are handled this often while the box is open, so that it repaints and a
  // Cancel is seen well within a tenth of a second; the box's count and bar move this often, which
  // reads as a steady count and keeps the box's own repaints from slowing the work.
  static constexpr std::chrono::milliseconds kPumpEvery{20};
  static constexpr std::chrono::milliseconds kShowEvery{100};

  // `caption` is the caption the command's messages use, `what` the line saying what it does, `unit`
  // what the counts count ("bytes", "hits", "pages") and `total` the count at the end (0 when not known).
  LongWork(Host& host, std::string caption, std::string what, std::uint64_t total, std::string unit = "bytes");
  ~LongWork();
  LongWork(const LongWork&) = delete;
  LongWork& operator=(const LongWork&) = delete;

  // `done` of the total so far; false once the user has cancelled.
  bool Advance(std::uint64_t done);
  // Advance as a hook for the code below the commands.
  ProgressHook Hook() {
    return [this](std::uint64_t done) { return Advance(done); };
  }
  bool cancelled() const { return cancelled_; }
  void SetTotal(std::uint64_t total) { total_ = total; }
  // Whether the box has appeared (the work has run past the delay).
  bool shown() const { return box_ != nullptr; }

  // A test's seam: called at every Advance, so that a test can make the work take as long as it wants
  // without the program itself ever sleeping.
  static void SetSliceHook(void (*hook)());

 private:
  std::string Text(std::uint64_t done) const;
  void Show(std::uint64_t done);
  void Cancel();

  Host& host_;
  std::string caption_;
  std::string what_;
  std::string unit_;
  std::uint64_t total_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastPump_;
  std::chrono::steady_clock::time_point lastShown_;
  std::unique_ptr<ProgressBox> box_;
  bool cancelled_ = false;
};

}  // namespace tabulon
