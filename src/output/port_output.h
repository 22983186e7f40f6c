// Command 501: a range of the document sent raw to a parallel or serial port, in chunks with the
// window's messages handled between them.
#pragma once

#include <cstddef>

namespace tabulon {

struct Program;

inline constexpr std::size_t kPortChunkSize = 2048;
inline constexpr std::size_t kPortNameLength = 39;

// The SendPort dialog over program.sendPort and program.port; sets dialogResult.
bool RunSendPortDialog(Program& program);

void SendPortCommand(Program& program);

}  // namespace tabulon
