// Faults for the write paths: a forked child to kill or to run without privileges, and a hook that
// fails, kills or disturbs a write at a chosen step.
#pragma once

#include <functional>
#include <string>

#include "document/safe_file.h"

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

}  // namespace tabulon::testing
