// SPDX-License-Identifier: GPL-3.0-or-later
// Block Fill, Block Delete, the checksums and Boolean Not.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/long_work.h"
#include "state/document_state.h"

namespace tabulon {

struct Program;

void BlockFillCommand(Program& program);
void BlockDeleteCommand(Program& program);
void ChecksumCommand(Program& program);
void BooleanNotCommand(Program& program);

struct Checksums {
  std::uint32_t sum32 = 0;
  std::uint16_t sum16 = 0;
  std::uint8_t sum8 = 0;
};

// The three sums over start..end (nothing when end < start). Words that reach past the document's
// end count the missing bytes as 0.
Checksums ComputeChecksums(const Program& program, Offset start, Offset end);
// The same, telling `progress` the bytes summed after each span; nothing once it said to stop.
std::optional<Checksums> ComputeChecksums(const Program& program, Offset start, Offset end,
                                          const ProgressHook& progress);

}  // namespace tabulon
