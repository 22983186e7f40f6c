// SPDX-License-Identifier: GPL-3.0-or-later
// TABULON_ASSERT(condition, message): a precondition of a procedure, checked in the sanitizer and fuzz
// builds (TABULON_CHECKS), so that a caller's mistake stops the program at the call, with the message,
// rather than later as a wrong byte or a fault somewhere else. The program as shipped does not test it.
#pragma once

#if defined(TABULON_CHECKS)

#include <cstdio>
#include <cstdlib>

namespace tabulon {

[[noreturn]] inline void FailedCheck(const char* message, const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: %s (%s)\n", file, line, message, condition);
  std::abort();
}

}  // namespace tabulon

#define TABULON_ASSERT(condition, message) \
  ((condition) ? static_cast<void>(0) : ::tabulon::FailedCheck(message, #condition, __FILE__, __LINE__))

#else

// Not evaluated, but still compiled, so that the condition cannot rot.
#define TABULON_ASSERT(condition, message) static_cast<void>(sizeof((condition) ? 1 : 0))

#endif
