// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/long_work.h"

namespace tabulon {
namespace {

void (*sliceHook)() = nullptr;
// The window's messages are handled this often while the work runs, so that it repaints and the box's
// Cancel is seen without the pump itself slowing the work.
constexpr std::chrono::milliseconds kPumpEvery{20};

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
  return what_ + "\n" + std::to_string(done) + " of " + std::to_string(total_) + " " + unit_;
}

bool LongWork::Advance(std::uint64_t done) {
  if (sliceHook) sliceHook();
  if (cancelled_) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastPump_ < kPumpEvery) return true;
  lastPump_ = now;
  if (!box_ && now - start_ >= kDelay) box_ = host_.ShowProgress(caption_, Text(done), true);
  if (!box_) return true;
  box_->SetText(Text(done));
  // A quit met here stays pending for the main loop; the work stops as if cancelled.
  if (host_.PumpPendingMessages() || box_->Stopped()) cancelled_ = true;
  return !cancelled_;
}

}  // namespace tabulon
