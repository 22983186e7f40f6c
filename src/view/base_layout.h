// SPDX-License-Identifier: GPL-3.0-or-later
// The four number bases and the arithmetic of a dump line in character columns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "state/layout_state.h"
#include "values/byte_patterns.h"

namespace tabulon {

void SetBytesPerLine(BaseLayouts& layouts, int base, int bytesPerLine);

int DigitColumn(const BaseLayout& layout, int j);
int AsciiColumn(const BaseLayout& layout, int j);
// The byte index within the line that a character column shows, or nothing (offset column, gaps,
// the blanks between the areas, past the character area).
std::optional<int> ByteAtColumn(const BaseLayout& layout, int column);

std::string ByteToBinaryText(std::uint8_t byte);
std::string FormatCell(const BaseLayout& layout, int base, std::uint8_t byte);
// How a text of the base's digits is cut into bytes (the Hex format of search and Block Fill).
DigitGroups DigitGroupsOf(const BaseLayout& layout);

void ResetPendingDigits(PendingDigits& pending, const BaseLayout& layout);

}  // namespace tabulon
