// SPDX-License-Identifier: GPL-3.0-or-later
// The help text shown by Help > Contents.
#pragma once

#include <string>

namespace tabulon::resources {

// UTF-8 text, paragraphs separated by blank lines.
const std::string& HelpText();

}  // namespace tabulon::resources
