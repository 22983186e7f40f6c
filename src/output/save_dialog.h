// SPDX-License-Identifier: GPL-3.0-or-later
// The save dialog of the output commands, each with its own memory of where it ended last time.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/host.h"

namespace tabulon {

struct Program;
struct SaveDialogMemory;

// Opens the save dialog in the current folder at its first use, afterwards at the path the previous
// use ended with (the file then chosen, or empty after a cancel). Nothing when cancelled.
std::optional<FileChoice> ChooseOutputFile(Program& program, SaveDialogMemory& memory, const std::string& title,
                                           bool askBeforeReplacing);

// The text of a failure to open or write the file at path, with the system's reason (when there is one)
// on a second line.
std::string FileMessage(const char* format, const std::string& path, int error);

// A failure to open or write a file, as the output commands report it.
void ShowOutputWarning(Program& program, const std::string& text, const std::string& caption);

// While the program reading a pipe takes nothing: a box, which holds the window meanwhile, says so; its
// Stop (or the end of the program) gives the write up. For SafeFile::SetWaitHook.
class PipeWait {
 public:
  PipeWait(Program& program, const std::string& caption, const std::string& path);
  ~PipeWait();
  PipeWait(const PipeWait&) = delete;
  PipeWait& operator=(const PipeWait&) = delete;
  // False once the write is to be given up.
  bool operator()();

 private:
  Program& program_;
  std::string caption_, path_;
  std::unique_ptr<ProgressBox> box_;
};

}  // namespace tabulon
