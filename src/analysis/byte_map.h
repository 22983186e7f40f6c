// SPDX-License-Identifier: GPL-3.0-or-later
// The byte map: a window beside the main one with the histogram of the byte values of the selection
// (or of the file) and an entropy strip over the whole file with a marker at the cursor.
#pragma once

#include <cstdint>

namespace tabulon {

struct Program;

// The smallest block of the entropy strip: fewer bytes say too little about their spread of values.
inline constexpr std::uint64_t kMinimumEntropyBlock = 256;
// What one idle slice of the computation reads at most.
inline constexpr std::uint64_t kByteMapSliceBytes = std::uint64_t{16} << 20;

// Tools > Byte Map: opens the window, or raises it.
void ByteMapCommand(Program& program);
// After every event of the main window: an edit, a new file or another selection starts the
// computation again in idle slices; a cursor move only moves the marker. Nothing while it is closed.
void RefreshByteMap(Program& program);
// Closes the window, as when the main window goes.
void CloseByteMap(Program& program);

// The block size of a strip `pixels` wide over `size` bytes: the file spread over the pixels, at least
// kMinimumEntropyBlock.
std::uint64_t EntropyBlockSize(std::uint64_t size, int pixels);

}  // namespace tabulon
