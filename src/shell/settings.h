// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file Tabulon.ini: the eleven settings of section "Settings", then the recent files in
// section "Recent Files". Only a plain file of at most 1 MiB is read, without blocking; anything else
// is left alone at the start and at the close, with a word to the user each time. Lines the program
// does not own are written back byte for byte.
#pragma once

#include <optional>
#include <string>

#include "state/settings_state.h"

namespace tabulon {

struct Program;

// The largest settings file that is read.
inline constexpr std::size_t kLargestSettingsFile = 1 << 20;

// Reads the settings file into the program (settings, Insert Mode, the four widths, the recent files).
void ReadSettings(Program& program);
// Writes the eleven keys back, in their order, and the recent files.
void WriteSettings(Program& program);

// The value of a key in a section of the settings file at path, read as the start reads the file; nothing
// when the file cannot be read so or has no such key. Names are compared without regard to case.
std::optional<std::string> SettingsValue(const std::string& path, const std::string& section, const std::string& key);

// A recent file's path as the settings file keeps it (control bytes, '%', bytes that are not UTF-8 and
// blanks at the ends as %XX), and back.
std::string EscapeSettingsPath(const std::string& path);
std::string UnescapeSettingsPath(const std::string& text);

}  // namespace tabulon
