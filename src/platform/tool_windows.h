// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows of the Tools menu that are not templates: the byte map beside the main window and
// the hashes dialog. The program computes what they show and answers their events; the host only draws.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace tabulon {

// What the byte map window shows.
struct ByteMapPicture {
  std::string histogramCaption;             // what the histogram counts
  std::array<std::uint64_t, 256> counts{};  // how often each byte value occurs there
  std::string stripCaption;                 // what the entropy strip covers
  std::vector<Color> strip;                 // one colour per pixel of the strip, left to right
  std::vector<Color> legend;                // the colour scale from 0 to 8 bits per byte, evenly spaced
  int cursorPixel = -1;                     // the strip pixel of the cursor, or -1 for no marker
  std::string status;                       // how the computation goes, empty when it is done
};

// The program's side of the byte map window. Pixels count from the strip's left edge.
class ByteMapProcedure {
 public:
  virtual ~ByteMapProcedure() = default;
  // The strip is this many pixels wide now (also when the window first shows).
  virtual void OnStripWidth(int pixels) = 0;
  virtual void OnStripClick(int pixel) = 0;
  // The texts for the bar of a byte value and for a strip pixel under the mouse.
  virtual std::string HistogramHover(int value) = 0;
  virtual std::string StripHover(int pixel) = 0;
  // One short slice of the computation, run while the host is idle; true while more remains.
  virtual bool OnWork() = 0;
  // The user closed the window; no event follows.
  virtual void OnClosed() = 0;
};

struct HashRow {
  std::string name;   // "SHA-256"
  std::string value;  // lower-case hexadecimal digits
};

struct HashesReport {
  std::string caption;
  std::string scope;  // what was hashed
  std::vector<HashRow> rows;
};

// The program's side of the hashes dialog: the text of the expected-value field as the user changes it.
class HashesProcedure {
 public:
  virtual ~HashesProcedure() = default;
  struct Answer {
    int row = -1;      // the row the expected value matches, or -1
    std::string text;  // what to say about it
  };
  virtual Answer OnExpected(const std::string& text) = 0;
};

}  // namespace tabulon
