// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/slow_work.h"

#include <chrono>
#include <thread>

#include "platform/long_work.h"

namespace tabulon::testing {
namespace {

struct Slowing {
  int slowSlices = 0;
  int slices = 0;
  std::function<void(int)> atSlice;
};
// The hook is a plain function without context, so the state sits here; SlowWork objects must not
// overlap in time.
Slowing* current = nullptr;

void Slice() {
  if (!current) return;
  const int slice = ++current->slices;
  // With `slowSlices` at 3, slice 1 waits past the delay, slices 2 to 4 past the interval, and
  // slice 5 onward does not wait.
  if (slice == 1)
    std::this_thread::sleep_for(LongWork::kDelay + std::chrono::milliseconds(30));
  else if (slice <= 1 + current->slowSlices)
    std::this_thread::sleep_for(LongWork::kShowEvery + std::chrono::milliseconds(10));
  if (current->atSlice) current->atSlice(slice);
}

}  // namespace

SlowWork::SlowWork(int slowSlices, std::function<void(int)> atSlice) {
  current = new Slowing{slowSlices, 0, std::move(atSlice)};
  LongWork::SetSliceHook(Slice);
}

SlowWork::~SlowWork() {
  LongWork::SetSliceHook(nullptr);
  delete current;
  current = nullptr;
}

int SlowWork::slices() const {
  return current ? current->slices : 0;
}

std::vector<std::uint64_t> ShownCounts(const ProgressRecord& box) {
  std::vector<std::uint64_t> counts;
  for (const std::string& text : box.texts) {
    // stoull stops at the first character after the digits, so "Saving\n12 of 40 bytes" gives 12;
    // a last line without a leading number throws.
    const std::size_t line = text.rfind('\n');
    counts.push_back(std::stoull(text.substr(line == std::string::npos ? 0 : line + 1)));
  }
  return counts;
}

}  // namespace tabulon::testing
