// SPDX-License-Identifier: GPL-3.0-or-later
// Command 501: a range of the document sent raw to a parallel or serial port, in chunks with the
// window's messages handled between them.
#pragma once

#include <cstddef>

namespace tabulon {

struct Program;

inline constexpr std::size_t kPortChunkSize = 2048;
inline constexpr std::size_t kPortNameLength = 39;
// How long a transfer sleeps while the port takes nothing before it handles the window's messages.
inline constexpr int kPortWaitMilliseconds = 50;

// The SendPort dialog over program.sendPort and program.port; true after an accepted OK.
bool RunSendPortDialog(Program& program);

// Command 501. While the port takes nothing the transfer waits and goes on when it takes bytes again; a
// progress box shows the bytes sent and its Stop button ends the transfer. A port that cannot be
// opened and a write error are reported.
void SendPortCommand(Program& program);

}  // namespace tabulon
