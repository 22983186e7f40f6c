// SPDX-License-Identifier: GPL-3.0-or-later
// Long work made to take as long as a test needs, through LongWork's slice seam: the program itself never
// sleeps. With it, a test sees the progress box appear, its count move, and can act (Cancel, keys, a close
// request) in the middle of the work.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/test_host.h"

namespace tabulon::testing {

class SlowWork {
 public:
  // The first slice waits past the box's delay and the next `slowSlices` past the interval at which the
  // box's count moves, so that each of them shows a new count; the rest run at full speed. `atSlice` runs in every
  // slice after the wait, with the slice's number from 1.
  explicit SlowWork(int slowSlices = 3, std::function<void(int slice)> atSlice = {});
  ~SlowWork();
  SlowWork(const SlowWork&) = delete;
  SlowWork& operator=(const SlowWork&) = delete;

  int slices() const;
};

// The counts a progress box showed ("N of M unit" on its last line), in order.
std::vector<std::uint64_t> ShownCounts(const ProgressRecord& box);

}  // namespace tabulon::testing
