// SPDX-License-Identifier: GPL-3.0-or-later
// Tools > Hashes: the CRC-32, MD5, SHA-1, SHA-256 and SHA-512 of the selection or the file, with a field
// for the value the user expects.
#pragma once

#include <string>

#include "analysis/hashes.h"
#include "platform/tool_windows.h"

namespace tabulon {

struct Program;

void HashesCommand(Program& program);

// What the dialog says of an expected value: the row it matches, or why it matches none.
HashesProcedure::Answer AnswerExpected(const HashValues& values, const std::string& expected);

}  // namespace tabulon
