// SPDX-License-Identifier: GPL-3.0-or-later
// Faults for the write paths: a forked child to kill or to run without privileges, and a hook that
// fails, kills or disturbs a write at a chosen step; and memory that runs out when the document grows.
#pragma once

#include <functional>
#include <string>

#include "document/safe_file.h"
#include "state/document_state.h"

namespace tabulon::testing {

// How a forked child ended: killed by a signal, or its exit code and what it reported.
struct ChildResult {
  bool killed = false;
  int exitCode = -1;
  std::string output;
};

// Runs body in a forked child, which ends with exit code 0 and hands the body's result to the parent.
ChildResult RunInChild(const std::function<std::string()>& body);

// In a child: from now on the process runs as an unprivileged user (when it runs as root).
void BecomeUnprivileged();

// While it lives, the n-th time a write reaches `step`, the write fails there with `error`, or the
// process is killed (`error` 0), or `disturb` runs first (and the step then goes on).
class InjectedFault {
 public:
  InjectedFault(WriteStep step, int occurrence, int error, std::function<void()> disturb = nullptr);
  ~InjectedFault();
  InjectedFault(const InjectedFault&) = delete;
  InjectedFault& operator=(const InjectedFault&) = delete;
};

// While it lives, the document's memory cannot grow: each allocation of added bytes or of a pattern
// fails as when memory runs out.
class FailingGrowth {
 public:
  FailingGrowth() : saved_(ByteMemory::allocate) {
    ByteMemory::allocate = [](std::size_t) -> void* { return nullptr; };
  }
  ~FailingGrowth() { ByteMemory::allocate = saved_; }
  FailingGrowth(const FailingGrowth&) = delete;
  FailingGrowth& operator=(const FailingGrowth&) = delete;

 private:
  void* (*saved_)(std::size_t);
};

}  // namespace tabulon::testing
