// SPDX-License-Identifier: GPL-3.0-or-later
// Any settings file: the program starts on it with a sound layout, and the file it writes at close
// reads back as the same settings and stays as it is when the next run closes again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "shell/settings.h"

using namespace tabulon;
namespace th = tabulon::testing;

namespace {

struct Stored {
  Settings settings;
  InsertMode insertMode;
  int widths[4];
};

Stored StoredOf(const Program& p) {
  Stored s{p.settings, p.document.insertMode, {}};
  for (int b = 0; b < 4; ++b) s.widths[b] = p.layouts[static_cast<std::size_t>(b)].bytesPerLine;
  return s;
}

void ExpectSame(const Stored& a, const Stored& b) {
  EXPECT_EQ(a.settings.fontNumber, b.settings.fontNumber);
  EXPECT_EQ(a.settings.asciiMode, b.settings.asciiMode);
  EXPECT_EQ(a.settings.currentBase, b.settings.currentBase);
  EXPECT_EQ(a.settings.bytesSwapped, b.settings.bytesSwapped);
  EXPECT_EQ(a.settings.decimalAddresses, b.settings.decimalAddresses);
  EXPECT_EQ(a.settings.lineNumbers, b.settings.lineNumbers);
  EXPECT_EQ(a.insertMode, b.insertMode);
  for (int w = 0; w < 4; ++w) EXPECT_EQ(a.widths[w], b.widths[w]) << "width of base " << w;
}

void One(const std::uint8_t* data, std::size_t size) {
  const std::string ini(reinterpret_cast<const char*>(data), size);
  th::ProgramFixture f;
  f.Start(th::BytesOf("0123456789abcdefghij"), ini);
  if (!f.host.windowAlive) return;
  const Program& p = f.program;
  EXPECT_GE(p.settings.currentBase, 0);
  EXPECT_LE(p.settings.currentBase, 3);
  for (const BaseLayout& layout : p.layouts) {
    EXPECT_GE(layout.bytesPerLine, 1);
    EXPECT_LE(layout.bytesPerLine, 80);
  }
  fuzzing::CheckProgramState(p);
  f.host.Paint();
  const Stored started = StoredOf(p);
  EXPECT_TRUE(f.host.CloseWindow());
  const std::string written = th::ReadFileText(f.host.SettingsPath());

  // The next run reads the same settings from what this one wrote, and writes the file unchanged.
  th::TestHost host;
  Program again(host);
  th::WriteFileText(host.SettingsPath(), written);
  ReadSettings(again);
  ExpectSame(started, StoredOf(again));
  EXPECT_EQ(again.settings.recentFiles, p.settings.recentFiles);
  WriteSettings(again);
  EXPECT_EQ(th::ReadFileText(host.SettingsPath()), written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Failures failures;
  One(data, size);
  return 0;
}
