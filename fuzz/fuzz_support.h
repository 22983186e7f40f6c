// SPDX-License-Identifier: GPL-3.0-or-later
// What every fuzz target shares: the checks report through GoogleTest's assertions (as the test host
// does), and an input that produced any failure ends the run with the messages, so libFuzzer keeps it.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/pieces.h"
#include "state/program.h"
#include "support/fixture.h"
#include "support/process_folder.h"
#include "view/base_layout.h"

namespace tabulon::fuzzing {

// Catches every failed assertion while it lives; declare it before the fixture, so that what the test
// host reports when it is destroyed is caught as well.
class Failures {
 public:
  Failures() : reporter_(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results_) {}
  Failures(const Failures&) = delete;
  Failures& operator=(const Failures&) = delete;
  ~Failures() { Stop(); }

  // Ends the run when anything failed so far.
  void Stop() const {
    bool failed = false;
    for (int i = 0; i < results_.size(); ++i) {
      const ::testing::TestPartResult& r = results_.GetTestPartResult(i);
      if (!r.failed()) continue;
      failed = true;
      std::fprintf(stderr, "%s:%d: %s\n", r.file_name() ? r.file_name() : "?", r.line_number(), r.message());
    }
    if (failed) std::abort();
  }

 private:
  ::testing::TestPartResultArray results_;
  ::testing::ScopedFakeTestPartResultReporter reporter_;
};

// What must hold after anything the user did: the cursor inside the document and on its line and
// column, the window's lines, the pieces' length.
inline void CheckProgramState(const Program& p) {
  const std::uint32_t size = p.document.size;
  const int perLine = p.layout().bytesPerLine;
  ASSERT_GT(perLine, 0);
  if (size == 0) {
    EXPECT_EQ(p.view.cursorOffset, 0u);
  } else {
    EXPECT_LT(p.view.cursorOffset, size);
  }
  EXPECT_EQ(p.view.cursorColumn, static_cast<std::int32_t>(p.view.cursorOffset % static_cast<std::uint32_t>(perLine)));
  EXPECT_EQ(p.view.cursorRow, static_cast<std::int32_t>(p.view.cursorOffset / static_cast<std::uint32_t>(perLine)));
  EXPECT_GE(p.view.topLine, 0);
  EXPECT_LE(p.view.topLine, p.view.cursorRow);
  EXPECT_EQ(p.view.lineCount, static_cast<std::int32_t>(LineCount(size, p.layout())));
  EXPECT_EQ(TotalOf(p.document.pieces), size);
}

// The test host works in a folder of a random name, and the program's paths, titles and messages
// hold it; a name of a fixed length per target and process keeps a run with a fixed seed the same on
// every machine, and runs side by side (two checkouts, -fork) apart.
inline void FixFolder(testing::TestHost& host) {
  testing::MoveToProcessFolder(host, "tabulon-" + std::string(program_invocation_short_name));
}

// A document of up to `most` bytes taken from the input, and the settings that choose the base and
// the widths, started in a fresh program and given a window size.
inline void StartOn(testing::ProgramFixture& f, FuzzedDataProvider& in, std::size_t most) {
  const int base = in.ConsumeIntegralInRange(0, 3);
  const bool fixed = in.ConsumeBool();
  const int width = in.ConsumeIntegralInRange(1, 80);
  const std::size_t size = in.ConsumeIntegralInRange<std::size_t>(0, most);
  Bytes bytes = in.ConsumeBytes<std::uint8_t>(size);
  bytes.resize(size);
  FixFolder(f.host);
  f.Start(bytes, testing::SettingsText({{"Base", std::to_string(base)},
                                        {"Insert Mode", fixed ? "0" : "1"},
                                        {"Hex Width", std::to_string(width)},
                                        {"Octal Width", std::to_string(width)},
                                        {"Binary Width", std::to_string(width)},
                                        {"Decimal Width", std::to_string(width)}}));
  if (!f.host.windowAlive) return;
  f.host.Resize(Size{in.ConsumeIntegralInRange(0, 400), in.ConsumeIntegralInRange(0, 200)});
  f.host.Pump();
}

}  // namespace tabulon::fuzzing
