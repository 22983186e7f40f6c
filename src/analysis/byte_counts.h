// SPDX-License-Identifier: GPL-3.0-or-later
// How often each byte value occurs in a run of bytes, and the Shannon entropy of such counts.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/types.h"

namespace tabulon {

struct Document;

using ByteCounts = std::array<std::uint64_t, 256>;

// Adds the bytes' values to `counts`.
void CountBytes(std::span<const std::uint8_t> bytes, ByteCounts& counts);
// The counts of the document's bytes offset..offset+length-1 (cut at its end).
ByteCounts CountRange(const Document& document, std::uint64_t offset, std::uint64_t length);

std::uint64_t Total(const ByteCounts& counts);
// In bits per byte, 0 (one value only, or nothing) to 8 (every value equally often).
double Entropy(const ByteCounts& counts);

// The colour of an entropy on the byte map's scale: dark blue at 0 through purple, red and orange to
// pale yellow at 8, brighter all the way, so that padding, text, code and compressed data stand apart.
Color EntropyColour(double bitsPerByte);

}  // namespace tabulon
