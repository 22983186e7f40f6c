// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/long_work.h"

namespace tabulon {
namespace {

void (*sliceHook)() = nullptr;

}  // namespace

void LongWork::SetSliceHook(void (*hook)()) {
  sliceHook = hook;
}

LongWork::LongWork(Host& host, std::string caption, std::string what, std::uint64_t total, std::string unit)
    : host_(host),
      caption_(std::move(caption)),
      what_(std::move(what)),
      unit_(std::move(unit)),
      total_(total),
      start_(std::chrono::steady_clock::now()),
      lastPump_(start_) {}

LongWork::~LongWork() = default;

std::string LongWork::Text(std::uint64_t done) const {
  // Work whose end is not known beforehand (a pipe read to its end) counts without a total.
  if (total_ == 0) return what_ + "\n" + std::to_string(done) + " " + unit_;
  return what_ + "\n" + std::to_string(done) + " of " + std::to_string(total_) + " " + unit_;
}

void LongWork::Show(std::uint64_t done) {
  box_->SetText(Text(done));
  box_->SetBar(done, total_);
}

void LongWork::Cancel() {
  cancelled_ = true;
  if (!box_) return;
  box_->SetCancelling();
  // The box shows it at once, while the command puts the old state back.
  host_.PumpPendingMessages();
}

bool LongWork::Advance(std::uint64_t done) {
  if (sliceHook) sliceHook();
  if (cancelled_) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastPump_ < kPumpEvery) return true;
  lastPump_ = now;
  // Until the box is there nothing is pumped: the window is not held yet, so a key would run its
  // command in the middle of this one. Keys typed meanwhile wait for the work's end.
  if (!box_ && now - start_ >= kDelay) {
    box_ = host_.ShowProgress(caption_, Text(done), true, ProgressButton::Cancel);
    if (box_) box_->SetBar(done, total_);
    lastShown_ = now;
  } else if (box_ && now - lastShown_ >= kShowEvery) {
    Show(done);
    lastShown_ = now;
  }
  if (!box_) return true;
  // A quit met here stays pending for the main loop; the work stops as if cancelled.
  if (host_.PumpPendingMessages() || box_->Stopped()) Cancel();
  return !cancelled_;
}

}  // namespace tabulon
