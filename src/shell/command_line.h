// SPDX-License-Identifier: GPL-3.0-or-later
// The command line, read before any window or display exists: the path to edit, or one of the
// options --help, --version and --dump, which do their work on the terminal and end the program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tabulon {

// The project's version, as the build names it.
const char* ProgramVersion();
// The one name of the desktop entry, the AppStream metainfo and the icon.
const char* ApplicationId();

// Where the settings file lives: $XDG_CONFIG_HOME/Tabulon.ini when that is an absolute path, else
// ~/.config/Tabulon.ini. Nothing is created.
std::string SettingsFilePath();

// What --help prints.
std::string UsageText();

// A dump's choices; what is left out takes the program's defaults, or the settings file's values with
// useSettings, so that a script's output does not depend on how the window was last left.
struct DumpOptions {
  std::optional<int> base;   // DisplayBase
  std::optional<int> width;  // bytes per line of that base, 1 to 80
  bool decimalOffsets = false;
  bool lineNumbers = false;
  std::optional<std::uint64_t> from;
  std::optional<std::uint64_t> count;
  bool useSettings = false;
  std::string path;  // "-": standard input
};

struct CommandLine {
  enum class Action { Open, Help, Version, Dump, Invalid };
  Action action = Action::Open;
  // Open: the path as the shell passed it, or nothing for the Open dialog.
  std::vector<std::string> arguments;
  DumpOptions dump;
  // Invalid: what is wrong, in one line.
  std::string error;
};

// `arguments` are those after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Writes the lines Print to File would write for the range, with CR LF line ends, to `out`. The file
// (or `in` for "-") is read as a window loads it: a plain file on demand, whatever its size; a pipe or a
// device to its end, so that it gives what it holds. Exit code: 0 done, 1
// the file could not be read or the output not written, 2 a range outside the file. Each message is one
// line "tabulon: FILE: reason" on `err`. The settings file is read only with useSettings, never written.
// While the lines are written, SIGINT stops the dump after the piece being written (so the output ends
// with a whole line) and a reader that went away (EPIPE) stops it quietly: the codes kInterrupted and
// kBrokenPipe, which EndAs turns into the death by that signal that shells and scripts expect.
int RunDump(const DumpOptions& options, const std::string& settingsPath, std::FILE* out, std::FILE* err, int in = 0);
inline constexpr int kInterrupted = 128 + 2;  // SIGINT
inline constexpr int kBrokenPipe = 128 + 13;  // SIGPIPE
// The exit code of RunWithoutWindow: kInterrupted and kBrokenPipe end the process by their signal, with
// its default action; every other code is returned for main to exit with.
int EndAs(int code);

// Does what an option asks and returns the exit code; nothing when the program is to open its window.
// A first argument that looks like an option but names no file is reported here, on the terminal where
// it was typed, rather than in a window.
std::optional<int> RunWithoutWindow(const CommandLine& line, const std::string& settingsPath, std::FILE* out,
                                    std::FILE* err, int in = 0);

// What a start without a display prints (one line) before it exits with status 1.
const char* NoDisplayMessage();

}  // namespace tabulon
