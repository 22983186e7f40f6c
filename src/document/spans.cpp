// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/spans.h"

namespace tabulon {

std::span<const std::uint8_t> SpanAt(const Document& document, std::uint64_t offset, std::uint64_t length) {
  if (offset >= document.size || !document.bytes()) return {};
  const std::uint64_t available = document.size - offset;
  return {document.bytes() + offset, static_cast<std::size_t>(std::min(length, available))};
}

}  // namespace tabulon
