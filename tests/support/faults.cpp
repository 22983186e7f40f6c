// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/faults.h"

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace tabulon::testing {
namespace {

// Makes writes fail at a chosen step and runs test bodies in a child process. The one record below
// is shared by the whole process: `InjectedFault` fills it and installs `Hook`, which counts it
// down, so two of them cannot be in force at once. A fault that kills belongs inside the body
// given to `RunInChild`, or it ends the test program itself.
struct Fault {
  WriteStep step = WriteStep::Write;
  int remaining = 0;
  int error = 0;
  std::function<void()> disturb;
} fault;

int Hook(WriteStep step) {
  // With occurrence 2 the first arrival leaves 1 and passes, the second reaches 0 and acts, and
  // later ones find 0 and pass.
  if (step != fault.step || fault.remaining == 0 || --fault.remaining > 0) return 0;
  if (fault.disturb) {
    fault.disturb();
    return 0;
  }
  if (fault.error == 0) ::kill(::getpid(), SIGKILL);
  return fault.error;
}

}  // namespace

ChildResult RunInChild(const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    std::string output = body();
    for (std::size_t done = 0; done < output.size();) {
      ssize_t put = ::write(channel[1], output.data() + done, output.size() - done);
      if (put <= 0) break;
      done += static_cast<std::size_t>(put);
    }
    // No destructors: the parent owns the test host's folder and its expectations.
    ::_exit(0);
  }
  ::close(channel[1]);
  ChildResult result;
  char buffer[4096];
  ssize_t got;
  // Reads to the end before waiting: a child with more output than the pipe holds could not finish
  // otherwise.
  while ((got = ::read(channel[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) result.output.append(buffer, static_cast<std::size_t>(got));
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Another signal leaves `killed` false and the exit code -1.
  result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

void BecomeUnprivileged() {
  if (::geteuid() != 0) return;
  // nobody and nogroup, and no group of root's besides
  if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
}

InjectedFault::InjectedFault(WriteStep step, int occurrence, int error, std::function<void()> disturb) {
  fault = {step, occurrence, error, std::move(disturb)};
  SetWriteFaultHook(Hook);
}

InjectedFault::~InjectedFault() {
  SetWriteFaultHook(nullptr);
  fault = {};
}

}  // namespace tabulon::testing
